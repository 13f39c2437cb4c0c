#pragma once
// A media file opened for FFmpeg's demuxers, the way every player here opens one: through a
// descriptor of its own (so a file moved or deleted while it plays goes on playing), with only
// the demuxers of the media types the file table knows and nested opens limited to the "file"
// protocol, so a download that is really an HLS or concat playlist cannot make a player read
// other files or the network. Leading ID3v2 tags are left out of what the demuxers read: the
// tags are read elsewhere, and FFmpeg's own reading of a tag costs the square of its frames.
// Not thread-safe: one owner uses it.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/Error.h"

struct AVFormatContext;
struct AVIOContext;

namespace platform::media {

// The error domain and codes of the platform's audio file services.
inline constexpr const char* kOSStatusErrorDomain = "NSOSStatusErrorDomain";
inline constexpr long kAudioFileUnsupportedFileTypeError = 1954115647;  // 'typ?'
inline constexpr long kAudioFileInvalidFileError = 1685348671;          // 'dta?'

fnd::Error unsupportedMediaError(std::string reason);

class MediaInput {
  public:
    // nullptr with `error` filled when the file cannot be read or no allowed demuxer takes it;
    // `refusal` is the reason given for the latter.
    static std::unique_ptr<MediaInput> open(const std::string& path, const std::string& refusal,
                                            fnd::Error* error);
    ~MediaInput();
    MediaInput(const MediaInput&) = delete;
    MediaInput& operator=(const MediaInput&) = delete;

    AVFormatContext* format() const { return format_; }
    int fd() const { return fd_; }

    struct Reader;

  private:
    MediaInput() = default;

    int fd_ = -1;
    // The demuxers see the file from here on: past its leading ID3v2 tags.
    std::int64_t dataStart_ = 0;
    std::int64_t fileSize_ = 0;
    std::int64_t offset_ = 0;
    AVIOContext* io_ = nullptr;
    AVFormatContext* format_ = nullptr;
};

// FFmpeg's own messages about outside files would fill the system log; failures are reported
// through the errors instead.
void quietMediaLibrary();

}  // namespace platform::media
