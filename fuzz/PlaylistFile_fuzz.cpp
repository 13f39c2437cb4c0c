// A playlist file from outside (it may come with a shared folder or an unpacked archive): read
// as the players read it. No entry that is taken as Documents-relative may climb out of it.

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "FuzzInput.h"
#include "media/playlists/PlaylistFile.h"

using corvanella::PlaylistFile;

namespace {

// Whether the path, read as the file system reads it, stays below its starting folder.
bool staysBelow(std::string_view path) {
    long depth = 0;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view component = path.substr(0, slash);
        if (component == "..")
            --depth;
        else if (!component.empty() && component != ".")
            ++depth;
        if (depth < 0) return false;
        path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
    }
    return true;
}

const std::string& scratchFile() {
    static const std::string path =
        "/tmp/corvanella-playlist-fuzz-" + std::to_string(getpid()) + ".aplst";
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto entry = fuzz::text(data, size);
    if (PlaylistFile::isDocumentsRelativePath(entry) &&
        (!staysBelow(entry) || entry.front() == '/'))
        std::abort();
    PlaylistFile::fileItemForEntry(entry);

    std::ofstream(scratchFile(), std::ios::binary | std::ios::trunc)
        .write(entry.data(), std::streamsize(size));
    PlaylistFile::readEntries(scratchFile());
    return 0;
}
