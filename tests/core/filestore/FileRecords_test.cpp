/*
 * Tests the file and folder records on their own: their defaults, resetting, parent paths, paths
 * relative to and under Documents, and copying one record's data into another. Only the test that
 * builds real paths makes a temporary home; the others never touch the file system.
 */
#include <gtest/gtest.h>

#include "core/filestore/FileItem.h"
#include "core/filestore/FileManager.h"
#include "core/filestore/FolderItem.h"
#include "tests/support/TempHome.h"

namespace corvanella {
namespace {

TEST(FileRecords, FreshRecordsHoldTheirDefaults) {
    // A fresh FileItem has type -1 and size 0, all three flags false and every optional field
    // empty.
    const FileItem file;
    EXPECT_EQ(file.name(), "");
    EXPECT_EQ(file.type(), -1);
    EXPECT_EQ(file.size(), 0);
    EXPECT_FALSE(file.isBeingDownloadedFlag() || file.isCellSelectedFlag() || file.isCorruptFlag());
    EXPECT_FALSE(file.folderPath() || file.remoteFileURL() || file.dateCreated() ||
                 file.dateModified() || file.fileHandle());

    // A FolderItem starts at -1 for indentation and item count but at type 0, unlike FileItem's
    // -1.
    const FolderItem folder;
    EXPECT_EQ(folder.indentationLevel(), -1);
    EXPECT_EQ(folder.subItemsCount(), -1);
    EXPECT_EQ(folder.type(), 0);
    EXPECT_EQ(folder.size(), 0);
    EXPECT_FALSE(folder.folderPath() || folder.name());
}

TEST(FileRecords, ResetBringsEveryFieldBack) {
    FileItem file;
    file.setName("a.mp3");
    file.setFolderPath("Music");
    file.setType(7);
    file.setSize(99);
    file.setIsCorruptFlag(true);
    // Reset returns the set fields to the values a fresh record holds.
    file.resetAllValuesToDefault();
    EXPECT_EQ(file.name(), "");
    EXPECT_FALSE(file.folderPath());
    EXPECT_EQ(file.type(), -1);
    EXPECT_EQ(file.size(), 0);
    EXPECT_FALSE(file.isCorruptFlag());
}

TEST(FileRecords, ParentFolderPath) {
    // The parent is what comes before the last slash. A top-level, empty or absent folder path
    // gives an empty parent, and FileItem and FolderItem must agree on every case.
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {std::nullopt, ""},
        {"", ""},
        {"Music", ""},
        {"Music/Live", "Music"},
        {"Music/Live/2014", "Music/Live"},
    };
    for (const auto& [path, parent] : cases) {
        FileItem file;
        file.setFolderPath(path);
        FolderItem folder;
        folder.setFolderPath(path);
        EXPECT_EQ(file.getParentFolderPath(), parent) << path.value_or("(nil)");
        EXPECT_EQ(folder.getParentFolderPath(), parent) << path.value_or("(nil)");
    }
}

TEST(FileRecords, PathsAreDocumentsRelativeAndRealPathsFormatted) {
    test::TempHome home;
    const std::string documents = FileManager::getDocumentsFolderPath();
    FileItem file;
    file.setName("a.mp3");
    // With an empty folder path, the relative path is just the name, but the real path keeps both
    // separators and gives Documents//a.mp3.
    file.setFolderPath("");
    EXPECT_EQ(file.getFilePath(), "a.mp3");
    EXPECT_EQ(file.getRealFilePath(), documents + "//a.mp3");
    file.setFolderPath("Music");
    EXPECT_EQ(file.getFilePath(), "Music/a.mp3");
    EXPECT_EQ(file.getRealFolderPath(), documents + "/Music");
    EXPECT_EQ(file.getRealFilePath(), documents + "/Music/a.mp3");

    FolderItem folder;
    folder.setFolderPath("Music/Live");
    EXPECT_EQ(folder.getRealFolderPath(), documents + "/Music/Live");
    // The real parent of Music/Live is Documents/Music.
    EXPECT_EQ(folder.getRealParentFolderPath(), documents + "/Music");
}

TEST(FileRecords, FolderCopyKeepsTheReceiversKind) {
    FolderItem chosen;
    chosen.setFolderPath("Music");
    chosen.setName("Music");
    chosen.setIndentationLevel(1);
    chosen.setSubItemsCount(4);
    chosen.setIsDummyFlag(true);
    chosen.setFolderType(5);
    FolderItem own;
    own.setFolderType(3);
    // The copy takes path, name, indentation, item count and dummy flag from chosen but keeps
    // own's folder type, so type() stays 3 rather than 5.
    own.replaceDataByDataFromItem(chosen);
    EXPECT_EQ(own.folderPath(), "Music");
    EXPECT_EQ(own.indentationLevel(), 1);
    EXPECT_EQ(own.subItemsCount(), 4);
    EXPECT_TRUE(own.isDummyFlag());
    EXPECT_EQ(own.type(), 3);
}

TEST(FileRecords, FileCopyTakesEveryField) {
    FileItem source;
    source.setName("b.txt");
    source.setFolderPath("Docs");
    source.setRemoteFileURL("file:///tmp/b.txt");
    source.setType(10);
    source.setSize(12);
    source.setIsBeingDownloadedFlag(true);
    source.setIsCellSelectedFlag(true);
    source.setIsCorruptFlag(true);
    FileItem copy;
    // For files, every set field crosses over, all three flags included.
    copy.replaceDataByDataFromItem(source);
    EXPECT_EQ(copy.getFilePath(), "Docs/b.txt");
    EXPECT_EQ(copy.remoteFileURL(), "file:///tmp/b.txt");
    EXPECT_EQ(copy.type(), 10);
    EXPECT_EQ(copy.size(), 12);
    EXPECT_TRUE(copy.isBeingDownloadedFlag() && copy.isCellSelectedFlag() && copy.isCorruptFlag());
}

}  // namespace
}  // namespace corvanella
