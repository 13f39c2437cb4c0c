/*
 * Tests FileManager's free-standing helpers: formatting byte counts, going up a folder, where its
 * folders and playlist registries lie, deleting records' files, and keeping the audio and video
 * playlist registries in step when playlists move or go. record and registry build the FileItems
 * and property-list arrays that the registry test works with.
 */
#include <gtest/gtest.h>

#include "core/filestore/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "tests/support/TempHome.h"

namespace corvanella {
namespace {

namespace fnd = platform::fnd;

TEST(FileStore, ByteCountsAsText) {
    // Below 1024 the count is printed whole with Bytes. From 1024 on it is divided by 1024 per
    // step and shown with two decimals, and the unit changes only on reaching the next power:
    // 1048575 is 1023.999... KB, rounded to 1024.00 KB, not 1.00 MB, and 1536 / 1024 gives 1.50
    // KB.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0 Bytes"},          {1023, "1023 Bytes"}, {1024, "1.00 KB"},
        {1048575, "1024.00 KB"}, {1048576, "1.00 MB"}, {1073741824, "1.00 GB"},
        {-1, "-1 Bytes"},        {1536, "1.50 KB"},    {5368709120, "5.00 GB"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(FileManager::convertBytesToString(bytes), text);
}

TEST(FileStore, UpOneLevel) {
    EXPECT_EQ(FileManager::upOneLevelFromPath("Music/Live"), "Music");
    EXPECT_EQ(FileManager::upOneLevelFromPath("Music"), "");
    // An empty path has no level above it, unlike Music, whose parent is the empty top.
    EXPECT_EQ(FileManager::upOneLevelFromPath(""), std::nullopt);
    EXPECT_EQ(FileManager::upOneLevelFromPath(std::nullopt), std::nullopt);
}

TEST(FileStore, LocationsLieInTheHome) {
    test::TempHome home;
    EXPECT_EQ(FileManager::getRootFolderPath(), home.path().string());
    EXPECT_EQ(FileManager::getDocumentsFolderPath(), home.documents().string());
    EXPECT_EQ(FileManager::getSettingsFolderPath(), home.settings().string());
    EXPECT_EQ(FileManager::getAudioPlayListDBPath(), (home.settings() / "adb.plist").string());
    EXPECT_EQ(FileManager::getVideoPlayListDBPath(), (home.settings() / "vdb.plist").string());
    // The total is positive and at least the free space.
    EXPECT_GT(FileManager::getTotalDiskSpaceInBytes(), 0);
    EXPECT_GE(FileManager::getTotalDiskSpaceInBytes(), FileManager::getTotalFreeDiskSpaceInBytes());
    // A later home in the same process (the next test case) has its own locations.
    const test::TempHome next;
    EXPECT_EQ(FileManager::getDocumentsFolderPath(), next.documents().string());
    EXPECT_EQ(FileManager::getAudioPlayListDBPath(), (next.settings() / "adb.plist").string());
}

TEST(FileStore, DeletesFilesAndWholeFoldersButNeverTheRootOrOutside) {
    test::TempHome home;
    home.writeFile("Documents/Music/Live/a.mp3", "x");
    home.writeFile("Documents/b.txt", "x");
    home.writeFile("outside.txt", "x");

    auto file = std::make_shared<FileItem>();
    file->setFolderPath("");
    file->setName("b.txt");
    // The second delete of the same file fails, since nothing is left to delete.
    EXPECT_TRUE(FileManager::deleteFileItem(file));
    EXPECT_FALSE(std::filesystem::exists(home.documents() / "b.txt"));
    EXPECT_FALSE(FileManager::deleteFileItem(file));

    auto music = std::make_shared<FolderItem>();
    music->setFolderPath("Music");
    // A folder record removes the whole tree under it, Live and a.mp3 included.
    EXPECT_TRUE(FileManager::deleteFileItem(music));
    EXPECT_FALSE(std::filesystem::exists(home.documents() / "Music"));

    auto root = std::make_shared<FolderItem>();
    root->setFolderPath("");
    // An empty folder path names Documents itself, which is refused. A record whose folder is ..
    // would reach outside.txt beside Documents and is refused too, and a null pointer gives false.
    EXPECT_FALSE(FileManager::deleteFileItem(root));
    auto escape = std::make_shared<FileItem>();
    escape->setFolderPath("..");
    escape->setName("outside.txt");
    EXPECT_FALSE(FileManager::deleteFileItem(escape));
    EXPECT_TRUE(std::filesystem::exists(home.path() / "outside.txt"));
    EXPECT_FALSE(FileManager::deleteFileItem(std::shared_ptr<FileItem>()));
    EXPECT_TRUE(std::filesystem::exists(home.documents()));
}

// Builds a file record with the given folder, relative to Documents, and name.
std::shared_ptr<FileItem> record(const std::string& folder, const std::string& name) {
    auto item = std::make_shared<FileItem>();
    item->setFolderPath(folder);
    item->setName(name);
    return item;
}

// Builds a registry: a property-list array of relative playlist paths.
fnd::Value::Array registry(std::initializer_list<const char*> entries) {
    fnd::Value::Array array;
    for (const char* entry : entries) array.emplace_back(entry);
    return array;
}

TEST(FileStore, RegistriesFollowMovedAndDeletedPlaylists) {
    test::TempHome home;
    const auto audio = FileManager::getAudioPlayListDBPath();
    ASSERT_FALSE(fnd::writePropertyListToFile(
        audio, fnd::Value(registry({"a.aplst", "Lists/b.aplst", "a.aplst"}))));

    // Moving to Lists rewrites the first a.aplst entry to Lists/a.aplst while the repeated one at
    // the end stays; x.aplst, which is not registered, adds nothing.
    FileManager::moveItemsFromAudioPlaylistToPath({record("", "a.aplst"), record("", "x.aplst")},
                                                  "Lists");
    EXPECT_EQ(fnd::readArrayFromFile(audio),
              registry({"Lists/a.aplst", "Lists/b.aplst", "a.aplst"}));

    // Moving to the top folder gives b.aplst with no leading slash.
    FileManager::moveItemsFromAudioPlaylistToPath({record("Lists", "b.aplst")}, "");
    EXPECT_EQ(fnd::readArrayFromFile(audio), registry({"Lists/a.aplst", "b.aplst", "a.aplst"}));

    // Both named entries go, leaving only b.aplst.
    FileManager::removeItemsFromAudioPlaylist({record("Lists", "a.aplst"), record("", "a.aplst")});
    EXPECT_EQ(fnd::readArrayFromFile(audio), registry({"b.aplst"}));

    // A registry that is missing or not a list is left as it is.
    const auto video = FileManager::getVideoPlayListDBPath();
    // With no video registry, removal creates none.
    FileManager::removeItemsFromVideoPlaylist({record("", "v.vplst")});
    EXPECT_FALSE(std::filesystem::exists(video));
    home.writeFile("Library/Settings/vdb.plist", "not a property list");
    // A file that is not a property list survives a move byte for byte.
    FileManager::moveItemsFromVideoPlaylistToPath({record("", "v.vplst")}, "X");
    EXPECT_EQ(test::TempHome::readFile(video), "not a property list");
}

}  // namespace
}  // namespace corvanella
