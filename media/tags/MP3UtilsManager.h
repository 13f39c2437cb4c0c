#pragma once
// The tag service: reads a song's tag dictionary, lyrics and cover, makes square covers for the
// player, and rewrites the ID3 tag at the start of an MP3 file for the song info screen and the
// file jobs, telling its delegate how far the rewrite has come.
//
// A rewrite never leaves a half-written song: the new file (new tag, then the old file's bytes
// after its old tag, unchanged) is written beside the song under a hidden name of its own (a
// job's temporary, JobTemporaries.h: never listed, and removed at the next start when a quit
// cut the rewrite short), synced, and put in the song's place with one rename; on any failure
// the song stays as it was, the temporary goes and an alert says why. Rewrites run one at
// a time (the tag builder keeps one record), from the main thread or a worker; alerts are shown
// on the main thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace platform::ui {
class Image;
}

namespace corvanella {

class MP3UtilsManagerDelegate {
  public:
    virtual ~MP3UtilsManagerDelegate() = default;
    // 0 to 1; the last report of a rewrite is 1.0. Called on the rewriting thread.
    virtual void mp3UtilsManagerDidMakeProgress(double) {}
};

// What a read answers: the square cover (or none) and the tag dictionary (or none).
struct ID3TagData {
    std::shared_ptr<platform::ui::Image> artwork;
    std::optional<platform::fnd::Value::Dictionary> dictionary;
};

class MP3UtilsManager {
  public:
    // The rewrite copies the audio in chunks of this many bytes.
    static constexpr std::size_t kCopyChunkSize = 0x80000;
    // Keys of a rewrite's dictionary besides "title", "artist", "genre", "composer", "lyrics".
    static constexpr const char* kAlbumKey = "album";
    static constexpr const char* kAlbumArtistKey = "album artist";
    static constexpr const char* kYearKey = "year";
    static constexpr const char* kTrackNumberKey = "track number";
    // Flags: a number other than 0 sets them.
    static constexpr const char* kCompilationKey = "compilation";
    static constexpr const char* kPodcastKey = "podcast";

    static MP3UtilsManager& sharedInstance();

    MP3UtilsManagerDelegate* delegate() const;
    void setDelegate(MP3UtilsManagerDelegate* delegate);

    // The cover of any audio file the player plays (an MP3's picture frame, an MPEG-4 file's
    // cover), made square; none when it has none.
    // Bits per second; 0 (after the "File open failed." alert) when the file cannot be opened.
    std::uint32_t getBitRate(const std::string& path) const;
    // The data format's four-character code ('.mp3', 'aac ', ...); 0 when the file cannot be
    // opened or its format has no code.
    std::uint32_t getAudioFormat(const std::string& path) const;
    static std::shared_ptr<platform::ui::Image> extractArtworkFromFile(const std::string& path);
    ID3TagData getId3TagDataForPath(const std::string& path, bool alsoGetArtwork) const;
    // Only paths ending in ".mp3" (any case); others are left alone without a word. Without a
    // dictionary the file's own is kept; only `art` becomes the picture. False when an MP3 could
    // not be rewritten (it then stays as it was, and an alert said why).
    bool changeAndSaveID3TagAlbumArtId3DictionaryFilePath(
        const std::optional<std::vector<std::uint8_t>>& art,
        const std::optional<platform::fnd::Value::Dictionary>& id3Dictionary,
        const std::string& filePath);
    // The same as a thread's body: "imageData" (data), "id3Dictionary" (dictionary), "filePath".
    void changeAndSaveID3TagAlbumArtInThread(const platform::fnd::Value::Dictionary& arguments);

  private:
    MP3UtilsManager() = default;
};

}  // namespace corvanella
