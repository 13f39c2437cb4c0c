#pragma once
// Stands in for the platform's audio file services as the tag service uses them: a file opens
// when it holds audio the decoder can play; it then answers its tag dictionary (the platform's
// info-dictionary keys: "title", "artist", "album", "genre", "composer", "track number",
// "year", "comments", "copyright", "lyricist", "tempo", "encoding application" and
// "approximate duration in seconds", and "compilation" and "podcast" ("1") when the file is
// marked so), and its raw ID3 tag: the leading ID3v2 tag, header and
// footer included, or else the 128-byte ID3v1 trailer; its bit rate; and its data format's
// four-character code, as the extended audio file services read it. The file is kept open while the
// object lives. Any thread; one owner.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace platform::media {

class AudioFile {
  public:
    // nullptr when the file cannot be read or holds no playable audio.
    static std::unique_ptr<AudioFile> openForReading(const std::string& path);
    ~AudioFile();
    AudioFile(const AudioFile&) = delete;
    AudioFile& operator=(const AudioFile&) = delete;

    // nullopt when the file's tag cannot be read or nests too deep for TagLib (TagNesting.h).
    std::optional<fnd::Value::Dictionary> infoDictionary() const;
    // The raw ID3 tag's size; nullopt when the file has none.
    std::optional<std::uint32_t> id3TagSize() const;
    // Its bytes; nullopt when it has none or they cannot be read.
    std::optional<std::vector<std::uint8_t>> id3Tag() const;
    // Bits per second; 0 when the file does not state it.
    std::uint32_t bitRate() const { return bitRate_; }
    // '.mp3', 'aac ', 'lpcm', ...; 0 when the format has no code.
    std::uint32_t dataFormatID() const { return dataFormatID_; }

  private:
    AudioFile(std::string path, int fd, double duration, std::uint32_t bitRate,
              std::uint32_t dataFormatID);

    std::string path_;
    int fd_;
    double duration_;
    std::uint32_t bitRate_;
    std::uint32_t dataFormatID_;
};

}  // namespace platform::media
