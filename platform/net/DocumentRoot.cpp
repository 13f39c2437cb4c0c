/*
 * Gives confined access to one folder tree. Each path a client names is reduced by relativePath to
 * components below the root, and items are opened with openat2 so that resolution can neither
 * leave the root nor follow a link. Most operations work on a Place, the open parent folder plus
 * the last name, through the *at calls. Copies go through copyAt, which takes dead properties and
 * file times along and leaves links and special files out. Replacements build the new item under a
 * marked ".upload-" name and swap it in with RENAME_EXCHANGE. Marked items are hidden from
 * listings and removed by discardAt or by the sweep of removeUploadTemporaries.
 */
#include "platform/net/DocumentRoot.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/sendfile.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <utility>

#include "platform/foundation/JobTemporaries.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/RemoveTree.h"
#include "platform/net/DAVProperties.h"

namespace platform::net {

namespace {

// A name with this prefix makes an item only a candidate; the attribute mark decides whether it is
// a server temporary.
constexpr std::string_view kUploadTemporaryPrefix = ".upload-";
// What tells the server's own temporaries from items that merely share their names (an archive
// entry, a download, a user's file): no other route sets this attribute.
constexpr const char* kTemporaryMark = "user.corvanella.server-temporary";

// Fills `error` from errno's message and returns false, so a caller can write `ok || fail(error,
// errno)` and return the result.
bool fail(fnd::Error* error, int code) {
    if (error) *error = fnd::Error::posix(code, std::strerror(code));
    return false;
}

// Resolves `path` inside `root` only: RESOLVE_BENEATH refuses absolute paths and any ".." above
// the root, and RESOLVE_NO_SYMLINKS refuses a link at any component. An empty path opens the root
// itself.
int openBeneath(int root, const std::string& path, int flags, mode_t mode) {
    open_how how{};
    // A FIFO or a device never holds the open; callers check what they opened.
    const int nonBlocking = (flags & O_PATH) ? 0 : O_NONBLOCK | O_NOCTTY;
    how.flags = std::uint64_t(flags | nonBlocking | O_CLOEXEC);
    // openat2 refuses a nonzero mode unless a file is being created, so the mode is passed only
    // with O_CREAT or O_TMPFILE.
    how.mode = (flags & (O_CREAT | O_TMPFILE)) ? mode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const char* relative = path.empty() ? "." : path.c_str();
    long fd;
    // openat2 may answer EAGAIN when a rename elsewhere races the lookup; the loop retries until
    // it gets any other outcome.
    do {
        fd = ::syscall(SYS_openat2, root, relative, &how, sizeof how);
    } while (fd < 0 && errno == EAGAIN);
    return int(fd);
}

fnd::Date dateFrom(const statx_timestamp& t) {
    // Example: tv_sec 10 and tv_nsec 500000000 give 10.5 seconds.
    return fnd::Date::fromUnixSeconds(double(t.tv_sec) + double(t.tv_nsec) / 1e9);
}

// The entry `name` of `folder` itself; links and unreadable entries give nullopt.
std::optional<fnd::FileAttributes> attributesAt(int folder, const char* name) {
    struct statx info {};
    // With AT_EMPTY_PATH, the name "" stats `folder` itself, which is how attributes() reads an
    // item it opened with O_PATH.
    if (::statx(folder, name, AT_SYMLINK_NOFOLLOW | AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME,
                &info) != 0 ||
        S_ISLNK(info.stx_mode))
        return std::nullopt;
    return attributesFromStat(info);
}

// Opens `name` of `folder` (a file or a folder, never a link or a special file) for its mark.
FileDescriptor openForMark(int folder, const std::string& name) {
    // O_NONBLOCK keeps the open of a FIFO from waiting. Anything that is neither a regular file
    // nor a folder gives an empty descriptor, and the one opened is closed.
    FileDescriptor fd(
        ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (fd && (::fstat(fd.get(), &info) != 0 || !(S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))))
        return {};
    return fd;
}

// Whether `name` of `folder` is a temporary the server made.
bool isMarkedTemporary(int folder, const std::string& name) {
    // The name test comes first, so only ".upload-" names cost an attribute read. Only the
    // presence of the mark counts: a value longer than the 4-byte buffer fails with ERANGE and
    // counts as unmarked, while markTemporary writes a single byte. lgetxattr does not follow a
    // link named `name`.
    if (!DocumentRoot::isUploadTemporaryName(name)) return false;
    const std::string path = "/proc/self/fd/" + std::to_string(folder) + "/" + name;
    char value[4];
    return ::lgetxattr(path.c_str(), kTemporaryMark, value, sizeof value) >= 0;
}

struct CloseDirectory {
    void operator()(DIR* directory) const { ::closedir(directory); }
};
using Directory = std::unique_ptr<DIR, CloseDirectory>;

// Takes over `fd`.
Directory directoryOf(FileDescriptor fd) {
    // Once fdopendir succeeds, the DIR owns the descriptor, so it is released. On failure, the
    // FileDescriptor closes it.
    if (!fd) return nullptr;
    DIR* directory = ::fdopendir(fd.get());
    if (directory) fd.release();
    return Directory(directory);
}

Directory openChildFolder(int folder, const std::string& name) {
    // O_NOFOLLOW makes a link named `name` fail rather than open its target.
    return directoryOf(FileDescriptor(
        ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)));
}

// Names of a folder without "." and ".."; errno set when the read failed.
std::vector<std::string> namesIn(DIR* directory) {
    std::vector<std::string> names;
    // errno is cleared before each readdir, so a nonzero errno after the loop means the read
    // failed and is no leftover of an earlier call; copyAt relies on this.
    errno = 0;
    while (const dirent* entry = ::readdir(directory)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
        errno = 0;
    }
    return names;
}

// Removes a server temporary; an item that keeps coming back (a client writing into it) is
// left to the sweep of the next start.
void discardAt(int folder, const std::string& name) {
    // Stops after three tries without reporting anything; a missing item (ENOENT) counts as done.
    for (int attempt = 0; attempt < 3; ++attempt)
        if (const int failed = fnd::removeTreeAt(folder, name); failed == 0 || failed == ENOENT)
            return;
}

// Returns 0 when done and an errno on failure. It returns -1 when sendfile took over the rest in
// one call, because the file systems differ or copy_file_range is unsupported; copyAt reads -1 as
// success. A zero-length file does no call. A read of 0 bytes ends the loop early when the source
// has shrunk.
int copyFileContents(int from, int to, std::uint64_t length) {
    std::uint64_t done = 0;
    while (done < length) {
        const ssize_t copied =
            ::copy_file_range(from, nullptr, to, nullptr, std::size_t(length - done), 0);
        if (copied < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL))
            return ::sendfile(to, from, nullptr, std::size_t(length - done)) < 0 ? errno : -1;
        if (copied < 0) return errno;
        if (copied == 0) break;
        done += std::uint64_t(copied);
    }
    return 0;
}

// 0 when `name` of `folder` is a file or a folder (what can be copied), else an errno.
int copyableAt(int folder, const std::string& name) {
    struct stat info {};
    // AT_SYMLINK_NOFOLLOW stats a link itself, so a link, like a FIFO or a device, gives EPERM.
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    return S_ISREG(info.st_mode) || S_ISDIR(info.st_mode) ? 0 : EPERM;
}

// Copies `name` of `from` to `name` of `to`, which must not exist. 0 or an errno. Links and
// special files are left out; `mark` marks the new top item as a server temporary as soon as
// it exists.
int copyAt(int fromFolder, const std::string& fromName, int toFolder, const std::string& toName,
           bool contents, bool mark = false) {
    struct stat info {};
    if (::fstatat(fromFolder, fromName.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    if (S_ISDIR(info.st_mode)) {
        // The new folder takes the source's permission bits, setuid, setgid and sticky included.
        if (::mkdirat(toFolder, toName.c_str(), info.st_mode & 07777) != 0) return errno;
        const FileDescriptor target(
            ::openat(toFolder, toName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!target) return errno;
        // Marked before anything goes in, so an interrupted copy of a temporary is already
        // recognizable by the sweep.
        if (mark) DocumentRoot::markTemporary(target.get(), true);
        const Directory source = openChildFolder(fromFolder, fromName);
        if (!source) return errno;
        // Dead properties are copied even when `contents` is false, so a copy without contents
        // gives an empty folder that keeps its properties.
        if (const int failed = copyDeadProperties(::dirfd(source.get()), target.get()))
            return failed;
        if (!contents) return 0;
        const auto names = namesIn(source.get());
        // errno comes from namesIn, which leaves it nonzero only when the listing failed.
        if (errno) return errno;
        for (const auto& child : names)
            if (const int failed = copyAt(::dirfd(source.get()), child, target.get(), child, true))
                return failed;
        return 0;
    }
    // Links and special files inside a tree are skipped without an error; copyItem refuses them
    // only at the top.
    if (!S_ISREG(info.st_mode)) return 0;
    const FileDescriptor source(
        ::openat(fromFolder, fromName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!source) return errno;
    // O_EXCL makes an existing target fail with EEXIST, which callers take as an item they must
    // not remove.
    const FileDescriptor target(::openat(toFolder, toName.c_str(),
                                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                         info.st_mode & 0777));
    if (!target) return errno;
    if (mark) DocumentRoot::markTemporary(target.get(), true);
    int failed = copyFileContents(source.get(), target.get(), std::uint64_t(info.st_size));
    if (failed < 0) failed = 0;  // finished by sendfile
    if (!failed) failed = copyDeadProperties(source.get(), target.get());
    if (failed) return failed;
    // Access and modification times are set last, after everything written, so the writing cannot
    // change them; the outcome of futimens is not checked.
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    ::futimens(target.get(), times);
    return 0;
}

// Whether anything lies more than `levels` below `folder` (a descriptor for each level looked
// at, never more than `levels`).
bool hasEntryDeeperThan(int folder, std::size_t levels) {
    const Directory directory =
        directoryOf(FileDescriptor(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
    if (!directory) return false;
    while (const dirent* entry = ::readdir(directory.get())) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (levels == 0) return true;
        if (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN) continue;
        const FileDescriptor child(::openat(::dirfd(directory.get()), entry->d_name,
                                            O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (child && hasEntryDeeperThan(child.get(), levels - 1)) return true;
    }
    return false;
}

// A marked temporary is removed whole and never descended into; every other folder is searched
// below it. Returns the number of top items removed, and 0 for a folder that cannot be opened.
int removeTemporariesIn(int folder) {
    const Directory directory =
        directoryOf(FileDescriptor(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
    if (!directory) return 0;
    int removed = 0;
    for (const auto& name : namesIn(directory.get())) {
        const int fd = ::dirfd(directory.get());
        if (isMarkedTemporary(fd, name)) {
            if (fnd::removeTreeAt(fd, name) == 0) ++removed;
            continue;
        }
        struct stat info {};
        if (::fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(info.st_mode))
            continue;
        const FileDescriptor child(
            ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (child) removed += removeTemporariesIn(child.get());
    }
    return removed;
}

}  // namespace

// Closes its own descriptor before taking the other's. Assigning to itself does nothing.
FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
}

int FileDescriptor::release() {
    // Leaves -1 behind, so the destructor closes nothing once ownership has moved.
    return std::exchange(fd_, -1);
}

fnd::FileAttributes attributesFromStat(const struct statx& info) {
    fnd::FileAttributes attributes;
    using Type = fnd::FileAttributes::Type;
    attributes.type = S_ISREG(info.stx_mode)   ? Type::Regular
                      : S_ISDIR(info.stx_mode) ? Type::Directory
                      : S_ISLNK(info.stx_mode) ? Type::SymbolicLink
                                               : Type::Other;
    attributes.size = std::int64_t(info.stx_size);
    attributes.modificationDate = dateFrom(info.stx_mtime);
    // When the file system reports no birth time, the creation date falls back to the modification
    // date.
    attributes.creationDate =
        (info.stx_mask & STATX_BTIME) ? dateFrom(info.stx_btime) : attributes.modificationDate;
    return attributes;
}

std::shared_ptr<DocumentRoot> DocumentRoot::open(const std::string& path, fnd::Error* error) {
    // Only the root itself is opened from a path as given. O_PATH keeps it for resolving the paths
    // below it, not for reading.
    FileDescriptor fd(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!fd) {
        const int code = errno;
        if (error) *error = fnd::Error::posix(code, path + ": " + std::strerror(code));
        return nullptr;
    }
    return std::shared_ptr<DocumentRoot>(
        new DocumentRoot(fnd::standardizingPath(path), std::move(fd)));
}

bool DocumentRoot::isUploadTemporaryName(std::string_view name) {
    return name.starts_with(kUploadTemporaryPrefix);
}

bool DocumentRoot::markTemporary(int fd, bool mark) {
    // The value is one byte, which fits the 4-byte buffer of isMarkedTemporary. Unmarking an item
    // that has no mark (ENODATA) counts as success.
    if (mark) return ::fsetxattr(fd, kTemporaryMark, "1", 1, 0) == 0;
    return ::fremovexattr(fd, kTemporaryMark) == 0 || errno == ENODATA;
}

std::string DocumentRoot::newUploadTemporaryName() {
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // One generator per thread, so no lock is needed. Six of 62 letters give 62^6 names;
    // uniqueness is not checked here.
    thread_local std::mt19937 random{std::random_device{}()};
    std::string name(kUploadTemporaryPrefix);
    for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    return name;
}

bool DocumentRoot::namesFolder(std::string_view path) {
    // Example: "a/b/" gives "" and true, "a/.." gives true, and "a/b" gives false.
    const std::string_view last = path.substr(path.rfind('/') + 1);
    return last.empty() || last == "." || last == "..";
}

// Example: "/a/./b/../c//d" gives "a/c/d", and "/" gives "", the root. A ".." above the root, or
// any control byte or DEL, gives nullopt.
std::optional<std::string> DocumentRoot::relativePath(std::string_view path) {
    std::vector<std::string_view> components;
    std::size_t start = 0;
    // The condition uses <= so that the component after the last slash is read too; an empty path
    // is one empty component and gives "".
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view component = path.substr(start, end - start);
        start = end + 1;
        for (const char c : component)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return std::nullopt;
        if (component.empty() || component == ".") continue;
        if (component == "..") {
            if (components.empty()) return std::nullopt;
            components.pop_back();
            continue;
        }
        components.push_back(component);
    }
    std::string relative;
    for (const auto component : components) {
        if (!relative.empty()) relative += '/';
        relative += component;
    }
    return relative;
}

FileDescriptor DocumentRoot::openItem(std::string_view path, int flags, mode_t mode) const {
    const auto relative = relativePath(path);
    if (!relative) {
        // A refused path looks like a refused open, so callers can read errno either way.
        errno = EACCES;
        return {};
    }
    return FileDescriptor(openBeneath(fd_.get(), *relative, flags, mode));
}

std::optional<DocumentRoot::Place> DocumentRoot::placeOf(std::string_view path) const {
    const auto relative = relativePath(path);
    // The root has no parent folder, so it has no Place. Example: "a/b/c" opens "a/b" with O_PATH,
    // with the name "c", while "c" opens the root. The name itself is neither opened nor checked.
    if (!relative || relative->empty()) {
        errno = EACCES;
        return std::nullopt;
    }
    const std::size_t slash = relative->rfind('/');
    const std::string folder = slash == std::string::npos ? "" : relative->substr(0, slash);
    FileDescriptor fd(openBeneath(fd_.get(), folder, O_PATH | O_DIRECTORY, 0));
    if (!fd) return std::nullopt;
    return Place{std::move(fd), relative->substr(slash == std::string::npos ? 0 : slash + 1)};
}

std::optional<fnd::FileAttributes> DocumentRoot::attributes(std::string_view path) const {
    // openBeneath refuses a link at the last component too, so a link gives nullopt here.
    const FileDescriptor fd = openItem(path, O_PATH);
    if (!fd) return std::nullopt;
    return attributesAt(fd.get(), "");
}

bool DocumentRoot::isFolder(std::string_view path) const {
    const auto found = attributes(path);
    return found && found->type == fnd::FileAttributes::Type::Directory;
}

bool DocumentRoot::exists(std::string_view path) const {
    const auto place = placeOf(path);
    // The root exists, even though placeOf refuses it. fstatat does not follow links, so a link
    // counts as existing.
    if (!place) return relativePath(path) == std::string();
    struct stat info {};
    return ::fstatat(place->folder.get(), place->name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

std::optional<std::vector<std::string>> DocumentRoot::contentsOfFolder(
    std::string_view path) const {
    auto reader = readFolder(path);
    if (!reader) return std::nullopt;
    std::vector<std::string> names;
    while (auto entry = reader->next()) names.push_back(std::move(entry->name));
    return names;
}

DocumentRoot::FolderReader::~FolderReader() {
    if (directory_) ::closedir(static_cast<DIR*>(directory_));
}

// Leaves the other reader null, so its destructor closes nothing.
DocumentRoot::FolderReader::FolderReader(FolderReader&& other) noexcept
    : directory_(std::exchange(other.directory_, nullptr)) {}

std::optional<DocumentRoot::FolderReader::Entry> DocumentRoot::FolderReader::next() {
    auto* directory = static_cast<DIR*>(directory_);
    while (const dirent* entry = ::readdir(directory)) {
        const std::string_view name = entry->d_name;
        // Both the server's marked temporaries and fnd job temporaries are skipped. A link or an
        // unreadable entry is still returned by name, with no attributes.
        if (name == "." || name == ".." || isMarkedTemporary(::dirfd(directory), entry->d_name) ||
            fnd::isJobTemporary(::dirfd(directory), name))
            continue;
        return Entry{std::string(name), attributesAt(::dirfd(directory), entry->d_name)};
    }
    return std::nullopt;
}

int DocumentRoot::FolderReader::folderDescriptor() const {
    return ::dirfd(static_cast<DIR*>(directory_));
}

std::optional<DocumentRoot::FolderReader> DocumentRoot::readFolder(std::string_view path) const {
    // The DIR is handed to the FolderReader, which closes it in its destructor.
    Directory directory = directoryOf(openItem(path, O_RDONLY | O_DIRECTORY));
    if (!directory) return std::nullopt;
    return FolderReader(directory.release());
}

bool DocumentRoot::makeFolder(std::string_view path, fnd::Error* error) const {
    const auto place = placeOf(path);
    if (!place) return fail(error, errno);
    // Mode 0777 is narrowed by the process umask. An existing item fails with EEXIST.
    return ::mkdirat(place->folder.get(), place->name.c_str(), 0777) == 0 || fail(error, errno);
}

bool DocumentRoot::removeItem(std::string_view path, fnd::Error* error) const {
    const auto place = placeOf(path);
    if (!place) return fail(error, errno);
    // Removes the whole tree. placeOf has already refused the root.
    const int failed = fnd::removeTreeAt(place->folder.get(), place->name);
    return failed == 0 || fail(error, failed);
}

bool DocumentRoot::renameItem(std::string_view from, std::string_view to, unsigned flags,
                              fnd::Error* error) const {
    const auto source = placeOf(from);
    if (!source) return fail(error, errno);
    const auto target = placeOf(to);
    if (!target) return fail(error, errno);
    if (::renameat2(source->folder.get(), source->name.c_str(), target->folder.get(),
                    target->name.c_str(), flags) == 0)
        return true;
    // Only a non-replacing rename falls back to copying across file systems; any other flags
    // report EXDEV.
    if (errno != EXDEV || flags != RENAME_NOREPLACE) return fail(error, errno);
    // Onto another file system: a copy, and the original goes once the copy is complete.
    const int failed =
        copyAt(source->folder.get(), source->name, target->folder.get(), target->name, true);
    if (failed) {
        // A partial copy is removed. On EEXIST the target existed before and is kept. If removing
        // the source then fails, both items remain and false is returned.
        if (failed != EEXIST) fnd::removeTreeAt(target->folder.get(), target->name);
        return fail(error, failed);
    }
    const int removed = fnd::removeTreeAt(source->folder.get(), source->name);
    return removed == 0 || fail(error, removed);
}

bool DocumentRoot::copyItem(std::string_view from, std::string_view to, bool contents,
                            fnd::Error* error) const {
    const auto source = placeOf(from);
    if (!source) return fail(error, errno);
    const auto target = placeOf(to);
    if (!target) return fail(error, errno);
    // copyAt would skip a link or a special file silently and report success, so the top item is
    // checked first.
    if (const int refused = copyableAt(source->folder.get(), source->name))
        return fail(error, refused);
    const int failed =
        copyAt(source->folder.get(), source->name, target->folder.get(), target->name, contents);
    if (failed == 0) return true;
    // Nothing half-copied stays; what was there before (EEXIST) is not ours to remove.
    if (failed != EEXIST) fnd::removeTreeAt(target->folder.get(), target->name);
    return fail(error, failed);
}

bool DocumentRoot::replaceWithCopy(std::string_view from, std::string_view to, bool contents,
                                   fnd::Error* error) const {
    const auto source = placeOf(from);
    if (!source) return fail(error, errno);
    const auto target = placeOf(to);
    if (!target) return fail(error, errno);
    if (const int refused = copyableAt(source->folder.get(), source->name))
        return fail(error, refused);
    // The copy is made under a marked temporary name beside the target, then the two swap.
    const std::string temporary = newUploadTemporaryName();
    const int folder = target->folder.get();
    // RENAME_EXCHANGE needs an item at the target; when there is none, the swap fails and the copy
    // is discarded.
    int failed = copyAt(source->folder.get(), source->name, folder, temporary, contents, true);
    if (failed == 0) {
        // The mark is removed before the swap, so the item that takes the target's name carries
        // none. A failure to unmark is ignored.
        if (const FileDescriptor copy = openForMark(folder, temporary))
            markTemporary(copy.get(), false);
        if (::renameat2(folder, temporary.c_str(), folder, target->name.c_str(), RENAME_EXCHANGE) !=
            0)
            failed = errno;
    }
    discardAt(folder, temporary);  // the old item after a swap, the unfinished copy otherwise
    return failed == 0 || fail(error, failed);
}

bool DocumentRoot::replaceWithMove(std::string_view from, std::string_view to,
                                   fnd::Error* error) const {
    const auto source = placeOf(from);
    if (!source) return fail(error, errno);
    const auto target = placeOf(to);
    if (!target) return fail(error, errno);
    if (::renameat2(source->folder.get(), source->name.c_str(), target->folder.get(),
                    target->name.c_str(), RENAME_EXCHANGE) != 0) {
        // A swap also fails when nothing is at the target, for example with ENOENT, and every
        // error other than EXDEV is reported.
        if (errno != EXDEV) return fail(error, errno);
        // Onto another file system: a copy takes the target's place, then the original goes.
        if (!replaceWithCopy(from, to, true, error)) return false;
    }
    // The move is done. What was at the target (or the original, after a copy) now stands where
    // the source was: it goes away as a marked temporary, so that whatever stops its removal (a
    // client writing into it) can neither make the move look failed nor leave it under the
    // source's name.
    const int folder = source->folder.get();
    if (const FileDescriptor old = openForMark(folder, source->name))
        markTemporary(old.get(), true);
    const std::string temporary = newUploadTemporaryName();
    // If the item cannot be renamed aside, it is removed under the source's name; either way the
    // move reports success.
    if (::renameat2(folder, source->name.c_str(), folder, temporary.c_str(), RENAME_NOREPLACE) == 0)
        discardAt(folder, temporary);
    else
        fnd::removeTreeAt(folder, source->name);
    return true;
}

std::size_t DocumentRoot::depthOf(std::string_view path) {
    const auto relative = relativePath(path);
    if (!relative || relative->empty()) return 0;
    // Example: "a/b/c" gives 3. The root and any refused path give 0.
    return std::size_t(std::count(relative->begin(), relative->end(), '/')) + 1;
}

bool DocumentRoot::reachesDeeperThan(std::string_view path, std::size_t depth) const {
    const std::size_t own = depthOf(path);
    // Past this test own <= depth, so depth - own cannot wrap. Example: path "a" with depth 1
    // searches with 0 levels, so any entry in "a" gives true.
    if (own > depth) return true;
    const FileDescriptor fd = openItem(path, O_RDONLY | O_DIRECTORY);
    return fd && hasEntryDeeperThan(fd.get(), depth - own);
}

int DocumentRoot::removeUploadTemporaries() const {
    // Starts at the root and returns how many marked items it removed.
    return removeTemporariesIn(fd_.get());
}

}  // namespace platform::net
