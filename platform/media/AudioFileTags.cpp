/*
 * Returns the first picture in an MPEG-4 file's "covr" item as raw bytes, or an empty vector when
 * any check fails.
 */
#include "platform/media/AudioFileTags.h"

#include <mp4file.h>

#include "platform/media/TagNesting.h"

namespace platform::media {

std::vector<std::uint8_t> readMP4Artwork(const std::string& path) {
    if (!isTagNestingShallow(path)) return {};
    // The false argument skips audio properties, because only the tag is read.
    TagLib::MP4::File file(path.c_str(), false);
    const TagLib::MP4::Tag* tag = file.isValid() ? file.tag() : nullptr;
    if (!tag || !tag->contains("covr")) return {};
    const auto covers = tag->item("covr").toCoverArtList();
    if (covers.isEmpty()) return {};
    const TagLib::ByteVector bytes = covers.front().data();
    return {bytes.begin(), bytes.end()};
}

}  // namespace platform::media
