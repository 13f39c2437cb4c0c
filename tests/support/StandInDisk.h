#pragma once
// While it lives, the writers that keep the free-space reserve see a disk of the test's making
// in place of the real one, which other programs fill and empty at will.

#include <filesystem>
#include <system_error>

#include "filemanager/DiskReserve.h"

namespace corvanella::test {

class StandInDisk {
  public:
    explicit StandInDisk(FreeSpaceQuery query) { setFreeSpaceQuery(std::move(query)); }
    ~StandInDisk() { setFreeSpaceQuery({}); }
    StandInDisk(const StandInDisk&) = delete;
    StandInDisk& operator=(const StandInDisk&) = delete;

    // A disk with `room` bytes free above the reserve before anything below `folder` was
    // written: each byte there takes one of them.
    static FreeSpaceQuery filledBy(std::filesystem::path folder, std::int64_t room) {
        return [folder = std::move(folder), room](const std::string&) {
            std::int64_t used = 0;
            std::error_code error;
            for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
                 !error && it != std::filesystem::recursive_directory_iterator();
                 it.increment(error)) {
                std::error_code sizeError;
                if (it->is_regular_file(sizeError)) {
                    const auto size = it->file_size(sizeError);
                    if (!sizeError) used += static_cast<std::int64_t>(size);
                }
            }
            return std::optional(kDiskReserve + room - used);
        };
    }
};

}  // namespace corvanella::test
