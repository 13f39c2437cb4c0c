/*
 * Drives the downloads screen end to end through a test shell, a local HTTP server and simulated
 * time. Downloads are added the way a person would: "+", typing the address, then Done. The tests
 * then use row buttons, row action sheets, swipe-delete and Clear. They check row texts, the tab
 * badge, the saved download list and the files in the documents folder. The DownloadsScreen
 * fixture holds the shell, the shared manager and the screen, and its helpers wrap the tap
 * sequences. Some tests detach the screen from the manager to mimic launch, then hand it back to
 * see rows still update.
 */
#include "downloads/DownloadsViewController.h"

#include <gtest/gtest.h>

#include "core/filestore/FileItem.h"
#include "core/hooks/FilesTab.h"
#include "core/hooks/Hook.h"
#include "downloads/AddDViewController.h"
#include "downloads/DownloadInfoViewController.h"
#include "downloads/DownloadList.h"
#include "platform/uikit/ActionSheet.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/Pasteboard.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/TextField.h"
#include "tests/downloads/DownloadTestKit.h"
#include "tests/downloads/ScreenKit.h"

namespace corvanella {
namespace {

namespace fnd = platform::fnd;
namespace ui = platform::ui;
using test::HttpReply;
using test::patternBytes;

class DownloadsScreen : public test::DownloadTest {
  protected:
    test::DownloadsShell shell;
    // One shared manager serves every test, so each test reads state through downloadItemsArray
    // rather than keeping its own list.
    DownloadsManager& manager = DownloadsManager::sharedManager();
    DownloadsViewController& screen = *shell.screen;

    DownloadsScreen() { time.runFor(1); }  // the tab's screen has appeared
    // ActionSheet::shownSheets is static. A sheet left open here would otherwise still be found by
    // the next test's visibleSheet.
    ~DownloadsScreen() override {
        for (const auto& sheet : ui::ActionSheet::shownSheets())
            sheet->dismissWithClickedButtonIndexAnimated(-1, false);
    }

    ui::TableView& table() { return *screen.mainTableView(); }
    // Section 0 only. The cast yields null when the table has no such cell.
    std::shared_ptr<DownloadsTableViewCell> row(std::size_t index) {
        return std::dynamic_pointer_cast<DownloadsTableViewCell>(
            table().cellForRowAtIndexPath({0, index}));
    }
    std::string statusOfRow(std::size_t index) {
        const auto cell = row(index);
        // The "(no row)" text lets a failing expectation print something instead of dereferencing
        // null.
        return cell ? cell->statusLabel()->text() : "(no row)";
    }

    // A person adds a download: "+", the address typed, Done.
    void addByHand(const std::string& address) {
        // An ASSERT failing here ends only this helper, not the calling test.
        ASSERT_TRUE(screen.addButton()->simulateTap());
        // Simulated time lets the presentation of the add dialog complete before it is looked up.
        time.runFor(1);
        const auto presented = std::dynamic_pointer_cast<ui::NavigationController>(
            shell.tabs->presentedViewController());
        ASSERT_NE(presented, nullptr);
        const auto dialog =
            std::dynamic_pointer_cast<AddDViewController>(presented->topViewController());
        ASSERT_NE(dialog, nullptr);
        ASSERT_NE(dialog->urlTextField(), nullptr);
        // The address field must already have focus, as a person would expect after tapping "+".
        ASSERT_TRUE(dialog->urlTextField()->isFirstResponder());
        ASSERT_TRUE(dialog->urlTextField()->simulateTyping(address));
        // Done is the dialog's right bar button. After it, the dialog must have been dismissed.
        ASSERT_TRUE(dialog->navigationItem()->rightBarButtonItem()->simulateTap());
        time.runFor(1);
        EXPECT_EQ(shell.tabs->presentedViewController(), nullptr);
    }

    // A download of `body` added by hand that the server trickles, once the network thread
    // is writing into its file "flow.bin.download"; null when it never gets there.
    std::shared_ptr<DownloadItem> addTrickledDownload(const std::string& body) {
        // withRanges lets a later request with a Range header continue a partial body.
        server.route("/flow.bin", HttpReply::bytes(body).withRanges().throttle(1'500'000));
        addByHand(server.url("/flow.bin"));
        // Requires this to be the only download in the list, so it suits tests that start empty.
        if (manager.downloadItemsArray().size() != 1 || !waitUntilWritingInto("flow.bin.download"))
            return nullptr;
        return manager.downloadItemsArray()[0];
    }

    // A person taps a row and then a button of its sheet.
    void chooseForRow(std::size_t index, const std::string& title) {
        ASSERT_TRUE(table().simulateTapOnRowAtIndexPath({0, index}));
        const auto sheet = ui::ActionSheet::visibleSheet();
        ASSERT_NE(sheet, nullptr);
        // A negative index means no button has that title. The ASSERT reports which title was
        // missing.
        const long button = sheet->indexOfButtonWithTitle(title);
        ASSERT_GE(button, 0) << title;
        ASSERT_TRUE(sheet->simulateButtonTap(button));
    }
};

// Worked sizes: 600,000 / 1024 = 585.94 KB received and 1,000,000 / 1024 = 976.56 KB total.
TEST_F(DownloadsScreen, ADownloadAddedByHandIsFollowedPausedResumedAndFinished) {
    const std::string body = patternBytes(1'000'000);
    server.route("/big.bin", HttpReply::bytes(body).withRanges().stallAfter(600'000));
    EXPECT_EQ(screen.title(), "Downloads");
    EXPECT_FALSE(screen.clearButton()->enabled());

    addByHand(server.url("/big.bin"));
    ASSERT_EQ(table().numberOfRowsInSection(0), 1u);
    ASSERT_TRUE(
        waitFor([&] { return manager.downloadItemsArray()[0]->currentBytes() == 600'000; }));
    time.runFor(1);  // a rate tick
    EXPECT_EQ(row(0)->fileNameLabel()->text(), "big.bin");
    // Only the prefix is compared because the rate and time-left part depends on the tick.
    EXPECT_EQ(statusOfRow(0).rfind("585.94 KB of 976.56 KB (", 0), 0u) << statusOfRow(0);
    // The badge shows "1" while the transfer runs and is removed once it is paused.
    EXPECT_EQ(shell.navigation->tabBarItem()->badgeValue(), "1");
    EXPECT_TRUE(screen.clearButton()->enabled());

    ASSERT_TRUE(row(0)->pauseButton()->simulateTap());
    EXPECT_EQ(statusOfRow(0), "585.94 KB of 976.56 KB (Paused)");
    EXPECT_EQ(shell.navigation->tabBarItem()->badgeValue(), std::nullopt);

    // The route is replaced without the stall before resuming, so the rest of the body arrives.
    server.route("/big.bin", HttpReply::bytes(body).withRanges());
    ASSERT_TRUE(row(0)->pauseButton()->simulateTap());
    const auto item = manager.downloadItemsArray()[0];
    ASSERT_TRUE(runUntilStatus(item, DownloadStatus::Completed));
    EXPECT_EQ(statusOfRow(0), "976.56 KB");
    EXPECT_EQ(row(0)->fileNameLabel()->text(), "big.bin");
    EXPECT_TRUE(row(0)->stopButton()->hidden());
    EXPECT_EQ(documentsFile("big.bin"), body);
    // The resume asked only for the bytes after the 600,000 already kept.
    EXPECT_EQ(server.lastRequest("/big.bin")->header("Range"), "bytes=600000-");
}

// The stop button cancels a running download, shows it selected, and a second tap on a cancelled
// row restarts it.
TEST_F(DownloadsScreen, StopAndRestartFromTheRowsButtons) {
    server.route("/s.bin", HttpReply::bytes(patternBytes(50'000)).stallAfter(1000));
    addByHand(server.url("/s.bin"));
    const auto item = manager.downloadItemsArray()[0];
    ASSERT_TRUE(runUntilStatus(item, DownloadStatus::Downloading));
    ASSERT_TRUE(row(0)->stopButton()->simulateTap());
    EXPECT_EQ(statusOfRow(0), "Download Cancelled");
    EXPECT_TRUE(row(0)->stopButton()->selected());

    server.releaseStalls();
    ASSERT_TRUE(row(0)->stopButton()->simulateTap());  // restart
    ASSERT_TRUE(runUntilStatus(item, DownloadStatus::Completed));
    // The restart filled the first try's file again: nothing of it is left behind.
    EXPECT_EQ(item->fileItem()->name(), "s.bin");
    EXPECT_EQ(documentsNames(), std::vector<std::string>{"s.bin"});
    EXPECT_TRUE(documentsFile("s.bin") == patternBytes(50'000));
}

// Bodies that keep coming while the row's buttons are tapped: the network thread is writing.
TEST_F(DownloadsScreen, PausingWhileBytesAreWrittenKeepsWhatCameAndTheResumeAppendsTheRest) {
    const std::string body = patternBytes(3'000'000);
    const auto item = addTrickledDownload(body);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(row(0)->pauseButton()->simulateTap());
    EXPECT_EQ(item->downloadStatus(), DownloadStatus::Paused);
    EXPECT_NE(statusOfRow(0).find("(Paused)"), std::string::npos) << statusOfRow(0);
    // Every byte counted is in the file, in its place, and nothing more comes.
    const std::string kept = documentsFile("flow.bin.download");
    // The file length equals the counted bytes, and its contents are the body's prefix, so no
    // write was lost or misplaced.
    EXPECT_EQ(std::int64_t(kept.size()), item->currentBytes());
    EXPECT_LT(kept.size(), body.size());
    EXPECT_TRUE(kept == body.substr(0, kept.size()));
    // Five simulated seconds without growth show the connection really stopped writing.
    time.runFor(5);
    EXPECT_EQ(documentsFile("flow.bin.download").size(), kept.size());

    server.route("/flow.bin", HttpReply::bytes(body).withRanges());
    ASSERT_TRUE(row(0)->pauseButton()->simulateTap());
    ASSERT_TRUE(runUntilStatus(item, DownloadStatus::Completed));
    // The resume's Range starts exactly at the kept length.
    EXPECT_EQ(server.lastRequest("/flow.bin")->header("Range"),
              "bytes=" + std::to_string(kept.size()) + "-");
    EXPECT_TRUE(documentsFile("flow.bin") == body);
}

// A stop resets the count to 0 and drops the file handle, yet leaves the partial file on disk
// untouched.
TEST_F(DownloadsScreen, StoppingWhileBytesAreWrittenKeepsThePartialFileAsItWas) {
    const std::string body = patternBytes(3'000'000);
    const auto item = addTrickledDownload(body);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(row(0)->stopButton()->simulateTap());
    EXPECT_EQ(statusOfRow(0), "Download Cancelled");
    EXPECT_EQ(item->downloadStatus(), DownloadStatus::Cancelled);
    EXPECT_EQ(item->currentBytes(), 0);
    EXPECT_EQ(item->fileItem()->fileHandle(), nullptr);
    const std::string kept = documentsFile("flow.bin.download");
    EXPECT_LT(kept.size(), body.size());
    EXPECT_TRUE(kept == body.substr(0, kept.size()));
    time.runFor(5);
    EXPECT_EQ(item->downloadStatus(), DownloadStatus::Cancelled);
    EXPECT_EQ(documentsFile("flow.bin.download").size(), kept.size());
}

// The sheet is titled with the file name and lists six buttons, Cancel last at index 5.
// Re-download is offered only for an ended download.
TEST_F(DownloadsScreen, RowActionsCopyInformAndOfferReDownloadOnlyWhenEnded) {
    server.route("/a.txt", HttpReply::bytes("alpha"));
    addByHand(server.url("/a.txt"));
    const auto item = manager.downloadItemsArray()[0];
    ASSERT_TRUE(runUntilStatus(item, DownloadStatus::Completed));

    ASSERT_TRUE(table().simulateTapOnRowAtIndexPath({0, 0}));
    auto sheet = ui::ActionSheet::visibleSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->title(), "a.txt");
    std::vector<std::string> titles;
    for (long i = 0; i < sheet->numberOfButtons(); ++i)
        titles.push_back(sheet->buttonTitleAtIndex(i));
    EXPECT_EQ(titles, (std::vector<std::string>{"Delete", "Reveal in File Manager", "Get Info",
                                                "Copy URL", "Re-download", "Cancel"}));
    EXPECT_EQ(sheet->cancelButtonIndex(), 5);
    ASSERT_TRUE(sheet->simulateButtonTap(sheet->indexOfButtonWithTitle("Copy URL")));
    EXPECT_EQ(ui::Pasteboard::generalPasteboard().string(), server.url("/a.txt"));

    chooseForRow(0, "Get Info");
    time.runFor(1);
    const auto info = std::dynamic_pointer_cast<DownloadInfoViewController>(
        shell.navigation->topViewController());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->title(), "a.txt");
    shell.navigation->popViewControllerAnimated(false);

    chooseForRow(0, "Re-download");
    // Re-download picks "a (1).txt" because "a.txt" already exists in the documents folder.
    ASSERT_TRUE(waitFor([&] { return item->fileItem()->name() == "a (1).txt"; }));
    EXPECT_EQ(documentsFile("a (1).txt"), "alpha");

    server.route("/slow.txt", HttpReply::bytes(patternBytes(5000)).stallAfter(10));
    addByHand(server.url("/slow.txt"));
    ASSERT_TRUE(runUntilStatus(manager.downloadItemsArray()[1], DownloadStatus::Downloading));
    ASSERT_TRUE(table().simulateTapOnRowAtIndexPath({0, 1}));
    // A running download's sheet has no Re-download button, so the lookup gives -1.
    EXPECT_EQ(ui::ActionSheet::visibleSheet()->indexOfButtonWithTitle("Re-download"), -1);
}

// After the file is removed, Reveal shows an "Error" alert after a quarter second rather than at
// once, and the Downloads tab stays selected.
TEST_F(DownloadsScreen, RevealingAFileThatIsGoneSaysSo) {
    server.route("/r.txt", HttpReply::bytes("r"));
    addByHand(server.url("/r.txt"));
    ASSERT_TRUE(runUntilStatus(manager.downloadItemsArray()[0], DownloadStatus::Completed));
    std::filesystem::remove(documentsPath("r.txt"));
    chooseForRow(0, "Reveal in File Manager");
    EXPECT_EQ(ui::AlertView::visibleAlert(), nullptr);
    time.runFor(0.25);
    ASSERT_NE(ui::AlertView::visibleAlert(), nullptr);
    EXPECT_EQ(ui::AlertView::visibleAlert()->title(), "Error");
    EXPECT_EQ(ui::AlertView::visibleAlert()->message(),
              "File does not exist anymore or has been moved to another location");
    EXPECT_EQ(shell.tabs->selectedViewController(), shell.navigation);
}

// A FilesTab stub is installed through Hook and a second tab is added. Reveal switches to that tab
// after 0.25 s and asks it to reveal the file, with popOut true, after another 0.25 s.
TEST_F(DownloadsScreen, RevealShowsTheFileInTheFilesTab) {
    struct FilesScreen : FilesTab {
        std::vector<std::string> revealed;
        void setAudioPlayerViewController(std::shared_ptr<AudioPlayerViewController>) override {}
        void revealItemShouldPopOut(std::shared_ptr<FileItem> item, bool popOut) override {
            revealed.push_back(item->getFilePath() + (popOut ? " popped out" : ""));
        }
        void executeFileAtURL(const fnd::URL&) override {}
    } files;
    Hook<FilesTab>::install(&files);
    auto filesTab = std::make_shared<ui::ViewController>();
    filesTab->setTabBarItem(std::make_shared<ui::TabBarItem>("Files", "files", 2));
    shell.tabs->setViewControllers({shell.navigation, filesTab});

    server.route("/shown.txt", HttpReply::bytes("here"));
    addByHand(server.url("/shown.txt"));
    ASSERT_TRUE(runUntilStatus(manager.downloadItemsArray()[0], DownloadStatus::Completed));
    chooseForRow(0, "Reveal in File Manager");
    time.runFor(0.25);
    EXPECT_EQ(shell.tabs->selectedViewController(), filesTab);
    EXPECT_TRUE(files.revealed.empty());
    time.runFor(0.25);
    EXPECT_EQ(files.revealed, std::vector<std::string>{"shown.txt popped out"});
    // Uninstalled so later tests do not reach this local stub.
    Hook<FilesTab>::install(nullptr);
}

// Deleting through the sheet, swiping and clearing each shrink both the manager's list and the
// saved list file. Every downloaded file stays in the documents folder.
TEST_F(DownloadsScreen, DeleteSwipeAndClearTakeDownloadsOutOfTheListButLeaveTheirFiles) {
    for (const char* path : {"/d0.txt", "/d1.txt", "/d2.txt"}) {
        server.route(path, HttpReply::bytes(path));
        addByHand(server.url(path));
    }
    ASSERT_TRUE(waitFor([&] {
        const auto& items = manager.downloadItemsArray();
        return std::all_of(items.begin(), items.end(), [](const auto& item) {
            return item->downloadStatus() == DownloadStatus::Completed;
        });
    }));
    chooseForRow(1, "Delete");
    ASSERT_EQ(manager.downloadItemsArray().size(), 2u);
    EXPECT_EQ(table().numberOfRowsInSection(0), 2u);
    EXPECT_EQ(manager.downloadItemsArray()[1]->fileItem()->name(), "d2.txt");
    EXPECT_EQ(readDownloadList(downloadListPath())->size(), 2u);

    ASSERT_TRUE(table().simulateSwipeToDeleteRowAtIndexPath({0, 0}));
    ASSERT_TRUE(table().simulateDeleteConfirmationTap());
    ASSERT_EQ(manager.downloadItemsArray().size(), 1u);
    EXPECT_EQ(manager.downloadItemsArray()[0]->fileItem()->name(), "d2.txt");

    ASSERT_TRUE(screen.clearButton()->simulateTap());
    const auto sheet = ui::ActionSheet::visibleSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->title(), "Are you sure you want to stop downloading and clear all downloads?");
    ASSERT_TRUE(sheet->simulateButtonTap(sheet->destructiveButtonIndex()));
    EXPECT_TRUE(manager.downloadItemsArray().empty());
    EXPECT_EQ(table().numberOfRowsInSection(0), 0u);
    EXPECT_FALSE(screen.clearButton()->enabled());
    EXPECT_TRUE(readDownloadList(downloadListPath())->empty());
    EXPECT_EQ(documentsNames(), (std::vector<std::string>{"d0.txt", "d1.txt", "d2.txt"}));
}

// With the setting under kSimDownloadsKey at 1, only one transfer runs and the others wait.
// Deleting the running one starts the next in line.
TEST_F(DownloadsScreen, DeletingARunningDownloadLetsTheNextWaitingOneStart) {
    defaults().setIntegerForKey(1, "kSimDownloadsKey");
    for (const char* path : {"/first.bin", "/second.bin", "/third.bin"}) {
        server.route(path, HttpReply::bytes(patternBytes(5000)).stallAfter(10));
        addByHand(server.url(path));
    }
    const auto items = manager.downloadItemsArray();
    ASSERT_TRUE(runUntilStatus(items[0], DownloadStatus::Downloading));
    EXPECT_EQ(items[1]->downloadStatus(), DownloadStatus::WaitingToStart);

    chooseForRow(0, "Delete");
    ASSERT_TRUE(runUntilStatus(items[1], DownloadStatus::Downloading));
    EXPECT_EQ(items[2]->downloadStatus(), DownloadStatus::WaitingToStart);
    ASSERT_TRUE(table().simulateSwipeToDeleteRowAtIndexPath({0, 0}));
    ASSERT_TRUE(table().simulateDeleteConfirmationTap());
    // The bytes come after the response: the row shows them once they are in.
    ASSERT_TRUE(waitFor([&] { return items[2]->currentBytes() == 10; }));
    EXPECT_EQ(statusOfRow(0).rfind("10 Bytes of 4.88 KB", 0), 0u) << statusOfRow(0);
}

// In the first tenth of a second after launch the engine has no screen yet.
TEST_F(DownloadsScreen, ARestartBeforeTheScreenIsHandedOverStillUpdatesItsRow) {
    server.route("/early.bin", HttpReply::bytes(patternBytes(3000)).stallAfter(10));
    manager.setDownloadsViewController(nullptr);
    auto item = std::make_shared<DownloadItem>();
    item->setUrlString(server.url("/early.bin"));
    item->fileItem()->setName("early.bin");
    item->fileItem()->setFolderPath("");
    item->setDownloadStatusValue(DownloadStatus::Cancelled);
    manager.addDownLoadItem(item);
    table().reloadData();
    table().layoutIfNeeded();
    ASSERT_TRUE(row(0)->stopButton()->simulateTap());  // restart
    manager.setDownloadsViewController(shell.screen);
    ASSERT_TRUE(waitFor([&] { return item->currentBytes() == 10; }));
    EXPECT_EQ(statusOfRow(0).rfind("10 Bytes of 2.93 KB", 0), 0u) << statusOfRow(0);
}

// Clearing cancels a running transfer, drops its connection and removes the tab badge.
TEST_F(DownloadsScreen, ClearStopsRunningTransfers) {
    server.route("/c.bin", HttpReply::bytes(patternBytes(100'000)).stallAfter(100));
    addByHand(server.url("/c.bin"));
    const auto item = manager.downloadItemsArray()[0];
    ASSERT_TRUE(runUntilStatus(item, DownloadStatus::Downloading));
    ASSERT_TRUE(screen.clearButton()->simulateTap());
    ASSERT_TRUE(ui::ActionSheet::visibleSheet()->simulateButtonTap(
        ui::ActionSheet::visibleSheet()->destructiveButtonIndex()));
    EXPECT_EQ(item->downloadStatus(), DownloadStatus::Cancelled);
    EXPECT_EQ(item->connection()->connection(), nullptr);
    EXPECT_EQ(shell.navigation->tabBarItem()->badgeValue(), std::nullopt);
}

// The badge counts running transfers, not rows. Raising the setting to 2 and posting
// UpdateSimDownloads starts the waiting one.
TEST_F(DownloadsScreen, TheTabBadgeCountsTransfersUnderWay) {
    defaults().setIntegerForKey(1, "kSimDownloadsKey");
    for (const char* path : {"/b0.bin", "/b1.bin"}) {
        server.route(path, HttpReply::bytes(patternBytes(5000)).stallAfter(10));
        addByHand(server.url(path));
    }
    EXPECT_EQ(shell.navigation->tabBarItem()->badgeValue(), "1");
    EXPECT_EQ(statusOfRow(1), "Waiting in Queue");
    defaults().setIntegerForKey(2, "kSimDownloadsKey");
    fnd::NotificationCenter::defaultCenter().postNotificationName("UpdateSimDownloads");
    EXPECT_EQ(shell.navigation->tabBarItem()->badgeValue(), "2");
}

// Twelve completed items are more than fit on screen. Adding them leaves the last row visible and
// the table scrolled down.
TEST_F(DownloadsScreen, AddingScrollsTheNewRowIntoTheMiddle) {
    for (int i = 0; i < 12; ++i) {
        auto item = std::make_shared<DownloadItem>();
        item->fileItem()->setName("old" + std::to_string(i) + ".txt");
        item->setDownloadStatusValue(DownloadStatus::Completed);
        manager.addDownLoadItem(item);
    }
    const auto visible = table().indexPathsForVisibleRows();
    ASSERT_FALSE(visible.empty());
    EXPECT_EQ(visible.back().row, 11u);
    EXPECT_GT(table().contentOffset().y, 0);
}

// At launch, an added item's connection has no delegate. Once the screen is set and the table
// drawn, the screen becomes the delegate and its row shows the arriving bytes.
TEST_F(DownloadsScreen, DownloadsResumedAtLaunchAreToldToTheScreenOnceItDrawsThem) {
    auto item = std::make_shared<DownloadItem>();
    server.route("/l.bin", HttpReply::bytes(patternBytes(3000)).stallAfter(10));
    item->setUrlString(server.url("/l.bin"));
    item->fileItem()->setName("l.bin");
    item->fileItem()->setFolderPath("");
    item->setDownloadStatusValue(DownloadStatus::WaitingToStart);
    manager.setDownloadsViewController(nullptr);  // as at launch
    manager.addDownLoadItem(item);
    ASSERT_NE(item->connection(), nullptr);
    EXPECT_EQ(item->connection()->delegate(), nullptr);
    manager.setDownloadsViewController(shell.screen);
    table().reloadData();
    table().layoutIfNeeded();
    EXPECT_EQ(item->connection()->delegate(), shell.screen);
    ASSERT_TRUE(waitFor([&] { return item->currentBytes() == 10; }));
    EXPECT_EQ(statusOfRow(0).rfind("10 Bytes of 2.93 KB", 0), 0u) << statusOfRow(0);
}

}  // namespace
}  // namespace corvanella
