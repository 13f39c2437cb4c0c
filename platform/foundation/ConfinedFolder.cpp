/*
 * Keeps file work inside one folder opened as an O_PATH descriptor. Every relative path is
 * resolved with openat2, so it cannot climb out through '..', symlinks or magic links. createFile
 * finds or makes the target's folder, then opens a fresh temporary there and returns a PendingFile
 * that owns its own folder descriptor. Data is written or copied into the temporary. commit
 * renames it to its final name without replacing anything, and an uncommitted PendingFile removes
 * its temporary when destroyed.
 */
#include "platform/foundation/ConfinedFolder.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/foundation/JobTemporaries.h"

namespace platform::fnd {

namespace {

// Resolution must stay beneath the start folder and may not follow any symlink or proc magic link.
constexpr std::uint64_t kBeneath = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;

Error lastError(std::string_view what) {
    const int code = errno;
    return Error::posix(code, std::string(what) + ": " + std::strerror(code));
}

void fail(Error* error, int code, std::string_view what) {
    errno = code;
    if (error) *error = lastError(what);
}

// glibc has no wrapper for openat2.
int openBeneath(int folderFd, const std::string& relative, std::uint64_t flags) {
    open_how how{};
    how.flags = flags | O_CLOEXEC;
    how.resolve = kBeneath;
    int fd;
    do {
        fd = static_cast<int>(::syscall(SYS_openat2, folderFd, relative.c_str(), &how, sizeof how));
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// A path with a NUL byte would be cut short by every system call.
bool hasNul(std::string_view text) {
    return text.find('\0') != std::string_view::npos;
}

std::pair<std::string_view, std::string_view> splitLast(std::string_view relative) {
    const auto slash = relative.rfind('/');
    // A path without a slash lives in the top folder, returned as an empty folder part.
    if (slash == std::string_view::npos) return {{}, relative};
    return {relative.substr(0, slash), relative.substr(slash + 1)};
}

}  // namespace

std::unique_ptr<ConfinedFolder> ConfinedFolder::open(const std::string& path, Error* error) {
    if (hasNul(path)) {
        fail(error, EINVAL, path);
        return nullptr;
    }
    const int fd = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = lastError(path);
        return nullptr;
    }
    return std::unique_ptr<ConfinedFolder>(new ConfinedFolder(path, fd));
}

ConfinedFolder::~ConfinedFolder() {
    if (cachedFd_ >= 0) ::close(cachedFd_);
    ::close(fd_);
}

int ConfinedFolder::openFolder(std::string_view relativeFolder, Error* error) {
    // An empty folder means the top folder itself, whose descriptor is never closed here.
    if (relativeFolder.empty()) return fd_;
    // Only the last folder opened is kept; asking for another closes it, which is why createFile
    // duplicates what it gets.
    if (cachedFd_ >= 0 && cachedFolder_ == relativeFolder) return cachedFd_;
    if (cachedFd_ >= 0) ::close(cachedFd_);
    cachedFolder_ = relativeFolder;
    cachedFd_ = openBeneath(fd_, cachedFolder_, O_PATH | O_DIRECTORY);
    if (cachedFd_ < 0 && error) *error = lastError(cachedFolder_);
    return cachedFd_;
}

bool ConfinedFolder::createDirectory(std::string_view relativePath, Error* error) {
    if (hasNul(relativePath)) {
        fail(error, EINVAL, "a name with a NUL byte");
        return false;
    }
    if (relativePath.starts_with('/')) {
        // An absolute path is refused with EXDEV before any component is created.
        fail(error, EXDEV, relativePath);
        return false;
    }
    int current = fd_;
    const auto closeCurrent = [&] {
        if (current != fd_) ::close(current);
    };
    std::size_t start = 0;
    // The <= lets the component after the last slash be handled. Empty components from doubled or
    // trailing slashes are skipped, so an empty path succeeds and creates nothing.
    while (start <= relativePath.size()) {
        const auto slash = relativePath.find('/', start);
        const auto end = slash == std::string_view::npos ? relativePath.size() : slash;
        const std::string component(relativePath.substr(start, end - start));
        start = end + 1;
        if (component.empty()) continue;
        // A link or ".." already there answers EEXIST here and is refused by the open below.
        if (::mkdirat(current, component.c_str(), 0755) != 0 && errno != EEXIST) {
            if (error) *error = lastError(std::string(relativePath));
            closeCurrent();
            return false;
        }
        // Each step descends from the previous component's descriptor, which is then closed unless
        // it is the top folder.
        const int next = openBeneath(current, component, O_PATH | O_DIRECTORY);
        if (next < 0) {
            if (error) *error = lastError(std::string(relativePath));
            closeCurrent();
            return false;
        }
        closeCurrent();
        current = next;
    }
    closeCurrent();
    return true;
}

std::unique_ptr<PendingFile> ConfinedFolder::createFile(std::string_view relativePath,
                                                        Error* error) {
    const auto [folder, name] = splitLast(relativePath);
    if (hasNul(relativePath) || name.empty() || name == "." || name == "..") {
        fail(error, EINVAL, std::string(relativePath));
        return nullptr;
    }
    int folderFd = openFolder(folder, error);
    // Only a missing folder is created, and then opened again.
    if (folderFd < 0 && errno == ENOENT && createDirectory(folder, error))
        folderFd = openFolder(folder, error);
    if (folderFd < 0) return nullptr;
    // The duplicate outlives the cached descriptor, which a later openFolder may close.
    const int ownFolderFd = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    if (ownFolderFd < 0) {
        if (error) *error = lastError(path_);
        return nullptr;
    }
    // Temporary names are retried up to 16 times while they collide with EEXIST; any other error
    // stops at once.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string temporary = newJobTemporaryName();
        const int fd = ::openat(ownFolderFd, temporary.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) markAsJobTemporary(fd);
        if (fd >= 0)
            return std::unique_ptr<PendingFile>(
                new PendingFile(ownFolderFd, temporary, std::string(name), fd));
        if (errno != EEXIST) break;
    }
    if (error) *error = lastError(std::string(relativePath));
    ::close(ownFolderFd);
    return nullptr;
}

PendingFile::PendingFile(int folderFd, std::string temporaryName, std::string finalName, int fd)
    : folderFd_(folderFd),
      temporaryName_(std::move(temporaryName)),
      finalName_(std::move(finalName)),
      handle_(fd) {}

PendingFile::~PendingFile() {
    // Without a commit the temporary is removed; the folder descriptor is closed either way.
    if (!committed_) ::unlinkat(folderFd_, temporaryName_.c_str(), 0);
    ::close(folderFd_);
}

std::optional<Error> PendingFile::write(std::span<const std::uint8_t> data) {
    return handle_.writeData(data);
}

std::optional<std::size_t> PendingFile::copyFrom(FileHandle& input, std::size_t length,
                                                 Error* error) {
    // An empty buffer means the kernel copy has not yet failed. Once it has, the buffer is sized
    // to `length`, and every later call reads and writes through it.
    if (copyBuffer_.empty()) {
        ssize_t copied;
        do {
            copied = ::copy_file_range(input.fileDescriptor(), nullptr, handle_.fileDescriptor(),
                                       nullptr, length, 0);
        } while (copied < 0 && errno == EINTR);
        // copy_file_range may copy fewer bytes than asked; the count is returned as is, and 0 at
        // the input's end.
        if (copied >= 0) return static_cast<std::size_t>(copied);
        // These say the two files cannot be copied between inside the kernel.
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
            if (error) *error = lastError(finalName_);
            return std::nullopt;
        }
        copyBuffer_.resize(length);
    }
    Error failure;
    const std::size_t count = input.readDataIntoBuffer(
        std::span(copyBuffer_.data(), std::min(length, copyBuffer_.size())), &failure);
    // Nothing is written when the read fails or returns no bytes; a failed write fills the empty
    // error.
    if (failure.code == 0 && count > 0)
        if (auto written = write(std::span(copyBuffer_.data(), count))) failure = *written;
    if (failure.code != 0) {
        if (error) *error = failure;
        return std::nullopt;
    }
    return count;
}

std::optional<Error> PendingFile::commit() {
    unmarkJobTemporary(handle_.fileDescriptor());
    if (auto error = handle_.closeFile()) return error;
    // RENAME_NOREPLACE keeps an existing file with the final name. The rename then fails,
    // committed_ stays false and the destructor removes the temporary.
    if (::renameat2(folderFd_, temporaryName_.c_str(), folderFd_, finalName_.c_str(),
                    RENAME_NOREPLACE) != 0)
        return lastError(finalName_);
    committed_ = true;
    return std::nullopt;
}

}  // namespace platform::fnd
