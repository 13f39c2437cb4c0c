#include "platform/media/MediaInput.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

#include "platform/foundation/FileHandle.h"

namespace platform::media {

namespace {

// The demuxers of the media types the file table knows: mp3; m4a, m4r, aac, mp4, m4v and mov
// in MPEG-4 ("mov" covers the whole family); ADTS aac; wav; caf; aiff (the silent sound).
constexpr const char* kAllowedDemuxers = "mp3,mov,aac,wav,caf,aiff";
constexpr const char* kAllowedProtocols = "file";
constexpr int kIOBufferSize = 64 * 1024;

constexpr std::int64_t kId3v2HeaderSize = 10;

// Where the media data starts after the ID3v2 tags at the start of a file (MP3, ADTS AAC).
// FFmpeg would read each frame of such a tag into a dictionary whose every insertion searches
// the whole dictionary: a tag of 100,000 small frames takes minutes. Tags are read elsewhere,
// so the demuxers are shown the data after them.
std::int64_t mediaDataStart(int fd, std::int64_t fileSize) {
    std::int64_t start = 0;
    std::uint8_t header[kId3v2HeaderSize];
    while (start + kId3v2HeaderSize <= fileSize &&
           ::pread(fd, header, sizeof header, start) == ssize_t(sizeof header)) {
        const bool tag = header[0] == 'I' && header[1] == 'D' && header[2] == '3' &&
                         header[3] != 0xFF && header[4] != 0xFF && header[6] < 0x80 &&
                         header[7] < 0x80 && header[8] < 0x80 && header[9] < 0x80;
        if (!tag) break;
        const std::int64_t size = std::int64_t(header[6]) << 21 | std::int64_t(header[7]) << 14 |
                                  std::int64_t(header[8]) << 7 | std::int64_t(header[9]);
        const bool footer = header[5] & 0x10;
        start += kId3v2HeaderSize + size + (footer ? kId3v2HeaderSize : 0);
    }
    return std::min(start, fileSize);
}

}  // namespace

fnd::Error unsupportedMediaError(std::string reason) {
    return fnd::Error{kOSStatusErrorDomain, kAudioFileUnsupportedFileTypeError,
                      "The operation couldn't be completed.", std::move(reason)};
}

void quietMediaLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

struct MediaInput::Reader {
    static int readPacket(void* opaque, std::uint8_t* buffer, int size) {
        auto* input = static_cast<MediaInput*>(opaque);
        ssize_t got;
        do {
            got =
                ::pread(input->fd_, buffer, std::size_t(size), input->dataStart_ + input->offset_);
        } while (got < 0 && errno == EINTR);
        if (got < 0) return AVERROR(errno);
        if (got == 0) return AVERROR_EOF;
        input->offset_ += got;
        return int(got);
    }

    static std::int64_t seekStream(void* opaque, std::int64_t offset, int whence) {
        auto* input = static_cast<MediaInput*>(opaque);
        whence &= ~AVSEEK_FORCE;
        if (whence == AVSEEK_SIZE) return input->fileSize_;
        std::int64_t base = 0;
        if (whence == SEEK_CUR)
            base = input->offset_;
        else if (whence == SEEK_END)
            base = input->fileSize_;
        else if (whence != SEEK_SET)
            return AVERROR(EINVAL);
        if (base + offset < 0) return AVERROR(EINVAL);
        input->offset_ = base + offset;
        return input->offset_;
    }
};

MediaInput::~MediaInput() {
    avformat_close_input(&format_);
    if (io_) av_freep(&io_->buffer);
    avio_context_free(&io_);
    if (fd_ >= 0) ::close(fd_);
}

std::unique_ptr<MediaInput> MediaInput::open(const std::string& path, const std::string& refusal,
                                             fnd::Error* error) {
    const auto fail = [error](fnd::Error reason) -> std::unique_ptr<MediaInput> {
        if (error) *error = std::move(reason);
        return nullptr;
    };
    if (path.find('\0') != std::string::npos) return fail(fnd::Error::posix(EINVAL, path));

    quietMediaLibrary();
    std::unique_ptr<MediaInput> input(new MediaInput());
    input->fd_ = fnd::openRegularFile(path, O_RDONLY);
    if (input->fd_ < 0 && errno == EINVAL)
        return fail(unsupportedMediaError("Not a regular file."));
    if (input->fd_ < 0) return fail(fnd::Error::posix(errno, path));
    struct stat st {};
    if (::fstat(input->fd_, &st) != 0) return fail(fnd::Error::posix(errno, path));
    if (st.st_size == 0) return fail(unsupportedMediaError("The file is empty."));
    input->dataStart_ = mediaDataStart(input->fd_, st.st_size);
    input->fileSize_ = st.st_size - input->dataStart_;
    if (input->fileSize_ == 0) return fail(unsupportedMediaError(refusal));

    auto* buffer = static_cast<unsigned char*>(av_malloc(kIOBufferSize));
    input->io_ = avio_alloc_context(buffer, kIOBufferSize, 0, input.get(), Reader::readPacket,
                                    nullptr, Reader::seekStream);
    input->format_ = avformat_alloc_context();
    if (!buffer || !input->io_ || !input->format_) {
        if (!input->io_) av_free(buffer);
        return fail(fnd::Error::posix(ENOMEM, path));
    }
    input->format_->pb = input->io_;
    input->format_->flags |= AVFMT_FLAG_CUSTOM_IO;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "format_whitelist", kAllowedDemuxers, 0);
    av_dict_set(&options, "protocol_whitelist", kAllowedProtocols, 0);
    // Seek by the frames read, not by the Xing table of contents, whose steps are a hundredth
    // of the song.
    av_dict_set(&options, "usetoc", "0", 0);
    // The name only serves probing by extension; the bytes come through the descriptor.
    const std::string url = "file:" + path;
    const int opened = avformat_open_input(&input->format_, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) {
        input->format_ = nullptr;  // freed by the failed open
        return fail(unsupportedMediaError(refusal));
    }
    return input;
}

}  // namespace platform::media
