#pragma once
// Stands in for the platform's file handle: an open file with a current offset, read and
// written in place. The handle owns its descriptor and closes it when it goes.
// One thread at a time may use a handle.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Error.h"

namespace platform::fnd {

// Opens an existing regular file with `flags` (O_RDONLY, O_RDWR...) without ever waiting on
// what is no regular file: a FIFO or a device at the path is refused with EINVAL, at once.
// The descriptor, or -1 with errno.
int openRegularFile(const std::string& path, int flags);
// The whole content of the regular file at `path`; nullopt when it cannot be read.
std::optional<std::string> contentsOfRegularFile(const std::string& path);

class FileHandle {
  public:
    // The file must exist: nothing is created or truncated. Reading and updating take regular
    // files only; no open ever waits on a FIFO or a device. nullptr (with the reason in
    // `error`) when it cannot be opened. The offset starts at 0.
    static std::shared_ptr<FileHandle> fileHandleForReadingAtPath(const std::string& path,
                                                                  Error* error = nullptr);
    static std::shared_ptr<FileHandle> fileHandleForWritingAtPath(const std::string& path,
                                                                  Error* error = nullptr);
    static std::shared_ptr<FileHandle> fileHandleForUpdatingAtPath(const std::string& path,
                                                                   Error* error = nullptr);
    // Ours: a new empty file (never one that is there: that fails with EEXIST), opened for
    // updating with the user's permissions.
    static std::shared_ptr<FileHandle> fileHandleForUpdatingNewFileAtPath(const std::string& path,
                                                                          Error* error = nullptr);

    // Takes over an open descriptor.
    explicit FileHandle(int fileDescriptor) : fd_(fileDescriptor) {}
    // Still owned by the handle; -1 once closed.
    int fileDescriptor() const { return fd_; }
    ~FileHandle();
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    // Writes all of `data` at the current offset (short writes are continued); a full disk
    // (ENOSPC) and every other failure are reported. nullopt on success.
    std::optional<Error> writeData(std::span<const std::uint8_t> data);
    std::optional<Error> writeData(std::string_view text);

    // Up to `length` bytes from the current offset; fewer only at the end of the file.
    std::vector<std::uint8_t> readDataOfLength(std::size_t length, Error* error = nullptr);
    // The same into `buffer`, for readers that reuse one: the count read.
    std::size_t readDataIntoBuffer(std::span<std::uint8_t> buffer, Error* error = nullptr);

    std::optional<Error> seekToFileOffset(std::uint64_t offset);
    std::optional<std::uint64_t> seekToEndOfFile();  // the new offset: the file's length
    std::optional<std::uint64_t> offsetInFile() const;

    // Sets the file's length and moves the offset there. A length past the end extends the
    // file with zeros, so callers pass only lengths that the file really holds.
    std::optional<Error> truncateFileAtOffset(std::uint64_t offset);

    std::optional<Error> synchronize();  // flushes the file's data to the disk
    std::optional<Error> closeFile();    // later calls answer EBADF

  private:
    int fd_ = -1;
};

}  // namespace platform::fnd
