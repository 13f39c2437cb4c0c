// What lies in the device's libraries comes from outside: any name in Music and Photos, any
// bytes in the files, any address handed back for an item. Listing the libraries, reading a
// song's picture and resolving an address never throw, and an item found resolves to itself.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzInput.h"
#include "platform/foundation/Home.h"
#include "platform/services/MusicLibrary.h"
#include "platform/services/PhotoLibrary.h"

namespace svc = platform::services;

namespace {

namespace fs = std::filesystem;

const fs::path& scratchHome() {
    static const fs::path home = [] {
        const fs::path path = "/tmp/corvanella-library-fuzz-" + std::to_string(getpid());
        platform::fnd::setHomeDirectory(path.string());
        return path;
    }();
    return home;
}

// The piece as one file name the file system takes; empty when it cannot be one.
std::string fileName(std::string_view piece) {
    std::string name(piece.substr(0, 200));
    for (char& c : name)
        if (c == '/' || c == '\0') c = '_';
    return name == "." || name == ".." ? std::string() : name;
}

void put(const fs::path& folder, std::string_view piece, std::string_view contents) {
    const std::string name = fileName(piece);
    if (name.empty()) return;
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary)
        .write(contents.data(), std::streamsize(contents.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A photo's name, a song's name, an address, then the files' bytes.
    const auto parts = fuzz::pieces(fuzz::text(data, size), 4);
    const fs::path& home = scratchHome();
    std::error_code ignored;
    fs::remove_all(home, ignored);
    put(home / "Photos", parts[0], parts[3]);
    put(home / "Music", parts[1], parts[3]);
    put(home / "Music/Podcasts", parts[1], parts[3]);

    for (const auto& asset : svc::PhotoLibrary::assets())
        if (asset.path.empty() || !asset.fileName) std::abort();
    for (const auto& item : svc::MusicLibrary::items()) {
        if (!svc::SongExporter::exporterForAssetURL(item.assetURL)) std::abort();
        svc::MusicLibrary::artwork(item);
    }
    svc::SongExporter::exporterForAssetURL(std::string(parts[2]));
    fs::remove_all(home, ignored);  // nothing stays behind once the fuzzer stops
    return 0;
}
