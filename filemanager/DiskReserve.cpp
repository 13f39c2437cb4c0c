#include "filemanager/DiskReserve.h"

#include "platform/foundation/FileManager.h"

namespace corvanella {

bool diskHasRoomFor(const std::string& folder, std::int64_t bytes) {
    const auto space = platform::fnd::FileManager::freeAndTotalDiskSpace(folder);
    return !space || (bytes >= 0 && space->freeBytes - kDiskReserve >= bytes);
}

}  // namespace corvanella
