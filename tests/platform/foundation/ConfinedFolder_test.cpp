/*
 * Exercises a folder object that creates files and subfolders only beneath the directory it was
 * opened on. A created file is written to a hidden temporary beside its final place and gets its
 * name only when committed. Commit refuses a name that is already taken, and dropping the file
 * object removes whatever temporary is left. Paths that climb out, are absolute, or pass through a
 * symbolic link are refused with an error code. Bytes can also be copied in from another open file
 * in bounded chunks.
 */
#include "platform/foundation/ConfinedFolder.h"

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

// Views the characters of text as bytes without copying, so text must outlive the span; string
// literals and locals do here.
std::span<const std::uint8_t> bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string contentsOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class ConfinedFolderTest : public ::testing::Test {
  protected:
    // Every test starts from an empty out folder under a fresh scratch root; a failed open stops
    // the test before any use of folder.
    void SetUp() override {
        fs::create_directories(root / "out");
        folder = ConfinedFolder::open((root / "out").string());
        ASSERT_TRUE(folder);
    }
    std::size_t entriesIn(const fs::path& path) const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(path), {}));
    }

    corvanella::test::ScratchFolder scratch;
    // Members initialise in declaration order, so scratch must stay above root or root would refer
    // to a path not yet made.
    const fs::path& root = scratch.path();
    std::unique_ptr<ConfinedFolder> folder;
};

TEST_F(ConfinedFolderTest, AFileAppearsUnderItsNameOnlyWhenCommitted) {
    Error error;
    auto file = folder->createFile("a/b/c.txt", &error);
    ASSERT_TRUE(file) << error.localizedDescription;
    ASSERT_FALSE(file->write(bytes("hello ")));
    ASSERT_FALSE(file->write(bytes("world")));
    EXPECT_FALSE(fs::exists(root / "out/a/b/c.txt"));
    EXPECT_EQ(entriesIn(root / "out/a/b"), 1u);  // the hidden temporary file

    ASSERT_FALSE(file->commit());
    EXPECT_EQ(contentsOf(root / "out/a/b/c.txt"), "hello world");
    file.reset();
    // After the object goes, the count stays 1: the committed file remains and no temporary is
    // left beside it.
    EXPECT_EQ(entriesIn(root / "out/a/b"), 1u);
}

TEST_F(ConfinedFolderTest, AnAbandonedFileLeavesNothing) {
    auto file = folder->createFile("x.bin");
    ASSERT_TRUE(file);
    ASSERT_FALSE(file->write(bytes("partial")));
    file.reset();
    EXPECT_EQ(entriesIn(root / "out"), 0u);
}

TEST_F(ConfinedFolderTest, ACommitNeverReplacesWhatIsThere) {
    std::ofstream(root / "out/keep.txt") << "mine";
    auto file = folder->createFile("keep.txt");
    ASSERT_TRUE(file);
    ASSERT_FALSE(file->write(bytes("theirs")));
    const auto error = file->commit();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, EEXIST);
    file.reset();
    EXPECT_EQ(contentsOf(root / "out/keep.txt"), "mine");
    EXPECT_EQ(entriesIn(root / "out"), 1u);
}

TEST_F(ConfinedFolderTest, NoPathLeadsOutOfTheFolder) {
    fs::create_directories(root / "elsewhere");
    fs::create_symlink(root / "elsewhere", root / "out/link");
    fs::create_symlink(root / "elsewhere/f.txt", root / "out/filelink");
    struct Case {
        const char* path;
        int code;
    };
    // Parent steps, absolute paths and a climb through a folder that does not exist all give
    // EXDEV; a link in a middle position gives ELOOP, though it leads to a real folder.
    for (const Case& c : {Case{"../escape.txt", EXDEV}, Case{"/tmp/abs.txt", EXDEV},
                          Case{"sub/../../escape.txt", EXDEV}, Case{"link/f.txt", ELOOP}}) {
        Error error;
        EXPECT_FALSE(folder->createFile(c.path, &error)) << c.path;
        EXPECT_EQ(error.code, c.code) << c.path;
        EXPECT_FALSE(folder->createDirectory(std::string(c.path) + "/d", &error)) << c.path;
    }
    // A link in the last place is never written through.
    auto file = folder->createFile("filelink");
    ASSERT_TRUE(file);
    ASSERT_FALSE(file->write(bytes("x")));
    // The commit reports an error instead of following the link, so elsewhere stays empty.
    EXPECT_TRUE(file->commit());
    EXPECT_EQ(entriesIn(root / "elsewhere"), 0u);
    EXPECT_FALSE(fs::exists(root / "escape.txt"));
    // The string is built with length 3 so the NUL stays inside it; the name is refused rather
    // than taken as "a".
    EXPECT_FALSE(folder->createFile(std::string("a\0b", 3)));
}

TEST_F(ConfinedFolderTest, FoldersAreMadeWithTheirParentsAndMayExist) {
    ASSERT_TRUE(folder->createDirectory("p/q/r"));
    EXPECT_TRUE(fs::is_directory(root / "out/p/q/r"));
    // Asking again for a folder that already exists succeeds.
    EXPECT_TRUE(folder->createDirectory("p/q"));
    std::ofstream(root / "out/p/file") << "x";
    Error error;
    EXPECT_FALSE(folder->createDirectory("p/file/s", &error));
    EXPECT_EQ(error.code, ENOTDIR);
}

TEST_F(ConfinedFolderTest, CopiesFromAnotherFileOnThisOrAnotherFileSystem) {
    const std::string data(3 * 1000 * 1000, 'd');
    std::vector<fs::path> sources{root / "source.bin"};
    // tmpfs: the kernel will not copy from there to here, the buffer does.
    if (fs::is_directory("/dev/shm")) sources.push_back(fs::path("/dev/shm") / root.filename());
    for (const auto& source : sources) {
        std::ofstream(source, std::ios::binary) << data;
        auto input = FileHandle::fileHandleForReadingAtPath(source.string());
        ASSERT_TRUE(input);
        auto file = folder->createFile("copy.bin");
        ASSERT_TRUE(file);
        std::size_t total = 0;
        // Each call copies at most 1 << 20 = 1,048,576 bytes, so the 3,000,000 bytes take at least
        // three calls before one returns 0; an error ends the loop early and the total check then
        // fails.
        while (const auto copied = file->copyFrom(*input, 1 << 20)) {
            if (*copied == 0) break;
            EXPECT_LE(*copied, std::size_t(1) << 20);
            total += *copied;
        }
        EXPECT_EQ(total, data.size()) << source;
        ASSERT_FALSE(file->commit());
        EXPECT_EQ(contentsOf(root / "out/copy.bin"), data) << source;
        // Both are removed so the next round's commit of copy.bin does not meet an existing name,
        // which it would refuse.
        fs::remove(root / "out/copy.bin");
        fs::remove(source);
    }
}

// A file-size limit makes writes fail as a full disk does: the failure is told, and the
// temporary file goes with the object.
TEST_F(ConfinedFolderTest, AFailedWriteIsReported) {
    auto file = folder->createFile("big.bin");
    ASSERT_TRUE(file);
    const std::string chunk(64 * 1024, 'x');
    std::optional<Error> error;
    {
        // The limit holds only inside this block; a 64 KiB write against a 16 KiB limit fails with
        // EFBIG.
        const corvanella::test::ScopedFileSizeLimit limit(16 * 1024);
        error = file->write(bytes(chunk));
    }
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, EFBIG);
    file.reset();
    EXPECT_EQ(entriesIn(root / "out"), 0u);
}

}  // namespace
}  // namespace platform::fnd
