/*
 * Tests FileManager's listings over the documents folder: name search, the flat path listing with
 * its running size, the media listings by extension, and folder sizing. The fixture builds files
 * and folders under a temporary home. onCancelledWorker runs code on a worker thread that
 * cancelled itself first, so the tests can check which calls react to cancellation.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/filestore/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "tests/support/TempHome.h"

namespace corvanella {
namespace {

namespace fnd = platform::fnd;

class FileListings : public ::testing::Test {
  protected:
    test::TempHome home;
    // Paths are relative to Documents; the contents default to one byte.
    void file(const std::string& path, const std::string& contents = "x") const {
        home.writeFile("Documents/" + path, contents);
    }
    void folder(const std::string& path) const {
        std::filesystem::create_directories(home.documents() / path);
    }

    // Runs `body` on a worker that was cancelled before it started, and waits for it.
    template <class Body>
    void onCancelledWorker(Body body) {
        // The worker holds references to done and body, so the busy wait below keeps both alive on
        // this stack until the worker has finished with them.
        std::atomic<bool> done{false};
        auto worker = fnd::Thread::detach([&] {
            // Cancelling the current thread before body runs means every call in body sees a
            // cancelled thread from its first step.
            fnd::Thread::current().cancel();
            body();
            done = true;
        });
        while (!done) std::this_thread::yield();
    }
};

TEST_F(FileListings, SearchFindsFoldersBeforeWhatTheyHold) {
    folder("Music/Rock");
    file("Music/Rock/rock anthem.mp3");
    file("Music/Rock/other.mp3");
    file("Music/song.mp3.download", "12345");

    // Search matches a substring of the name: "ro" finds the folder Rock and "rock anthem.mp3" but
    // not other.mp3. The folder comes first and reports its two entries.
    const auto found = FileManager::getItemsArrayForNamePath("ro", std::nullopt);
    ASSERT_EQ(found.size(), 2u);
    const auto rock = std::get<std::shared_ptr<FolderItem>>(found[0]);
    EXPECT_EQ(rock->folderPath(), "Music/Rock");
    EXPECT_EQ(rock->subItemsCount(), 2);
    const auto anthem = std::get<std::shared_ptr<FileItem>>(found[1]);
    EXPECT_EQ(anthem->getFilePath(), "Music/Rock/rock anthem.mp3");
    EXPECT_EQ(anthem->type(), 7);

    // song.mp3.download is found under "SONG" with the mp3 code 7, carries the being-downloaded
    // flag, keeps its real 5-byte size and sits in Music.
    const auto growing = FileManager::getItemsArrayForNamePath("SONG", std::nullopt);
    ASSERT_EQ(growing.size(), 1u);
    const auto song = std::get<std::shared_ptr<FileItem>>(growing[0]);
    EXPECT_TRUE(song->isBeingDownloadedFlag());
    EXPECT_EQ(song->type(), 7);
    EXPECT_EQ(song->size(), 5);
    EXPECT_EQ(song->folderPath(), "Music");
}

TEST_F(FileListings, SearchIgnoresCaseAndAccentsAndHidesDotFilesAtTheTopOnly) {
    file("Café.txt");
    file(".cafe-hidden");
    file("Sub/.cafe-deep");
    // An empty search term returns nothing rather than everything.
    EXPECT_TRUE(FileManager::getItemsArrayForNamePath("", std::nullopt).empty());
    // "CAFE" matches Café.txt, so case and accents are folded. The top-level .cafe-hidden is
    // skipped while Sub/.cafe-deep is kept; sorting removes any dependence on listing order.
    const auto found = FileManager::getItemsArrayForNamePath("CAFE", std::nullopt);
    std::vector<std::string> paths;
    for (const auto& record : found)
        paths.push_back(std::get<std::shared_ptr<FileItem>>(record)->getFilePath());
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{"Café.txt", "Sub/.cafe-deep"}));
    // Searching inside a folder lists its hidden entries too.
    EXPECT_EQ(FileManager::getItemsArrayForNamePath("cafe", "Sub").size(), 1u);
}

TEST_F(FileListings, PathListingMarksFoldersAndAddsFileSizes) {
    file("Music/a.mp3", "1234");
    file("Music/Live/b.mp3", "123456");
    folder("Music/Empty");
    // total starts at 10 and gains the 4 and 6 file bytes, ending at 20: the call adds to the
    // passed total instead of resetting it, and the folders add nothing.
    std::int64_t total = 10;
    auto paths = FileManager::getFilePathsForFolderParentFolderPathTotalSize(
        "Music", home.documents().string(), total);
    EXPECT_EQ(total, 20);
    // Each folder precedes what it holds.
    const auto at = [&](const std::string& p) {
        return std::find(paths.begin(), paths.end(), p) - paths.begin();
    };
    ASSERT_EQ(paths.size(), 4u);
    EXPECT_LT(at("Music/Live/"), at("Music/Live/b.mp3"));
    EXPECT_LT(at("Music/a.mp3"), 4);
    EXPECT_LT(at("Music/Empty/"), 4);
}

TEST_F(FileListings, MediaListingsTestTheExtensionAsSubstring) {
    file("a.aiff");
    file("b.JPEG");
    file("Sub/c.jpg");
    file("d.m4v");
    file("e.txt");
    file("Lists/f.aplst");
    file("g.vplst");
    auto sorted = [](std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    // Photo matching ignores case (b.JPEG) and reaches into subfolders (Sub/c.jpg); e.txt appears
    // in none of the lists.
    EXPECT_EQ(FileManager::getAudioItemsForPath(std::nullopt), std::vector<std::string>{"a.aiff"});
    EXPECT_EQ(sorted(FileManager::getPhotoItemsForPath(std::nullopt)),
              (std::vector<std::string>{"Sub/c.jpg", "b.JPEG"}));
    // Passing a folder limits the listing to that folder, still giving paths relative to
    // Documents.
    EXPECT_EQ(FileManager::getPhotoItemsForPath("Sub"), std::vector<std::string>{"Sub/c.jpg"});
    EXPECT_EQ(FileManager::getVideoItemsForPath(std::nullopt), std::vector<std::string>{"d.m4v"});
    // Playlists come back as two lists, audio first and then video, each holding paths with its
    // own extension.
    const auto playlists = FileManager::getPlaylistsForPath(std::nullopt);
    ASSERT_EQ(playlists.size(), 2u);
    EXPECT_EQ(playlists[0], std::vector<std::string>{"Lists/f.aplst"});
    EXPECT_EQ(playlists[1], std::vector<std::string>{"g.vplst"});
}

TEST_F(FileListings, FolderSizeSumsEveryEntryAndAnswersMinusOneWhenCancelled) {
    file("A/one", std::string(1000, 'a'));
    file("A/B/two", std::string(24, 'b'));
    const std::string root = home.documents().string() + "/A";
    const std::int64_t size = FileManager::folderSize(root);
    EXPECT_GE(size, 1024);  // the folder entries add what the file system reports for them
    // A missing folder measures 0, which keeps it apart from the -1 a cancelled worker gets.
    EXPECT_EQ(FileManager::folderSize(root + "/missing"), 0);

    std::int64_t cancelledSize = 0;
    std::vector<std::vector<std::string>> playlists;
    onCancelledWorker([&] {
        cancelledSize = FileManager::folderSize(root);
        playlists = FileManager::getPlaylistsForPath(std::nullopt);
    });
    // Under cancellation, folderSize gives up with -1, while getPlaylistsForPath still returns its
    // two lists.
    EXPECT_EQ(cancelledSize, -1);
    EXPECT_EQ(playlists.size(), 2u);
}

}  // namespace
}  // namespace corvanella
