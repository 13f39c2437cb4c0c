#pragma once
// Writing below one folder with the kernel as the guard: the folder is opened once, and every
// item below it is reached by a relative path that the kernel resolves beneath that folder
// (openat2 with RESOLVE_BENEATH and RESOLVE_NO_SYMLINKS), so neither a ".." component, an
// absolute path nor a symbolic link met on the way can lead a name from outside out of it.
//
// New files are written under a hidden temporary name in their folder and put in place by
// PendingFile::commit, which never replaces what is there: an interrupted or failed write never
// leaves a truncated file under the final name, and an existing file is never lost.
//
// One thread at a time per object.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/FileHandle.h"

namespace platform::fnd {

class PendingFile;

class ConfinedFolder {
  public:
    // nullptr (with the reason) when `path` is not a folder that can be opened.
    static std::unique_ptr<ConfinedFolder> open(const std::string& path, Error* error = nullptr);
    ~ConfinedFolder();
    ConfinedFolder(const ConfinedFolder&) = delete;
    ConfinedFolder& operator=(const ConfinedFolder&) = delete;

    const std::string& path() const { return path_; }

    // Creates the folder at `relativePath` with its missing parents; a folder already there is
    // success. EXDEV for a path that would leave the folder, ELOOP for a link on the way.
    bool createDirectory(std::string_view relativePath, Error* error = nullptr);

    // Whether anything (a dangling link included) is at `relativePath` below the folder.
    bool itemExists(std::string_view relativePath) const;

    // A new file that will be `relativePath` once committed; its folder must exist.
    std::unique_ptr<PendingFile> createFile(std::string_view relativePath, Error* error = nullptr);

  private:
    ConfinedFolder(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
    // A descriptor of the folder `relativeFolder` below this one (this one for ""): owned by
    // the cache of the last folder asked for, so a run of files in one folder opens it once.
    int openFolder(std::string_view relativeFolder, Error* error);

    const std::string path_;
    const int fd_;
    std::string cachedFolder_;
    int cachedFd_ = -1;
};

class PendingFile {
  public:
    ~PendingFile();  // removes the temporary file unless committed
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Every failure (a full disk included) is reported. nullopt on success.
    std::optional<Error> write(std::span<const std::uint8_t> data);
    // Up to `length` bytes from `input`'s offset on, copied inside the kernel where the file
    // system can, else through a buffer: the count (0 at the end of the input), or nothing with
    // the reason, which does not tell the reading side from the writing one.
    std::optional<std::size_t> copyFrom(FileHandle& input, std::size_t length,
                                        Error* error = nullptr);
    // The open file itself, for writers that seek back.
    FileHandle& handle() { return handle_; }

    // Closes the file and gives it its final name; EEXIST (and nothing changed) when an item
    // of that name is there.
    std::optional<Error> commit();

  private:
    friend class ConfinedFolder;
    PendingFile(int folderFd, std::string temporaryName, std::string finalName, int fd);

    const int folderFd_;  // owned
    const std::string temporaryName_;
    const std::string finalName_;
    FileHandle handle_;
    std::vector<std::uint8_t> copyBuffer_;  // only where the kernel cannot copy
    bool committed_ = false;
};

}  // namespace platform::fnd
