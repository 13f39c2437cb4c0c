/*
 * Creates the home folder and then each standard subfolder in order, the empty suffix standing for
 * the home itself, and stops at the first failure with a one-line message naming the path.
 */
#include "app/console/ApplicationHome.h"

#include <array>

#include "platform/foundation/Error.h"
#include "platform/foundation/FileManager.h"

namespace corvanella::console {

std::string prepareApplicationHome(const std::string& home) {
    constexpr std::array kFolders{
        "", "/Documents", "/Library", "/Library/Preferences", "/Library/Caches", "/tmp"};
    for (const char* folder : kFolders) {
        const std::string path = home + folder;
        platform::fnd::Error error;
        if (!platform::fnd::FileManager::createDirectoryAtPath(path, true, &error))
            return "cannot make the folder " + path + ": " + error.localizedDescription;
    }
    return {};
}

}  // namespace corvanella::console
