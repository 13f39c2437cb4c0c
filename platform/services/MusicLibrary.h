#pragma once
// Stands in for the device's music library and its song exporter. The library is a folder
// "Music" under the home: each audio file there (and in its "Podcasts" folder, whose songs are
// podcasts) is a song whose properties are read from the file's own tags with TagLib (a file
// nesting too deep for it, TagNesting.h, is a song without tags or artwork). Symbolic
// links are no songs: a link could reach any file of the machine. The artwork, which can be
// large, is read only when asked for. The exporter copies a song's file, as it is, to a new
// file on a thread of its own, reporting how far it is; it never replaces an existing file.
// Any thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"

namespace platform::services {

inline constexpr std::int64_t kMediaTypeMusic = 1;
inline constexpr std::int64_t kMediaTypePodcast = 2;

struct MediaItem {
    std::string title;
    std::string artist;
    std::string albumArtist;
    std::string albumTitle;
    std::int64_t year = 0;  // 0 when the file has none
    std::optional<std::int64_t> albumTrackNumber;
    std::string genre;
    std::string composer;
    std::int64_t mediaType = kMediaTypeMusic;
    std::optional<std::int64_t> isCompilation;
    std::string lyrics;
    std::string fileName;  // the song file's name in the library
    std::string assetURL;  // "ipod-library://item/item.EXT?id=N"
};

class MusicLibrary {
  public:
    static std::string libraryFolderPath();
    // The songs in name order. Reads every song's tags: not for the main thread.
    static std::vector<MediaItem> items();
    // The song's picture as stored (encoded bytes); empty when it has none or the library no
    // longer holds the song.
    static std::vector<std::uint8_t> artwork(const MediaItem& item);
};

class SongExporter : public std::enable_shared_from_this<SongExporter> {
  public:
    enum class Status { Waiting, Exporting, Completed, Failed, Cancelled };
    using Completion = std::function<void(SongExporter&)>;

    // nullptr when the URL names no song of the library.
    static std::shared_ptr<SongExporter> exporterForAssetURL(const std::string& assetURL);

    // The extension of the file the export writes ("mp3", "m4a", ...).
    const std::string& fileExtension() const { return extension_; }
    // Writes the song to `path` on a new thread and calls `completion` once there. `path` must
    // not exist: the export then fails with EEXIST and nothing is written.
    void exportAsynchronouslyToPath(const std::string& path, Completion completion);
    void cancelExport() { cancelled_ = true; }

    double progress() const { return progress_.load(); }
    Status status() const { return status_.load(); }
    // Set when the export failed.
    const fnd::Error& error() const { return error_; }

    SongExporter(std::string source, std::string extension)
        : source_(std::move(source)), extension_(std::move(extension)) {}

  private:
    void run(const std::string& path);

    const std::string source_;
    const std::string extension_;
    std::atomic<double> progress_{0};
    std::atomic<Status> status_{Status::Waiting};
    std::atomic<bool> cancelled_{false};
    fnd::Error error_;
};

}  // namespace platform::services
