#include "core/filestore/FreeNameWrite.h"

#include <cerrno>

#include "core/filestore/FileManager.h"
#include "platform/foundation/AtomicFile.h"

namespace corvanella {

namespace fnd = platform::fnd;

namespace {

// Each name lost means another writer saved meanwhile; this many in a row stops a writer that
// keeps recreating names from holding the save forever.
constexpr int kNameAttempts = 100;

}  // namespace

std::variant<std::string, fnd::Error> writeFileUnderFreeName(const std::string& folder,
                                                             std::string_view fileName,
                                                             std::span<const unsigned char> bytes) {
    for (int attempt = 1;; ++attempt) {
        const std::string name = FileManager::getValidFileNameForFileNamePath(fileName, folder);
        const auto failure =
            fnd::writeFileAtomically(folder + "/" + name, bytes, 0644, fnd::ExistingFile::Keep);
        if (!failure) return name;
        if (failure->code != EEXIST || attempt == kNameAttempts) return *failure;
    }
}

}  // namespace corvanella
