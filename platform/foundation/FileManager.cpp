/*
 * Carries out the file manager's operations over Linux system calls; none keeps state, and each
 * reports errno through a POSIX-domain Error. Folder listings share one path: openDirectory turns
 * a descriptor into a stream that owns it, and readEntries reads that stream to the end and tells
 * a read error apart from the end. Listing, walking and counting build on these two. Attributes
 * come from statx on the entry itself, relative to the folder's descriptor during walks. Copies
 * recurse through copyItem and copyBytes and report the first errno; moves across file systems
 * fall back to copying. Extended attributes live in the user namespace.
 */
#include "platform/foundation/FileManager.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "platform/foundation/FileHandle.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/RemoveTree.h"

namespace platform::fnd {

namespace {

// Already carries the "user." prefix, so userNamespaced leaves it unchanged and removexattr can
// use it directly.
constexpr const char* kBackupAttribute = "user.xdg.robots.backup";

// Always answers false, so callers can write `call() == 0 || fail(error, errno)` as their result.
bool fail(Error* error, int code) {
    if (error) *error = Error::posix(code, std::strerror(code));
    return false;
}

struct CloseDirectory {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirectoryStream = std::unique_ptr<DIR, CloseDirectory>;

// Takes over `fd`; null (with errno set) when it is no readable folder.
DirectoryStream openDirectory(int fd) {
    // On success fdopendir owns the descriptor and closedir releases it. On failure the descriptor
    // is closed here, and errno is put back so the caller still sees why fdopendir failed; a
    // negative fd passes through with errno from the open.
    DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!dir && fd >= 0) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
    }
    return DirectoryStream(dir);
}

// The entries without "." and ".."; `failure` gets the errno of a failed read, else 0.
std::vector<FileManager::DirectoryEntry> readEntries(DIR* dir, int& failure) {
    std::vector<FileManager::DirectoryEntry> entries;
    // readdir returns null both at the end and on an error, so errno is cleared before each call
    // and read afterwards to tell the two apart.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            bool isDirectory = entry->d_type == DT_DIR;
            // Some file systems leave d_type unset; fstatat without following links keeps a link
            // to a folder from counting as a folder.
            if (entry->d_type == DT_UNKNOWN) {
                struct stat st {};
                isDirectory =
                    ::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                    S_ISDIR(st.st_mode);
            }
            entries.push_back({std::string(name), isDirectory});
        }
        errno = 0;
    }
    failure = errno;
    return entries;
}

std::vector<std::string> readNames(DIR* dir, int& failure) {
    std::vector<std::string> names;
    for (auto& entry : readEntries(dir, failure)) names.push_back(std::move(entry.name));
    return names;
}

// Whole and fractional seconds combine: tv_sec 10 with tv_nsec 500000000 gives 10.5.
Date dateFrom(const statx_timestamp& t) {
    return Date::fromUnixSeconds(static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9);
}

// The item `name` in folder `dirFd` itself, links not followed; nullopt with errno set.
std::optional<FileAttributes> attributesAt(int dirFd, const char* name) {
    struct statx st {};
    if (::statx(dirFd, name, AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &st) != 0)
        return std::nullopt;
    FileAttributes attributes;
    switch (st.stx_mode & S_IFMT) {
        case S_IFREG:
            attributes.type = FileAttributes::Type::Regular;
            break;
        case S_IFDIR:
            attributes.type = FileAttributes::Type::Directory;
            break;
        case S_IFLNK:
            attributes.type = FileAttributes::Type::SymbolicLink;
            break;
        default:
            attributes.type = FileAttributes::Type::Other;
            break;
    }
    attributes.size = static_cast<std::int64_t>(st.stx_size);
    attributes.modificationDate = dateFrom(st.stx_mtime);
    attributes.creationDate =
        (st.stx_mask & STATX_BTIME) ? dateFrom(st.stx_btime) : attributes.modificationDate;
    return attributes;
}

// Copies the bytes of `from` into `to` and closes `to`. 0 or an errno.
int copyBytes(FileHandle& from, FileHandle& to) {
    // Copies in 1 MiB chunks; an empty chunk means the end of the source.
    constexpr std::size_t kChunk = 1 << 20;
    for (;;) {
        Error readError;
        const auto chunk = from.readDataOfLength(kChunk, &readError);
        if (readError.code != 0) return static_cast<int>(readError.code);
        if (chunk.empty()) break;
        if (const auto writeError = to.writeData(chunk)) return static_cast<int>(writeError->code);
    }
    // Closing is checked too, because close can report a write error that the writes did not.
    if (const auto closeError = to.closeFile()) return static_cast<int>(closeError->code);
    return 0;
}

// Copies one item and what lies below it to `to`, which must not exist; `created` turns true
// once `to` has been made. 0 or an errno.
int copyItem(const std::string& from, const std::string& to, bool& created) {
    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0) return errno;
    if (S_ISLNK(st.st_mode)) {
        // One byte more than the link's recorded length, because readlink does not terminate the
        // text; the string is then cut to the length actually read.
        std::string target(static_cast<std::size_t>(st.st_size) + 1, '\0');
        const ssize_t length = ::readlink(from.c_str(), target.data(), target.size());
        if (length < 0) return errno;
        target.resize(static_cast<std::size_t>(length));
        if (::symlink(target.c_str(), to.c_str()) != 0) return errno;
        created = true;
    } else if (S_ISDIR(st.st_mode)) {
        // Created as 0700 so the children can be written into even when the source folder has no
        // write permission; its real mode is set at 499, after the children are in.
        if (::mkdir(to.c_str(), 0700) != 0) return errno;
        created = true;
        Error listError;
        const auto names = FileManager::contentsOfDirectoryAtPath(from, &listError);
        if (listError.code != 0) return static_cast<int>(listError.code);
        for (const auto& name : names) {
            bool childCreated = false;
            // A child's own created flag is not needed: on failure the caller removes the whole
            // tree at `to`.
            if (const int failed = copyItem(from + "/" + name, to + "/" + name, childCreated))
                return failed;
        }
        if (::chmod(to.c_str(), st.st_mode & 07777) != 0) return errno;
    } else if (S_ISREG(st.st_mode)) {
        const int sourceFd = openRegularFile(from, O_RDONLY | O_NOFOLLOW);
        if (sourceFd < 0) return errno;
        FileHandle source(sourceFd);
        // The target is made as 0600 with O_EXCL, so nothing already at `to` is reused, and it
        // gets the source's mode before any byte is written.
        const int targetFd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (targetFd < 0) return errno;
        FileHandle target(targetFd);
        created = true;
        if (::fchmod(targetFd, st.st_mode & 07777) != 0) return errno;
        if (const int failed = copyBytes(source, target)) return failed;
    } else {
        return ENOTSUP;
    }
    // Runs last, so the modification time of a folder is not changed again by adding its children;
    // AT_SYMLINK_NOFOLLOW sets a link's own times.
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (::utimensat(AT_FDCWD, to.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    return 0;
}

std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string userNamespaced(std::string_view name) {
    // A name that already starts with "user." is kept as it is and never gets the prefix twice.
    return name.starts_with("user.") ? std::string(name) : "user." + std::string(name);
}

}  // namespace

bool FileManager::fileExistsAtPath(const std::string& path, bool* isDirectory) {
    struct stat st {};
    // stat follows links, so a dangling link answers false.
    if (::stat(path.c_str(), &st) != 0) return false;
    if (isDirectory) *isDirectory = S_ISDIR(st.st_mode);
    return true;
}

bool FileManager::createDirectoryAtPath(const std::string& path, bool withIntermediateDirectories,
                                        Error* error) {
    if (!withIntermediateDirectories) return ::mkdir(path.c_str(), 0777) == 0 || fail(error, errno);
    std::size_t end = 0;
    while (end != std::string::npos) {
        // Searches from end + 1, so a leading "/" is not taken for an empty first component. For
        // "a/b/c" the prefixes are "a", "a/b", then "a/b/c" once find returns npos and substr
        // takes the whole path. The umask narrows mode 0777.
        end = path.find('/', end + 1);
        const std::string prefix = path.substr(0, end);
        if (::mkdir(prefix.c_str(), 0777) == 0) continue;
        if (errno != EEXIST) return fail(error, errno);
        bool isDirectory = false;
        // An existing prefix must be a folder, links followed; a file there gives ENOTDIR.
        if (!fileExistsAtPath(prefix, &isDirectory) || !isDirectory) return fail(error, ENOTDIR);
    }
    return true;
}

bool FileManager::removeItemAtPath(const std::string& path, Error* error) {
    const std::string target = withoutTrailingSlashes(path);
    // Refuses, with EPERM, any path that standardizingPath turns into "/".
    if (standardizingPath(target) == "/") return fail(error, EPERM);
    const int failed = removeTreeAt(AT_FDCWD, target);
    // removeTreeAt answers 0 or an errno, which becomes the reported code.
    return failed == 0 || fail(error, failed);
}

bool FileManager::moveItemAtPath(const std::string& path, const std::string& toPath, Error* error) {
    // RENAME_NOREPLACE makes an existing target fail with EEXIST instead of replacing it; only
    // EXDEV, a target on another file system, leads to copying.
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, toPath.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EXDEV) return fail(error, errno);
    // Across file systems: when the original cannot be removed after the copy, both stay and
    // the move reports the failure.
    return copyItemAtPath(path, toPath, error) && removeItemAtPath(path, error);
}

bool FileManager::copyItemAtPath(const std::string& path, const std::string& toPath, Error* error) {
    struct stat existing {};
    // lstat, so a dangling link at the target also counts as present.
    if (::lstat(toPath.c_str(), &existing) == 0) return fail(error, EEXIST);
    std::error_code ignored;
    const auto from = std::filesystem::absolute(path, ignored).string();
    const auto to = std::filesystem::absolute(toPath, ignored).string();
    // Both paths are made absolute first (errors ignored); when isPathInside reports the target
    // within the source, the copy is refused with EINVAL.
    if (isPathInside(from, to)) return fail(error, EINVAL);
    bool created = false;
    const int failed = copyItem(path, toPath, created);
    if (failed == 0) return true;
    // Removes only what this copy created; the removal's own failure is ignored and the copy's
    // errno is reported.
    if (created) removeItemAtPath(toPath);
    return fail(error, failed);
}

std::vector<std::string> FileManager::contentsOfDirectoryAtPath(const std::string& path,
                                                                Error* error) {
    std::vector<std::string> names;
    for (auto& entry : contentsOfDirectoryWithKindsAtPath(path, error))
        names.push_back(std::move(entry.name));
    return names;
}

std::vector<FileManager::DirectoryEntry> FileManager::contentsOfDirectoryWithKindsAtPath(
    const std::string& path, Error* error) {
    // O_DIRECTORY makes a path that is no folder fail with ENOTDIR before any read.
    const auto dir = openDirectory(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir) {
        fail(error, errno);
        return {};
    }
    int failure = 0;
    auto entries = readEntries(dir.get(), failure);
    // A listing that fails part way yields no entries at all, only the error.
    if (failure) {
        fail(error, failure);
        return {};
    }
    return entries;
}

std::optional<FileAttributes> FileManager::attributesOfItemAtPath(const std::string& path,
                                                                  Error* error) {
    auto attributes = attributesAt(AT_FDCWD, path.c_str());
    // statx left errno set when it failed.
    if (!attributes) fail(error, errno);
    return attributes;
}

namespace {

// Walks the open folder `dir`; false once the visitor asked to stop.
bool walk(DIR* dir, const std::string& prefix, const FileManager::Visitor& visit) {
    // Each folder keeps its own failure count, which is then ignored.
    int unreadable = 0;  // a folder read only in part is walked as far as it was read
    for (const auto& name : readNames(dir, unreadable)) {
        const auto attributes = attributesAt(::dirfd(dir), name.c_str());
        if (!attributes) continue;  // gone since the listing
        const std::string relative = prefix.empty() ? name : prefix + "/" + name;
        if (!visit(relative, *attributes)) return false;
        if (attributes->type != FileAttributes::Type::Directory) continue;
        const auto child = openDirectory(
            ::openat(::dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        // A stop anywhere below returns false through every level, which ends the whole walk.
        if (child && !walk(child.get(), relative, visit)) return false;
    }
    return true;
}

}  // namespace

bool FileManager::enumerateAtPath(const std::string& folder, const Visitor& visit, Error* error) {
    const auto dir = openDirectory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir) return fail(error, errno);
    // A stop requested by the visitor still answers true.
    walk(dir.get(), {}, visit);
    return true;
}

bool FileManager::enumerateDirectoryAtPath(const std::string& folder, const EntryVisitor& visit,
                                           Error* error) {
    const auto dir = openDirectory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir) return fail(error, errno);
    int unreadable = 0;  // a folder read only in part is visited as far as it was read
    for (const auto& name : readNames(dir.get(), unreadable))
        if (!visit(name, attributesAt(::dirfd(dir.get()), name.c_str()))) break;
    return true;
}

std::size_t FileManager::numberOfEntriesAtPath(const std::string& folder) {
    const auto dir = openDirectory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir) return 0;
    std::size_t count = 0;
    // Counts straight from readdir without keeping names; a read error ends the count early.
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") ++count;
    }
    return count;
}

std::optional<DiskSpace> FileManager::freeAndTotalDiskSpace(const std::string& path, Error* error) {
    struct statvfs st {};
    if (::statvfs(path.c_str(), &st) != 0) {
        fail(error, errno);
        return std::nullopt;
    }
    // Block counts times the fragment size: 1000 available blocks of 4096 bytes give 4096000 free
    // bytes.
    return DiskSpace{static_cast<std::int64_t>(st.f_bavail * st.f_frsize),
                     static_cast<std::int64_t>(st.f_blocks * st.f_frsize)};
}

bool FileManager::setExtendedAttribute(const std::string& path, std::string_view name,
                                       std::span<const std::uint8_t> value, Error* error) {
    const std::string key = userNamespaced(name);
    return ::setxattr(path.c_str(), key.c_str(), value.data(), value.size(), 0) == 0 ||
           fail(error, errno);
}

std::optional<std::vector<std::uint8_t>> FileManager::extendedAttribute(const std::string& path,
                                                                        std::string_view name,
                                                                        Error* error) {
    const std::string key = userNamespaced(name);
    for (;;) {
        // Asks for the size with no buffer first, then reads into a buffer of that size.
        const ssize_t size = ::getxattr(path.c_str(), key.c_str(), nullptr, 0);
        if (size < 0) break;
        std::vector<std::uint8_t> value(static_cast<std::size_t>(size));
        const ssize_t got = ::getxattr(path.c_str(), key.c_str(), value.data(), value.size());
        if (got >= 0) {
            // An attribute that is present but empty comes back as an empty vector, unlike a
            // missing one, which gives nullopt.
            value.resize(static_cast<std::size_t>(got));
            return value;
        }
        if (errno != ERANGE) break;  // grew between the two calls: ask again
    }
    fail(error, errno);
    return std::nullopt;
}

bool FileManager::removeExtendedAttribute(const std::string& path, std::string_view name,
                                          Error* error) {
    const std::string key = userNamespaced(name);
    return ::removexattr(path.c_str(), key.c_str()) == 0 || fail(error, errno);
}

bool FileManager::setExcludedFromBackup(const std::string& path, bool excluded, Error* error) {
    if (excluded) {
        constexpr std::string_view kFalse = "false";
        return setExtendedAttribute(
            path, kBackupAttribute,
            std::span(reinterpret_cast<const std::uint8_t*>(kFalse.data()), kFalse.size()), error);
    }
    // Clearing an item that has no mark (ENODATA) counts as success.
    if (::removexattr(path.c_str(), kBackupAttribute) == 0 || errno == ENODATA) return true;
    return fail(error, errno);
}

bool FileManager::isExcludedFromBackup(const std::string& path) {
    const auto value = extendedAttribute(path, kBackupAttribute);
    // Only the exact value "false" counts as excluded; any other value does not.
    return value &&
           std::string_view(reinterpret_cast<const char*>(value->data()), value->size()) == "false";
}

}  // namespace platform::fnd
