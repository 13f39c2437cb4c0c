/*
 * Recognizes, names, marks and sweeps the hidden files a job writes before they get their final
 * names. An entry counts only when its name starts with one of the prefixes and it also carries an
 * extended attribute in the user namespace. markAsJobTemporary sets that attribute on the open
 * file, and the unmark calls take it away. At start, removeJobTemporariesBelow walks a tree and
 * deletes whatever passes both tests.
 */
#include "platform/foundation/JobTemporaries.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace platform::fnd {

namespace {

// A file job's own; what an upload, and a file replaced whole, are written under.
constexpr std::array<std::string_view, 3> kPrefixes{".partial-", ".upload-", ".tmp-write-"};

// In the user namespace, the only one a process without privileges may write on Linux.
constexpr const char* kMark = "user.corvanella.job-temporary";

}  // namespace

bool isJobTemporaryName(std::string_view name) {
    for (const auto prefix : kPrefixes)
        if (name.starts_with(prefix)) return true;
    return false;
}

bool isJobTemporary(int folderFd, std::string_view name) {
    if (!isJobTemporaryName(name)) return false;
    const std::string own(name);
    // Never waits on a FIFO nor follows a link: what is looked at is the entry itself.
    const int fd = ::openat(folderFd, own.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // With O_NOFOLLOW a symbolic link fails to open, so a link with the right form is never
    // counted.
    if (fd < 0) return false;
    const bool marked = ::fgetxattr(fd, kMark, nullptr, 0) >= 0;
    ::close(fd);
    return marked;
}

bool isJobTemporaryAtPath(const std::string& path) {
    const auto slash = path.rfind('/');
    const std::string_view name =
        slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
    // The cheap name test runs first; lgetxattr reads the mark on a link itself, not on its
    // target.
    return isJobTemporaryName(name) && ::lgetxattr(path.c_str(), kMark, nullptr, 0) >= 0;
}

void markAsJobTemporary(int fd) {
    ::fsetxattr(fd, kMark, "1", 1, 0);
}

void unmarkJobTemporary(int fd) {
    ::fremovexattr(fd, kMark);
}

void unmarkJobTemporaryAtPath(const std::string& path) {
    ::lremovexattr(path.c_str(), kMark);
}

std::string newJobTemporaryName() {
    unsigned char random[6];
    // A short or failed read falls back to rand, so a name is always produced: ".partial-"
    // followed by twelve hex digits.
    if (::getrandom(random, sizeof random, 0) != sizeof random)
        for (auto& byte : random) byte = static_cast<unsigned char>(std::rand());
    char text[32];
    std::snprintf(text, sizeof text, "%s%02x%02x%02x%02x%02x%02x", kPrefixes[0].data(), random[0],
                  random[1], random[2], random[3], random[4], random[5]);
    return text;
}

std::size_t removeJobTemporariesBelow(const std::string& folder) {
    namespace fs = std::filesystem;
    std::size_t removed = 0;
    std::error_code error;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied,
                                        error);
    for (const fs::recursive_directory_iterator end; !error && it != end; it.increment(error)) {
        if (!isJobTemporaryAtPath(it->path().string())) continue;
        std::error_code removal;
        if (fs::remove_all(it->path(), removal) != static_cast<std::uintmax_t>(-1) && !removal)
            ++removed;
        // Matched or not removed, the entry is not descended into, since a folder removed by
        // remove_all no longer exists to walk.
        it.disable_recursion_pending();
    }
    return removed;
}

}  // namespace platform::fnd
