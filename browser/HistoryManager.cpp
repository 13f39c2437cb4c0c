#include "browser/HistoryManager.h"

#include "core/filestore/FileManager.h"
#include "platform/foundation/PropertyList.h"

namespace corvanella {

HistoryManager& HistoryManager::sharedManager() {
    static HistoryManager* const instance = new HistoryManager();
    return *instance;
}

void HistoryManager::deleteHistory() {
    platform::fnd::writePropertyListToFile(FileManager::getSettingsFolderPath() + "/history.plist",
                                           platform::fnd::Value::Array{});
}

}  // namespace corvanella
