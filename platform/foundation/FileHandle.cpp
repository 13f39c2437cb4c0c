/*
 * Opens files by path into FileHandle objects that own a descriptor, then reads, writes, seeks and
 * truncates through that descriptor. Every open goes through openHandle, which chooses one of
 * three ways of opening from the flags. Reads and updates of existing files pass through
 * openRegularFile, which opens non-blocking, refuses anything but a regular file, then turns
 * blocking back on. Reads and writes loop until the request is met and retry calls interrupted by
 * a signal. Failures become POSIX-domain Errors taken from errno at the moment of failure.
 */
#include "platform/foundation/FileHandle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform::fnd {

namespace {

// Reads errno twice, so it must run straight after the failing call, before anything else can
// change errno.
Error lastError() {
    return Error::posix(errno, std::strerror(errno));
}

// Writing only may go to a device (/dev/null, /dev/full); it still never waits at the open
// (a FIFO without a reader fails with ENXIO).
int openForWriting(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // Turns blocking back on once the open has succeeded, so later writes wait for room instead of
    // failing with EAGAIN.
    if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

std::shared_ptr<FileHandle> openHandle(const std::string& path, int flags, Error* error) {
    // Creation keeps the caller's O_EXCL, so an existing file fails with EEXIST, and the umask
    // narrows 0644; every other write-only open goes to openForWriting, and every remaining open
    // goes to openRegularFile.
    const int fd = (flags & O_CREAT)     ? ::open(path.c_str(), flags | O_CLOEXEC, 0644)
                   : (flags == O_WRONLY) ? openForWriting(path)
                                         : openRegularFile(path, flags);
    if (fd < 0) {
        if (error) *error = lastError();
        return nullptr;
    }
    return std::make_shared<FileHandle>(fd);
}

}  // namespace

int openRegularFile(const std::string& path, int flags) {
    // Non-blocking so that a FIFO without a writer or a device cannot hold the open; a regular
    // file reads and writes the same either way, but the flag is cleared all the same.
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int code = S_ISREG(info.st_mode) ? errno : EINVAL;
        ::close(fd);
        errno = code;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

std::optional<std::string> contentsOfRegularFile(const std::string& path) {
    const int fd = openRegularFile(path, O_RDONLY);
    if (fd < 0) return std::nullopt;
    FileHandle handle(fd);
    std::string contents;
    // readDataIntoBuffer stops short only at the end of the file or on an error, so a short count
    // ends the loop. A 100 KiB file reads 65536 bytes, then 36864, then stops. A file of exactly
    // 64 KiB needs one more read, which returns 0.
    std::uint8_t buffer[64 * 1024];
    for (;;) {
        Error error;
        const std::size_t got = handle.readDataIntoBuffer(buffer, &error);
        // Error starts with code 0 and is filled only by a failed read, so a nonzero code drops
        // what was read so far.
        if (error.code != 0) return std::nullopt;
        contents.append(reinterpret_cast<const char*>(buffer), got);
        if (got < sizeof buffer) return contents;
    }
}

std::shared_ptr<FileHandle> FileHandle::fileHandleForReadingAtPath(const std::string& path,
                                                                   Error* error) {
    return openHandle(path, O_RDONLY, error);
}

std::shared_ptr<FileHandle> FileHandle::fileHandleForWritingAtPath(const std::string& path,
                                                                   Error* error) {
    return openHandle(path, O_WRONLY, error);
}

std::shared_ptr<FileHandle> FileHandle::fileHandleForUpdatingAtPath(const std::string& path,
                                                                    Error* error) {
    return openHandle(path, O_RDWR, error);
}

std::shared_ptr<FileHandle> FileHandle::fileHandleForUpdatingNewFileAtPath(const std::string& path,
                                                                           Error* error) {
    return openHandle(path, O_RDWR | O_CREAT | O_EXCL, error);
}

FileHandle::~FileHandle() {
    // After an explicit closeFile this call answers EBADF, and the destructor ignores that.
    closeFile();
}

std::optional<Error> FileHandle::writeData(std::span<const std::uint8_t> data) {
    while (!data.empty()) {
        const ssize_t written = ::write(fd_, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return lastError();
        }
        // A short write moves past the bytes that were taken, and the loop writes the rest.
        data = data.subspan(static_cast<std::size_t>(written));
    }
    return std::nullopt;
}

std::optional<Error> FileHandle::writeData(std::string_view text) {
    return writeData(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::vector<std::uint8_t> FileHandle::readDataOfLength(std::size_t length, Error* error) {
    // Allocates `length` zeroed bytes, then shrinks to the count read: asking for 100 bytes with
    // 40 left gives 40.
    std::vector<std::uint8_t> data(length);
    data.resize(readDataIntoBuffer(data, error));
    return data;
}

std::size_t FileHandle::readDataIntoBuffer(std::span<std::uint8_t> buffer, Error* error) {
    std::size_t filled = 0;
    while (filled < buffer.size()) {
        // Runs until the buffer is full, read returns 0 at the end of the file, or an error
        // occurs; after an error the bytes read before it are still counted.
        const ssize_t got = ::read(fd_, buffer.data() + filled, buffer.size() - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            if (error) *error = lastError();
            break;
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    return filled;
}

std::optional<Error> FileHandle::seekToFileOffset(std::uint64_t offset) {
    if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) return lastError();
    return std::nullopt;
}

std::optional<std::uint64_t> FileHandle::seekToEndOfFile() {
    const off_t end = ::lseek(fd_, 0, SEEK_END);
    if (end < 0) return std::nullopt;
    return static_cast<std::uint64_t>(end);
}

std::optional<std::uint64_t> FileHandle::offsetInFile() const {
    const off_t offset = ::lseek(fd_, 0, SEEK_CUR);
    if (offset < 0) return std::nullopt;
    return static_cast<std::uint64_t>(offset);
}

std::optional<Error> FileHandle::truncateFileAtOffset(std::uint64_t offset) {
    // When ftruncate fails, the offset stays where it was; the seek runs only after the length has
    // changed.
    if (::ftruncate(fd_, static_cast<off_t>(offset)) != 0) return lastError();
    return seekToFileOffset(offset);
}

std::optional<Error> FileHandle::synchronize() {
    if (::fsync(fd_) != 0) return lastError();
    return std::nullopt;
}

std::optional<Error> FileHandle::closeFile() {
    if (fd_ < 0) return Error::posix(EBADF, std::strerror(EBADF));
    const int fd = fd_;
    // Cleared before close, so no later call, the destructor's included, can close a descriptor
    // number the system may already have handed out again.
    fd_ = -1;
    // The descriptor is gone even when close reports an error; never close it twice.
    if (::close(fd) != 0 && errno != EINTR) return lastError();
    return std::nullopt;
}

}  // namespace platform::fnd
