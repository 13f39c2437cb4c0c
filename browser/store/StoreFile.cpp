#include "browser/store/StoreFile.h"

#include <filesystem>

#include "core/filestore/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"

namespace corvanella {

namespace fnd = platform::fnd;

namespace {

std::string pathOf(const std::string& fileName) {
    return FileManager::getSettingsFolderPath() + "/" + fileName;
}

}  // namespace

std::optional<fnd::Value::Array> readStoreFile(const std::string& fileName) {
    const std::string path = pathOf(fileName);
    std::error_code missing;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, missing)))
        return std::nullopt;
    fnd::Error error;
    auto array = fnd::readArrayFromFile(path, &error);
    if (array) return array;
    // Kept aside, the file survives the next save for whoever can mend it.
    const auto dot = fileName.rfind('.');
    const std::string aside = FileManager::getValidFileNameForFileNamePath(
        fileName.substr(0, dot) + " (unreadable)" + fileName.substr(dot),
        FileManager::getSettingsFolderPath());
    std::error_code failed;
    std::filesystem::rename(path, pathOf(aside), failed);
    fnd::logLine(fileName + " cannot be read (" + error.localizedDescription + ") and " +
                 (failed ? "could not be kept aside: " + failed.message() : "is kept as " + aside));
    return array;
}

bool writeStoreFile(const std::string& fileName, const fnd::Value::Array& array) {
    if (const auto error = fnd::writePropertyListToFile(pathOf(fileName), fnd::Value(array))) {
        fnd::logLine(fileName + " was not written: " + error->localizedDescription);
        return false;
    }
    return true;
}

}  // namespace corvanella
