/*
 * Tests check how job temporaries are named, marked on disk and swept away. isJobTemporaryName
 * judges only the form of a name, while markAsJobTemporary sets a mark through an open descriptor.
 * A matching name alone is not enough for isJobTemporaryAtPath, as a renamed finished file shows.
 * ConfinedFolder::createFile writes under a marked temporary until commit, and
 * removeJobTemporariesBelow deletes marked leftovers at any depth without following symbolic
 * links.
 */
#include "platform/foundation/JobTemporaries.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/foundation/ConfinedFolder.h"
#include "tests/support/ScratchFolder.h"

namespace platform::fnd {
namespace {

namespace fs = std::filesystem;

// Creates any missing parent folders and writes a single "x".
void writeFile(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

// What a job leaves when it is stopped half-way: a file, or a folder, marked as its own.
void leaveTemporary(const fs::path& path, bool folder = false) {
    if (folder)
        writeFile(path / "inner.txt");
    else
        writeFile(path);
    // The mark is set through a descriptor, so the path is first opened read-only; for a folder
    // this opens the directory itself.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    markAsJobTemporary(fd);
    ::close(fd);
}

// Fresh names match the form and two calls differ. Ordinary dot files, other extensions, a missing
// leading dot, a prefix not at the start and the empty string do not match.
TEST(JobTemporaries, EveryJobsNameIsKnownAndOtherHiddenNamesAreNot) {
    const std::string fresh = newJobTemporaryName();
    EXPECT_TRUE(isJobTemporaryName(fresh));
    EXPECT_NE(fresh, newJobTemporaryName());
    for (const char* name : {".partial-0a1b2c3d4e5f", ".upload-AbC123", ".tmp-write-Q1w2E3"})
        EXPECT_TRUE(isJobTemporaryName(name)) << name;
    for (const char* name : {".profile", "a.zip.download", "partial-1", "x.partial-1", ""})
        EXPECT_FALSE(isJobTemporaryName(name)) << name;
}

// Before commit the folder holds only one entry, and that entry carries the mark. commit returns
// an empty result on success, and the finished "a.zip" is not a temporary.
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
    EXPECT_TRUE(isJobTemporaryAtPath((scratch.path() / *names.begin()).string()));
    ASSERT_FALSE(file->commit());
    EXPECT_FALSE(isJobTemporaryAtPath((scratch.path() / "a.zip").string()));
    // Renamed by a person to a temporary's form later, the finished file is still theirs.
    fs::rename(scratch.path() / "a.zip", scratch.path() / ".partial-0a1b2c3d4e5f");
    EXPECT_FALSE(isJobTemporaryAtPath((scratch.path() / ".partial-0a1b2c3d4e5f").string()));
}

TEST(JobTemporaries, LeftoversAreRemovedAtAnyDepthAndNothingElse) {
    const corvanella::test::ScratchFolder scratch;
    const auto root = scratch.path() / "Documents";
    const auto outside = scratch.path() / "Outside";
    leaveTemporary(root / ".partial-0a1b2c3d4e5f");
    leaveTemporary(root / "Music/Rock/.tmp-write-Q1w2E3");
    leaveTemporary(root / "Music/.upload-AbC123");
    leaveTemporary(root / ".partial-folder", true);  // a half-copied folder goes whole
    writeFile(root / "Music/song.mp3");
    writeFile(root / "movie.mp4.download");
    writeFile(root / ".profile");
    // Names of that form brought by an archive or a download are a person's files.
    writeFile(root / ".partial-from-an-archive");
    writeFile(root / "Music/.upload-from-a-download.txt");
    leaveTemporary(outside / ".partial-000000000000");
    fs::create_directory_symlink(outside, root / "Linked");

    // The result of 4 is the three marked files plus the marked folder, counted once with its
    // inner file. "Linked" stays, and the marked file in Outside is never reached.
    EXPECT_EQ(removeJobTemporariesBelow(root.string()), 4u);
    std::set<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        left.insert(entry.path().lexically_relative(root).string());
    EXPECT_EQ(left, (std::set<std::string>{".partial-from-an-archive", ".profile", "Linked",
                                           "Music", "Music/.upload-from-a-download.txt",
                                           "Music/Rock", "Music/song.mp3", "movie.mp4.download"}));
    EXPECT_TRUE(fs::exists(outside / ".partial-000000000000"));  // links are not followed
    // A missing root removes nothing and returns 0.
    EXPECT_EQ(removeJobTemporariesBelow((scratch.path() / "missing").string()), 0u);
}

}  // namespace
}  // namespace platform::fnd
