/*
 * Tests DocumentRoot, which keeps a client's paths inside one folder of documents. Each test
 * builds a fresh TempHome and lays out files, links and marks with std::filesystem and plain
 * system calls. It then opens a root over the Documents folder and checks both what the root's
 * methods return and what they left on disk. Marks are set before the root lists or sweeps
 * anything, because its results depend on them.
 */
#include "platform/net/DocumentRoot.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "platform/foundation/JobTemporaries.h"
#include "tests/platform/net/ServerTemporary.h"
#include "tests/support/TempHome.h"

namespace platform::net {
namespace {

using corvanella::test::markAsServerTemporary;
using corvanella::test::TempHome;
namespace fs = std::filesystem;

TEST(DocumentRoot, ClientPathsAreReadByComponents) {
    // Paths are reduced component by component: empty and "." parts drop, and ".." takes back the
    // part before it. Climbing above the root, as "/a/../.." does once "a" is gone, gives no path.
    // The NUL cases are built with an explicit length of 4, since a plain literal would end at the
    // NUL.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"", ""},
        {"/", ""},
        {"//a//b/", "a/b"},
        {"/a/./b", "a/b"},
        {"/x/../b.mp3", "b.mp3"},
        {"/..", std::nullopt},
        {"/a/../..", std::nullopt},
        {std::string("/..\0", 4), std::nullopt},
        {std::string("/a\0b", 4), std::nullopt},
        {"/a\x01", std::nullopt},
        {"/a\x7f", std::nullopt},
        // Such names come from archives, downloads and users too: only the server's own
        // temporaries are set apart, by their mark.
        {"/.upload-abc123", ".upload-abc123"},
        {"/Music/.upload-x/y", "Music/.upload-x/y"},
    };
    for (const auto& [path, relative] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(DocumentRoot::relativePath(path), relative);
    }
}

TEST(DocumentRoot, LinksAreNeverFollowedButCanBeRemoved) {
    TempHome home;
    home.writeFile("outside/secret.txt", "secret");
    home.writeFile("Documents/inside.txt", "inside");
    // There are three kinds of link: an absolute one to a folder outside, a relative one that
    // climbs out, and one to a file inside the root. All three are refused alike.
    fs::create_symlink(home.path() / "outside", home.documents() / "out");
    fs::create_symlink("../outside/secret.txt", home.documents() / "rel.txt");
    fs::create_symlink("inside.txt", home.documents() / "alias.txt");
    const auto root = DocumentRoot::open(home.documents().string());
    ASSERT_TRUE(root);

    for (const char* path : {"out/secret.txt", "rel.txt", "alias.txt"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(root->openItem(path, O_RDONLY));
        EXPECT_FALSE(root->attributes(path));
        // Each link itself is reported as existing; nothing is required for "out/secret.txt",
        // which is reached through a link.
        EXPECT_TRUE(root->exists(path) || std::string(path) == "out/secret.txt");
    }
    EXPECT_FALSE(root->contentsOfFolder("out"));
    EXPECT_FALSE(root->makeFolder("out/new"));
    EXPECT_FALSE(root->removeItem("out/secret.txt"));
    EXPECT_FALSE(root->copyItem("inside.txt", "out/copy.txt", true));
    // The refused copy must have written nothing through the link into the outside folder.
    EXPECT_FALSE(fs::exists(home.path() / "outside" / "copy.txt"));

    // Removing a link removes the link, never what it points to.
    EXPECT_TRUE(root->removeItem("out"));
    EXPECT_TRUE(fs::exists(home.path() / "outside" / "secret.txt"));
    // symlink_status looks at the link itself; plain fs::exists would follow it to the outside
    // folder, which is kept.
    EXPECT_FALSE(fs::exists(fs::symlink_status(home.documents() / "out")));

    // A listing names links, without attributes.
    auto reader = root->readFolder("");
    ASSERT_TRUE(reader);
    int links = 0;
    // A link listed without attributes adds 1 and one with attributes adds 100. So 2 means both
    // links left after "out" was removed, rel.txt and alias.txt, were named without attributes.
    while (auto entry = reader->next())
        if (entry->name != "inside.txt") links += entry->attributes ? 100 : 1;
    EXPECT_EQ(links, 2);
}

TEST(DocumentRoot, ReplacingCopiesAndMovesKeepBothUntilTheNewItemIsComplete) {
    TempHome home;
    home.writeFile("Documents/a/one.txt", "1");
    home.writeFile("Documents/b/two.txt", "2");
    const auto root = DocumentRoot::open(home.documents().string());
    // Replacing "b" with a copy of "a" drops two.txt, because the target is replaced whole rather
    // than merged, and the source stays.
    ASSERT_TRUE(root->replaceWithCopy("a", "b", true));
    EXPECT_EQ(TempHome::readFile(home.documents() / "b" / "one.txt"), "1");
    EXPECT_FALSE(fs::exists(home.documents() / "b" / "two.txt"));
    EXPECT_TRUE(fs::exists(home.documents() / "a" / "one.txt"));
    ASSERT_TRUE(root->replaceWithMove("a", "b"));
    EXPECT_FALSE(fs::exists(home.documents() / "a"));
    EXPECT_EQ(TempHome::readFile(home.documents() / "b" / "one.txt"), "1");
    // A copy that cannot be made leaves the target alone.
    EXPECT_FALSE(root->replaceWithCopy("missing", "b", true));
    EXPECT_EQ(TempHome::readFile(home.documents() / "b" / "one.txt"), "1");
    // Only "b" is left in Documents, so no half-made copy or moved-aside item remains after the
    // three calls.
    EXPECT_EQ(std::distance(fs::directory_iterator(home.documents()), fs::directory_iterator()), 1);
}

// Runs `moves` in a child process in which Documents/other is a file system of its own (a
// mount in a namespace of the child's, gone with it); false when no such mount can be made.
template <class Moves>
bool withAnotherFileSystem(const fs::path& documents, Moves moves, int* status) {
    // The mount point is made before the fork so that the child's tmpfs has a folder to cover.
    fs::create_directories(documents / "other");
    const pid_t child = ::fork();
    if (child == 0) {
        // A plain mount namespace needs privilege; failing that, a user namespace taken together
        // with it gives the child that privilege inside.
        const bool isolated =
            ::unshare(CLONE_NEWNS) == 0 || ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0;
        // Making "/" recursively private keeps the tmpfs mount from propagating to the parent's
        // namespace. Any failed step exits with 77, which the caller reads as no mount possible.
        if (!isolated || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("none", (documents / "other").c_str(), "tmpfs", 0, nullptr) != 0)
            ::_exit(77);
        ::_exit(moves());
    }
    ::waitpid(child, status, 0);
    // Every status other than a normal exit with 77 counts as the moves having run, a crash of the
    // child included.
    return !(WIFEXITED(*status) && WEXITSTATUS(*status) == 77);
}

TEST(DocumentRoot, AMoveOntoAnotherFileSystemIsACopyThatCompletesFirst) {
    TempHome home;
    home.writeFile("Documents/a/one.txt", "1");
    home.writeFile("Documents/b.txt", "b");
    int status = 0;
    const bool mounted = withAnotherFileSystem(
        home.documents(),
        [&] {
            const auto root = DocumentRoot::open(home.documents().string());
            int failures = 0;
            // Each check adds 1 to failures when it goes wrong, and the count becomes the child's
            // exit status, which the parent expects to be 0.
            failures += !root->renameItem("a", "other/a", RENAME_NOREPLACE);
            failures += fs::exists(home.documents() / "a");
            failures += TempHome::readFile(home.documents() / "other/a/one.txt") != "1";
            home.writeFile("Documents/other/b.txt", "old");
            // With RENAME_NOREPLACE and "other/b.txt" already present, the rename must fail; a
            // success adds 1.
            failures += root->renameItem("b.txt", "other/b.txt", RENAME_NOREPLACE);
            failures += !root->replaceWithMove("b.txt", "other/b.txt");
            failures += fs::exists(home.documents() / "b.txt");
            failures += TempHome::readFile(home.documents() / "other/b.txt") != "b";
            return failures;
        },
        &status);
    if (!mounted) GTEST_SKIP() << "no mount namespace can be made here";
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(DocumentRoot, OnlyTheServersOwnTemporariesAreHiddenAndSweptAway) {
    TempHome home;
    home.writeFile("Documents/.upload-AbC123", "half");
    home.writeFile("Documents/Music/.upload-XyZ789", "half");
    home.writeFile("Documents/Music/song.mp3", "s");
    // The same names brought by an archive, a download or the user.
    home.writeFile("Documents/.upload-x.txt", "a user's file");
    home.writeFile("Documents/Unpacked/.upload-folder/inside.txt", "from an archive");
    markAsServerTemporary(home.documents() / ".upload-AbC123");
    markAsServerTemporary(home.documents() / "Music" / ".upload-XyZ789");
    const auto root = DocumentRoot::open(home.documents().string());
    EXPECT_EQ(root->contentsOfFolder("Music"), std::vector<std::string>{"song.mp3"});
    // ".upload-folder" carries no mark, so it shows in the listing even though its name looks like
    // a temporary.
    EXPECT_EQ(root->contentsOfFolder("Unpacked"), std::vector<std::string>{".upload-folder"});
    // The sweep returns how many it removed: the two marked files. A second call finds none.
    EXPECT_EQ(root->removeUploadTemporaries(), 2);
    EXPECT_FALSE(fs::exists(home.documents() / ".upload-AbC123"));
    EXPECT_FALSE(fs::exists(home.documents() / "Music" / ".upload-XyZ789"));
    EXPECT_TRUE(fs::exists(home.documents() / "Music" / "song.mp3"));
    EXPECT_EQ(TempHome::readFile(home.documents() / ".upload-x.txt"), "a user's file");
    EXPECT_EQ(TempHome::readFile(home.documents() / "Unpacked/.upload-folder/inside.txt"),
              "from an archive");
    EXPECT_EQ(root->removeUploadTemporaries(), 0);
}

// A job of the application may be writing them while the server runs: clients never see them,
// and the server's sweep leaves them to the job. A name of that form without the job's mark is a
// person's file.
TEST(DocumentRoot, OtherJobsTemporariesAreHiddenButLeftAlone) {
    TempHome home;
    home.writeFile("Documents/.partial-0a1b2c3d4e5f", "half an archive");
    home.writeFile("Documents/Music/.tmp-write-Q1w2E3", "half a list");
    home.writeFile("Documents/Music/.partial-from-an-archive", "a person's");
    home.writeFile("Documents/Music/song.mp3", "s");
    home.writeFile("Documents/movie.mp4.download", "m");
    for (const char* temporary : {".partial-0a1b2c3d4e5f", "Music/.tmp-write-Q1w2E3"}) {
        const int fd = ::open((home.documents() / temporary).c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        fnd::markAsJobTemporary(fd);
        ::close(fd);
    }
    const auto root = DocumentRoot::open(home.documents().string());
    auto music = *root->contentsOfFolder("Music");
    std::sort(music.begin(), music.end());
    EXPECT_EQ(music, (std::vector<std::string>{".partial-from-an-archive", "song.mp3"}));
    auto listed = *root->contentsOfFolder("");
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"Music", "movie.mp4.download"}));
    // Job temporaries are hidden from listings but are neither counted nor removed by the upload
    // sweep.
    EXPECT_EQ(root->removeUploadTemporaries(), 0);
    EXPECT_TRUE(fs::exists(home.documents() / ".partial-0a1b2c3d4e5f"));
}

}  // namespace
}  // namespace platform::net
