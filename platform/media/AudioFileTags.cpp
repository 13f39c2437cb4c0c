#include "platform/media/AudioFileTags.h"

#include <attachedpictureframe.h>
#include <id3v2tag.h>
#include <mp4file.h>
#include <mpegfile.h>
#include <unsynchronizedlyricsframe.h>

namespace platform::media {

namespace {

std::optional<std::string> text(const TagLib::String& value) {
    if (value.isEmpty()) return std::nullopt;
    return value.to8Bit(true);
}

}  // namespace

SongTags readMP3SongTags(const std::string& path) {
    SongTags tags;
    TagLib::MPEG::File file(path.c_str(), false);
    if (!file.isValid()) return tags;
    TagLib::ID3v2::Tag* tag = file.ID3v2Tag(false);
    if (!tag) return tags;
    tags.title = text(tag->title());
    tags.artist = text(tag->artist());
    tags.album = text(tag->album());
    const auto& frames = tag->frameListMap();
    if (const auto lyrics = frames.find("USLT");
        lyrics != frames.end() && !lyrics->second.isEmpty())
        tags.lyrics = text(lyrics->second.front()->toString());
    if (const auto pictures = frames.find("APIC");
        pictures != frames.end() && !pictures->second.isEmpty()) {
        if (const auto* picture = dynamic_cast<const TagLib::ID3v2::AttachedPictureFrame*>(
                pictures->second.front())) {
            const TagLib::ByteVector bytes = picture->picture();
            tags.artwork.assign(bytes.begin(), bytes.end());
        }
    }
    return tags;
}

std::vector<std::uint8_t> readMP4Artwork(const std::string& path) {
    TagLib::MP4::File file(path.c_str(), false);
    const TagLib::MP4::Tag* tag = file.isValid() ? file.tag() : nullptr;
    if (!tag || !tag->contains("covr")) return {};
    const auto covers = tag->item("covr").toCoverArtList();
    if (covers.isEmpty()) return {};
    const TagLib::ByteVector bytes = covers.front().data();
    return {bytes.begin(), bytes.end()};
}

}  // namespace platform::media
