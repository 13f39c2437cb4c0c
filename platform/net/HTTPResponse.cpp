/*
 * Turns a path or an already open descriptor into an OpenedFile, or wraps one in a file reply.
 * Each route ends in adoptChecked, which reads the descriptor's status once and keeps it only for
 * a regular file. It records the size and modification time at that moment, so later changes to
 * the file leave them as they were.
 */
#include "platform/net/HTTPResponse.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/foundation/FileHandle.h"

namespace platform::net {

std::optional<OpenedFile> OpenedFile::open(const std::string& path) {
    const int fd = fnd::openRegularFile(path, O_RDONLY);
    if (fd < 0) return std::nullopt;
    return adopt(fd, path);
}

std::optional<OpenedFile> OpenedFile::adopt(int fd, std::string path) {
    return adoptChecked(fd, std::move(path), nullptr);
}

// The descriptor is consumed either way: it is closed here on failure and owned by the result on
// success. reason gets the fstat error, EISDIR for a folder, or EINVAL for any other file that is
// not regular.
std::optional<OpenedFile> OpenedFile::adoptChecked(int fd, std::string path, int* reason) {
    struct stat info {};
    const bool read = ::fstat(fd, &info) == 0;
    if (!read || !S_ISREG(info.st_mode)) {
        if (reason) *reason = !read ? errno : S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return std::nullopt;
    }
    // Nanoseconds are kept as a fraction, so an edit within the same second still changes the
    // microseconds in the entity tag.
    const double seconds = double(info.st_mtim.tv_sec) + double(info.st_mtim.tv_nsec) / 1e9;
    return OpenedFile(std::move(path), fd, std::uint64_t(info.st_size),
                      fnd::Date::fromUnixSeconds(seconds));
}

// The source is left at -1, so only one of the two objects closes the descriptor.
OpenedFile::OpenedFile(OpenedFile&& other) noexcept
    : path_(std::move(other.path_)),
      fd_(std::exchange(other.fd_, -1)),
      length_(other.length_),
      modificationDate_(other.modificationDate_) {}

OpenedFile::~OpenedFile() {
    if (fd_ >= 0) ::close(fd_);
}

std::shared_ptr<HTTPFileResponse> HTTPFileResponse::responseWithFilePath(const std::string& path) {
    auto file = OpenedFile::open(path);
    if (!file) return nullptr;
    return std::make_shared<HTTPFileResponse>(std::move(*file));
}

std::optional<OpenedFile> OpenedFile::openBelowRoot(const DocumentRoot& root,
                                                    const std::string& path, int* reason) {
    // Not blocking: a special file must not hold the connection's thread in open().
    FileDescriptor fd = root.openItem(path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (!fd) {
        // A path that runs through a plain file gives ENOTDIR, which is reported as ENOENT because
        // nothing is there.
        if (reason) *reason = errno == ENOTDIR ? ENOENT : errno;
        return std::nullopt;
    }
    return adoptChecked(fd.release(),
                        root.path() + "/" + DocumentRoot::relativePath(path).value_or(""), reason);
}

std::shared_ptr<HTTPFileResponse> HTTPFileResponse::responseWithFileBelowRoot(
    const DocumentRoot& root, const std::string& path) {
    auto file = OpenedFile::openBelowRoot(root, path);
    if (!file) return nullptr;
    return std::make_shared<HTTPFileResponse>(std::move(*file));
}

}  // namespace platform::net
