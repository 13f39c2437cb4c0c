#pragma once
// What writing leaves free on the disk: an archive may declare or hold more than there is
// room for, a download may never end, and a disk filled to the last byte leaves the program
// unable to save its own settings. Extraction checks the declared sizes first; extraction and
// downloads stop while this much remains. Any thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace corvanella {

constexpr std::int64_t kDiskReserve = 64 * 1024 * 1024;

// Whether `bytes` more can be written on the disk of `folder` with the reserve still free.
// True when the free space cannot be told: the writes themselves then report a full disk.
bool diskHasRoomFor(const std::string& folder, std::int64_t bytes);

// Follows one writer's bytes against the free space. The disk is asked again once half the
// room it last had (at most kMostBetweenChecks) has been written: rarely while there is
// plenty, at every write near the reserve. One thread at a time.
class DiskReserveWatch {
  public:
    static constexpr std::int64_t kMostBetweenChecks = 8 * 1024 * 1024;
    explicit DiskReserveWatch(std::string folder) : folder_(std::move(folder)) {}
    // After `bytes` were written: false once the writes have gone into the reserve.
    bool wrote(std::int64_t bytes);

  private:
    std::string folder_;
    std::int64_t untilNextCheck_ = 0;
};

// The free bytes of the disk that holds a folder; nothing when they cannot be told.
using FreeSpaceQuery = std::function<std::optional<std::int64_t>(const std::string& folder)>;
// Stands another disk in for the real one (tests); an empty query returns to the real one.
void setFreeSpaceQuery(FreeSpaceQuery query);

}  // namespace corvanella
