/*
 * Table-driven tests for Path's string functions. They cover taking a path apart into its last
 * component, extension and parent, appending components and extensions, standardizing, and the
 * containment helpers safePathComponent, isPathInside and childPath. The inputs are plain strings
 * with no files behind them. Each loop tags a failure with its input through SCOPED_TRACE or a
 * streamed message.
 */
#include "platform/foundation/Path.h"

#include <gtest/gtest.h>

namespace platform::fnd {
namespace {

// One row: an input path and the expected results of the four component functions checked
// together.
struct PathCase {
    std::string_view path;
    std::string_view last;
    std::string_view extension;
    std::string_view withoutExtension;
    std::string_view parent;
};

TEST(Path, ComponentRulesTable) {
    // The rows pin these rules. Trailing and repeated slashes are ignored, except that a path of
    // only slashes is the root. A leading dot alone makes no extension, as ".tiff" shows. A
    // trailing dot gives an empty extension, but deleting the extension still strips it ("name."
    // becomes "name"). Dots in folder names never count ("a.b/c"). A relative single component has
    // "" as its parent.
    const PathCase cases[] = {
        // path               last            ext     without ext         parent
        {"/tmp/scratch.tiff", "scratch.tiff", "tiff", "/tmp/scratch", "/tmp"},
        {"/tmp/scratch", "scratch", "", "/tmp/scratch", "/tmp"},
        {"/tmp/", "tmp", "", "/tmp", "/"},
        {"/tmp", "tmp", "", "/tmp", "/"},
        {"/tmp/lock/", "lock", "", "/tmp/lock", "/tmp"},
        {"scratch///", "scratch", "", "scratch", ""},
        {"/", "/", "", "/", "/"},
        {"//", "/", "", "/", "/"},
        {"", "", "", "", ""},
        {"a/", "a", "", "a", ""},
        {"scratch.tiff", "scratch.tiff", "tiff", "scratch", ""},
        {".tiff", ".tiff", "", ".tiff", ""},
        {".hidden", ".hidden", "", ".hidden", ""},
        {"/docs/.hidden.txt", ".hidden.txt", "txt", "/docs/.hidden", "/docs"},
        {"a.b.c", "a.b.c", "c", "a.b", ""},
        {"a.b/c", "c", "", "a.b/c", "a.b"},
        {"scratch.bundle/", "scratch.bundle", "bundle", "scratch", ""},
        {"scratch..tiff", "scratch..tiff", "tiff", "scratch.", ""},
        {"name.", "name.", "", "name", ""},
        {"a//b", "b", "", "a/b", "a"},
        {"/a//b.mp3//", "b.mp3", "mp3", "/a/b", "/a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("path \"") + std::string(c.path) + "\"");
        EXPECT_EQ(lastPathComponent(c.path), c.last);
        EXPECT_EQ(pathExtension(c.path), c.extension);
        EXPECT_EQ(stringByDeletingPathExtension(c.path), c.withoutExtension);
        EXPECT_EQ(stringByDeletingLastPathComponent(c.path), c.parent);
    }
}

TEST(Path, PathComponentsKeepLeadingAndTrailingSlash) {
    using V = std::vector<std::string>;
    // A leading "/" is its own component, and a trailing slash adds a final "/" component. Inner
    // repeated slashes vanish, and "//" is just the root.
    const std::pair<std::string_view, V> cases[] = {
        {"/a/b/", {"/", "a", "b", "/"}},
        {"/a/b", {"/", "a", "b"}},
        {"a//b", {"a", "b"}},
        {"a/", {"a", "/"}},
        {"/", {"/"}},
        {"//", {"/"}},
        {"", {}},
        {"tmp/scratch", {"tmp", "scratch"}},
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(pathComponents(path), expected) << path;
}

TEST(Path, AppendingComponentNeverEscapesTheBase) {
    // The appended part is made relative and kept below the base. Leading slashes are dropped and
    // "." vanishes. ".." cannot climb above the base: for "a/../../b", "a" is popped, the second
    // ".." stays at "/docs", and "b" gives "/docs/b".
    const std::tuple<std::string_view, std::string_view, std::string_view> cases[] = {
        {"/tmp", "scratch.tiff", "/tmp/scratch.tiff"},
        {"/tmp/", "scratch.tiff", "/tmp/scratch.tiff"},
        {"/", "scratch.tiff", "/scratch.tiff"},
        {"", "scratch.tiff", "scratch.tiff"},
        {"/tmp", "", "/tmp"},
        {"/tmp", "a/b/", "/tmp/a/b"},
        {"/docs", "/etc/passwd", "/docs/etc/passwd"},
        {"/docs", "..", "/docs"},
        {"/docs", "../../etc", "/docs/etc"},
        {"/docs", "a/../../b", "/docs/b"},
        {"/docs", "./x/./y", "/docs/x/y"},
        {"docs//in", "x", "docs/in/x"},
        {"", "/etc", "etc"},
    };
    for (const auto& [base, component, expected] : cases)
        EXPECT_EQ(stringByAppendingPathComponent(base, component), expected)
            << base << " + " << component;
}

TEST(Path, AppendingExtension) {
    // The extension goes after the last component even if it already has one or ends in a dot, and
    // a trailing slash of the base is dropped first. The result is nullopt when there is no last
    // component to extend ("" or "/") or when the extension holds a slash.
    EXPECT_EQ(stringByAppendingPathExtension("/tmp/scratch.old", "tiff"), "/tmp/scratch.old.tiff");
    EXPECT_EQ(stringByAppendingPathExtension("/tmp/scratch.", "tiff"), "/tmp/scratch..tiff");
    EXPECT_EQ(stringByAppendingPathExtension("/tmp/", "tiff"), "/tmp.tiff");
    EXPECT_EQ(stringByAppendingPathExtension("scratch", "tiff"), "scratch.tiff");
    EXPECT_EQ(stringByAppendingPathExtension("scratch", ""), "scratch");
    EXPECT_EQ(stringByAppendingPathExtension("", "tiff"), std::nullopt);
    EXPECT_EQ(stringByAppendingPathExtension("/", "tiff"), std::nullopt);
    EXPECT_EQ(stringByAppendingPathExtension("a", "b/c"), std::nullopt);
}

TEST(Path, StandardizingPath) {
    // Standardizing drops "." and extra slashes. It resolves ".." against the previous component
    // only in absolute paths, where ".." at the root stays at the root, while a relative "a/../b"
    // keeps its "..".
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"/a/./b//c/", "/a/b/c"},
        {"/a/b/../c", "/a/c"},
        {"/../..", "/"},
        {"/", "/"},
        {"a/../b", "a/../b"},
        {"./a/", "a"},
        {".", "."},
        {"", ""},
        {"//x", "/x"},
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(standardizingPath(path), expected) << path;
}

TEST(Path, SafePathComponentKeepsOneComponent) {
    // Only the last component is kept. The result is refused when that component is empty, "." or
    // "..", or when the name holds a NUL. The NUL case is a three-byte view built with an explicit
    // length, since a plain literal would end at the NUL. "..." is an ordinary name.
    const std::pair<std::string_view, std::optional<std::string>> cases[] = {
        {"song.mp3", "song.mp3"},
        {"a/b", "b"},
        {"../../etc/passwd", "passwd"},
        {"/abs/name", "name"},
        {"dir/", "dir"},
        {".hidden", ".hidden"},
        {"...", "..."},
        {"", std::nullopt},
        {".", std::nullopt},
        {"..", std::nullopt},
        {"/", std::nullopt},
        {"a/..", std::nullopt},
        {"x/.", std::nullopt},
        {std::string_view("a\0b", 3), std::nullopt},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(safePathComponent(name), expected) << name;
}

TEST(Path, IsPathInsideComparesComponents) {
    // Containment goes by components, not string prefixes, so "/docs2" is not inside "/docs". A
    // path equal to the folder is not inside it. ".." resolves in absolute paths, but a relative
    // ".." is refused. Absolute and relative paths never contain one another, and the empty folder
    // holds any relative path without "..".
    const std::tuple<std::string_view, std::string_view, bool> cases[] = {
        {"/docs", "/docs/a", true},
        {"/docs/", "/docs//a/b/", true},
        {"/docs", "/docs", false},
        {"/docs", "/docs/", false},
        {"/docs", "/docs2", false},
        {"/docs", "/docs2/a", false},
        {"/docs", "/docs/../etc", false},
        {"/docs", "/docs/a/../../docs/b", true},
        {"/docs", "/docs/./a", true},
        {"/docs/./x/..", "/docs/a", true},
        {"/", "/a", true},
        {"/docs", "docs/a", false},
        {"docs", "/docs/a", false},
        {"docs", "docs/a", true},
        {"docs", "docs/../a", false},
        {"", "a", true},
        {"", "../a", false},
    };
    for (const auto& [folder, path, inside] : cases)
        EXPECT_EQ(isPathInside(folder, path), inside) << folder << " contains " << path;
}

TEST(Path, ChildPathTakesExactlyOneSafeComponent) {
    // childPath appends exactly one component. Where safePathComponent trims "a/b" to "b",
    // childPath refuses any slash, including a trailing one as in "x/", and any NUL.
    EXPECT_EQ(childPath("/docs", "a.txt"), "/docs/a.txt");
    EXPECT_EQ(childPath("/docs/", ".hidden"), "/docs/.hidden");
    EXPECT_EQ(childPath("/", "x"), "/x");
    const std::string_view refused[] = {"", ".", "..", "a/b", "/etc", "x/", {"a\0", 2}};
    for (const auto bad : refused) EXPECT_EQ(childPath("/docs", bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace platform::fnd
