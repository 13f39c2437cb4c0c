#pragma once
// The folder a server serves, opened once when the server starts; every path a client names is
// opened beneath it by the kernel (openat2 with RESOLVE_BENEATH, RESOLVE_NO_SYMLINKS and
// RESOLVE_NO_MAGICLINKS): ".." that climbs out, absolute paths and symbolic links anywhere on
// the way are refused whatever the text said, and a link made inside the folder by other means
// is never followed for reading, listing, writing or deleting (a link itself can be removed).
//
// Paths given here are decoded and relative to the root, "" for the root itself ("/a/b" and
// "a/b" name the same item); they are read lexically first ("a/../b" is "b") and refused when
// they climb above the root or hold a NUL or another control byte. The server's own temporaries
// (".upload-*" names that carry its mark, see UploadFile) are left out of listings and are the
// only items the sweep at a start removes; other file jobs' marked temporaries (JobTemporaries.h)
// are left out of listings too. The same names brought by any other route (an archive, a
// download, a user) are ordinary items.
//
// Threads: any; the object is immutable once opened.

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/FileManager.h"

namespace platform::net {

// An owned file descriptor.
class FileDescriptor {
  public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    ~FileDescriptor();
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release();

  private:
    int fd_ = -1;
};

class DocumentRoot {
  public:
    // nullptr with the reason when `path` is no folder that can be opened.
    static std::shared_ptr<DocumentRoot> open(const std::string& path, fnd::Error* error = nullptr);

    // The absolute path the root was opened at (for messages and replies, never for access).
    const std::string& path() const { return path_; }

    // The lexical form of a client's path ("a/b", "" for the root); nullopt when refused.
    static std::optional<std::string> relativePath(std::string_view path);
    // Whether a client's path can only name a folder: it ends in "/" or its last component is
    // "." or ".." ("a/", "a/.", "a/..", the root). Nothing is ever written as a file there.
    static bool namesFolder(std::string_view path);
    // Whether `name` has the form of a server temporary's name.
    static bool isUploadTemporaryName(std::string_view name);
    // A fresh such name: ".upload-" and six random letters or digits.
    static std::string newUploadTemporaryName();
    // Sets or clears the mark of a server temporary on an open file or folder.
    static bool markTemporary(int fd, bool mark);

    // The item opened with `flags` (O_RDONLY, O_PATH, O_DIRECTORY...); errno tells why not.
    FileDescriptor openItem(std::string_view path, int flags, mode_t mode = 0) const;
    // The folder that holds the item and the item's name in it; nullopt for the root itself
    // and for refused paths (errno set).
    struct Place {
        FileDescriptor folder;
        std::string name;
    };
    std::optional<Place> placeOf(std::string_view path) const;

    // Attributes of the item itself; nullopt when missing, refused or a symbolic link.
    std::optional<fnd::FileAttributes> attributes(std::string_view path) const;
    bool isFolder(std::string_view path) const;
    // Whether anything (also a link or a special file) is at `path`.
    bool exists(std::string_view path) const;

    // The names of a folder in file-system order, hidden ones included, job temporaries
    // left out; nullopt when it is no folder that can be read.
    std::optional<std::vector<std::string>> contentsOfFolder(std::string_view path) const;
    // Calls `visit` for each entry of an open folder listing, in file-system order, with the
    // entry's attributes (nullopt for a link or an entry that cannot be read); stops when it
    // answers false. For listings too large to hold.
    class FolderReader {
      public:
        ~FolderReader();
        FolderReader(FolderReader&&) noexcept;
        FolderReader& operator=(FolderReader&&) = delete;
        // The next entry; nullopt at the end.
        struct Entry {
            std::string name;
            std::optional<fnd::FileAttributes> attributes;
        };
        std::optional<Entry> next();
        // The folder being read, for reaching entries by name.
        int folderDescriptor() const;

      private:
        friend class DocumentRoot;
        explicit FolderReader(void* directory) : directory_(directory) {}
        void* directory_;  // DIR*
    };
    std::optional<FolderReader> readFolder(std::string_view path) const;

    // Each false with the reason in `error` (POSIX domain).
    bool makeFolder(std::string_view path, fnd::Error* error = nullptr) const;
    // Removes a file, a link or a folder with its contents, however deep; the root itself never.
    bool removeItem(std::string_view path, fnd::Error* error = nullptr) const;
    // renameat2 between two places below the root; `flags` 0, RENAME_NOREPLACE or
    // RENAME_EXCHANGE. With RENAME_NOREPLACE, a move onto another file system is made as a copy
    // (the original goes only once it is complete), as replaceWithMove does.
    bool renameItem(std::string_view from, std::string_view to, unsigned flags,
                    fnd::Error* error = nullptr) const;
    // Copies a file or a folder with its contents to a new name (never over anything);
    // `contents` false copies a folder without its contents. Links and special files inside are
    // not copied; as the item itself they are refused (EPERM).
    bool copyItem(std::string_view from, std::string_view to, bool contents,
                  fnd::Error* error = nullptr) const;
    // Puts a copy of `from` (or `from` itself, for a move) in the place of what is at `to`,
    // which gives way only once the new item is complete: a failure leaves both as they were.
    bool replaceWithCopy(std::string_view from, std::string_view to, bool contents,
                         fnd::Error* error = nullptr) const;
    bool replaceWithMove(std::string_view from, std::string_view to,
                         fnd::Error* error = nullptr) const;

    // The number of components of a client's path ("a/b" is 2, the root 0).
    static std::size_t depthOf(std::string_view path);
    // Whether the item at `path`, or anything below it, lies more than `depth` levels below the
    // root (the walk stops there).
    bool reachesDeeperThan(std::string_view path, std::size_t depth) const;

    // Removes every server temporary left below the root (a crash mid-upload); answers how many.
    int removeUploadTemporaries() const;

  private:
    DocumentRoot(std::string path, FileDescriptor fd)
        : path_(std::move(path)), fd_(std::move(fd)) {}
    const std::string path_;
    const FileDescriptor fd_;
};

// The attributes of `info` as the file manager reports them.
fnd::FileAttributes attributesFromStat(const struct statx& info);

}  // namespace platform::net
