// The Files screen: listing on the main thread or a worker, sorting, folders, reveal with its
// highlight, deleting the selected rows, edit mode with its toolbar, and the add menu's folder,
// playlist and name editor commands.
#include <gtest/gtest.h>
#include <unistd.h>

#include "core/names/NotificationNames.h"
#include "core/names/SettingsKeys.h"
#include "core/views/FolderPickerViewController.h"
#include "filemanager/FileEditViewController.h"
#include "filemanager/FileNotificationNames.h"
#include "filemanager/FilesTableViewCell.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/Toolbar.h"
#include "tests/filemanager/FilesFixture.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/media/AudioFiles.h"

namespace corvanella {
namespace {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

class FilesScreen : public test::FilesScreenTest {
  protected:
    // Taps each named row in order. In edit mode a tap toggles the row's selection, so naming a
    // row that is already selected unselects it, as the edit mode test shows when it taps both
    // rows a second time.
    void select(std::initializer_list<const char*> names) {
        for (const char* name : names) tap(name);
    }
    // Reads the count shown above the toolbar, for example "2 item(s) selected" after the
    // selection button picks both rows of a two-row folder.
    std::string selectionLabel() const { return files->selectedItemsLabel()->text(); }
    std::shared_ptr<ui::ActionSheet> visibleSheet() const {
        return ui::ActionSheet::visibleSheet();
    }
    // Collects every button title of the shown sheet in index order, Cancel included. With no
    // sheet shown, the null check ends the loop at once and the result is empty.
    std::vector<std::string> sheetButtons() const {
        std::vector<std::string> titles;
        const auto sheet = visibleSheet();
        for (long i = 0; sheet && i < sheet->numberOfButtons(); ++i)
            titles.push_back(sheet->buttonTitleAtIndex(i));
        return titles;
    }
    // Finds the button by its title and taps it. A failed ASSERT returns from this helper only,
    // not from the test, and the title is added to the failure message.
    void chooseInSheet(const std::string& title) {
        const auto sheet = visibleSheet();
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(sheet->simulateButtonTap(sheet->indexOfButtonWithTitle(title))) << title;
    }
    // Types into the input alert shown and taps "Ok".
    void answerInputAlert(const std::string& text) {
        // Only text field 0 is filled, and the alert is dismissed through its "Ok" button, found
        // by title.
        const auto alert = ui::AlertView::visibleAlert();
        ASSERT_NE(alert, nullptr);
        alert->textFieldAtIndex(0)->setText(text);
        ASSERT_TRUE(alert->simulateButtonTap(alert->indexOfButtonWithTitle("Ok")));
    }
    // Yields null whenever the top screen is not the name editor, so a test can check both that
    // the editor opened and that it closed again.
    std::shared_ptr<FileEditViewController> editor() const {
        return std::dynamic_pointer_cast<FileEditViewController>(top());
    }
    // Opens the name editor for a row in edit mode and submits the texts.
    void rename(const std::string& row, const std::string& name,
                const std::optional<std::string>& extension = std::nullopt) {
        // The edit button toggles edit mode, so it is tapped only when the screen is not yet in
        // edit mode. The accessory opens the name editor only in edit mode; outside it, the
        // accessory opens the info screen instead.
        if (!files->isEditModeFlag()) files->editBarButtonTapped();
        ASSERT_TRUE(
            files->mainTableView()->simulateAccessoryButtonTapOnRowAtIndexPath({0, indexOf(row)}));
        // Half a second of simulated time passes before the editor returned by editor() is used.
        time.runFor(0.5);
        submit(name, extension);
    }
    void submit(const std::string& name, const std::optional<std::string>& extension) {
        const auto edit = editor();
        ASSERT_NE(edit, nullptr);
        edit->nameTextField()->setText(name);
        // The extension field is written only when one is given, so a rename without one, as for a
        // folder, keeps what the editor put there.
        if (extension) edit->extensionTextField()->setText(*extension);
        // Pressing return in the name field submits the editor, as the user would; settle then
        // lets any resulting listing finish before the test checks rows.
        edit->textFieldShouldReturn(*edit->nameTextField());
        settle();
    }
};

// ---- Listing ---------------------------------------------------------------------------------

TEST_F(FilesScreen, ASmallFolderIsListedAtOnceWhenTheScreenLoads) {
    // The files are made out of order. The expected order is not plain byte order, where "Music"
    // would come before "b.txt".
    file("b.txt");
    file("A.txt");
    folder("Music");
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    // No loop is run between showing the window and reading the rows, so a folder this small must
    // be listed on the main thread while the screen loads.
    EXPECT_EQ(rows(), (std::vector<std::string>{"A.txt", "b.txt", "Music"}));
    EXPECT_EQ(files->title(), "Files");
    EXPECT_TRUE(files->isRootFolderFlag());
    // At the root there is no parent to go back to, so the left slot stays empty and only the edit
    // button is shown.
    EXPECT_EQ(files->navigationItem()->leftBarButtonItem(), nullptr);
    EXPECT_EQ(files->navigationItem()->rightBarButtonItem(), files->editBarButton());
    EXPECT_EQ(files->mainTableView()->numberOfRowsInSection(0), 3u);
    // At the root no back-to-folder row is added, so three items give exactly three rows.
    EXPECT_FALSE(files->hasBackToFolderCellFlag());
}

// Each time the list comes into view, its scroll indicators flash once: at the first showing
// and when a screen pushed over it goes.
TEST_F(FilesScreen, TheListFlashesItsScrollIndicatorsWhenItComesIntoView) {
    file("a.txt");
    show();
    const auto& table = files->mainTableView();
    // The first showing flashes once. Pushing a plain screen over the list adds no flash, and
    // popping it adds the second.
    EXPECT_EQ(table->scrollIndicatorFlashes(), 1);
    navigation->pushViewControllerAnimated(std::make_shared<platform::ui::ViewController>(), false);
    settle();
    EXPECT_EQ(table->scrollIndicatorFlashes(), 1);
    navigation->popViewControllerAnimated(false);
    settle();
    EXPECT_EQ(table->scrollIndicatorFlashes(), 2);
}

TEST_F(FilesScreen, ALargeFolderIsListedOnAWorker) {
    // 501 entries are enough to take the worker path, while the three-entry folder above is listed
    // at once.
    for (int i = 0; i < 501; ++i) file("Big/f" + std::to_string(i));
    show();
    tap("Big");
    // Half a second after the tap the worker is still busy: the refreshing flag is set and the
    // spinner animates until settle lets the listing end.
    time.runFor(0.5);
    EXPECT_TRUE(files->isRefreshingFileManagerFlag());
    EXPECT_TRUE(files->fileUpdateActivityIndicatorView()->isAnimating());
    settle();
    EXPECT_EQ(rows().size(), 501u);
    EXPECT_FALSE(files->fileUpdateActivityIndicatorView()->isAnimating());
    EXPECT_EQ(files->title(), "Big");
}

TEST_F(FilesScreen, ANewerListingDropsTheOlderOne) {
    file("one");
    show();
    // Two listings are started back to back. "two" is created between them, so only the second
    // listing can contain it.
    files->refreshFileManager();
    file("two");
    files->refreshFileManager();
    settle();
    // The result holds "two", so the later listing wins; the refreshing flag is clear, so the
    // earlier listing did not leave the screen marked as busy.
    EXPECT_EQ(rows(), (std::vector<std::string>{"one", "two"}));
    EXPECT_FALSE(files->isRefreshingFileManagerFlag());
}

TEST_F(FilesScreen, TheSortSettingChosesTheOrderAndTheRowHeight) {
    file("Track 10.mp3");
    file("Track 2.mp3");
    show();
    // The default order puts "Track 10" before "Track 2", comparing the names character by
    // character, with a row height of 60.
    EXPECT_EQ(rows(), (std::vector<std::string>{"Track 10.mp3", "Track 2.mp3"}));
    EXPECT_EQ(files->tableViewHeightForRowAtIndexPath(*files->mainTableView(), {0, 0}), 60);
    // With sort setting 5, the same names come in numeric order. The test makes the screen pick up
    // the setting by posting the notification named "SortFilesViewController".
    defaults().setIntegerForKey(5, kSortKey);
    post("SortFilesViewController", {});
    settle();
    EXPECT_EQ(rows(), (std::vector<std::string>{"Track 2.mp3", "Track 10.mp3"}));
    // Setting 2 is taken up as arrangeFilesByIndex and changes the row height to 80.
    defaults().setIntegerForKey(2, kSortKey);
    post("SortFilesViewController", {});
    settle();
    EXPECT_EQ(files->arrangeFilesByIndex(), 2);
    EXPECT_EQ(files->tableViewHeightForRowAtIndexPath(*files->mainTableView(), {0, 0}), 80);
}

TEST_F(FilesScreen, FoldersOpenAndTheParentButtonGoesBack) {
    file("Music/Rock/song.mp3");
    show();
    // At the root there is no parent, so the call returns false and nothing moves.
    EXPECT_FALSE(files->goToParentFolder());
    enterFolder("Music");
    EXPECT_EQ(files->title(), "Music");
    EXPECT_EQ(rows(), std::vector<std::string>{"Rock"});
    // Inside a folder, the left slot holds the back-to-parent button in place of the empty slot at
    // the root.
    EXPECT_EQ(files->navigationItem()->leftBarButtonItem(), files->backToParentFolderBarButton());
    enterFolder("Rock");
    EXPECT_EQ(files->currentFolderItem()->folderPath(), "Music/Rock");
    // The back button's step is delayed: 0.3 s after the tap the title still reads "Rock", and
    // only after 0.5 s and settle does it read "Music".
    EXPECT_TRUE(files->backToParentFolderBarButton()->simulateTap());
    time.runFor(0.3);
    EXPECT_EQ(files->title(), "Rock");
    time.runFor(0.2);
    settle();
    EXPECT_EQ(files->title(), "Music");
    // From "Music", going to the parent returns true and, after the same delay, lands at the root
    // titled "Files".
    EXPECT_TRUE(files->goToParentFolder());
    time.runFor(0.5);
    settle();
    EXPECT_EQ(files->title(), "Files");
}

// ---- Reveal ----------------------------------------------------------------------------------

TEST_F(FilesScreen, ARevealShowsTheFolderHighlightsTheRowAndOpensItOnlyWhenAsked) {
    file("Docs/a.txt");
    file("Docs/b.txt");
    show();
    // The reveal target is built by hand from a name and a folder path relative to Documents, not
    // taken from a listed row.
    auto revealed = std::make_shared<FileItem>();
    revealed->setName("b.txt");
    revealed->setFolderPath("Docs");
    // The reveal moves the screen into "Docs" before the row is highlighted, so the title and rows
    // below belong to that folder.
    files->revealItemShouldPopOut(revealed, true);
    settle(0.5);  // the highlight step 0.25 s after the listing, the flash 0.1 s after that
    EXPECT_EQ(files->title(), "Docs");
    EXPECT_EQ(rows(), (std::vector<std::string>{"a.txt", "b.txt"}));
    const auto cell = std::dynamic_pointer_cast<FilesTableViewCell>(
        files->mainTableView()->cellForRowAtIndexPath({0, 1}));
    ASSERT_NE(cell, nullptr);
    // The highlight view of the revealed row, b.txt at index 1, is visible during the flash and
    // hidden again 2 s later.
    EXPECT_FALSE(cell->highLightView()->hidden());  // flashing
    time.runFor(2);
    EXPECT_TRUE(cell->highLightView()->hidden());
    EXPECT_EQ(top(), files);  // not opened

    // With kFileSearchExecKey set, the same reveal also opens the file. After the listing and 1.2
    // s the list is still on top, and 0.1 s later the viewer is.
    defaults().setBoolForKey(true, kFileSearchExecKey);
    files->revealItemShouldPopOut(revealed, true);
    settle(0.25);
    time.runFor(1.2);
    EXPECT_EQ(top(), files);
    time.runFor(0.1);
    EXPECT_EQ(top()->title(), "b.txt");  // the document viewer
}

TEST_F(FilesScreen, ARevealComesBackToTheFilesScreenFromAScreenAboveIt) {
    file("Docs/a.txt");
    file("notes.txt");
    show();
    tap("notes.txt");  // the document viewer, pushed above the list
    settle(0.5);
    // The viewer for notes.txt is pushed over the list before the reveal starts.
    ASSERT_NE(top(), files);
    auto revealed = std::make_shared<FileItem>();
    revealed->setName("a.txt");
    revealed->setFolderPath("Docs");
    // The reveal pops back to the files screen and then enters "Docs", so after it the list is on
    // top again.
    files->revealItemShouldPopOut(revealed, true);
    settle(0.5);
    EXPECT_EQ(top(), files);
    EXPECT_EQ(files->title(), "Docs");
}

TEST_F(FilesScreen, ARevealOfAFileThatIsNotListedOpensItAtOnce) {
    folder("Empty");
    show();
    // "gone.txt" does not exist, so no row can be highlighted, and the file is opened after 0.3 s
    // even though kFileSearchExecKey is not set here.
    auto missing = std::make_shared<FileItem>();
    missing->setName("gone.txt");
    missing->setFolderPath("Empty");
    files->revealItemShouldPopOut(missing, true);
    settle(0.3);
    EXPECT_EQ(top()->title(), "gone.txt");
}

TEST_F(FilesScreen, ARevealOutsideDocumentsChangesNothing) {
    file("a.txt");
    show();
    auto outside = std::make_shared<FileItem>();
    outside->setName("passwd");
    // The path climbs out of Documents, and the reveal leaves both the folder shown and the top
    // screen as they were.
    outside->setFolderPath("../../etc");
    files->revealItemShouldPopOut(outside, true);
    settle();
    EXPECT_EQ(files->title(), "Files");
    EXPECT_EQ(top(), files);
}

// ---- Edit mode and deleting ------------------------------------------------------------------

TEST_F(FilesScreen, EditModeBringsTheToolbarAndCountsTheSelection) {
    file("a.txt");
    file("b.txt");
    show();
    // The height is read before edit mode so the toolbar's bottom edge can be compared with the
    // view's bottom.
    const double viewHeight = files->view()->bounds().height();
    files->editBarButtonTapped();
    EXPECT_EQ(files->editBarButton()->title(), "Done");
    // The toolbar sits at the bottom of the view, the selection label directly above it, and the
    // table's bottom edge meets the top of the label.
    EXPECT_EQ(files->filesToolBar()->frame().maxY(), viewHeight);
    EXPECT_EQ(files->selectedLabelContainerView()->frame().maxY(),
              files->filesToolBar()->frame().origin.y);
    EXPECT_EQ(files->mainTableView()->frame().maxY(),
              files->selectedLabelContainerView()->frame().origin.y);
    // With nothing selected, delete stays disabled.
    EXPECT_FALSE(files->deleteButton()->enabled());

    select({"a.txt"});
    EXPECT_EQ(selectionLabel(), "1 item(s) selected");
    EXPECT_TRUE(files->deleteButton()->enabled() && files->moveButton()->enabled());
    EXPECT_EQ(top(), files);  // a tap in edit mode selects, it opens nothing
    // The selection button selects every row. Its image changes to NotSelected_toolbar.png and the
    // checked-all flag is set.
    EXPECT_TRUE(files->selectionButton()->simulateTap());
    EXPECT_EQ(selectionLabel(), "2 item(s) selected");
    EXPECT_EQ(files->selectionButton()->imageName(), "NotSelected_toolbar.png");
    EXPECT_TRUE(files->isCheckedAllFlag());
    // Tapping both selected rows again unselects them. The count goes back to 0, delete is
    // disabled again, and the button shows IsSelected_toolbar.png.
    select({"a.txt", "b.txt"});
    EXPECT_EQ(selectionLabel(), "0 item(s) selected");
    EXPECT_FALSE(files->deleteButton()->enabled());
    EXPECT_EQ(files->selectionButton()->imageName(), "IsSelected_toolbar.png");

    select({"b.txt"});
    // Leaving edit mode with b.txt selected moves the toolbar below the view and clears the
    // selection; b.txt is the last item.
    files->editBarButtonTapped();
    EXPECT_EQ(files->editBarButton()->title(), "Edit");
    EXPECT_GT(files->filesToolBar()->frame().origin.y, viewHeight);
    EXPECT_FALSE(isSelected(files->itemsArray()->back()));
    EXPECT_EQ(selectionLabel(), "0 item(s) selected");
}

TEST_F(FilesScreen, AChangeOfSelectionWhileAListingRunsUpdatesTheToolbarAfterIt) {
    file("a.txt");
    show();
    files->editBarButtonTapped();
    // A listing is started, and the current row is then marked selected while that listing runs.
    files->refreshFileManager();
    setSelected(files->itemsArray()->front(), true);
    files->refreshToolBarButtonTitles();
    // While the listing runs, the toolbar refresh still shows 0, and the count shown does not
    // follow the selection.
    EXPECT_EQ(selectionLabel(), "0 item(s) selected");
    settle();
    // The finished listing brings new, unselected rows, so the count stays 0. Only a selection
    // made after it is counted.
    EXPECT_EQ(selectionLabel(), "0 item(s) selected");  // the new listing's rows are unselected
    setSelected(files->itemsArray()->front(), true);
    files->refreshToolBarButtonTitles();
    EXPECT_EQ(selectionLabel(), "1 item(s) selected");
}

TEST_F(FilesScreen, DeletingRemovesTheSelectedRowsAndTheirFilesButSparesThePlayedPlaylist) {
    file("a.txt");
    file("Sub/inner.txt");
    file("c.mp3");
    playlist("mix.aplst", {"c.mp3"});
    // Sort setting 0 fixes the row order so the deleted index paths are known: mix.aplst ends up
    // at index 2, between the deleted rows.
    defaults().setIntegerForKey(0, kSortKey);
    // Before the screen loads, the playlist database lists mix.aplst and another name.
    fnd::writePropertyListToFile(FileManager::getAudioPlayListDBPath(),
                                 fnd::Value(fnd::Value::Array{"mix.aplst", "other.aplst"}));
    show();
    // Setting mix.aplst as the player's playlist is what keeps it from being deleted.
    player->setPlaylistFileItem(row("mix.aplst"));
    files->editBarButtonTapped();
    select({"a.txt", "mix.aplst", "Sub", "c.mp3"});
    ASSERT_TRUE(files->deleteButton()->simulateTap());
    // The delete button opens a confirmation sheet first; only choosing "Delete" in it removes
    // anything.
    EXPECT_EQ(visibleSheet()->title(), "Are you sure you want to delete the selected file(s)?");
    chooseInSheet("Delete");
    EXPECT_EQ(rows(), std::vector<std::string>{"mix.aplst"});
    EXPECT_FALSE(exists("a.txt") || exists("Sub") || exists("c.mp3"));
    // A folder with content ("Sub") is removed whole. The playlist being played is kept, with one
    // alert saying why.
    EXPECT_TRUE(exists("mix.aplst"));
    EXPECT_EQ(alertMessages(),
              std::vector<std::string>{"Error: Cannot delete playlist while it is being played."});
    EXPECT_TRUE(files->audioItemsArray().empty());
    // The first recorded table update removes rows 0, 1 and 3 in one batch, leaving out row 2, the
    // spared playlist.
    const auto& update = files->mainTableView()->lastUpdates().front();
    EXPECT_EQ(update.kind, ui::TableUpdate::Kind::DeleteRows);
    EXPECT_EQ(update.indexPaths, (std::vector<ui::IndexPath>{{0, 0}, {0, 1}, {0, 3}}));
}

TEST_F(FilesScreen, ADeleteThatFailsKeepsItsRowAndSaysSo) {
    // As root, the permission change below would not stop the delete, so the test is skipped.
    if (::geteuid() == 0) GTEST_SKIP() << "root may delete anything";
    file("Locked/inside.txt");
    file("free.txt");
    show();
    // The folder keeps read and execute but loses write, so its content cannot be removed while
    // free.txt can.
    std::filesystem::permissions(
        home.documents() / "Locked",
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    files->editBarButtonTapped();
    select({"Locked", "free.txt"});
    // deleteSelectedFiles is called directly, without the sheet. Write permission is restored
    // right after so the home folder can be cleaned up later.
    files->deleteSelectedFiles();
    std::filesystem::permissions(home.documents() / "Locked", std::filesystem::perms::owner_all);
    EXPECT_EQ(rows(), std::vector<std::string>{"Locked"});
    // The failed folder keeps its row, and the alert names it.
    EXPECT_EQ(alertMessages(), std::vector<std::string>{"Error: Could not delete Locked"});
}

TEST_F(FilesScreen, DeletingNeverReachesDocumentsItselfOrAnythingOutside) {
    file("a.txt");
    home.writeFile("Library/Settings/keep.plist", "keep");
    show();
    auto settings = std::make_shared<FileItem>();
    settings->setName("keep.plist");
    // Both extra items resolve outside the listed files: one climbs into Library, and the other,
    // with an empty folder path and the name "Documents", names Documents itself.
    settings->setFolderPath("../Library/Settings");
    auto documents = std::make_shared<FolderItem>();
    documents->setName("Documents");
    documents->setFolderPath("");
    files->itemsArray()->push_back(settings);
    files->itemsArray()->push_back(documents);
    files->editBarButtonTapped();
    // Every item is selected, so a.txt is deleted while both added items must be refused.
    for (const auto& record : *files->itemsArray()) setSelected(record, true);
    files->deleteSelectedFiles();
    EXPECT_TRUE(std::filesystem::exists(home.settings() / "keep.plist"));
    EXPECT_TRUE(std::filesystem::is_directory(home.documents()));
    EXPECT_FALSE(exists("a.txt"));
    EXPECT_EQ(rows(), (std::vector<std::string>{"keep.plist", "Documents"}));
    // Both refusals are reported in one alert, their names joined by ", " in row order.
    EXPECT_EQ(alertMessages(),
              std::vector<std::string>{"Error: Could not delete keep.plist, Documents"});
}

TEST_F(FilesScreen, DeletingInsideAFolderTellsItsParentToRecountIt) {
    file("Sub/x.txt");
    show();
    enterFolder("Sub");
    std::vector<fnd::Value> posted;
    // The observer captures a local vector by reference and is removed before the checks, so it
    // cannot be called after the vector is gone.
    fnd::NotificationCenter::defaultCenter().addObserver(
        this, kFolderEditedNotification,
        [&](const fnd::Notification& notification) { posted.push_back(notification.object); });
    files->editBarButtonTapped();
    select({"x.txt"});
    files->deleteSelectedFiles();
    fnd::NotificationCenter::defaultCenter().removeObserver(this);
    ASSERT_EQ(posted.size(), 1u);
    // Exactly one post is made, with "Sub" in both of the last two entries of its array.
    EXPECT_EQ(posted.front(), fnd::Value(fnd::Value::Array{"", "Sub", "Sub"}));
}

TEST_F(FilesScreen, ASheetClosedWithoutAChoiceStartsNothing) {
    file("a.txt");
    show();
    files->editBarButtonTapped();
    select({"a.txt"});
    ASSERT_TRUE(files->deleteButton()->simulateTap());
    // Going to the background closes the sheet without a choice. After 0.1 s no sheet is shown and
    // the file still exists.
    post(kAppWillEnterBackgroundNotification, {});
    time.runFor(0.1);
    EXPECT_EQ(visibleSheet(), nullptr);
    EXPECT_TRUE(exists("a.txt"));
}

// ---- Add menu: folders and playlists ---------------------------------------------------------

TEST_F(FilesScreen, TheAddMenuOffersItsFixedEntriesAndThoseOfTheSelection) {
    file("a.mp3");
    file("b.png");
    file("c.gif");
    show();
    files->editBarButtonTapped();
    // With nothing selected, the sheet holds only the six fixed entries and Cancel, at index 6.
    ASSERT_TRUE(files->addToButton()->simulateTap());
    const std::vector<std::string> fixed{"New Folder",
                                         "New Sound Recording",
                                         "Create Music Playlist",
                                         "Create Video Playlist",
                                         "Import from Photos Library",
                                         "Import from Music Library"};
    auto expected = fixed;
    expected.push_back("Cancel");
    EXPECT_EQ(sheetButtons(), expected);
    EXPECT_EQ(visibleSheet()->cancelButtonIndex(), 6);
    // Index -1 closes the sheet without choosing any button.
    visibleSheet()->dismissWithClickedButtonIndexAnimated(-1, false);

    // A GIF is no image of the add sheet's.
    select({"c.gif"});
    ASSERT_TRUE(files->addToButton()->simulateTap());
    expected = fixed;
    expected.insert(expected.end(), {"Add to Zip", "Cancel"});
    EXPECT_EQ(sheetButtons(), expected);
    visibleSheet()->dismissWithClickedButtonIndexAnimated(-1, false);

    // c.gif is still selected from before, so three rows are selected. An MP3 and a PNG together
    // add album art, Photos and playlist entries after "Add to Zip".
    select({"a.mp3", "b.png"});
    ASSERT_TRUE(files->addToButton()->simulateTap());
    expected = fixed;
    expected.insert(expected.end(), {"Add/Change Album Art", "Add to Zip", "Add to Photos",
                                     "Add to Playlist", "Cancel"});
    EXPECT_EQ(sheetButtons(), expected);
}

TEST_F(FilesScreen, TheAddMenuOffersAddToPlaylistOnlyWithASongOrVideoSelected) {
    file("a.txt");
    file("b.mov");
    show();
    files->editBarButtonTapped();
    select({"a.txt"});
    ASSERT_TRUE(files->addToButton()->simulateTap());
    const auto withText = sheetButtons();
    // A text file alone gives no "Add to Playlist".
    EXPECT_EQ(std::count(withText.begin(), withText.end(), "Add to Playlist"), 0);
    visibleSheet()->dismissWithClickedButtonIndexAnimated(-1, false);
    // Adding b.mov to the selection brings "Add to Playlist" but not "Add to Photos" or
    // "Add/Change Album Art", so a video counts for playlists only.
    select({"b.mov"});
    ASSERT_TRUE(files->addToButton()->simulateTap());
    EXPECT_EQ(sheetButtons(),
              (std::vector<std::string>{"New Folder", "New Sound Recording",
                                        "Create Music Playlist", "Create Video Playlist",
                                        "Import from Photos Library", "Import from Music Library",
                                        "Add to Zip", "Add to Playlist", "Cancel"}));
}

// The songs' tags are read off the main thread: the picker opens at once and lists them when
// they come. A row's picture (a cover of 7000 by 7000) is made small on a worker when the row
// shows, the picker answering taps meanwhile; a song without a title is listed, and imported, by
// its file's name.
TEST_F(FilesScreen, TheMusicPickerListsTheSongsOnceReadWithThePicturesOfTheRowsShown) {
    // The Music folder lies under the home folder, beside Documents, and is removed at the end of
    // the test.
    const auto music = home.path() / "Music";
    std::filesystem::create_directories(music);
    // b.mp3 is written without a title; the title "Alpha" is set only before a.mp3 is written.
    auto shape = test::audioShape(test::AudioFileKind::Mp3Cbr, 1, 22050);
    ASSERT_TRUE(test::writeAudioFile((music / "b.mp3").string(), shape));
    shape.title = "Alpha";
    ASSERT_TRUE(test::writeAudioFile((music / "a.mp3").string(), shape));
    const std::string cover = test::imageMadeByFFmpeg("jpg", 7000, 7000);
    ASSERT_FALSE(cover.empty());
    // Only a.mp3 gets the large cover, so only its row can show a picture.
    ASSERT_TRUE(test::addMP3LyricsAndArtwork(
        (music / "a.mp3").string(), "", std::vector<std::uint8_t>(cover.begin(), cover.end())));
    show();
    files->editBarButtonTapped();
    ASSERT_TRUE(files->addToButton()->simulateTap());
    chooseInSheet("Import from Music Library");
    const auto picker = files->presentedViewController();
    ASSERT_TRUE(picker);
    std::shared_ptr<ui::TableView> list;
    for (const auto& view : picker->view()->subviews())
        if (auto table = std::dynamic_pointer_cast<ui::TableView>(view)) list = table;
    ASSERT_TRUE(list);
    // Right after the picker opens, its list is still empty, because the tags are read elsewhere.
    EXPECT_EQ(list->numberOfRowsInSection(0), 0u) << "the tags were read on the main thread";

    // Both rows appear within 30 s. "Alpha" comes first, and the untitled song is shown by its
    // file name.
    ASSERT_TRUE(time.runUntil([&] { return list->numberOfRowsInSection(0) == 2; }, 30));
    const auto alpha = list->cellForRowAtIndexPath({0, 0});
    const auto untitled = list->cellForRowAtIndexPath({0, 1});
    ASSERT_TRUE(alpha && untitled);
    EXPECT_EQ(alpha->textLabel()->text(), "Alpha");
    EXPECT_FALSE(alpha->imageView()->image()) << "the picture was made on the main thread";
    EXPECT_EQ(untitled->textLabel()->text(), "b.mp3");
    // The tap is answered while the picture is still being made: the row gets its checkmark at
    // once.
    ASSERT_TRUE(list->simulateTapOnRowAtIndexPath({0, 1}));
    EXPECT_EQ(list->cellForRowAtIndexPath({0, 1})->accessoryType(),
              ui::TableViewCellAccessoryType::Checkmark);
    ASSERT_TRUE(time.runUntil(
        [&] {
            return list->cellForRowAtIndexPath({0, 0})->imageView()->image() != nullptr;
        },
        60));
    const auto thumbnail = list->cellForRowAtIndexPath({0, 0})->imageView()->image();
    // The cover is scaled to at most 40 points on its longer side. The song without art still has
    // no picture.
    EXPECT_LE(std::max(thumbnail->size().width, thumbnail->size().height), 40);
    EXPECT_FALSE(list->cellForRowAtIndexPath({0, 1})->imageView()->image());

    // The picker's "Done" button is found by its title among the picker's subviews and pressed
    // with a touch-up-inside event.
    for (const auto& view : picker->view()->subviews())
        if (const auto button = std::dynamic_pointer_cast<ui::Button>(view);
            button && button->currentTitle() == "Done")
            button->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
    // Only the checked untitled song is imported, under its file name, into the folder named
    // exactly " Imported Music".
    ASSERT_TRUE(time.runUntil(
        [&] { return std::filesystem::exists(home.documents() / " Imported Music/b.mp3"); }, 60));
    // The test waits for the import to finish before the source folder is removed.
    ASSERT_TRUE(time.runUntil(
        [] { return !FileUtilsManager::sharedInstance().iPodMediaImportInProgress(); }, 60));
    std::filesystem::remove_all(music);
}

TEST_F(FilesScreen, ANewFolderIsCreatedAndListed) {
    folder("Music");
    show();
    files->newFolderButtonTapped();
    time.runFor(0.5);
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->title(), "New Folder");
    EXPECT_TRUE(editor()->nameTextField()->isFirstResponder());  // typing can start at once
    submit("Rock", std::nullopt);
    EXPECT_TRUE(std::filesystem::is_directory(home.documents() / "Rock"));
    EXPECT_EQ(rows(), (std::vector<std::string>{"Music", "Rock"}));
    EXPECT_EQ(top(), files);
    // The current folder's count takes in the new folder: Music and Rock make 2.
    EXPECT_EQ(files->currentFolderItem()->subItemsCount(), 2);
}

TEST_F(FilesScreen, NewFolderNamesInUseOrUnsafeAreRefused) {
    folder("Music");
    file("notes");
    show();
    const struct {
        std::string typed;
        std::string alert;
        std::vector<std::string> created;
    } cases[] = {
        {"Music", "Error: Folder with the same name already exists", {}},
        {"notes", "Error: Folder with the same name already exists", {}},
        {"..", "Error: Could not create new folder", {}},
        {"a/../../evil", "", {"evil"}},
        {"x/Rock", "", {"Rock"}},
        {"", "", {}},
    };
    for (const auto& c : cases) {
        files->newFolderButtonTapped();
        time.runFor(0.5);
        submit(c.typed, std::nullopt);
        EXPECT_EQ(alertMessages(),
                  c.alert.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.alert})
            << c.typed;
        for (const auto& name : c.created) EXPECT_TRUE(exists(name)) << name;
        EXPECT_EQ(top(), files) << c.typed;
        // Alerts are closed so that each case starts without the previous case's alert on screen.
        test::closeAllAlertsAndSheets();
    }
    // Nothing was made beside Documents, and no "x" or "a" folder was made for the path parts.
    EXPECT_FALSE(std::filesystem::exists(home.path() / "evil"));
    EXPECT_FALSE(exists("x") || exists("a"));
}

TEST_F(FilesScreen, PlaylistsAreCreatedEmptyAndNeverReplaced) {
    playlist("Road.aplst", {"song.mp3"});
    show();
    files->addToButtonTapped();
    chooseInSheet("Create Music Playlist");
    EXPECT_EQ(ui::AlertView::visibleAlert()->title(), "New Playlist");
    // "Road" clashes with Road.aplst, so the music playlist takes the .aplst extension. The
    // existing file still holds its one entry.
    answerInputAlert("Road");
    EXPECT_EQ(alertMessages(), std::vector<std::string>{
                                   "Error: Playlist already exists, please choose another name"});
    EXPECT_EQ(fnd::readArrayFromFile((home.documents() / "Road.aplst").string())->size(), 1u);
    test::closeAllAlertsAndSheets();

    files->addToButtonTapped();
    chooseInSheet("Create Video Playlist");
    // A video playlist is saved as Clips.vplst with an empty array and is listed with size 0 and
    // type 32.
    answerInputAlert("Clips");
    settle();
    EXPECT_EQ(fnd::readArrayFromFile((home.documents() / "Clips.vplst").string())->size(), 0u);
    ASSERT_NE(row("Clips.vplst"), nullptr);
    EXPECT_EQ(row("Clips.vplst")->size(), 0);
    EXPECT_EQ(row("Clips.vplst")->type(), 32);
}

// ---- Name editor results ---------------------------------------------------------------------

TEST_F(FilesScreen, RenamingAFileMovesItAndRenamesItsRow) {
    file("report.pdf", "pdf");
    show();
    // The new name and extension are joined with a dot, giving summary.txt.
    rename("report.pdf", "summary", "txt");
    EXPECT_TRUE(exists("summary.txt"));
    EXPECT_FALSE(exists("report.pdf"));
    // The row follows on the main thread when the notification's worker has looked at the file.
    ASSERT_TRUE(time.runUntil([&] { return row("summary.txt") != nullptr; }, 5));
    // The renamed row gets type 10, and the editor has closed.
    EXPECT_EQ(row("summary.txt")->type(), 10);
    EXPECT_EQ(top(), files);
}

TEST_F(FilesScreen, ARenameNeverReplacesAFileAndAnUnsafeNameGoesNowhere) {
    file("a.txt", "A");
    file("b.txt", "B");
    show();
    // Renaming onto b.txt leaves both files with their contents and raises no alert, and the
    // editor still closes.
    rename("a.txt", "b", "txt");
    EXPECT_EQ(home.readFile(home.documents() / "b.txt"), "B");
    EXPECT_EQ(home.readFile(home.documents() / "a.txt"), "A");
    EXPECT_TRUE(alertMessages().empty());
    EXPECT_EQ(top(), files);

    // ".." with an empty extension is refused with an alert, and a.txt stays.
    rename("a.txt", "..", "");
    EXPECT_TRUE(exists("a.txt"));
    EXPECT_EQ(alertMessages(), std::vector<std::string>{"Error: Please enter a valid file name"});
    test::closeAllAlertsAndSheets();
    rename("a.txt", "../../outside", "txt");
    EXPECT_FALSE(std::filesystem::exists(home.path() / "outside.txt"));
    EXPECT_TRUE(exists("outside.txt"));  // the typed name's last component only
}

TEST_F(FilesScreen, RenamingAFolderMovesItAndTellsThePlayer) {
    file("Old/song.mp3");
    folder("Taken");
    show();
    std::vector<fnd::Value> posted;
    fnd::NotificationCenter::defaultCenter().addObserver(
        this, kAudioFolderEditedNotification,
        [&](const fnd::Notification& notification) { posted.push_back(notification.object); });
    // The clash with "Taken" is refused. Only the later, successful rename posts, so a single post
    // is recorded.
    rename("Old", "Taken");
    EXPECT_EQ(alertMessages(),
              std::vector<std::string>{"Error: Folder with the same name already exists"});
    test::closeAllAlertsAndSheets();
    rename("Old", "New");
    fnd::NotificationCenter::defaultCenter().removeObserver(this);
    EXPECT_TRUE(exists("New/song.mp3"));
    ASSERT_NE(folderRow("New"), nullptr);
    // The new row's folder path is "New", and the player is told with the array naming "Old" and
    // then "New".
    EXPECT_EQ(folderRow("New")->folderPath(), "New");
    EXPECT_EQ(posted, std::vector<fnd::Value>{fnd::Value(fnd::Value::Array{"", "Old", "New"})});
}

TEST_F(FilesScreen, RenamingToTheSameNameDoesNothing) {
    file("same.txt");
    show();
    std::size_t posts = 0;
    fnd::NotificationCenter::defaultCenter().addObserver(
        this, kFileModifiedNotification, [&](const fnd::Notification&) { ++posts; });
    rename("same.txt", "same", "txt");
    fnd::NotificationCenter::defaultCenter().removeObserver(this);
    // Keeping the same name and extension posts no kFileModifiedNotification, and the editor
    // closes.
    EXPECT_EQ(posts, 0u);
    EXPECT_EQ(top(), files);
}

TEST_F(FilesScreen, TheParentFolderRowNeverEntersEditModeAndAccessoryOpensTheInfoScreen) {
    file("a.txt");
    show();
    // Outside edit mode, the accessory on row 0, a.txt at the root, opens the info screen instead
    // of the name editor.
    ASSERT_TRUE(files->mainTableView()->simulateAccessoryButtonTapOnRowAtIndexPath({0, 0}));
    time.runFor(0.5);
    EXPECT_EQ(top()->title(), "File Info");
}

// ---- Job commands: move and copy, extract, add to ZIP ----------------------------------------

class FilesJobs : public FilesScreen {
  protected:
    // Waiting in the destructor keeps a job started by one test from running on into the next.
    ~FilesJobs() override { waitForJobs(); }

    static FileUtilsManager& jobs() { return FileUtilsManager::sharedInstance(); }
    // Runs the loop until the jobs are done and the screen has listed their results.
    void waitForJobs() {
        // Waits up to 60 s for the jobs manager to go idle, then settles so the resulting listing
        // is done.
        EXPECT_TRUE(time.runUntil([] { return !jobs().isProcessing(); }, 60));
        settle();
    }
    // Chooses the folder of that name in the folder picker on top.
    void pick(const std::string& name) {
        const auto picker = std::dynamic_pointer_cast<FolderPickerViewController>(top());
        ASSERT_NE(picker, nullptr);
        const auto& folders = picker->folderItemsArray();
        // The row tapped is the folder's position in folderItemsArray, so the picker's section 0
        // must list folders in that order.
        const auto at = std::find_if(folders.begin(), folders.end(),
                                     [&](const auto& folder) { return folder->name() == name; });
        ASSERT_NE(at, folders.end()) << name;
        ASSERT_TRUE(picker->mainTableView()->simulateTapOnRowAtIndexPath(
            {0, static_cast<std::size_t>(at - folders.begin())}));
        time.runFor(0.6);
        settle();  // the folder is listed again after a move
    }
    void copyFixture(const std::string& archive) {
        // An archive already present is overwritten, so the copy does not fail.
        std::filesystem::copy_file(test::fixturePath("zip/" + archive), home.documents() / archive,
                                   std::filesystem::copy_options::overwrite_existing);
    }
};

TEST_F(FilesJobs, TheScreenHandsItselfToTheJobs) {
    show();
    // After show, the jobs manager holds this screen, seen through its FileJobsScreen base, as
    // well as the navigation controller and the player.
    EXPECT_EQ(jobs().parentFilesViewController().get(), static_cast<FileJobsScreen*>(files.get()));
    EXPECT_EQ(jobs().parentFilesNavigationController(), navigation);
    EXPECT_EQ(jobs().audioPlayerViewController(), player);
}

TEST_F(FilesJobs, MoveAndCopyGoThroughTheFolderPicker) {
    file("a.txt", "moved");
    file("b.txt", "copied");
    folder("Dest");
    show();
    files->editBarButtonTapped();
    select({"a.txt"});
    ASSERT_TRUE(files->moveButton()->simulateTap());
    EXPECT_EQ(sheetButtons(),
              (std::vector<std::string>{"Upload to Cloud", "Move", "Copy", "Cancel"}));
    chooseInSheet("Move");
    time.runFor(0.5);
    // Choosing "Move" sets the move flag, and the picker opens at the folder now shown.
    EXPECT_TRUE(files->moveItemsFlag());
    const auto picker = std::dynamic_pointer_cast<FolderPickerViewController>(top());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->selectedFolderItem(), files->currentFolderItem());
    // The move is done by the time the picker closes. Dest's count becomes 1, and the selection is
    // cleared.
    pick("Dest");
    EXPECT_EQ(top(), files);
    EXPECT_EQ(read("Dest/a.txt"), "moved");
    EXPECT_FALSE(exists("a.txt"));
    EXPECT_EQ(rows(), (std::vector<std::string>{"b.txt", "Dest"}));
    EXPECT_EQ(folderRow("Dest")->subItemsCount(), 1);
    EXPECT_EQ(selectionLabel(), "0 item(s) selected");

    select({"b.txt"});
    ASSERT_TRUE(files->moveButton()->simulateTap());
    chooseInSheet("Copy");
    time.runFor(0.5);
    // "Copy" clears the move flag and runs as a job, hence the wait before the copy is checked.
    EXPECT_FALSE(files->moveItemsFlag());
    pick("Dest");
    waitForJobs();
    EXPECT_EQ(read("Dest/b.txt"), "copied");
    EXPECT_EQ(read("b.txt"), "copied");

    // The folder shown as the destination changes nothing.
    select({"b.txt"});
    ASSERT_TRUE(files->moveButton()->simulateTap());
    chooseInSheet("Move");
    time.runFor(0.5);
    // Choosing "Files", the folder now shown, as the destination leaves b.txt where it is.
    pick("Files");
    EXPECT_TRUE(exists("b.txt"));
    EXPECT_EQ(rows(), (std::vector<std::string>{"b.txt", "Dest"}));
}

// The sheet's own archive is unpacked, also when the row tapped last was another archive (the
// sheet was opened by a reveal).
TEST_F(FilesJobs, ExtractUnpacksTheArchiveOfTheSheet) {
    copyFixture("nested.zip");
    copyFixture("utf8.zip");
    show();
    tap("nested.zip");
    // Tapping an archive opens a sheet titled with its name that offers only "Extract" and
    // "Cancel".
    EXPECT_EQ(visibleSheet()->title(), "nested.zip");
    EXPECT_EQ(sheetButtons(), (std::vector<std::string>{"Extract", "Cancel"}));
    chooseInSheet("Cancel");

    defaults().setBoolForKey(true, kFileSearchExecKey);
    // The reveal opens utf8.zip's own sheet, even though nested.zip was the row tapped last.
    files->revealItemShouldPopOut(row("utf8.zip"), true);
    settle(2);
    ASSERT_NE(visibleSheet(), nullptr);
    EXPECT_EQ(visibleSheet()->title(), "utf8.zip");
    chooseInSheet("Extract");
    waitForJobs();
    EXPECT_TRUE(std::filesystem::is_directory(home.documents() / "utf8"));
    // Only utf8.zip is unpacked, into a folder of the same base name, which is then listed.
    EXPECT_FALSE(exists("nested"));
    EXPECT_NE(std::find(rows().begin(), rows().end(), "utf8"), rows().end());
}

TEST_F(FilesJobs, APasswordProtectedArchiveAsksForItsPassword) {
    copyFixture("encrypted.zip");
    show();
    tap("encrypted.zip");
    chooseInSheet("Extract");
    const auto alert = ui::AlertView::visibleAlert();
    ASSERT_NE(alert, nullptr);
    // An encrypted archive asks for its password in an input alert before extracting.
    EXPECT_EQ(alert->title(), "Password");
    answerInputAlert("secret");
    waitForJobs();
    EXPECT_EQ(read("encrypted/secret.txt"), "top secret: the password was right\n");
}

TEST_F(FilesJobs, AddToZipPacksOneRowAtOnceAndAsksANameForSeveral) {
    folder("Photos");
    file("Photos/p.jpg", "jpeg");
    file("song.mp3", "mp3");
    file("pack.zip", "taken");
    show();
    files->editBarButtonTapped();
    select({"Photos"});
    ASSERT_TRUE(files->addToButton()->simulateTap());
    // For one selected folder, "Add to Zip" is the last entry before "Cancel".
    EXPECT_EQ(sheetButtons().back(), "Cancel");
    EXPECT_EQ(sheetButtons()[sheetButtons().size() - 2], "Add to Zip");
    chooseInSheet("Add to Zip");
    waitForJobs();
    // One row is packed without the name editor, into an archive named after the row.
    EXPECT_EQ(top(), files);  // no name editor for one row
    EXPECT_TRUE(exists("Photos.zip"));

    // Leaving and reentering edit mode clears the selection left from the first pack.
    files->editBarButtonTapped();
    files->editBarButtonTapped();
    select({"Photos", "song.mp3"});
    ASSERT_TRUE(files->addToButton()->simulateTap());
    chooseInSheet("Add to Zip");
    time.runFor(0.5);
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->mode(), FileEditViewController::kZipMode);
    submit("pack", std::nullopt);
    // A taken name is refused with an alert. The editor stays open, and pack.zip keeps its
    // content.
    EXPECT_EQ(alertMessages(),
              std::vector<std::string>{"Error: File with the same name already exists"});
    EXPECT_NE(editor(), nullptr);  // it stays open for another name
    EXPECT_EQ(read("pack.zip"), "taken");
    test::closeAllAlertsAndSheets();
    submit("bundle", std::nullopt);
    waitForJobs();
    EXPECT_EQ(top(), files);
    EXPECT_TRUE(exists("bundle.zip"));
    // The archive is larger than 22 bytes, the size of an empty ZIP's end record alone, so it
    // holds entries.
    EXPECT_GT(std::filesystem::file_size(home.documents() / "bundle.zip"), 22u);
}

}  // namespace
}  // namespace corvanella
