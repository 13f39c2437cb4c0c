#pragma once
// Stands in for the platform's file manager. Its rules are the platform's, not POSIX's: move
// and copy fail when the target exists, listings include hidden entries, a creation date comes
// from the birth time. Operations are class-level and hold no state; any thread may call them.
// Failures answer false (or nothing) and fill `error` with the POSIX domain's code.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/foundation/Error.h"

namespace platform::fnd {

struct FileAttributes {
    enum class Type { Regular, Directory, SymbolicLink, Other };
    Type type = Type::Other;
    std::int64_t size = 0;
    Date modificationDate;
    Date creationDate;  // birth time; the modification date where the file system keeps none
};

struct DiskSpace {
    std::int64_t freeBytes = 0;  // what an unprivileged user may still write (f_bavail)
    std::int64_t totalBytes = 0;
};

class FileManager {
  public:
    // Follows symbolic links: a dangling link does not exist.
    static bool fileExistsAtPath(const std::string& path, bool* isDirectory = nullptr);

    // With intermediate folders an existing folder counts as success; without, it is an error
    // (EEXIST), as is a missing parent.
    static bool createDirectoryAtPath(const std::string& path, bool withIntermediateDirectories,
                                      Error* error = nullptr);

    // Removes a file, a link (not what it points to) or a folder with everything below it.
    static bool removeItemAtPath(const std::string& path, Error* error = nullptr);

    // Both fail with EEXIST when anything (a dangling link included) is at `toPath`. A move is a
    // rename; across file systems it copies, then removes the original. A copy takes folders
    // with their contents, keeps links as links and keeps permission bits and modification
    // dates; a failed copy leaves nothing at `toPath`. Copying a folder into itself is EINVAL.
    static bool moveItemAtPath(const std::string& path, const std::string& toPath,
                               Error* error = nullptr);
    static bool copyItemAtPath(const std::string& path, const std::string& toPath,
                               Error* error = nullptr);

    // The names in a folder in file-system order, hidden ones included, "." and ".." not.
    static std::vector<std::string> contentsOfDirectoryAtPath(const std::string& path,
                                                              Error* error = nullptr);
    // The same listing with each entry's kind, taken from the listing itself where the file
    // system reports it, so a long walk reads no attributes of entries it passes over.
    struct DirectoryEntry {
        std::string name;
        bool isDirectory = false;  // a link to a folder is no folder
    };
    static std::vector<DirectoryEntry> contentsOfDirectoryWithKindsAtPath(const std::string& path,
                                                                          Error* error = nullptr);

    // The item itself: a symbolic link is reported as a link.
    static std::optional<FileAttributes> attributesOfItemAtPath(const std::string& path,
                                                                Error* error = nullptr);

    // Visits every item below `folder`, depth first, a folder before its contents, each
    // folder's entries in file-system order, with the path relative to `folder` ("a", "a/b").
    // Links are visited, never followed; folders that cannot be read are visited but not
    // entered. The visit answers false to stop the walk. False when `folder` cannot be read.
    using Visitor = std::function<bool(const std::string& relativePath, const FileAttributes&)>;
    static bool enumerateAtPath(const std::string& folder, const Visitor& visit,
                                Error* error = nullptr);

    // One folder's entries with their attributes (links not followed), in file-system order,
    // hidden ones included; an entry that is gone before its attributes are read comes with
    // none. The visit answers false to stop. False when `folder` cannot be read.
    using EntryVisitor =
        std::function<bool(const std::string& name, const std::optional<FileAttributes>&)>;
    static bool enumerateDirectoryAtPath(const std::string& folder, const EntryVisitor& visit,
                                         Error* error = nullptr);
    // How many entries a folder holds, hidden ones included; 0 when it cannot be read.
    static std::size_t numberOfEntriesAtPath(const std::string& folder);

    static std::optional<DiskSpace> freeAndTotalDiskSpace(const std::string& path,
                                                          Error* error = nullptr);

    // Extended attributes live in the "user." namespace; a name without that prefix gets it
    // ("com.example.tag" is stored as "user.com.example.tag").
    static bool setExtendedAttribute(const std::string& path, std::string_view name,
                                     std::span<const std::uint8_t> value, Error* error = nullptr);
    static std::optional<std::vector<std::uint8_t>> extendedAttribute(const std::string& path,
                                                                      std::string_view name,
                                                                      Error* error = nullptr);
    static bool removeExtendedAttribute(const std::string& path, std::string_view name,
                                        Error* error = nullptr);

    // Marks an item for backup programs to skip (or clears the mark), through the common
    // "user.xdg.robots.backup" attribute set to "false".
    static bool setExcludedFromBackup(const std::string& path, bool excluded,
                                      Error* error = nullptr);
    static bool isExcludedFromBackup(const std::string& path);
};

}  // namespace platform::fnd
