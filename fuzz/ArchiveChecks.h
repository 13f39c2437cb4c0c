#pragma once
// What the archive harnesses hold every unpacked entry to: the place the unpacking job computes
// for a name is one relative path that stays below the output folder, and unpacking leaves
// nothing beside that folder.

#include <dirent.h>
#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "filemanager/archives/ArchiveEntryName.h"

namespace fuzz {

// The entry's place below the output folder as the job computes it; aborts when it could
// lead elsewhere.
inline std::optional<std::string> checkedEntryPath(std::string_view name) {
    const auto path = corvanella::archiveEntryRelativePath(name);
    if (!path) return path;
    if (path->empty() || path->front() == '/' || path->back() == '/' ||
        path->find('\\') != std::string::npos || path->find('\0') != std::string::npos)
        std::abort();
    std::string_view rest = *path;
    while (true) {
        const auto slash = rest.find('/');
        const std::string_view component = rest.substr(0, slash);
        if (component.empty() || component == "." || component == "..") std::abort();
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    return path;
}

// A scratch folder for one process: <tmp>/archive (the input) and <tmp>/out (the output).
class ArchiveSandbox {
  public:
    ArchiveSandbox() {
        char pattern[] = "/tmp/corvanella-fuzz-XXXXXX";
        if (!::mkdtemp(pattern)) std::abort();
        root_ = pattern;
    }
    ~ArchiveSandbox() { removeTree(root_); }
    ArchiveSandbox(const ArchiveSandbox&) = delete;
    ArchiveSandbox& operator=(const ArchiveSandbox&) = delete;
    std::string archivePath() const { return root_ + "/archive"; }
    std::string outputPath() const { return root_ + "/out"; }

    void writeArchive(const std::uint8_t* data, std::size_t size) const {
        std::ofstream out(archivePath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out) std::abort();
    }

    // A fresh, empty output folder.
    void resetOutput() const {
        removeTree(outputPath());
        if (::mkdir(outputPath().c_str(), 0700) != 0) std::abort();
    }

    // Aborts when the root holds anything but the archive and the output folder.
    void checkNothingBeside() const {
        DIR* folder = ::opendir(root_.c_str());
        if (!folder) std::abort();
        while (const dirent* entry = ::readdir(folder)) {
            const std::string_view name = entry->d_name;
            if (name != "." && name != ".." && name != "archive" && name != "out") std::abort();
        }
        ::closedir(folder);
    }

  private:
    static void removeTree(const std::string& path) {
        ::nftw(
            path.c_str(),
            [](const char* item, const struct stat*, int, struct FTW*) { return ::remove(item); },
            16, FTW_DEPTH | FTW_PHYS);
    }

    std::string root_;
};

}  // namespace fuzz
