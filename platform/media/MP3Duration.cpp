/*
 * Finds the exact duration of an MP3 by letting mpg123 scan every frame through read and seek
 * callbacks over a Reader, which keeps its own offset and serves reads from a buffer filled by
 * pread. exactMP3Duration runs mpg123_init once, opens a handle on the Reader, scans, then divides
 * the scanned sample count by the stream's rate. The Reader lives on the stack for one call only.
 */
#include "platform/media/MP3Duration.h"

#include <mpg123.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::media {

namespace {

// mpg123 reads through these, so the scan keeps its own offset and never moves the shared one.
// It asks for a frame at a time; the reads are served from a buffer of 64 KiB, which takes the
// scan of a 10 MB file from some 25,000 system calls to 160.
struct Reader {
    int fd;
    off_t offset = 0;  // what mpg123 reads next
    std::vector<char> buffer = std::vector<char>(64 * 1024);
    off_t bufferStart = 0;
    std::size_t bufferFill = 0;
};

mpg123_ssize_t readAt(void* handle, void* out, size_t size) {
    auto* reader = static_cast<Reader*>(handle);
    // The request is served from the buffer only when the offset lies in [bufferStart, bufferStart
    // + bufferFill); for example, with 65536 bytes held from 0, offset 65536 refills from 65536.
    const bool buffered = reader->offset >= reader->bufferStart &&
                          reader->offset < reader->bufferStart + off_t(reader->bufferFill);
    if (!buffered) {
        ssize_t got;
        do {
            got = ::pread(reader->fd, reader->buffer.data(), reader->buffer.size(), reader->offset);
        } while (got < 0 && errno == EINTR);
        // Zero (end of file) or a negative error goes back to mpg123 unchanged, with the buffer
        // left as it was.
        if (got <= 0) return got;
        reader->bufferStart = reader->offset;
        reader->bufferFill = std::size_t(got);
    }
    const auto from = std::size_t(reader->offset - reader->bufferStart);
    // A read never runs past the buffer's end: from 65000 with 1000 asked, 536 bytes come back,
    // and the next call refills at the new offset.
    const std::size_t count = std::min(size, reader->bufferFill - from);
    std::memcpy(out, reader->buffer.data() + from, count);
    reader->offset += off_t(count);
    return mpg123_ssize_t(count);
}

// Seeking only moves the Reader's offset; the buffer is kept and reused when the new offset still
// falls inside it.
off_t seekTo(void* handle, off_t offset, int whence) {
    auto* reader = static_cast<Reader*>(handle);
    off_t base = 0;
    if (whence == SEEK_CUR) {
        base = reader->offset;
    } else if (whence == SEEK_END) {
        struct stat st {};
        if (::fstat(reader->fd, &st) != 0) return -1;
        base = st.st_size;
    } else if (whence != SEEK_SET) {
        return -1;
    }
    // A target before the start is refused with -1 and the offset is left unchanged.
    if (base + offset < 0) return -1;
    reader->offset = base + offset;
    return reader->offset;
}

struct HandleDeleter {
    void operator()(mpg123_handle* handle) const {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};

}  // namespace

std::optional<double> exactMP3Duration(int fd) {
    static std::once_flag initialized;
    // call_once makes concurrent first callers wait for a single mpg123_init.
    std::call_once(initialized, [] { mpg123_init(); });

    std::unique_ptr<mpg123_handle, HandleDeleter> handle(mpg123_new(nullptr, nullptr));
    if (!handle) return std::nullopt;
    mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_SKIP_ID3V2, 0);
    Reader reader{fd};
    if (mpg123_replace_reader_handle(handle.get(), readAt, seekTo, nullptr) != MPG123_OK ||
        mpg123_open_handle(handle.get(), &reader) != MPG123_OK ||
        mpg123_scan(handle.get()) != MPG123_OK)
        return std::nullopt;
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    // A rate of zero or less is refused, so the division below never divides by zero.
    if (mpg123_getformat(handle.get(), &rate, &channels, &encoding) != MPG123_OK || rate <= 0)
        return std::nullopt;
    const off_t samples = mpg123_length(handle.get());
    if (samples <= 0) return std::nullopt;
    // For example, 441000 samples at 44100 Hz give 10.0 seconds.
    return double(samples) / double(rate);
}

}  // namespace platform::media
