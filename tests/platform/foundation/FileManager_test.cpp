/*
 * Tests run FileManager's static helpers against real trees built in a fresh TempHome: creating
 * folders, checking existence, listing, enumerating, moving, copying, removing, reading
 * attributes, measuring disk space and handling extended attributes. Each helper returns a result
 * or else false, an empty value or nullopt, and fills an optional Error whose code is the POSIX
 * errno; most tests assert that code. Moves and copies never replace an existing target, removal
 * and enumeration do not descend through symbolic links, and attributes describe a link itself
 * rather than its target. The cross-file-system test skips itself when /dev/shm shares a device
 * with the home.
 */
#include "platform/foundation/FileManager.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>

#include "tests/support/TempHome.h"

namespace platform::fnd {
namespace {

namespace fs = std::filesystem;
using corvanella::test::TempHome;

// Each test gets its own TempHome. path only builds an absolute string and creates nothing, while
// write also creates any missing parent folders, writes the file and returns its path.
class FileManagerTest : public ::testing::Test {
  protected:
    std::string path(const std::string& relative) const {
        return (home.path() / relative).string();
    }
    std::string write(const std::string& relative, const std::string& contents) const {
        return home.writeFile(relative, contents).string();
    }

    TempHome home;
};

// Without intermediates a missing parent gives ENOENT; with them the whole chain a/b/c is made.
TEST_F(FileManagerTest, CreateDirectoryWithAndWithoutIntermediates) {
    Error error;
    EXPECT_FALSE(FileManager::createDirectoryAtPath(path("a/b/c"), false, &error));
    EXPECT_EQ(error.code, ENOENT);
    EXPECT_EQ(error.domain, Error::kPOSIXErrorDomain);

    ASSERT_TRUE(FileManager::createDirectoryAtPath(path("a/b/c"), true));
    bool isDirectory = false;
    EXPECT_TRUE(FileManager::fileExistsAtPath(path("a/b/c"), &isDirectory));
    EXPECT_TRUE(isDirectory);

    // With intermediates, an existing folder counts as success, even with a trailing slash.
    // Without intermediates the same folder gives EEXIST.
    EXPECT_TRUE(FileManager::createDirectoryAtPath(path("a/b/c/"), true)) << "existing is fine";
    EXPECT_FALSE(FileManager::createDirectoryAtPath(path("a/b/c"), false, &error));
    EXPECT_EQ(error.code, EEXIST);

    // A regular file in the way gives ENOTDIR, whether it stands as a parent of the target or as
    // the target itself.
    write("file", "x");
    EXPECT_FALSE(FileManager::createDirectoryAtPath(path("file/sub"), true, &error));
    EXPECT_EQ(error.code, ENOTDIR);
    EXPECT_FALSE(FileManager::createDirectoryAtPath(path("file"), true, &error));
    EXPECT_EQ(error.code, ENOTDIR);
}

// Existence is judged by the link's target. A link to a file returns true and clears isDirectory,
// while a dangling link returns false just like a missing path.
TEST_F(FileManagerTest, FileExistsFollowsLinks) {
    write("real", "x");
    fs::create_symlink(path("real"), path("link"));
    fs::create_symlink(path("missing"), path("dangling"));
    bool isDirectory = true;
    EXPECT_TRUE(FileManager::fileExistsAtPath(path("link"), &isDirectory));
    EXPECT_FALSE(isDirectory);
    EXPECT_FALSE(FileManager::fileExistsAtPath(path("dangling")));
    EXPECT_FALSE(FileManager::fileExistsAtPath(path("nothing")));
}

// enumerateDirectoryAtPath lists one level only, dot files included. It reports "link" as a
// SymbolicLink rather than following it to /etc, and it shows "sub" but not "sub/deeper".
TEST_F(FileManagerTest, OneFolderIsEnumeratedWithAttributesAndCounted) {
    const std::string folder = (home.documents() / "one").string();
    home.writeFile("Documents/one/.hidden", "h");
    home.writeFile("Documents/one/file", "12345");
    home.writeFile("Documents/one/sub/deeper", "x");
    fs::create_symlink("/etc", home.documents() / "one" / "link");
    std::map<std::string, FileAttributes::Type> seen;
    std::int64_t fileSize = -1;
    EXPECT_TRUE(FileManager::enumerateDirectoryAtPath(
        folder, [&](const std::string& name, const std::optional<FileAttributes>& attributes) {
            // Attributes may be absent for an entry; such entries are skipped so the map holds
            // only typed names.
            if (!attributes) return true;
            seen[name] = attributes->type;
            if (name == "file") fileSize = attributes->size;
            return true;
        }));
    EXPECT_EQ(seen, (std::map<std::string, FileAttributes::Type>{
                        {".hidden", FileAttributes::Type::Regular},
                        {"file", FileAttributes::Type::Regular},
                        {"link", FileAttributes::Type::SymbolicLink},
                        {"sub", FileAttributes::Type::Directory}}));
    EXPECT_EQ(fileSize, 5);
    // numberOfEntriesAtPath counts the same 4 entries and gives 0 for a missing folder rather than
    // an error.
    EXPECT_EQ(FileManager::numberOfEntriesAtPath(folder), 4u);
    EXPECT_EQ(FileManager::numberOfEntriesAtPath(folder + "/missing"), 0u);
    std::size_t visits = 0;
    // Returning false from the callback stops enumeration: visit 1 returns true and visit 2
    // returns false, so there are exactly two visits.
    FileManager::enumerateDirectoryAtPath(folder, [&](const std::string&, const auto&) {
        return ++visits < 2;
    });
    EXPECT_EQ(visits, 2u);
    EXPECT_FALSE(FileManager::enumerateDirectoryAtPath(folder + "/missing",
                                                       [](const auto&, const auto&) { return true; }));
}

// A target that already exists gives EEXIST, and so does a dangling symlink even though it points
// nowhere. Both files keep their contents after the refusal.
TEST_F(FileManagerTest, MoveNeverReplacesTheTarget) {
    const auto from = write("from.txt", "new");
    const auto to = write("to.txt", "old");
    fs::create_symlink(path("nowhere"), path("dangling"));

    Error error;
    EXPECT_FALSE(FileManager::moveItemAtPath(from, to, &error));
    EXPECT_EQ(error.code, EEXIST);
    EXPECT_FALSE(FileManager::moveItemAtPath(from, path("dangling"), &error));
    EXPECT_EQ(error.code, EEXIST);
    EXPECT_EQ(TempHome::readFile(to), "old");
    EXPECT_EQ(TempHome::readFile(from), "new");

    ASSERT_TRUE(FileManager::moveItemAtPath(from, path("Documents/moved.txt")));
    EXPECT_FALSE(fs::exists(from));
    EXPECT_EQ(TempHome::readFile(path("Documents/moved.txt")), "new");

    // A missing source gives ENOENT.
    EXPECT_FALSE(FileManager::moveItemAtPath(path("gone"), path("x"), &error));
    EXPECT_EQ(error.code, ENOENT);
}

// A folder on another file system (tmpfs), removed at the end.
struct OtherFileSystemFolder {
    // mkdtemp fills in the XXXXXX in place, so the pattern must be a mutable string. If it fails,
    // path stays empty and the test skips.
    OtherFileSystemFolder() {
        std::string pattern = "/dev/shm/corvanella-test-XXXXXX";
        if (::mkdtemp(pattern.data())) path = pattern;
    }
    // Only a folder that was actually created is removed.
    ~OtherFileSystemFolder() {
        if (!path.empty()) fs::remove_all(path);
    }
    std::string path;
};

// The test needs different st_dev values for the home and the /dev/shm folder, so that the move
// has to copy and then remove instead of renaming within one device. Afterwards the source folder
// is gone and both files, dot file included, exist at the destination.
TEST_F(FileManagerTest, MoveAcrossFileSystemsCopiesThenRemoves) {
    OtherFileSystemFolder other;
    struct stat here {
    }, there{};
    if (other.path.empty() || ::stat(other.path.c_str(), &there) != 0 ||
        ::stat(home.path().c_str(), &here) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system at /dev/shm";

    write("album/track.mp3", "audio");
    write("album/.cover", "art");
    ASSERT_TRUE(FileManager::moveItemAtPath(path("album"), other.path + "/album"));
    EXPECT_FALSE(fs::exists(path("album")));
    EXPECT_EQ(TempHome::readFile(other.path + "/album/track.mp3"), "audio");
    EXPECT_EQ(TempHome::readFile(other.path + "/album/.cover"), "art");

    // An existing destination folder on the other file system gives EEXIST and leaves the source
    // in place.
    write("again/x", "1");
    fs::create_directory(other.path + "/again");
    Error error;
    EXPECT_FALSE(FileManager::moveItemAtPath(path("again"), other.path + "/again", &error));
    EXPECT_EQ(error.code, EEXIST);
    EXPECT_TRUE(fs::exists(path("again/x")));
}

// The copy is recursive. It keeps dot files and binary contents, copies the relative symlink as a
// link with the same text "a.txt", and keeps the 0640 mode (owner read and write, group read).
TEST_F(FileManagerTest, CopyFolderRecursivelyKeepingLinksAndDates) {
    write("src/a.txt", "alpha");
    write("src/.hidden", "h");
    write("src/sub/deep/b.bin", std::string("\0\1\2", 3));
    fs::create_symlink("a.txt", path("src/link"));
    ::chmod(path("src/a.txt").c_str(), 0640);
    // Access and modification times of src/sub are both set to 1000000000 seconds after 1970.
    // Adding entries changes a folder's mtime, so the copy must apply this date to dst/sub after
    // its contents are in place.
    const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path("src/sub").c_str(), times, 0), 0);

    ASSERT_TRUE(FileManager::copyItemAtPath(path("src"), path("dst")));
    EXPECT_EQ(TempHome::readFile(path("dst/a.txt")), "alpha");
    EXPECT_EQ(TempHome::readFile(path("dst/.hidden")), "h");
    EXPECT_EQ(TempHome::readFile(path("dst/sub/deep/b.bin")), std::string("\0\1\2", 3));
    EXPECT_TRUE(fs::is_symlink(path("dst/link")));
    EXPECT_EQ(fs::read_symlink(path("dst/link")), "a.txt");
    EXPECT_EQ(fs::status(path("dst/a.txt")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const auto copied = FileManager::attributesOfItemAtPath(path("dst/sub"));
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->modificationDate.timeIntervalSince1970(), 1000000000.0);
    EXPECT_EQ(TempHome::readFile(path("src/a.txt")), "alpha") << "the original stays";
}

// An existing destination folder or file gives EEXIST and keeps "old" in both.
TEST_F(FileManagerTest, CopyNeverOverwritesAndNeverCopiesIntoItself) {
    write("src/a.txt", "new");
    write("dst/a.txt", "old");
    write("file", "new");
    write("other", "old");
    Error error;
    EXPECT_FALSE(FileManager::copyItemAtPath(path("src"), path("dst"), &error));
    EXPECT_EQ(error.code, EEXIST);
    EXPECT_FALSE(FileManager::copyItemAtPath(path("file"), path("other"), &error));
    EXPECT_EQ(error.code, EEXIST);
    EXPECT_EQ(TempHome::readFile(path("dst/a.txt")), "old");
    EXPECT_EQ(TempHome::readFile(path("other")), "old");

    // Copying a folder into its own subfolder fails with EINVAL before anything is created.
    EXPECT_FALSE(FileManager::copyItemAtPath(path("src"), path("src/inner"), &error));
    EXPECT_EQ(error.code, EINVAL);
    EXPECT_FALSE(fs::exists(path("src/inner")));

    // An empty source path gives ENOENT.
    EXPECT_FALSE(FileManager::copyItemAtPath("", path("x"), &error));
    EXPECT_EQ(error.code, ENOENT);
}

// The FIFO cannot be copied and gives ENOTSUP. Whatever part of dst was made before the failure is
// removed, so no destination remains.
TEST_F(FileManagerTest, FailedCopyLeavesNothingBehind) {
    write("src/a.txt", "alpha");
    ASSERT_EQ(::mkfifo(path("src/pipe").c_str(), 0600), 0);
    Error error;
    EXPECT_FALSE(FileManager::copyItemAtPath(path("src"), path("dst"), &error));
    EXPECT_EQ(error.code, ENOTSUP);
    EXPECT_FALSE(fs::exists(path("dst")));
}

// Removal accepts a trailing slash and deletes nested folders and dot files. It unlinks the
// symlink inside the tree without descending into "keep", whose file survives.
TEST_F(FileManagerTest, RemoveIsRecursiveAndDoesNotFollowLinks) {
    const auto outside = write("keep/precious.txt", "x");
    write("tree/a/b/c.txt", "c");
    write("tree/.hidden", "h");
    fs::create_symlink(path("keep"), path("tree/a/to-keep"));

    ASSERT_TRUE(FileManager::removeItemAtPath(path("tree/")));
    // symlink_status checks that "tree" itself is gone, without resolving it.
    EXPECT_FALSE(fs::exists(fs::symlink_status(path("tree"))));
    EXPECT_EQ(TempHome::readFile(outside), "x");

    // Removing a top-level link removes only the link, never its target.
    fs::create_symlink(path("keep"), path("link"));
    ASSERT_TRUE(FileManager::removeItemAtPath(path("link")));
    EXPECT_TRUE(fs::exists(outside));

    Error error;
    // Removing an item a second time gives ENOENT.
    EXPECT_FALSE(FileManager::removeItemAtPath(path("tree"), &error));
    EXPECT_EQ(error.code, ENOENT);
}

// Names come back in no promised order, so they are sorted before comparing. Dot files are
// included and "." and ".." are not.
TEST_F(FileManagerTest, ListingIncludesHiddenEntries) {
    write("Documents/.hidden", "");
    write("Documents/visible.txt", "");
    fs::create_directory(path("Documents/folder"));
    auto names = FileManager::contentsOfDirectoryAtPath(path("Documents"));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".hidden", "folder", "visible.txt"}));

    // Both a missing path (ENOENT) and a regular file (ENOTDIR) return an empty list.
    Error error;
    EXPECT_TRUE(FileManager::contentsOfDirectoryAtPath(path("missing"), &error).empty());
    EXPECT_EQ(error.code, ENOENT);
    EXPECT_TRUE(
        FileManager::contentsOfDirectoryAtPath(path("Documents/visible.txt"), &error).empty());
    EXPECT_EQ(error.code, ENOTDIR);
}

// A sparse file of 5 << 30 = 5368709120 bytes checks that sizes above 2^32 survive.
TEST_F(FileManagerTest, AttributesOfItems) {
    const auto big = write("big.bin", "");
    const std::int64_t fiveGiB = 5LL << 30;
    ASSERT_EQ(::truncate(big.c_str(), fiveGiB), 0);
    fs::create_symlink("big.bin", path("link"));
    fs::create_directory(path("folder"));

    const auto file = FileManager::attributesOfItemAtPath(big);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->type, FileAttributes::Type::Regular);
    EXPECT_EQ(file->size, fiveGiB);
    // Attributes describe the link itself: its type is SymbolicLink and its size is 7, the length
    // of "big.bin".
    const auto link = FileManager::attributesOfItemAtPath(path("link"));
    ASSERT_TRUE(link);
    EXPECT_EQ(link->type, FileAttributes::Type::SymbolicLink);
    EXPECT_EQ(link->size, 7) << "the link's own length";
    EXPECT_EQ(FileManager::attributesOfItemAtPath(path("folder"))->type,
              FileAttributes::Type::Directory);
    // A character device such as /dev/null is reported as Other.
    EXPECT_EQ(FileManager::attributesOfItemAtPath("/dev/null")->type, FileAttributes::Type::Other);

    Error error;
    EXPECT_FALSE(FileManager::attributesOfItemAtPath(path("missing"), &error));
    EXPECT_EQ(error.code, ENOENT);
}

// The mtime is forced to 978307200 seconds after 1970, which the code reports as 0 seconds since
// its reference date. The creation date must still be no earlier than five seconds before the test
// began, so it has to come from the birth time and not from the changed mtime.
TEST_F(FileManagerTest, CreationDateIsBirthTimeElseModificationTime) {
    const auto file = write("old.txt", "x");
    const Date before = Date::now().addingSeconds(-5);
    const struct timespec times[2] = {{978307200, 0}, {978307200, 0}};  // the reference date
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);

    const auto attributes = FileManager::attributesOfItemAtPath(file);
    ASSERT_TRUE(attributes);
    EXPECT_EQ(attributes->modificationDate.timeIntervalSinceReferenceDate, 0.0);
    EXPECT_GE(attributes->creationDate, before) << "birth time, not the changed mtime";

    // The process file system keeps no birth time.
    const auto procfs = FileManager::attributesOfItemAtPath("/proc/self/stat");
    ASSERT_TRUE(procfs);
    // Where no birth time exists, creationDate falls back to modificationDate, so the two are
    // equal.
    EXPECT_EQ(procfs->creationDate, procfs->modificationDate);
}

// enumerateAtPath passes paths relative to the root, dot files included. It reports "link" but not
// "link/never.txt", so linked folders are not entered.
TEST_F(FileManagerTest, EnumerationIsDepthFirstAndStopsOnRequest) {
    write("root/a/one.txt", "1");
    write("root/a/deeper/two.txt", "22");
    write("root/.hidden", "333");
    write("root/b.txt", "4444");
    write("outside/never.txt", "x");
    fs::create_symlink(path("outside"), path("root/link"));

    std::vector<std::string> visited;
    std::int64_t bytes = 0;
    ASSERT_TRUE(FileManager::enumerateAtPath(
        path("root"), [&](const std::string& relative, const FileAttributes& attributes) {
            visited.push_back(relative);
            if (attributes.type == FileAttributes::Type::Regular) bytes += attributes.size;
            return true;
        }));
    EXPECT_EQ(std::set<std::string>(visited.begin(), visited.end()),
              (std::set<std::string>{"a", "a/one.txt", "a/deeper", "a/deeper/two.txt", ".hidden",
                                     "b.txt", "link"}));
    // The count of 7 rules out any entry being reported twice. The byte total of 10 counts regular
    // files only.
    EXPECT_EQ(visited.size(), 7u);
    EXPECT_EQ(bytes, 1 + 2 + 3 + 4);
    // Depth first: each folder comes right before the block of everything below it.
    for (const std::string folder : {"a", "a/deeper"}) {
        const auto at = std::find(visited.begin(), visited.end(), folder) - visited.begin();
        const auto below = std::count_if(visited.begin(), visited.end(), [&](const auto& p) {
            return p.starts_with(folder + "/");
        });
        for (std::ptrdiff_t i = 1; i <= below; ++i)
            EXPECT_TRUE(visited[at + i].starts_with(folder + "/")) << visited[at + i];
    }

    // Stopping after the second call still returns true, so the result reports success rather than
    // whether every entry was visited.
    int calls = 0;
    EXPECT_TRUE(FileManager::enumerateAtPath(
        path("root"), [&](const auto&, const auto&) { return ++calls < 2; }));
    EXPECT_EQ(calls, 2);

    // A missing root returns false with ENOENT.
    Error error;
    EXPECT_FALSE(FileManager::enumerateAtPath(
        path("missing"), [](const auto&, const auto&) { return true; }, &error));
    EXPECT_EQ(error.code, ENOENT);
}

// Both byte counts must be positive and free space may not exceed total space. A missing path
// gives ENOENT.
TEST_F(FileManagerTest, DiskSpaceOfTheHome) {
    const auto space = FileManager::freeAndTotalDiskSpace(home.path().string());
    ASSERT_TRUE(space);
    EXPECT_GT(space->totalBytes, 0);
    EXPECT_GT(space->freeBytes, 0);
    EXPECT_LE(space->freeBytes, space->totalBytes);
    Error error;
    EXPECT_FALSE(FileManager::freeAndTotalDiskSpace(path("missing"), &error));
    EXPECT_EQ(error.code, ENOENT);
}

std::vector<std::uint8_t> bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

std::string rawAttribute(const std::string& path, const char* name) {
    char buffer[256];
    const ssize_t size = ::getxattr(path.c_str(), name, buffer, sizeof buffer);
    return size < 0 ? "<none>" : std::string(buffer, static_cast<std::size_t>(size));
}

// A name without the "user." prefix is stored with it added, and a name that already has it is not
// prefixed twice. The value keeps its embedded zero byte.
TEST_F(FileManagerTest, ExtendedAttributesLiveInTheUserNamespace) {
    const auto file = write("tagged", "x");
    const auto value = bytes(std::string_view("v\0w", 3));
    ASSERT_TRUE(FileManager::setExtendedAttribute(file, "com.example.tag", value));
    EXPECT_EQ(rawAttribute(file, "user.com.example.tag"), std::string("v\0w", 3));
    EXPECT_EQ(FileManager::extendedAttribute(file, "com.example.tag"), value);
    EXPECT_EQ(FileManager::extendedAttribute(file, "user.com.example.tag"), value);

    // After removal, reading the attribute and removing it again both give ENODATA.
    ASSERT_TRUE(FileManager::removeExtendedAttribute(file, "com.example.tag"));
    Error error;
    EXPECT_FALSE(FileManager::extendedAttribute(file, "com.example.tag", &error));
    EXPECT_EQ(error.code, ENODATA);
    EXPECT_FALSE(FileManager::removeExtendedAttribute(file, "com.example.tag", &error));
    EXPECT_EQ(error.code, ENODATA);
}

// The exclusion mark is stored as user.xdg.robots.backup with the value "false". Clearing a folder
// that is not marked still succeeds, and a missing path gives ENOENT.
TEST_F(FileManagerTest, ExcludeFromBackupMark) {
    const auto folder = path("Documents");
    EXPECT_FALSE(FileManager::isExcludedFromBackup(folder));
    ASSERT_TRUE(FileManager::setExcludedFromBackup(folder, true));
    EXPECT_TRUE(FileManager::isExcludedFromBackup(folder));
    EXPECT_EQ(rawAttribute(folder, "user.xdg.robots.backup"), "false");
    ASSERT_TRUE(FileManager::setExcludedFromBackup(folder, false));
    EXPECT_FALSE(FileManager::isExcludedFromBackup(folder));
    EXPECT_TRUE(FileManager::setExcludedFromBackup(folder, false)) << "clearing twice is fine";
    Error error;
    EXPECT_FALSE(FileManager::setExcludedFromBackup(path("missing"), true, &error));
    EXPECT_EQ(error.code, ENOENT);
}

}  // namespace
}  // namespace platform::fnd
