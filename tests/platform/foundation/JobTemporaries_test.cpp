#include "platform/foundation/JobTemporaries.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/foundation/ConfinedFolder.h"
#include "tests/support/ScratchFolder.h"

namespace platform::fnd {
namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

TEST(JobTemporaries, EveryJobsNameIsKnownAndOtherHiddenNamesAreNot) {
    const std::string fresh = newJobTemporaryName();
    EXPECT_TRUE(isJobTemporaryName(fresh));
    EXPECT_NE(fresh, newJobTemporaryName());
    for (const char* name : {".partial-0a1b2c3d4e5f", ".upload-AbC123", ".tmp-write-Q1w2E3"})
        EXPECT_TRUE(isJobTemporaryName(name)) << name;
    for (const char* name : {".profile", "a.zip.download", "partial-1", "x.partial-1", ""})
        EXPECT_FALSE(isJobTemporaryName(name)) << name;
}

TEST(JobTemporaries, ANewFileIsWrittenUnderOneUntilCommitted) {
    const corvanella::test::ScratchFolder scratch;
    const auto folder = ConfinedFolder::open(scratch.path().string());
    ASSERT_NE(folder, nullptr);
    auto file = folder->createFile("a.zip");
    ASSERT_NE(file, nullptr);
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(scratch.path()))
        names.insert(entry.path().filename().string());
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(isJobTemporaryName(*names.begin())) << *names.begin();
}

TEST(JobTemporaries, LeftoversAreRemovedAtAnyDepthAndNothingElse) {
    const corvanella::test::ScratchFolder scratch;
    const auto root = scratch.path() / "Documents";
    const auto outside = scratch.path() / "Outside";
    writeFile(root / ".partial-0a1b2c3d4e5f");
    writeFile(root / "Music/Rock/.tmp-write-Q1w2E3");
    writeFile(root / "Music/.upload-AbC123");
    writeFile(root / ".partial-folder/inner.txt");  // a half-copied folder goes whole
    writeFile(root / "Music/song.mp3");
    writeFile(root / "movie.mp4.download");
    writeFile(root / ".profile");
    writeFile(outside / ".partial-000000000000");
    fs::create_directory_symlink(outside, root / "Linked");

    EXPECT_EQ(removeJobTemporariesBelow(root.string()), 4u);
    std::set<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        left.insert(entry.path().lexically_relative(root).string());
    EXPECT_EQ(left, (std::set<std::string>{".profile", "Linked", "Music", "Music/Rock",
                                           "Music/song.mp3", "movie.mp4.download"}));
    EXPECT_TRUE(fs::exists(outside / ".partial-000000000000"));  // links are not followed
    EXPECT_EQ(removeJobTemporariesBelow((scratch.path() / "missing").string()), 0u);
}

}  // namespace
}  // namespace platform::fnd
