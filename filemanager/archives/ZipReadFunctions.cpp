/*
 * Gives minizip file functions that read an archive through a BufferedInput: a descriptor, the
 * size at open, a logical position and a 64 KiB window. Seek and tell only touch the position. A
 * read is served from the window, which is read again at the position with pread when the request
 * does not fit in it; reads of a window or more go to pread directly. Any read error sets a flag
 * that stays set, and errorInput reports it. openInput allocates the state and closeInput frees
 * it.
 */
#include "filemanager/archives/ZipReadFunctions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/foundation/FileHandle.h"

namespace corvanella {

namespace {

// 65,536 bytes; reads of this size or more bypass the window.
constexpr std::size_t kWindow = 64 * 1024;

struct BufferedInput {
    int fd = -1;
    std::uint64_t size = 0;
    // The offset minizip sees; pread never moves the descriptor's own offset, so this is the only
    // position.
    std::uint64_t position = 0;
    std::vector<std::uint8_t> window = std::vector<std::uint8_t>(kWindow);
    std::uint64_t windowStart = 0;
    // The window covers windowStart up to windowStart + windowLength; near the file's end it holds
    // less than kWindow.
    std::size_t windowLength = 0;
    bool failed = false;
};

BufferedInput& inputOf(voidpf stream) {
    return *static_cast<BufferedInput*>(stream);
}

// Reads at `offset` until `length` bytes or the end; answers the count, or -1.
ssize_t readAt(int fd, std::uint8_t* into, std::size_t length, std::uint64_t offset) {
    // Retries after EINTR and continues after short reads; a 0 ends the loop at the end of the
    // file.
    std::size_t done = 0;
    while (done < length) {
        const ssize_t got = ::pread(fd, into + done, length - done, off_t(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) break;
        done += std::size_t(got);
    }
    return ssize_t(done);
}

voidpf ZCALLBACK openInput(voidpf, const void* path, int mode) {
    // Only the plain read mode is accepted; any mode that writes gets nullptr.
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ || !path)
        return nullptr;
    const int fd = platform::fnd::openRegularFile(static_cast<const char*>(path), O_RDONLY);
    if (fd < 0) return nullptr;
    // The size is taken once here; SEEK_END is measured from it.
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        ::close(fd);
        return nullptr;
    }
    // Owned through minizip's stream until closeInput deletes it.
    auto* input = new BufferedInput();
    input->fd = fd;
    input->size = std::uint64_t(status.st_size);
    return input;
}

uLong ZCALLBACK readInput(voidpf, voidpf stream, void* buffer, uLong size) {
    auto& input = inputOf(stream);
    auto* into = static_cast<std::uint8_t*>(buffer);
    // Large reads skip the window.
    if (size >= kWindow) {
        // The window is left as it was and stays usable for later small reads.
        const ssize_t got = readAt(input.fd, into, size, input.position);
        if (got < 0) {
            input.failed = true;
            return 0;
        }
        input.position += std::uint64_t(got);
        return uLong(got);
    }
    // With windowStart 0, windowLength 65,536 and position 65,530, a 10-byte read ends at 65,540,
    // past the window, so the window is read again from 65,530.
    const bool inWindow = input.position >= input.windowStart &&
                          input.position + size <= input.windowStart + input.windowLength;
    if (!inWindow) {
        // At or past the end pread gives 0, so windowLength becomes 0 and the read answers 0
        // bytes.
        const ssize_t got = readAt(input.fd, input.window.data(), kWindow, input.position);
        if (got < 0) {
            input.failed = true;
            return 0;
        }
        input.windowStart = input.position;
        input.windowLength = std::size_t(got);
    }
    const std::size_t offset = std::size_t(input.position - input.windowStart);
    // Fewer than `size` only when the window was cut short by the end of the file.
    const std::size_t count = std::min<std::size_t>(size, input.windowLength - offset);
    std::memcpy(into, input.window.data() + offset, count);
    input.position += count;
    return uLong(count);
}

uLong ZCALLBACK writeInput(voidpf, voidpf, const void*, uLong) {
    return 0;
}

ZPOS64_T ZCALLBACK tellInput(voidpf, voidpf stream) {
    return inputOf(stream).position;
}

// Seeks never touch the file and may go past its end; reads there answer 0 bytes.
long ZCALLBACK seekInput(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto& input = inputOf(stream);
    switch (origin) {
        case ZLIB_FILEFUNC_SEEK_SET:
            input.position = offset;
            return 0;
        case ZLIB_FILEFUNC_SEEK_CUR:
            input.position += offset;
            return 0;
        case ZLIB_FILEFUNC_SEEK_END:
            input.position = input.size + offset;
            return 0;
        default:
            return -1;
    }
}

int ZCALLBACK closeInput(voidpf, voidpf stream) {
    // The descriptor is closed and the state freed; the result is close's own.
    auto* input = &inputOf(stream);
    const int result = ::close(input->fd);
    delete input;
    return result;
}

int ZCALLBACK errorInput(voidpf, voidpf stream) {
    return inputOf(stream).failed ? 1 : 0;
}

}  // namespace

zlib_filefunc64_def bufferedZipReadFunctions() {
    // No opaque pointer: openInput gets the path minizip was given.
    return {openInput, readInput,  writeInput, tellInput,
            seekInput, closeInput, errorInput, nullptr};
}

}  // namespace corvanella
