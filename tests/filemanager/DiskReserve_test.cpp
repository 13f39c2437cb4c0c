#include "filemanager/DiskReserve.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/StandInDisk.h"
#include "tests/support/TempHome.h"

namespace corvanella {
namespace {

using test::StandInDisk;
using test::TempHome;

// Writers that each append a piece to a file of their own in turn, every one until its watch
// tells it to stop, on a disk with 4 MiB free above the reserve: how far their bytes went into
// the reserve. The watch of one writer knows nothing of the others' bytes.
std::int64_t bytesIntoTheReserve(int writers) {
    constexpr std::int64_t kRoom = 4 * 1024 * 1024;
    constexpr std::size_t kPiece = 64 * 1024;
    TempHome home;
    const auto folder = home.documents();
    StandInDisk disk(StandInDisk::filledBy(folder, kRoom));
    std::vector<DiskReserveWatch> watches(std::size_t(writers), DiskReserveWatch(folder.string()));
    std::vector<std::ofstream> files;
    for (int i = 0; i < writers; ++i)
        files.emplace_back(folder / ("writer" + std::to_string(i)), std::ios::binary);
    std::vector<bool> stopped(std::size_t(writers), false);
    const std::string piece(kPiece, 'x');
    std::int64_t written = 0;
    for (int running = writers; running > 0;) {
        for (std::size_t i = 0; i < std::size_t(writers); ++i) {
            if (stopped[i]) continue;
            files[i].write(piece.data(), std::streamsize(piece.size()));
            files[i].flush();
            written += std::int64_t(kPiece);
            if (!watches[i].wrote(std::int64_t(kPiece))) {
                stopped[i] = true;
                --running;
            }
            if (written > 2 * kRoom) return written - kRoom;  // a writer that never stops
        }
    }
    return written - kRoom;
}

TEST(DiskReserveWatch, StopsEachWriterWithinAPieceOfTheReserveAlsoWhenAnotherTakesRoom) {
    constexpr std::int64_t kPiece = 64 * 1024;
    // Each writer's last piece is the one that told it; the other's bytes came meanwhile, so
    // the watch asked again before the room it had seen could be gone.
    EXPECT_EQ(bytesIntoTheReserve(1), kPiece);
    EXPECT_EQ(bytesIntoTheReserve(2), 2 * kPiece);
}

}  // namespace
}  // namespace corvanella
