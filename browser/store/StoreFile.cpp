/*
 * Reads and writes the store files by name, resolving each name against the settings folder; a
 * failed write is logged here before the error goes back to the caller.
 */
#include "browser/store/StoreFile.h"

#include "core/filestore/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/StoredList.h"

namespace corvanella {

namespace fnd = platform::fnd;

namespace {

// A name such as "History.plist" resolves to the settings folder path, a slash, then that name.
std::string pathOf(const std::string& fileName) {
    return FileManager::getSettingsFolderPath() + "/" + fileName;
}

}  // namespace

std::optional<fnd::Value::Array> readStoreFile(const std::string& fileName) {
    return fnd::readStoredArray(pathOf(fileName));
}

std::optional<fnd::Error> writeStoreFile(const std::string& fileName,
                                         const fnd::Value::Array& array) {
    auto error = fnd::writePropertyListToFile(pathOf(fileName), fnd::Value(array));
    if (error) fnd::logLine(fileName + " was not written: " + error->localizedDescription);
    return error;
}

}  // namespace corvanella
