/*
 * Tests removeTreeAt and FileManager::removeItemAtPath on trees far deeper than the descriptors
 * allowed, and on symlinks. makeDeepTree builds a 3000-level chain one openat at a time, so no
 * full path is ever formed. withFewDescriptors lowers the soft descriptor limit to 200 while the
 * removal runs, so a removal holding one descriptor per level would run out. The tests also check
 * that symlinks go as links while their targets stay, and that a missing path returns ENOENT.
 */
#include "platform/foundation/RemoveTree.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/foundation/FileManager.h"
#include "tests/support/TempHome.h"

namespace platform::fnd {
namespace {

using corvanella::test::TempHome;
namespace fs = std::filesystem;

// A chain of `levels` folders named "d" below `top`, a file in each; far longer than a path.
void makeDeepTree(const fs::path& top, int levels) {
    fs::create_directories(top);
    // Each level is opened relative to its parent, and the parent is closed at once, so one
    // descriptor is held at a time. The loop stops early if an open fails, and the ASSERT below
    // reports it.
    int folder = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; i < levels && folder >= 0; ++i) {
        ::close(::openat(folder, "f.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
        ::mkdirat(folder, "d", 0755);
        const int below = ::openat(folder, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(folder);
        folder = below;
    }
    ASSERT_GE(folder, 0);
    ::close(folder);
}

// Runs `step` with only a few descriptors free, as when a deep tree has taken the rest.
template <class Step>
void withFewDescriptors(Step step) {
    // Only the soft limit is lowered; the hard limit is unchanged, so restoring `saved` afterwards
    // succeeds.
    rlimit saved{};
    ::getrlimit(RLIMIT_NOFILE, &saved);
    rlimit few = saved;
    few.rlim_cur = 200;
    ::setrlimit(RLIMIT_NOFILE, &few);
    step();
    ::setrlimit(RLIMIT_NOFILE, &saved);
}

TEST(RemoveTree, ATreeDeeperThanTheDescriptorsGoesWhole) {
    TempHome home;
    makeDeepTree(home.path() / "deep", 3000);
    makeDeepTree(home.path() / "deeper" / "x", 3000);
    home.writeFile("keep/a.txt", "a");
    // removeTreeAt takes a directory descriptor and a name relative to it. The later test uses
    // AT_FDCWD with absolute paths instead.
    const int folder = ::open(home.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int removed = -1;
    bool viaFileManager = false;
    withFewDescriptors([&] {
        removed = removeTreeAt(folder, "deep");
        viaFileManager = FileManager::removeItemAtPath((home.path() / "deeper").string());
    });
    ::close(folder);
    EXPECT_EQ(removed, 0);
    EXPECT_TRUE(viaFileManager);
    EXPECT_FALSE(fs::exists(home.path() / "deep"));
    EXPECT_FALSE(fs::exists(home.path() / "deeper"));
    EXPECT_EQ(TempHome::readFile(home.path() / "keep/a.txt"), "a");
}

TEST(RemoveTree, FilesAndLinksGoThemselves) {
    TempHome home;
    home.writeFile("outside/kept.txt", "kept");
    home.writeFile("tree/a.txt", "a");
    fs::create_symlink(home.path() / "outside", home.path() / "tree" / "link");
    fs::create_symlink(home.path() / "outside", home.path() / "alone");
    // Removing a link removes only the link, and the link inside `tree` is not followed. kept.txt
    // therefore survives both removals.
    EXPECT_EQ(removeTreeAt(AT_FDCWD, (home.path() / "alone").string()), 0);
    EXPECT_EQ(removeTreeAt(AT_FDCWD, (home.path() / "tree").string()), 0);
    // The result is an errno value, with 0 meaning success.
    EXPECT_EQ(removeTreeAt(AT_FDCWD, (home.path() / "missing").string()), ENOENT);
    // symlink_status checks the entry itself without following it, so this shows `tree` is gone
    // entirely.
    EXPECT_FALSE(fs::exists(fs::symlink_status(home.path() / "tree")));
    EXPECT_EQ(TempHome::readFile(home.path() / "outside/kept.txt"), "kept");
}

}  // namespace
}  // namespace platform::fnd
