/*
 * Writes the bytes to a mkstemp file beside the target, flushes it, and renames it over the path;
 * with Keep, it moves it in only if nothing is there. Any failure removes the temporary file and
 * reports the errno of the call that failed.
 */
#include "platform/foundation/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/foundation/JobTemporaries.h"

namespace platform::fnd {

namespace {

std::optional<Error> failure(const std::string& tempPath, int fd) {
    // errno is saved first because close and unlink may overwrite it.
    const int saved = errno;
    if (fd >= 0) ::close(fd);
    if (!tempPath.empty()) ::unlink(tempPath.c_str());
    return Error::posix(saved, std::strerror(saved));
}

}  // namespace

std::optional<Error> writeFileAtomically(const std::string& path,
                                         std::span<const unsigned char> bytes, unsigned mode,
                                         ExistingFile existing) {
    const auto slash = path.rfind('/');
    // The temporary sits in the target's folder so the rename stays within one file system; a bare
    // name uses the current folder.
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    std::string temp = folder + ".tmp-write-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return failure({}, -1);
    markAsJobTemporary(fd);
    const unsigned char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            // Interrupted writes are retried, and short writes advance through the buffer until
            // nothing is left.
            if (errno == EINTR) continue;
            return failure(temp, fd);
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    unmarkJobTemporary(fd);
    // The data and permissions are settled before the rename makes the file visible under its
    // final name.
    if (::fchmod(fd, static_cast<mode_t>(mode)) != 0 || ::fsync(fd) != 0) return failure(temp, fd);
    if (::close(fd) != 0) return failure(temp, -1);
    const int renamed =
        existing == ExistingFile::Replace
            ? ::rename(temp.c_str(), path.c_str())
            : ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
    if (renamed != 0) return failure(temp, -1);
    return std::nullopt;
}

std::optional<Error> writeFileAtomically(const std::string& path, std::string_view text,
                                         unsigned mode) {
    return writeFileAtomically(
        path, std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()), mode);
}

}  // namespace platform::fnd
