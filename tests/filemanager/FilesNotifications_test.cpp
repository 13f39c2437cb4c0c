// How the Files screen follows the changes that downloads, jobs, other screens and the Wi-Fi
// server announce.
#include <gtest/gtest.h>

#include "core/names/NotificationNames.h"
#include "filemanager/FileNotificationNames.h"
#include "filemanager/FilesTableViewCell.h"
#include "platform/foundation/Thread.h"
#include "tests/filemanager/FilesFixture.h"
#include "tests/support/Worker.h"

namespace corvanella {
namespace {

namespace fnd = platform::fnd;
namespace ui = platform::ui;
using Array = fnd::Value::Array;

// Three ways to post a notice, differing only in how the virtual clock runs afterwards: a fixed
// 0.05 seconds, until a condition holds, or a fixed 0.3 seconds that no condition can cut short.
class Notifications : public test::FilesScreenTest {
  protected:
    // Posts and runs the main thread: enough for the handlers that read the disk where they are
    // called, and for every payload that is refused.
    void announce(const char* name, fnd::Value object) {
        post(name, std::move(object));
        // The whole wait is 0.05 virtual seconds; a handler that passes its disk read to a worker
        // may not have finished by then, so those cases use announceAndWait.
        time.runFor(0.05);
    }
    // The same for the handlers whose worker reads the disk: until `done`.
    void announceAndWait(const char* name, fnd::Value object, const std::function<bool()>& done) {
        post(name, std::move(object));
        // The notice name is streamed into the failure message, so a timeout says which notice
        // went unfollowed; the limit is 2 virtual seconds.
        ASSERT_TRUE(time.runUntil(done, 2)) << name;
    }
    // For a change that must not happen: long enough for a worker to have made it.
    void announceAndLinger(const char* name, fnd::Value object) {
        post(name, std::move(object));
        // The predicate never holds, so runUntil always spends the full 0.3 seconds, and its false
        // result is discarded.
        time.runUntil([] { return false; }, 0.3);
    }
};

TEST_F(Notifications, ADownloadAddsItsRowAndItsCompletionRenamesItInPlace) {
    file("a.txt");
    show();
    // The file is written only after show(), so only the notice below can list it; the third
    // payload element is its path below Documents.
    file("song.mp3.download", "part");
    announce(kFileAddedNotification, Array{"", "", "song.mp3.download"});
    EXPECT_EQ(rows(), (std::vector<std::string>{"a.txt", "song.mp3.download"}));
    const auto growing = row("song.mp3.download");
    EXPECT_TRUE(growing->isBeingDownloadedFlag());
    EXPECT_EQ(growing->type(), 7);
    // 4 is the byte length of the contents "part".
    EXPECT_EQ(growing->size(), 4);

    // The rename is done on disk before the notice, so the handler finds the file under its new
    // name.
    std::filesystem::rename(home.documents() / "song.mp3.download", home.documents() / "song.mp3");
    announceAndWait(kFileModifiedNotification, Array{"", "song.mp3.download", "song.mp3"},
                    [&] { return row("song.mp3") != nullptr; });
    EXPECT_EQ(rows(), (std::vector<std::string>{"a.txt", "song.mp3"}));
    // Pointer equality: the completion updates the existing record rather than replacing it.
    EXPECT_EQ(row("song.mp3"), growing);  // the same row
    EXPECT_FALSE(growing->isBeingDownloadedFlag());
    EXPECT_EQ(growing->type(), 7);
}

TEST_F(Notifications, AnAddedFileIsAddedOnceAndSubfoldersAreRecounted) {
    folder("Music/Rock");
    show();
    file("x.txt");
    announce(kFileAddedNotification, Array{"", "", "x.txt"});
    // The same file announced twice must still give one row.
    announce(kFileAddedNotification, Array{"", "", "x.txt"});
    EXPECT_EQ(rows(), (std::vector<std::string>{"Music", "x.txt"}));

    file("Music/new.mp3");
    announce(kFileAddedNotification, Array{"", "Music", "Music/new.mp3"});
    // Music now holds Rock and new.mp3, so its count is 2.
    EXPECT_EQ(folderRow("Music")->subItemsCount(), 2);
    file("Music/Rock/deep.mp3");
    announce(kFileAddedNotification, Array{"Music", "Music/Rock", "Music/Rock/deep.mp3"});
    // deep.mp3 lands inside Rock, one level below Music, so Music still counts 2 entries and the
    // root rows stay as they were.
    EXPECT_EQ(folderRow("Music")->subItemsCount(), 2);
    EXPECT_EQ(rows(), (std::vector<std::string>{"Music", "x.txt"}));
}

TEST_F(Notifications, PayloadsOutsideDocumentsOrOutsideTheFolderShownChangeNothing) {
    file("a.txt");
    show();
    // Each payload either climbs out of Documents with "..", claims the root while lying in Music,
    // has an empty path, has two elements instead of three, or is a bare string instead of an
    // array.
    const fnd::Value payloads[] = {
        Array{"", "", "../Library/Settings/adb.plist"},
        Array{"..", "..", "../x"},
        Array{"", "", "Music/elsewhere.mp3"},  // claims the root, lies in Music
        Array{"", "", ""},
        Array{"", ""},
        fnd::Value("a.txt"),
    };
    for (const auto& payload : payloads) announce(kFileAddedNotification, payload);
    announce(kFileDeletedNotification, Array{"", "../a.txt"});
    announce(kFileModifiedNotification, Array{"", "a.txt", "../../b.txt"});
    announce(kFolderAddedNotification, Array{"", "../Library"});
    announce(kFolderEditedNotification, Array{"/", "a", "b"});
    // This notice names folder "Other", which is not shown; lingering gives any worker time to act
    // before the single check covers every notice above.
    announceAndLinger(kFileDeletedNotification, Array{"Other", "a.txt"});
    EXPECT_EQ(rows(), std::vector<std::string>{"a.txt"});
}

TEST_F(Notifications, DeletingAnnouncedByTheServerDropsTheRowFromAnyThread) {
    file("a.txt");
    file("b.txt");
    show();
    // The file leaves the disk first, so the notice agrees with what the disk shows.
    std::filesystem::remove(home.documents() / "a.txt");
    // Posting from a worker thread checks that the removal still reaches the rows read on the main
    // thread.
    ASSERT_TRUE(test::runOnWorker([] {
        fnd::NotificationCenter::defaultCenter().postNotificationName(kFileDeletedNotification,
                                                                      Array{"", "a.txt"});
    }));
    // The result is not asserted; the EXPECT_EQ below reports a timeout instead.
    time.runUntil([&] { return rows().size() == 1; }, 1);
    EXPECT_EQ(rows(), std::vector<std::string>{"b.txt"});
    // A name that was never listed must leave the rows untouched.
    announceAndLinger(kFileDeletedNotification, Array{"", "never.txt"});
    EXPECT_EQ(rows(), std::vector<std::string>{"b.txt"});
}

TEST_F(Notifications, AChangeWhileTheScreenIsHiddenMarksTheTable) {
    file("a.txt");
    show();
    auto other = std::make_shared<ui::ViewController>();
    // Pushing another controller hides Files, so the deletion is expected to set the refresh flag
    // instead of changing the rows.
    navigation->pushViewControllerAnimated(other, false);
    file("b.txt");
    std::filesystem::remove(home.documents() / "a.txt");
    announceAndWait(kFileDeletedNotification, Array{"", "a.txt"},
                    [&] { return files->shouldRefreshTableViewFlag(); });
    navigation->popViewControllerAnimated(false);
    // Popping Files back on top clears the flag.
    EXPECT_FALSE(files->shouldRefreshTableViewFlag());
    // No settle() runs between the pop and this check, so it sees the table the moment Files
    // reappears: neither a.txt nor b.txt, written while hidden, is among the rows.
    EXPECT_EQ(files->mainTableView()->numberOfRowsInSection(0), 0u);
}

TEST_F(Notifications, ContentsOnlyChangesUpdateSizeAndTellThePlayerNothing) {
    file("song.mp3", "12");
    show();
    // With the player's folder set to the shown root, any rebuilt queue would show up in
    // mediaFileItemsArray.
    player->setCurrFolderPath("");
    // The same name in both payload fields marks a contents-only change; the file grows from 2 to
    // 6 bytes.
    file("song.mp3", "123456");
    announceAndWait(kFileModifiedNotification, Array{"", "song.mp3", "song.mp3"},
                    [&] { return row("song.mp3")->size() == 6; });
    EXPECT_EQ(row("song.mp3")->size(), 6);
    EXPECT_TRUE(player->mediaFileItemsArray().empty());  // no new queue
}

// Two downloads into one folder announce every buffer they write, from the main thread and
// from a worker; then one is renamed on completion, with a change right after it. No notice
// starts a thread, the rows end with the sizes on disk, and the rename is not overtaken.
TEST_F(Notifications, ABurstOfContentChangesStartsNoThreadAndKeepsItsOrder) {
    file("a.bin.download", "");
    file("b.bin.download", "");
    show();
    // Sampled after show(), so threads started by the first listing are not counted.
    const auto threadsBefore = fnd::Thread::startedCount();
    // 300 rounds post notices for both files with no virtual time run between posts; b's notices
    // come while b is still empty on disk.
    for (int size = 1; size <= 300; ++size) {
        file("a.bin.download", std::string(size, 'a'));
        post(kFileModifiedNotification, Array{"", "a.bin.download", "a.bin.download"});
        post(kFileModifiedNotification, Array{"", "b.bin.download", "b.bin.download"});
    }
    // The worker then grows b to 200 bytes, posting after each write, while a's notices may still
    // be pending.
    ASSERT_TRUE(test::runOnWorker([&] {
        for (int size = 1; size <= 200; ++size) {
            file("b.bin.download", std::string(size, 'b'));
            post(kFileModifiedNotification, Array{"", "b.bin.download", "b.bin.download"});
        }
    }));
    // Up to 60 virtual seconds for every queued notice to be handled.
    ASSERT_TRUE(time.runUntil([&] { return row("b.bin.download")->size() == 200; }, 60));
    EXPECT_EQ(row("a.bin.download")->size(), 300);

    // A contents notice under the old name, the rename and its notice, then a 301-byte write with
    // its own notice: a.bin reaching 301 bytes needs the rename applied before the later change.
    post(kFileModifiedNotification, Array{"", "a.bin.download", "a.bin.download"});
    std::filesystem::rename(home.documents() / "a.bin.download", home.documents() / "a.bin");
    post(kFileModifiedNotification, Array{"", "a.bin.download", "a.bin"});
    file("a.bin", std::string(301, 'a'));
    post(kFileModifiedNotification, Array{"", "a.bin", "a.bin"});
    ASSERT_TRUE(time.runUntil([&] { return row("a.bin") && row("a.bin")->size() == 301; }, 60));
    EXPECT_EQ(rows(), (std::vector<std::string>{"a.bin", "b.bin.download"}));
    EXPECT_FALSE(row("a.bin")->isBeingDownloadedFlag());
    // The one thread is the worker this test started.
    EXPECT_EQ(fnd::Thread::startedCount() - threadsBefore, 1u);
}

TEST_F(Notifications, ARenameMovesRowsBetweenTheAudioListAndTheRegistry) {
    file("notes.txt");
    playlist("mix.aplst", {});
    // The registry lists playlists by file name; mix.aplst is in the middle, so its rename can be
    // checked for keeping its position.
    fnd::writePropertyListToFile(FileManager::getAudioPlayListDBPath(),
                                 fnd::Value(Array{"first.aplst", "mix.aplst", "last.aplst"}));
    show();
    player->setCurrFolderPath("");
    // The .txt becomes .mp3, so the renamed row must join audioItemsArray.
    std::filesystem::rename(home.documents() / "notes.txt", home.documents() / "notes.mp3");
    announceAndWait(kFileModifiedNotification, Array{"", "notes.txt", "notes.mp3"},
                    [&] { return row("notes.mp3") != nullptr; });
    ASSERT_EQ(files->audioItemsArray().size(), 1u);
    EXPECT_EQ(files->audioItemsArray().front()->name(), "notes.mp3");
    // A re-sync, not a new queue.
    EXPECT_TRUE(player->mediaFileItemsArray().empty());

    std::filesystem::rename(home.documents() / "mix.aplst", home.documents() / "road.aplst");
    announceAndWait(kFileModifiedNotification, Array{"", "mix.aplst", "road.aplst"},
                    [&] { return row("road.aplst") != nullptr; });
    // Only the middle entry changes; first and last keep their places.
    EXPECT_EQ(*fnd::readArrayFromFile(FileManager::getAudioPlayListDBPath()),
              (Array{"first.aplst", "road.aplst", "last.aplst"}));
}

TEST_F(Notifications, AudioAddedToTheQueuedFolderReachesThePlayer) {
    show();
    file("one.mp3");
    announce(kFileAddedNotification, Array{"", "", "one.mp3"});
    EXPECT_TRUE(player->mediaFileItemsArray().empty());  // the player queues no folder

    // Loads the player's view before it is given a folder.
    player->view();
    player->setCurrFolderPath("");
    file("two.mp3");
    announce(kFileAddedNotification, Array{"", "", "two.mp3"});
    // The queue holds one.mp3 and two.mp3.
    ASSERT_EQ(player->mediaFileItemsArray().size(), 2u);
    // The container's address is kept to show later that the same container is extended.
    const auto* queue = &player->mediaFileItemsArray();
    const auto first = player->mediaFileItemsArray().front();
    // Shuffling, the new song is added to the queue rather than a new queue made.
    player->setShuffleMode(true);
    file("three.mp3");
    announce(kFileAddedNotification, Array{"", "", "three.mp3"});
    EXPECT_EQ(&player->mediaFileItemsArray(), queue);
    EXPECT_EQ(player->mediaFileItemsArray().front(), first);
    // three.mp3 is the third song, so index 2 ends the index list.
    EXPECT_EQ(player->mediaIndicesArray().back(), 2);
    EXPECT_EQ(player->mediaFileItemsArray().back()->name(), "three.mp3");
}

TEST_F(Notifications, ATableRefreshRedrawsTheRowsOfTheFolderShownOnly) {
    file("a.txt");
    show();
    // Reads the first cell's label, or an empty string if that cell is not a FilesTableViewCell.
    const auto shownName = [&] {
        const auto cell = std::dynamic_pointer_cast<FilesTableViewCell>(
            files->mainTableView()->cellForRowAtIndexPath({0, 0}));
        return cell ? cell->fileNameLabel()->text() : std::string();
    };
    ASSERT_EQ(shownName(), "a.txt");
    row("a.txt")->setName("b.txt");  // the record changed; its row is drawn again only when told
    // A refresh naming another folder must not redraw; the empty string names the root, which is
    // shown.
    announce(kRefreshFilesTabelNotification, fnd::Value("Elsewhere"));
    EXPECT_EQ(shownName(), "a.txt");
    announce(kRefreshFilesTabelNotification, fnd::Value(""));
    EXPECT_EQ(shownName(), "b.txt");
}

TEST_F(Notifications, FoldersAreAddedAndRenamedInTheListing) {
    folder("Old");
    show();
    folder("New folder");
    // An extra observer records every table refresh posted while the folder notice is handled, and
    // is removed before later notices.
    std::vector<fnd::Value> tableRefreshes;
    fnd::NotificationCenter::defaultCenter().addObserver(
        this, kRefreshFilesTabelNotification, [&](const fnd::Notification& notification) {
            tableRefreshes.push_back(notification.object);
        });
    announce(kFolderAddedNotification, Array{"", "New folder"});
    fnd::NotificationCenter::defaultCenter().removeObserver(this);
    EXPECT_EQ(rows(), (std::vector<std::string>{"Old", "New folder"}));
    EXPECT_EQ(folderRow("New folder")->subItemsCount(), 0);
    // Exactly one table refresh, naming the root "".
    EXPECT_EQ(tableRefreshes, std::vector<fnd::Value>{fnd::Value("")});

    // Renamed gets one file before the notice, so the rebuilt row counts 1; Old is removed so the
    // disk matches the rename.
    file("Renamed/a");
    std::filesystem::remove(home.documents() / "Old");
    announceAndWait(kFolderEditedNotification, Array{"", "Old", "Renamed"},
                    [&] { return folderRow("Renamed") != nullptr; });
    ASSERT_NE(folderRow("Renamed"), nullptr);
    EXPECT_EQ(folderRow("Renamed")->folderPath(), "Renamed");
    EXPECT_EQ(folderRow("Renamed")->subItemsCount(), 1);
}

TEST_F(Notifications, WholeFolderRefreshesFollowOnlyTheFolderShown) {
    file("a.txt");
    show();
    file("b.txt");
    // "Elsewhere" is not the shown folder, so b.txt stays unlisted.
    announce(kRefreshFilesViewControllerNotification, fnd::Value("Elsewhere"));
    EXPECT_EQ(rows(), std::vector<std::string>{"a.txt"});
    // An empty value refreshes the shown folder; settle() waits for the new listing.
    announce(kRefreshFilesViewControllerNotification, {});
    settle();
    EXPECT_EQ(rows(), (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST_F(Notifications, RevealItemShowsTheItem) {
    file("Deep/x.txt");
    show();
    auto item = std::make_shared<FileItem>();
    item->setName("x.txt");
    item->setFolderPath("Deep");
    // The item travels as the notice value; the title becoming "Deep" shows the screen moved to
    // the item's folder.
    announce(kRevealItemNotification, fnd::Value(item));
    settle();
    EXPECT_EQ(files->title(), "Deep");
}

TEST_F(Notifications, TheBackgroundClosesSheetsOnlyWhenTheScreenIsOnTop) {
    file("a.txt");
    show();
    // Opening the add menu creates the action sheet checked below.
    files->addToButtonTapped();
    auto viewer = std::make_shared<ui::ViewController>();
    navigation->pushViewControllerAnimated(viewer, false);
    // The viewer is on top, so the sheet is kept.
    announce(kAppWillEnterBackgroundNotification, {});
    EXPECT_NE(files->addActionSheet(), nullptr);
    navigation->popViewControllerAnimated(false);
    // Files is on top again, so the sheet is dropped.
    announce(kAppWillEnterBackgroundNotification, {});
    EXPECT_EQ(files->addActionSheet(), nullptr);
}

TEST_F(Notifications, ATornDownScreenIgnoresThem) {
    file("a.txt");
    show();
    // After this call, the refresh below must leave the listing as it was.
    files->stopEverthingBeforeRelease();
    file("b.txt");
    announce(kRefreshFilesViewControllerNotification, {});
    time.runFor(0.5);
    EXPECT_EQ(rows(), std::vector<std::string>{"a.txt"});
}

}  // namespace
}  // namespace corvanella
