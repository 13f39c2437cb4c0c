#include "platform/services/MusicLibrary.h"

#include <attachedpictureframe.h>
#include <fileref.h>
#include <id3v2tag.h>
#include <mpegfile.h>
#include <strings.h>
#include <tpropertymap.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/foundation/ConfinedFolder.h"
#include "platform/foundation/FileHandle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/Thread.h"
#include "platform/media/AudioFileTags.h"
#include "platform/media/TagNesting.h"

namespace platform::services {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kExportChunk = 1 << 20;
constexpr const char* kAssetPrefix = "ipod-library://item/item.";

bool isSongFile(const fs::path& path) {
    std::string extension = path.extension().string();
    // Lowercased first, so "Track.MP3" counts as a song.
    std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
    return extension == ".mp3" || extension == ".m4a" || extension == ".aac" ||
           extension == ".wav" || extension == ".caf";
}

std::optional<std::int64_t> number(const std::string& text) {
    // Text must start with a digit; strtoll then stops at the first non-digit, so a DATE of
    // "2021-05-04" gives 2021 and "3/12" gives 3.
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return std::nullopt;
    return std::strtoll(text.c_str(), nullptr, 10);
}

// Not through a link: a link may point anywhere, out of the home.
bool isRealFolder(const fs::path& path) {
    std::error_code error;
    // symlink_status does not follow the link itself.
    return fs::symlink_status(path, error).type() == fs::file_type::directory;
}

// The library's song files in name order, podcasts after the music.
std::vector<std::pair<fs::path, std::int64_t>> songFiles() {
    std::vector<std::pair<fs::path, std::int64_t>> files;
    const fs::path library(MusicLibrary::libraryFolderPath());
    for (const auto& [folder, type] : {std::pair{library, kMediaTypeMusic},
                                       std::pair{library / "Podcasts", kMediaTypePodcast}}) {
        if (!isRealFolder(folder)) continue;
        std::vector<fs::path> names;
        std::error_code error;
        // On an error the iterator ends at once, so an unreadable folder adds no songs; the
        // Podcasts folder is skipped in the Music listing because it is not a regular file.
        for (const auto& entry : fs::directory_iterator(folder, error))
            if (entry.symlink_status(error).type() == fs::file_type::regular &&
                isSongFile(entry.path()))
                names.push_back(entry.path());
        // Podcast indexes follow all music indexes, so adding a music file shifts every podcast's
        // index.
        std::sort(names.begin(), names.end());
        for (auto& name : names) files.emplace_back(std::move(name), type);
    }
    return files;
}

// The library file an asset URL names, with its extension; none when the URL names no song
// of the library as it is now.
std::optional<std::pair<fs::path, std::string>> songFileOf(const std::string& assetURL) {
    const auto query = assetURL.rfind("?id=");
    if (!assetURL.starts_with(kAssetPrefix) || query == std::string::npos) return std::nullopt;
    const auto index = number(assetURL.substr(query + 4));
    const auto files = songFiles();
    if (!index || *index < 0 || std::size_t(*index) >= files.size()) return std::nullopt;
    const fs::path& source = files[std::size_t(*index)].first;
    std::string extension = fnd::pathExtension(source.string());
    // The URL names the song by its place and its kind; a library changed since is refused.
    if (assetURL.substr(std::strlen(kAssetPrefix), query - std::strlen(kAssetPrefix)) != extension)
        return std::nullopt;
    return std::pair{source, std::move(extension)};
}

std::string property(const TagLib::PropertyMap& properties, const char* key) {
    // Only the first value of a key is used, as UTF-8; a missing key or an empty value list gives
    // an empty string.
    const auto found = properties.find(key);
    return found == properties.end() || found->second.isEmpty()
               ? std::string()
               : found->second.front().to8Bit(true);
}

std::vector<std::uint8_t> mp3Artwork(const std::string& path) {
    // The nesting check comes before TagLib parses anything; a file that fails it has no artwork.
    if (!media::isTagNestingShallow(path)) return {};
    TagLib::MPEG::File file(path.c_str(), false);
    if (!file.isValid() || !file.hasID3v2Tag()) return {};
    const auto frames = file.ID3v2Tag()->frameListMap()["APIC"];
    if (frames.isEmpty()) return {};
    const auto* picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(frames.front());
    if (!picture) return {};
    const auto data = picture->picture();
    return std::vector<std::uint8_t>(data.begin(), data.end());
}

MediaItem itemOf(const fs::path& path, std::int64_t type, std::size_t index) {
    MediaItem item;
    item.mediaType = type;
    item.fileName = path.filename().string();
    item.assetURL =
        fnd::formatString("%@%@?id=%lu", {kAssetPrefix, fnd::pathExtension(item.fileName), index});
    // A file that fails the nesting check, or that TagLib cannot open, still yields an item with
    // its type, name and URL.
    if (!media::isTagNestingShallow(path.string())) return item;
    TagLib::FileRef file(path.c_str(), false);
    if (file.isNull()) return item;
    const auto properties = file.file()->properties();
    item.title = property(properties, "TITLE");
    item.artist = property(properties, "ARTIST");
    item.albumArtist = property(properties, "ALBUMARTIST");
    item.albumTitle = property(properties, "ALBUM");
    // year stays 0 when DATE is missing or does not start with a digit; isCompilation keeps any
    // number found and stays empty without one.
    item.year = number(property(properties, "DATE")).value_or(0);
    item.albumTrackNumber = number(property(properties, "TRACKNUMBER"));
    item.genre = property(properties, "GENRE");
    item.composer = property(properties, "COMPOSER");
    item.isCompilation = number(property(properties, "COMPILATION"));
    item.lyrics = property(properties, "LYRICS");
    return item;
}

}  // namespace

std::string MusicLibrary::libraryFolderPath() {
    return fnd::homeDirectory() + "/Music";
}

std::vector<MediaItem> MusicLibrary::items() {
    std::vector<MediaItem> items;
    const auto files = songFiles();
    for (std::size_t index = 0; index < files.size(); ++index)
        items.push_back(itemOf(files[index].first, files[index].second, index));
    return items;
}

std::vector<std::uint8_t> MusicLibrary::artwork(const MediaItem& item) {
    const auto song = songFileOf(item.assetURL);
    if (!song) return {};
    // strcasecmp lets "MP3" match too; every other extension (m4a, aac, wav, caf) is handed to
    // readMP4Artwork.
    return strcasecmp(song->second.c_str(), "mp3") == 0
               ? mp3Artwork(song->first.string())
               : media::readMP4Artwork(song->first.string());
}

std::shared_ptr<SongExporter> SongExporter::exporterForAssetURL(const std::string& assetURL) {
    auto song = songFileOf(assetURL);
    if (!song) return nullptr;
    return std::make_shared<SongExporter>(song->first.string(), std::move(song->second));
}

void SongExporter::exportAsynchronouslyToPath(const std::string& path, Completion completion) {
    // Set before the thread starts, so a caller polling right after this call sees Exporting.
    status_ = Status::Exporting;
    fnd::Thread::detach(
        [self = shared_from_this(), path, completion = std::move(completion)] {
            self->run(path);
            completion(*self);
        },
        "SongExporter");
}

void SongExporter::run(const std::string& path) {
    const auto fail = [this](fnd::Error error) {
        error_ = std::move(error);
        status_ = Status::Failed;
    };
    fnd::Error error;
    const auto input = fnd::FileHandle::fileHandleForReadingAtPath(source_, &error);
    if (!input) return fail(error);
    const auto attributes = fnd::FileManager::attributesOfItemAtPath(source_);
    const double size = attributes ? double(attributes->size) : 0;
    const fs::path target(path);
    const auto folder = fnd::ConfinedFolder::open(target.parent_path().string(), &error);
    if (!folder) return fail(error);
    const auto file = folder->createFile(target.filename().string(), &error);
    if (!file) return fail(error);
    double copied = 0;
    while (true) {
        // Cancellation is checked before each chunk, so one chunk in progress still finishes after
        // cancelExport; a cancelled export returns without commit.
        if (cancelled_) {
            status_ = Status::Cancelled;
            return;
        }
        const auto count = file->copyFrom(*input, kExportChunk, &error);
        if (!count) return fail(error);
        // copyFrom returns no value on error and 0 at the end of the input.
        if (*count == 0) break;
        copied += double(*count);
        // Clamped so a file that grew while copying cannot pass 1; with a 3 MiB file the first
        // chunk gives 1/3.
        if (size > 0) progress_ = std::min(copied / size, 1.0);
    }
    if (auto failed = file->commit()) return fail(*failed);
    progress_ = 1.0;
    status_ = Status::Completed;
}

}  // namespace platform::services
