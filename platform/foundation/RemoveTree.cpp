/*
 * Removes a file or a folder tree below a parent descriptor, iteratively and without following
 * symbolic links into folders. removeTreeAt keeps a stack of Level records and one open descriptor
 * for the folder being cleared; clearFiles unlinks every entry that is no folder and lists the
 * subfolders, which are then entered one at a time. On the way back up, each parent is reopened
 * through "..", and its identity is compared with the one recorded on the way down before the
 * emptied folder is removed; a mismatch stops with EBUSY rather than removing from another folder.
 */
#include "platform/foundation/RemoveTree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

namespace platform::fnd {

namespace {

struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const Identity&) const = default;
};

bool identify(int fd, Identity& identity) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return false;
    identity = {info.st_dev, info.st_ino};
    return true;
}

class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        return *this;
    }
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }

  private:
    int fd_;
};

// A folder on the way down: its name in its parent, the parent's identity, and the subfolders
// still to remove.
struct Level {
    std::string name;
    Identity parent;
    std::vector<std::string> subfolders;
};

// Unlinks what is no folder in `folder` and lists its subfolders. 0 or an errno.
int clearFiles(int folder, std::vector<std::string>& subfolders) {
    // A fresh descriptor for "." goes to the directory stream, which closedir closes, so the
    // caller's `folder` stays open.
    DIR* directory = ::fdopendir(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directory) return errno;
    int failure = 0;
    // errno is reset before each readdir, so a null return can be told apart: the end of the
    // folder leaves it 0, a read error sets it.
    errno = 0;
    while (const dirent* entry = ::readdir(directory)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        // Unlinking first and taking EISDIR to mean a folder saves a separate stat for each entry.
        if (::unlinkat(folder, name.c_str(), 0) == 0) continue;
        if (errno != EISDIR) {
            failure = errno;
            break;
        }
        subfolders.push_back(name);
        errno = 0;
    }
    if (!failure && errno) failure = errno;
    ::closedir(directory);
    return failure;
}

Descriptor openFolder(int parent, const char* name) {
    return Descriptor(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

}  // namespace

int removeTreeAt(int folder, const std::string& name) {
    if (::unlinkat(folder, name.c_str(), 0) == 0) return 0;
    if (errno != EISDIR) return errno;
    Descriptor current = openFolder(folder, name.c_str());
    if (current.get() < 0) return errno;
    std::vector<Level> levels{{name, {}, {}}};  // the top is removed through `folder` itself
    if (const int failed = clearFiles(current.get(), levels.back().subfolders)) return failed;
    for (;;) {
        Level& level = levels.back();
        if (!level.subfolders.empty()) {
            const std::string child = std::move(level.subfolders.back());
            level.subfolders.pop_back();
            Identity here;
            // The identity of the folder being left is recorded, so the climb back through ".."
            // can be checked against it.
            if (!identify(current.get(), here)) return errno;
            Descriptor below = openFolder(current.get(), child.c_str());
            if (below.get() < 0) {
                // A subfolder that vanished after it was listed is skipped.
                if (errno == ENOENT) continue;
                return errno;
            }
            levels.push_back({child, here, {}});
            current = std::move(below);
            if (const int failed = clearFiles(current.get(), levels.back().subfolders))
                return failed;
            continue;
        }
        // Back at the top, the named folder itself is removed through the caller's `folder`,
        // without an identity check.
        if (levels.size() == 1)
            return ::unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
        Descriptor above = openFolder(current.get(), "..");
        Identity reached;
        if (above.get() < 0 || !identify(above.get(), reached)) return errno;
        // When ".." is no longer the folder recorded on the way down, removal stops before
        // unlinking anything more.
        if (!(reached == level.parent)) return EBUSY;
        if (::unlinkat(above.get(), level.name.c_str(), AT_REMOVEDIR) != 0) return errno;
        levels.pop_back();
        // Moving `above` into `current` closes the descriptor of the folder just removed.
        current = std::move(above);
    }
}

}  // namespace platform::fnd
