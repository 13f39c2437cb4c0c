#include "platform/foundation/AtomicFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "tests/support/ScopedFileSizeLimit.h"
#include "tests/support/ScratchFolder.h"

namespace platform::fnd {
namespace {

namespace fs = std::filesystem;

std::string contentsOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// What an open descriptor reads from its start.
std::string readAll(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t count;
    off_t at = 0;
    while ((count = ::pread(fd, buffer, sizeof buffer, at)) > 0) {
        text.append(buffer, std::size_t(count));
        at += count;
    }
    return text;
}

class AtomicFileTest : public ::testing::Test {
  protected:
    std::size_t entries() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(scratch.path()), {}));
    }
    corvanella::test::ScratchFolder scratch;
    const fs::path file = scratch.path() / "settings.plist";
};

// A reader that opened the file before the write goes on reading the old contents whole, and
// whoever opens it afterwards reads the new contents whole: the file is never rewritten in place.
TEST_F(AtomicFileTest, ReadersSeeTheOldContentsOrTheNewNeverAMixture) {
    ASSERT_EQ(writeFileAtomically(file.string(), std::string_view("old contents, long ones")),
              std::nullopt);
    const int reader = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const auto written = writeFileAtomically(file.string(), std::string_view("new"), 0600);
    const std::string seenByReader = readAll(reader);
    ::close(reader);
    ASSERT_EQ(written, std::nullopt);
    EXPECT_EQ(seenByReader, "old contents, long ones");
    EXPECT_EQ(contentsOf(file), "new");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(entries(), 1u);
}

// A write that fails part-way (the disk is full) reports it and leaves the old file as it was,
// with no temporary beside it.
TEST_F(AtomicFileTest, AFailedWriteLeavesTheOldFileWholeAndNothingElse) {
    ASSERT_EQ(writeFileAtomically(file.string(), std::string_view("kept")), std::nullopt);
    const std::string large(64 * 1024, 'x');
    std::optional<Error> error;
    {
        const corvanella::test::ScopedFileSizeLimit limit(16 * 1024);
        error = writeFileAtomically(file.string(), large);
    }
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, EFBIG);
    EXPECT_EQ(contentsOf(file), "kept");
    EXPECT_EQ(entries(), 1u);

    // Into a folder that is not there: an error, and nothing made.
    EXPECT_TRUE(writeFileAtomically((scratch.path() / "none" / "a").string(), large));
    EXPECT_EQ(entries(), 1u);
}

}  // namespace
}  // namespace platform::fnd
