/*
 * Answers free-space questions through freeBytes, which asks the test query when one is set and
 * the platform otherwise; DiskReserveWatch spaces its checks by the room that answer leaves.
 */
#include "filemanager/DiskReserve.h"

#include <algorithm>
#include <mutex>

#include "platform/foundation/FileManager.h"

namespace corvanella {

namespace {

std::mutex queryMutex;
FreeSpaceQuery standIn;

std::optional<std::int64_t> freeBytes(const std::string& folder) {
    {
        std::lock_guard lock(queryMutex);
        if (standIn) return standIn(folder);
    }
    const auto space = platform::fnd::FileManager::freeAndTotalDiskSpace(folder);
    return space ? std::optional(space->freeBytes) : std::nullopt;
}

}  // namespace

bool diskHasRoomFor(const std::string& folder, std::int64_t bytes) {
    const auto free = freeBytes(folder);
    // Negative byte counts never fit; for example, 100 MiB free leaves 36 MiB above the 64 MiB
    // reserve.
    return !free || (bytes >= 0 && *free - kDiskReserve >= bytes);
}

bool DiskReserveWatch::wrote(std::int64_t bytes) {
    untilNextCheck_ -= bytes;
    if (untilNextCheck_ > 0) return true;
    const auto free = freeBytes(folder_);
    if (!free) {
        untilNextCheck_ = kMostBetweenChecks;
        return true;
    }
    const std::int64_t room = *free - kDiskReserve;
    if (room < 0) return false;
    // For example, 20 MiB of room waits 8 MiB (the cap), and 4 MiB of room waits 2 MiB.
    untilNextCheck_ = std::min(kMostBetweenChecks, room / 2);
    return true;
}

void setFreeSpaceQuery(FreeSpaceQuery query) {
    std::lock_guard lock(queryMutex);
    standIn = std::move(query);
}

}  // namespace corvanella
