#include "transfer/cloud/TQFileListViewController.h"

#include <gtest/gtest.h>

#include "core/filestore/FileItem.h"
#include "core/filestore/FileManager.h"
#include "core/settings/RemoteOptions.h"
#include "downloads/AddDViewController.h"
#include "downloads/DownloadItem.h"
#include "downloads/DownloadsManager.h"
#include "platform/cloud/CloudItemMetadata.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/PullToRefreshControl.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/TableView.h"
#include "tests/transfer/cloud/CloudScreenKit.h"
#include "transfer/cloud/CloudNotificationNames.h"
#include "transfer/cloud/CloudServicesFilesTableViewCell.h"

namespace corvanella {
namespace {

namespace fnd = platform::fnd;
namespace ui = platform::ui;
using test::CloudTestService;

class FolderList : public test::CloudScreenTest {
  protected:
    FolderList() {
        fnd::NotificationCenter::defaultCenter().addObserver(
            this, kFileServiceSessionExpired,
            [this](const fnd::Notification& n) { expired.push_back(n.object.stringValue()); });
        fnd::NotificationCenter::defaultCenter().addObserver(
            this, kFileServiceSessionListFolderSelected,
            [this](const fnd::Notification& n) { selected.push_back(n.object.stringValue()); });
    }
    // Both observers capture this, so they are removed before the fixture goes.
    ~FolderList() override { fnd::NotificationCenter::defaultCenter().removeObserver(this); }

    // The list of the account's top folder, on screen and listed.
    std::shared_ptr<TQFileListViewController> showTop(bool folderSelection = false) {
        auto list = std::make_shared<TQFileListViewController>();
        list->setUrl(session->baseURL());
        list->setFolderSelectionMode(folderSelection);
        showInTabBar(list);
        // Listing starts once the list is on screen; this waits for its refresh to stop.
        runUntil([&] { return !list->pullToRefresh()->refreshing(); });
        return list;
    }
    static std::vector<std::string> names(const TQFileListViewController::Items& items) {
        std::vector<std::string> result;
        for (const auto& item : items) result.push_back(item->filename());
        return result;
    }
    static std::vector<std::string> sheetButtons() {
        const auto sheet = ui::ActionSheet::visibleSheet();
        std::vector<std::string> titles;
        // No visible sheet gives no titles.
        for (long i = 0; sheet && i < static_cast<long>(sheet->numberOfButtons()); ++i)
            titles.push_back(sheet->buttonTitleAtIndex(i));
        return titles;
    }
    static void tapSheetButton(const std::string& title) {
        const auto sheet = ui::ActionSheet::visibleSheet();
        ASSERT_TRUE(sheet);
        // ASSERT_TRUE and FAIL return from this helper only; the calling case goes on with the
        // failure recorded.
        for (long i = 0; i < static_cast<long>(sheet->numberOfButtons()); ++i)
            if (sheet->buttonTitleAtIndex(i) == title) {
                sheet->simulateButtonTap(i);
                return;
            }
        FAIL() << "no button " << title;
    }
    // The row of `name` among the files (section 1).
    static ui::IndexPath fileRow(const TQFileListViewController& list, const std::string& name) {
        const auto& files = list.files();
        const auto it = std::find_if(files.begin(), files.end(),
                                     [&](const auto& item) { return item->filename() == name; });
        // Folders are section 0, files section 1. A name not among the files gives the row one
        // past the last.
        return {1, static_cast<std::size_t>(it - files.begin())};
    }

    std::shared_ptr<platform::services::CloudServiceSession> session =
        test::linkCloudAccount(server, CloudTestService::Dropbox);
    std::vector<std::string> expired;
    std::vector<std::string> selected;
};

TEST_F(FolderList, FoldersComeFirstAndNamesFollowTheirNaturalOrder) {
    // Byte order would give A1, a10, a2, b and put Zeta before alpha; the list compares digit runs
    // as numbers and ignores case.
    for (const char* name : {"b", "a10", "a2", "A1"}) dropboxFile(name);
    for (const char* name : {"Zeta", "alpha 10", "alpha 9"}) dropboxFile(std::string(name) + "/x");
    const auto list = showTop();
    EXPECT_EQ(list->title(), "Dropbox");
    EXPECT_EQ(names(list->files()), (std::vector<std::string>{"A1", "a2", "a10", "b"}));
    EXPECT_EQ(names(list->folders()), (std::vector<std::string>{"alpha 9", "alpha 10", "Zeta"}));
    // Three rows for the folders, so row {0, 2} tapped below is Zeta, last in that order.
    ASSERT_EQ(list->tableView()->numberOfRowsInSection(0), 3u);
    const auto cell = std::dynamic_pointer_cast<CloudServicesFilesTableViewCell>(
        list->tableView()->cellForRowAtIndexPath({1, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->fileNameLabel()->text(), "A1");
    // The size label shows the one byte dropboxFile writes by default.
    EXPECT_EQ(cell->fileSizeLabel()->text(), FileManager::convertBytesToString(1));

    // A folder opens in a list of its own, titled with its name.
    list->tableView()->simulateTapOnRowAtIndexPath({0, 2});
    const auto sub =
        std::dynamic_pointer_cast<TQFileListViewController>(navigation->topViewController());
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->title(), "Zeta");
    // Zeta's one file, x, is fetched by the new list itself, so the case waits for it.
    ASSERT_TRUE(runUntil([&] { return sub->files().size() == 1; }));
}

TEST_F(FolderList, InFolderSelectionModeOnlyFoldersAreListedAndSelectReportsTheFolder) {
    dropboxFile("Docs/a.txt");
    dropboxFile("b.txt");
    const auto list = showTop(true);
    // Folder selection leaves out b.txt and turns the right button into Select, which reports the
    // folder shown, here the account's base URL.
    EXPECT_EQ(names(list->folders()), std::vector<std::string>{"Docs"});
    EXPECT_TRUE(list->files().empty());
    EXPECT_EQ(list->navigationItem()->rightBarButtonItem()->title(), "Select");
    list->navigationItem()->rightBarButtonItem()->simulateTap();
    EXPECT_EQ(selected, std::vector<std::string>{session->baseURL().absoluteString()});
}

TEST_F(FolderList, RemoteOption1024KeepsAudioAndVideoFromBeingDownloaded) {
    dropboxFile("song.mp3");
    dropboxFile("doc.pdf");
    const auto list = showTop();
    const auto offered = [&](const std::string& name) {
        // Each tap opens the row's action sheet; its titles are read and it is dismissed, so the
        // next tap opens a fresh one.
        list->tableView()->simulateTapOnRowAtIndexPath(fileRow(*list, name));
        auto buttons = sheetButtons();
        ui::ActionSheet::visibleSheet()->dismissWithClickedButtonIndexAnimated(-1, false);
        return buttons;
    };
    const std::vector<std::string> all{"Download", "Delete", "Cancel"};
    EXPECT_EQ(offered("song.mp3"), all);
    // With the option set, the mp3 loses Download and the pdf keeps all three buttons.
    SettingsManager::sharedManager().setWiFiMode(RemoteOptions::kNoMediaDownloadFromCloud);
    EXPECT_EQ(offered("song.mp3"), (std::vector<std::string>{"Delete", "Cancel"}));
    EXPECT_EQ(offered("doc.pdf"), all);
}

TEST_F(FolderList, EditModeCountsTheSelectionAndDoneClearsIt) {
    for (const char* name : {"a", "b", "c", "d"}) dropboxFile(name);
    dropboxFile("Folder/x");
    const auto list = showTop();
    EXPECT_TRUE(navigation->toolbarHidden());
    // The right button starts as Edit; tapping it shows the toolbar and puts Done in its place.
    list->navigationItem()->rightBarButtonItem()->simulateTap();
    EXPECT_TRUE(list->isEditModeFlag());
    EXPECT_FALSE(navigation->toolbarHidden());
    EXPECT_EQ(list->navigationItem()->rightBarButtonItem(), list->doneBarButton());
    EXPECT_FALSE(list->trashBarButton()->enabled());
    // Files a and c; the trash button stays disabled until something is selected.
    list->tableView()->simulateTapOnRowAtIndexPath({1, 0});
    list->tableView()->simulateTapOnRowAtIndexPath({1, 2});
    EXPECT_EQ(list->selectionTotalLabel()->text(), "2 item(s) selected");
    EXPECT_TRUE(list->trashBarButton()->enabled());
    // Each row says whether it is selected, as the Files tab's rows do.
    time.runFor(1);
    const auto selectionOf = [&](std::size_t row) {
        const auto cell = std::dynamic_pointer_cast<CloudServicesFilesTableViewCell>(
            list->tableView()->cellForRowAtIndexPath({1, row}));
        return cell ? cell->selectionImageView()->accessibilityLabel() : std::string();
    };
    EXPECT_EQ(selectionOf(0), "Selected");
    EXPECT_EQ(selectionOf(1), "Not Selected");
    list->selectAllBarButton()->simulateTap();
    // Select all counts folders too: four files and Folder make five.
    EXPECT_EQ(list->selectionTotalLabel()->text(), "5 item(s) selected");
    list->doneBarButton()->simulateTap();
    EXPECT_FALSE(list->isEditModeFlag());
    EXPECT_EQ(list->selectionTotalLabel()->text(), "0 item(s) selected");
    EXPECT_TRUE(std::none_of(list->files().begin(), list->files().end(),
                             [](const auto& item) { return item->selected(); }));
    // The toolbar and the right button are checked after a second of virtual time has run.
    time.runFor(1);
    EXPECT_TRUE(navigation->toolbarHidden());
    EXPECT_EQ(list->navigationItem()->rightBarButtonItem(), list->editBarButton());
}

TEST_F(FolderList, DeletingRemovesTheRowsOfDeletedItemsAndAFailedOneStaysSelected) {
    for (const char* name : {"a", "b", "c"}) dropboxFile(name);
    const auto list = showTop();
    list->editBarButtonTapped();
    list->tableView()->simulateTapOnRowAtIndexPath(fileRow(*list, "a"));
    list->tableView()->simulateTapOnRowAtIndexPath(fileRow(*list, "c"));
    std::filesystem::remove(server.dropboxRoot() / "c");  // its deletion will fail
    list->trashBarButton()->simulateTap();
    EXPECT_EQ(sheetButtons(), (std::vector<std::string>{"Delete", "Cancel"}));
    tapSheetButton("Delete");
    // The model and the table are awaited apart: a smaller files() does not yet mean one row fewer
    // in section 1.
    ASSERT_TRUE(
        runUntil([&] { return list->files().size() == 2 && !list->workThread()->isExecuting(); }));
    ASSERT_TRUE(runUntil([&] { return list->tableView()->numberOfRowsInSection(1) == 2; }));
    EXPECT_EQ(names(list->files()), (std::vector<std::string>{"b", "c"}));
    // c, whose deletion failed, stays listed and selected, and the failure brings no dialog.
    EXPECT_TRUE(list->files()[1]->selected());
    EXPECT_EQ(list->selectionTotalLabel()->text(), "1 item(s) selected");
    EXPECT_FALSE(std::filesystem::exists(server.dropboxRoot() / "a"));
    EXPECT_TRUE(ui::CustomAlertView::shownDialogs().empty());
}

TEST_F(FolderList, CancelStopsFurtherDeletionsAndTellsWhatWasDone) {
    for (const char* name : {"a", "b", "c"}) dropboxFile(name);
    const auto list = showTop();
    list->editBarButtonTapped();
    list->selectAllButtonTapped();
    // The first deletion waits for the service a while: Cancel comes meanwhile.
    server.addFault(test::CloudFault::tooManyRequests(5, "/dropbox/api/2/files/delete_v2"));
    // The 429 answers only the first delete request; the second one, as the count below shows,
    // still deletes a.
    list->deleteItemsInBackground();
    ASSERT_TRUE(
        runUntil([&] { return server.requestCount("/dropbox/api/2/files/delete_v2") == 1; }));
    // The progress dialog's button 0 cancels and closes it at once; the result alert waits until
    // the pending deletion has ended, so up to 60 seconds are allowed.
    ASSERT_EQ(ui::CustomAlertView::shownDialogs().size(), 1u);
    ui::CustomAlertView::shownDialogs()[0]->simulateButtonTap(0);
    EXPECT_TRUE(ui::CustomAlertView::shownDialogs().empty());
    ASSERT_TRUE(runUntil([&] { return ui::AlertView::visibleAlert() != nullptr; }, 60));
    EXPECT_EQ(ui::AlertView::visibleAlert()->message(),
              "Deleting stopped: 1 of 3 item(s) deleted.");
    EXPECT_EQ(server.requestCount("/dropbox/api/2/files/delete_v2"),
              2);  // the 429, then the deletion
    EXPECT_EQ(names(list->files()), (std::vector<std::string>{"b", "c"}));
    EXPECT_TRUE(std::filesystem::exists(server.dropboxRoot() / "b"));
}

// A row's Delete asks about that file alone: a cancel leaves nothing marked, and a deletion that
// failed leaves no mark for a later one to carry out.
TEST_F(FolderList, ARowsDeleteRemovesExactlyWhatWasConfirmed) {
    for (const char* name : {"a", "b", "c", "d"}) dropboxFile(name);
    const auto list = showTop();
    const auto deleteRow = [&](const std::string& name, const std::string& answer) {
        list->tableView()->simulateTapOnRowAtIndexPath(fileRow(*list, name));
        tapSheetButton("Delete");
        tapSheetButton(answer);
    };
    // True before any deletion has made a work thread, and once one has stopped.
    const auto settled = [&] { return !list->workThread() || !list->workThread()->isExecuting(); };

    // The row's sheet offers Delete, which asks again; Cancel there must leave no mark from the
    // row tap.
    deleteRow("a", "Cancel");
    EXPECT_FALSE(list->files()[0]->selected());
    EXPECT_EQ(list->selectedItemsCount(), 0);

    std::filesystem::remove(server.dropboxRoot() / "c");  // its deletion will fail
    deleteRow("c", "Delete");
    // First that a work thread exists and has stopped, so c's failed deletion has run, then that
    // its mark has been cleared.
    ASSERT_TRUE(runUntil([&] { return list->workThread() && settled(); }));
    ASSERT_TRUE(runUntil([&] { return list->selectedItemsCount() == 0; }));
    EXPECT_FALSE(list->files()[2]->selected());

    // b alone must go: with c's mark cleared, this deletion sends one request.
    deleteRow("b", "Delete");
    ASSERT_TRUE(runUntil(
        [&] { return list->files().size() == 3 && settled() && list->selectedItemsCount() == 0; }));
    EXPECT_EQ(names(list->files()), (std::vector<std::string>{"a", "c", "d"}));
    EXPECT_TRUE(std::filesystem::exists(server.dropboxRoot() / "a"));
    EXPECT_FALSE(std::filesystem::exists(server.dropboxRoot() / "b"));
    EXPECT_EQ(server.requestCount("/dropbox/api/2/files/delete_v2"), 2);  // c, then b

    // In edit mode a cancelled confirmation keeps the selection the user made.
    list->editBarButtonTapped();
    list->tableView()->simulateTapOnRowAtIndexPath(fileRow(*list, "d"));
    list->trashBarButton()->simulateTap();
    tapSheetButton("Cancel");
    // With b gone the files are a, c, d, so d is index 2.
    EXPECT_TRUE(list->files()[2]->selected());
    EXPECT_EQ(list->selectionTotalLabel()->text(), "1 item(s) selected");
}

TEST_F(FolderList, AnExpiredLoginOffersToLogInAgain) {
    // With both tokens refused, the first listing cannot renew the login, so the alert shows when
    // the list appears.
    server.expireAccessTokens();
    server.revokeRefreshTokens();
    const auto list = showTop();
    auto alert = ui::AlertView::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Session Expired");
    EXPECT_EQ(alert->message(), "You session seems to have been expired. Please login again.");
    alert->simulateButtonTap(0);  // "Later"
    // Later posts nothing; a new pull brings the alert back, and Login posts the session's base
    // URL as expired.
    EXPECT_TRUE(expired.empty());
    list->pullToRefresh()->simulatePull();
    ASSERT_TRUE(runUntil([&] { return ui::AlertView::visibleAlert() != nullptr; }));
    alert = ui::AlertView::visibleAlert();
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "Login");
    alert->simulateButtonTap(1);
    EXPECT_EQ(expired, std::vector<std::string>{session->baseURL().absoluteString()});
}

TEST_F(FolderList, OtherRefusalsKeepThePreviousContent) {
    dropboxFile("a");
    const auto list = showTop();
    // A 409 is not an expired login: the pull ends, the earlier listing stays and no alert shows.
    server.addFault(test::CloudFault::withStatus(409, "/dropbox/api/2/files/list_folder"));
    list->pullToRefresh()->simulatePull();
    ASSERT_TRUE(runUntil([&] { return !list->pullToRefresh()->refreshing(); }));
    EXPECT_EQ(names(list->files()), std::vector<std::string>{"a"});
    EXPECT_FALSE(ui::AlertView::visibleAlert());
}

TEST_F(FolderList, ADownloadGoesToTheEngineUnderAFreeName) {
    const std::string body(70'000, 's');
    dropboxFile("song.mp3", body);
    // A local song.mp3 already exists, so the download needs another name.
    home->writeFile("Documents/song.mp3", "mine");
    const auto list = showTop();
    list->tableView()->simulateTapOnRowAtIndexPath(fileRow(*list, "song.mp3"));
    tapSheetButton("Download");
    const auto navigationOfDialog =
        std::dynamic_pointer_cast<ui::NavigationController>(list->presentedViewController());
    ASSERT_TRUE(navigationOfDialog);
    const auto dialog =
        std::dynamic_pointer_cast<AddDViewController>(navigationOfDialog->topViewController());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->nameString(), "song.mp3");
    // The temporary name is the remote file's URL: the base URL plus the name.
    EXPECT_EQ(dialog->tempNameString(), session->baseURL().absoluteString() + "song.mp3");
    EXPECT_TRUE(dialog->namingEnabledFlag());
    time.runFor(1);
    dialog->doneButtonTapped();

    // The new download is the last item in the manager.
    const auto item = DownloadsManager::sharedManager().downloadItemsArray().back();
    EXPECT_TRUE(item->isCloudDownload());
    EXPECT_TRUE(item->canNotOverRideFileNameFlag());
    // The file waits under a .download suffix; song (1).mp3 is the first free name, and the user's
    // song.mp3 stays as it was.
    EXPECT_EQ(item->fileItem()->name(), "song (1).mp3.download");
    EXPECT_EQ(item->totalBytes(), 70'000);
    EXPECT_EQ(item->fileItem()->type(), FileManager::getFileTypeForExtension("mp3"));
    ASSERT_TRUE(runUntil([&] { return item->downloadStatus() == DownloadStatus::Completed; }));
    EXPECT_EQ(test::TempHome::readFile(home->documents() / "song (1).mp3"), body);
    EXPECT_EQ(test::TempHome::readFile(home->documents() / "song.mp3"), "mine");
}

TEST_F(FolderList, ARemoteNameBecomesOneLocalNameInTheChosenFolder) {
    const auto drive = test::linkCloudAccount(server, CloudTestService::Drive);
    // A Drive name that climbs out of its folder: the download keeps escape.txt, in Documents
    // itself.
    server.addDriveFile("../../escape.txt", "data");
    auto list = std::make_shared<TQFileListViewController>();
    list->setUrl(drive->baseURL());
    showInTabBar(list);
    // The Drive list holds just that file.
    ASSERT_TRUE(runUntil([&] { return list->files().size() == 1; }));
    list->tableView()->simulateTapOnRowAtIndexPath({1, 0});
    tapSheetButton("Download");
    const auto dialog = std::dynamic_pointer_cast<AddDViewController>(
        std::dynamic_pointer_cast<ui::NavigationController>(list->presentedViewController())
            ->topViewController());
    time.runFor(1);
    dialog->doneButtonTapped();
    const auto item = DownloadsManager::sharedManager().downloadItemsArray().back();
    EXPECT_EQ(item->fileItem()->name(), "escape.txt.download");
    // An empty folder path is the top of Documents.
    EXPECT_EQ(item->fileItem()->folderPath(), "");
    ASSERT_TRUE(runUntil([&] { return item->downloadStatus() == DownloadStatus::Completed; }));
    EXPECT_EQ(test::TempHome::readFile(home->documents() / "escape.txt"), "data");
}

}  // namespace
}  // namespace corvanella
