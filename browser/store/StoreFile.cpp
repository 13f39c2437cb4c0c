#include "browser/store/StoreFile.h"

#include "core/filestore/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/StoredList.h"

namespace corvanella {

namespace fnd = platform::fnd;

namespace {

std::string pathOf(const std::string& fileName) {
    return FileManager::getSettingsFolderPath() + "/" + fileName;
}

}  // namespace

std::optional<fnd::Value::Array> readStoreFile(const std::string& fileName) {
    return fnd::readStoredArray(pathOf(fileName));
}

bool writeStoreFile(const std::string& fileName, const fnd::Value::Array& array) {
    if (const auto error = fnd::writePropertyListToFile(pathOf(fileName), fnd::Value(array))) {
        fnd::logLine(fileName + " was not written: " + error->localizedDescription);
        return false;
    }
    return true;
}

}  // namespace corvanella
