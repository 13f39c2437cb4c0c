// Reading a folder into rows, and the orders of the listing.
#include "filemanager/FolderListing.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include "filemanager/FileSorting.h"
#include "platform/foundation/JobTemporaries.h"
#include "platform/foundation/Thread.h"
#include "tests/filemanager/FilesFixture.h"
#include "tests/support/Worker.h"

namespace corvanella {
namespace {

namespace fnd = platform::fnd;

class Listing : public test::FilesHomeTest {
  protected:
    // Expects every listing it is asked for to succeed; a failed read still returns an empty
    // vector instead of throwing from value(), so the test reports the failure and keeps running.
    FileRecords list(const std::string& folder = "") {
        const auto rows = folderlisting::listFolder(folder);
        EXPECT_TRUE(rows.has_value());
        return rows.value_or(FileRecords{});
    }
    static std::vector<std::string> names(const FileRecords& rows) {
        std::vector<std::string> out;
        for (const auto& row : rows) out.push_back(nameOf(row));
        return out;
    }
    // Takes the rows by value and sorts that copy, so one listing can be ordered by several keys
    // in turn without each sort disturbing the next.
    static std::vector<std::string> sorted(FileRecords rows, std::int32_t key) {
        sortFileRecords(rows, key);
        return names(rows);
    }
    // Sets the modification date, in seconds after the epoch.
    void touch(const std::string& path, long seconds) {
        // utimes takes the access time first and the modification time second; both are set to the
        // same second so that only the modification date matters to the orders tested below.
        const timeval times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(::utimes((home.documents() / path).c_str(), times), 0);
    }
};

TEST_F(Listing, FilesAndFoldersBecomeRecordsWithTypesSizesAndCounts) {
    file("song.mp3", std::string(1234, 'a'));
    file("song.mp3.download", "part");
    file("notes.TXT", "");
    file("Music/a.mp3");
    file("Music/b.mp3");
    playlist("road.aplst", {"song.mp3", "Music/a.mp3", "Music/b.mp3"});
    file("broken.vplst", "not a property list");

    // Six rows: song.mp3, song.mp3.download, notes.TXT, road.aplst, broken.vplst and the Music
    // folder; a.mp3 and b.mp3 are counted in Music's row, not listed at the root.
    const auto rows = list();
    ASSERT_EQ(rows.size(), 6u);
    std::map<std::string, FileRecord> byName;
    for (const auto& row : rows) byName.emplace(nameOf(row), row);

    const auto song = fileOf(byName.at("song.mp3"));
    EXPECT_EQ(song->type(), 7);
    EXPECT_FALSE(song->isBeingDownloadedFlag());
    EXPECT_EQ(song->size(), 1234);
    EXPECT_EQ(song->folderPath(), "");
    EXPECT_TRUE(song->dateCreated() && song->dateModified());
    const auto growing = fileOf(byName.at("song.mp3.download"));
    EXPECT_TRUE(growing->isBeingDownloadedFlag());
    // The .download suffix keeps the type of the file it is growing into and only sets the
    // being-downloaded flag.
    EXPECT_EQ(growing->type(), 7);
    EXPECT_EQ(fileOf(byName.at("notes.TXT"))->type(), 10);
    // A playlist's size is the number of songs it names, three here; a playlist that cannot be
    // parsed lists with size 0 and does not fail the listing.
    EXPECT_EQ(fileOf(byName.at("road.aplst"))->size(), 3);
    EXPECT_EQ(fileOf(byName.at("broken.vplst"))->size(), 0);
    const auto music = folderOf(byName.at("Music"));
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->subItemsCount(), 2);
    EXPECT_EQ(music->folderPath(), "Music");

    // Rows read from a subfolder carry that folder's path relative to Documents, while root rows
    // carry the empty path.
    const auto inner = list("Music");
    EXPECT_EQ(fileOf(inner.front())->folderPath(), "Music");
}

TEST_F(Listing, AnEmptyInboxIsLeftOutAtTheRootOnly) {
    folder("Inbox");
    folder("Sub/Inbox");
    // An empty Inbox is hidden only at the root; Sub/Inbox still shows. Once the root Inbox holds
    // a file, it is listed again.
    EXPECT_EQ(names(list()), std::vector<std::string>{"Sub"});
    EXPECT_EQ(names(list("Sub")), std::vector<std::string>{"Inbox"});
    file("Inbox/handed.pdf");
    EXPECT_EQ(sorted(list(), 0), (std::vector<std::string>{"Inbox", "Sub"}));
}

// A job writes under these names until its file is whole: no listing, search, archive or media
// list shows them. A download's own file is shown.
TEST_F(Listing, TheHiddenTemporariesOfJobsAreNeverListed) {
    // The file is written first and then marked through an open descriptor, so the mark belongs to
    // that file and not to its name.
    const auto temporary = [&](const std::string& name) {
        const int fd = ::open(file(name, "half").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        platform::fnd::markAsJobTemporary(fd);
        ::close(fd);
    };
    // Each temporary is made both at the root and inside Pack, so hiding is checked at two depths.
    for (const char* name : {".partial-0a1b2c3d4e5f", ".upload-AbC123", ".tmp-write-Q1w2E3"}) {
        temporary(name);
        temporary(std::string("Pack/") + name);
    }
    // A job's temporary folder: what it holds is not the person's either.
    file("Pack/.partial-5a6b7c8d9e0f/half.mp3", "half");
    {
        // O_DIRECTORY opens the folder itself; only the folder is marked, so half.mp3 has to be
        // hidden through its parent's mark.
        const int fd = ::open((home.documents() / "Pack/.partial-5a6b7c8d9e0f").c_str(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        platform::fnd::markAsJobTemporary(fd);
        ::close(fd);
    }
    file(".profile");
    file("a.zip.download");
    // Same form of name, but never marked: it is listed, which shows that hiding follows the mark
    // and not the name.
    file(".partial-from-an-archive");  // only the form of one: a person's file
    file("Pack/song.mp3");
    EXPECT_EQ(sorted(list(), 0), (std::vector<std::string>{".partial-from-an-archive", ".profile",
                                                           "a.zip.download", "Pack"}));
    EXPECT_EQ(names(list("Pack")), std::vector<std::string>{"song.mp3"});
    // A search for "p" finds song.mp3 through its extension; every temporary in Pack also holds a
    // "p", so a count of one shows they are all skipped.
    EXPECT_EQ(FileManager::getItemsArrayForNamePath("p", "Pack").size(), 1u);  // mp3
    std::int64_t total = 0;
    EXPECT_EQ(FileManager::getFilePathsForFolderParentFolderPathTotalSize(
                  "Pack", home.documents().string(), total),
              std::vector<std::string>{"Pack/song.mp3"});
    EXPECT_EQ(FileManager::getAudioItemsForPath("Pack"), std::vector<std::string>{"Pack/song.mp3"});
}

TEST_F(Listing, AFolderThatCannotBeReadListsEmpty) {
    EXPECT_TRUE(list("missing").empty());
}

TEST_F(Listing, ACancelledWorkerGetsNoRows) {
    for (int i = 0; i < 50; ++i) file("f" + std::to_string(i));
    // Starts out holding a value, so an empty optional afterwards can only come from the cancelled
    // listing.
    std::optional<FileRecords> rows = FileRecords{};
    ASSERT_TRUE(test::runOnWorker([&] {
        // Cancelling the worker's own thread before the call makes listFolder give up and return
        // no rows at all, which is different from an empty folder.
        fnd::Thread::current().cancel();
        rows = folderlisting::listFolder("");
    }));
    EXPECT_FALSE(rows.has_value());
}

TEST_F(Listing, EachKeyOrdersFilesAndFoldersTogether) {
    file("Track 10.mp3", std::string(10, 'x'));
    file("track 2.mp3", std::string(30, 'x'));
    file("b.txt", std::string(20, 'x'));
    folder("A folder");
    touch("Track 10.mp3", 1000);
    touch("track 2.mp3", 3000);
    touch("b.txt", 2000);
    touch("A folder", 500);
    const auto rows = list();

    // Key 0 compares names without regard to case, character by character: "Track 10" comes before
    // "track 2".
    EXPECT_EQ(sorted(rows, 0),
              (std::vector<std::string>{"A folder", "b.txt", "Track 10.mp3", "track 2.mp3"}));
    // Key 1 puts the newest modification first: 3000, 2000, 1000, 500.
    EXPECT_EQ(sorted(rows, 1),
              (std::vector<std::string>{"track 2.mp3", "b.txt", "Track 10.mp3", "A folder"}));
    // Key 3 orders by size from smallest up (10, 20, 30), with the folder first.
    EXPECT_EQ(sorted(rows, 3),
              (std::vector<std::string>{"A folder", "Track 10.mp3", "b.txt", "track 2.mp3"}));
    // Key 4 groups by kind: the folder, then the two mp3 files in name order, then the text file.
    EXPECT_EQ(sorted(rows, 4),
              (std::vector<std::string>{"A folder", "Track 10.mp3", "track 2.mp3", "b.txt"}));
    // Key 5 compares numbers inside names by value, so "track 2" comes before "Track 10".
    EXPECT_EQ(sorted(rows, 5),
              (std::vector<std::string>{"A folder", "b.txt", "track 2.mp3", "Track 10.mp3"}));
    // A stored value that names no order sorts by name.
    for (const std::int64_t stored : {1001LL, 6LL, -1LL})
        EXPECT_EQ(sortIndexForStoredValue(stored), 0) << stored;
    EXPECT_EQ(sorted(rows, 1001), sorted(rows, 0));
}

TEST_F(Listing, CreationOrderPutsTheNewestFirst) {
    file("first");
    time.runFor(0);
    FileRecords rows = list();
    auto older = fileOf(rows.front());
    // A copy of the real record with a creation date 10 seconds later; the undated record has no
    // creation date and sorts after both.
    auto newer = std::make_shared<FileItem>(*older);
    newer->setName("second");
    newer->setDateCreated(older->dateCreated()->addingSeconds(10));
    auto undated = std::make_shared<FileItem>();
    undated->setName("undated");
    rows.emplace_back(undated);
    rows.emplace_back(newer);
    EXPECT_EQ(sorted(rows, 2), (std::vector<std::string>{"second", "first", "undated"}));
}

TEST_F(Listing, NotificationPathsMustStayBelowDocuments) {
    for (const char* good : {"", "Music", "Music/Rock", "a b/c"})
        EXPECT_TRUE(folderlisting::isDocumentsRelativePath(good)) << good;
    // Absolute paths and any "." or ".." component are refused, even where the path would resolve
    // inside Documents.
    for (const char* bad : {"/etc", "..", "Music/../..", "./x", "a/./b"})
        EXPECT_FALSE(folderlisting::isDocumentsRelativePath(bad)) << bad;
}

}  // namespace
}  // namespace corvanella
