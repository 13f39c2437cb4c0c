// The row cells, the file info screen and the name editor.
#include <gtest/gtest.h>

#include "core/settings/RemoteOptions.h"
#include "core/settings/SettingsManager.h"
#include "core/util/UtilitiesManager.h"
#include "filemanager/FileDetailViewController.h"
#include "filemanager/FileEditViewController.h"
#include "filemanager/FilesTableViewCell.h"
#include "filemanager/viewers/TVOutViewController.h"
#include "media/playlists/PlayListItem.h"
#include "media/playlists/PlayListPickerViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/URL.h"
#include "platform/services/DocumentInteractionController.h"
#include "platform/services/MailComposeViewController.h"
#include "platform/services/PhotoLibrary.h"
#include "platform/services/SharingActivityIndicator.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/SegmentedControl.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/TextField.h"
#include "platform/webkit/ScriptedEngine.h"
#include "tests/filemanager/FilesFixture.h"

namespace corvanella {
namespace {

namespace fnd = platform::fnd;
namespace ui = platform::ui;
namespace services = platform::services;

// A name ending in ".download" takes the type of the name without that suffix and is flagged as
// being downloaded; "song.mp3.download" is typed as an mp3.
std::shared_ptr<FileItem> fileRecord(const std::string& name, std::int64_t size = 0,
                                     const std::string& folder = "") {
    auto item = std::make_shared<FileItem>();
    item->setName(name);
    item->setFolderPath(folder);
    item->setSize(size);
    item->setType(FileManager::getFileTypeForExtension(fnd::pathExtension(
        name.ends_with(".download") ? fnd::stringByDeletingPathExtension(name) : name)));
    item->setIsBeingDownloadedFlag(name.ends_with(".download"));
    return item;
}

// The sub-item count is set directly, so cells can show it without any listing.
std::shared_ptr<FolderItem> folderRecord(const std::string& name, std::int32_t count,
                                         const std::string& path) {
    auto item = std::make_shared<FolderItem>();
    item->setName(name);
    item->setSubItemsCount(count);
    item->setFolderPath(path);
    return item;
}

// ---- Cells -----------------------------------------------------------------------------------

class Cells : public test::FilesScreenTest {};

// The detail line depends on the kind of record. Folders count items, singular only at 1, so 0
// reads "0 item". An .aplst shows its size as songs and a .vplst as videos, with no singular ("1
// videos"). Any other file shows its size: 2048 bytes is "2.00 KB". Order 0 hides the date line.
TEST_F(Cells, TheDetailLineFollowsTheRecordAndTheOrder) {
    const auto cell = FilesTableViewCell::make();
    const struct {
        FileRecord record;
        std::string size;
    } cases[] = {
        {folderRecord("A", 0, "A"), "0 item"},      {folderRecord("A", 1, "A"), "1 item"},
        {folderRecord("A", 2, "A"), "2 items"},     {fileRecord("mix.aplst", 12), "12 songs"},
        {fileRecord("clips.vplst", 1), "1 videos"}, {fileRecord("a.txt", 2048), "2.00 KB"},
    };
    for (const auto& c : cases) {
        cell->setItemWithArrangeFilesByIndex(c.record, 0);
        EXPECT_EQ(cell->fileSizeLabel()->text(), c.size);
        EXPECT_TRUE(cell->dateLabel()->hidden());
        EXPECT_EQ(cell->accessoryType(), ui::TableViewCellAccessoryType::DetailDisclosureButton);
    }
    auto dated = fileRecord("a.txt");
    // The dates differ by one second, so the label shows which one was picked.
    dated->setDateCreated(fnd::Date::fromUnixSeconds(1457359509));
    dated->setDateModified(fnd::Date::fromUnixSeconds(1457359510));
    // Order 2 shows the created date and order 1 the modified date, both in GMT.
    cell->setItemWithArrangeFilesByIndex(dated, 2);
    EXPECT_EQ(cell->dateLabel()->text(), "Created: Mon, 07 Mar 2016 14:05:09 GMT");
    cell->setItemWithArrangeFilesByIndex(dated, 1);
    EXPECT_EQ(cell->dateLabel()->text(), "Modified: Mon, 07 Mar 2016 14:05:10 GMT");
    EXPECT_FALSE(cell->dateLabel()->hidden());
    // With no record, the name is empty and there is no accessory.
    cell->setItemWithArrangeFilesByIndex(std::nullopt, 0);
    EXPECT_EQ(cell->fileNameLabel()->text(), "");
    EXPECT_EQ(cell->accessoryType(), ui::TableViewCellAccessoryType::None);
}

// A file still being downloaded has grey text but the icon of its real type, taken from the name
// without ".download".
TEST_F(Cells, AFileADownloadStillWritesIsGreyWithTheIconOfItsType) {
    const auto cell = FilesTableViewCell::make();
    cell->setItemWithArrangeFilesByIndex(fileRecord("song.mp3.download"), 0);
    EXPECT_EQ(cell->fileNameLabel()->textColor(), ui::Color::grayColor());
    EXPECT_EQ(cell->iconImageView()->image(),
              FileManager::sharedInstance().getIconImageForFileType(7));
    cell->setItemWithArrangeFilesByIndex(fileRecord("song.mp3"), 0);
    EXPECT_EQ(cell->fileNameLabel()->textColor(), ui::Color::blackColor());
}

// In edit mode at width 320, the labels move right to x 40 and the edit accessory button becomes
// the accessory view. A selected record shows the selected image. Leaving edit mode undoes all
// three.
TEST_F(Cells, EditModeShiftsTheLabelsAndShowsTheSelectionMark) {
    const auto cell = FilesTableViewCell::make();
    auto record = fileRecord("a.txt");
    record->setIsCellSelectedFlag(true);
    cell->setItemWithArrangeFilesByIndex(record, 0);
    cell->setEditModeCellWidthAnimated(true, 320, false);
    EXPECT_EQ(cell->labelsContainerView()->frame().origin.x, 40);
    EXPECT_EQ(cell->editAccessoryButton()->alpha(), 1);
    EXPECT_EQ(cell->accessoryView(), cell->editAccessoryButton());
    EXPECT_FALSE(cell->selectionImageView()->hidden());
    EXPECT_EQ(cell->selectionImageView()->image(),
              UtilitiesManager::sharedInstance().cellSelectedImage());
    cell->setEditModeCellWidthAnimated(false, 320, false);
    EXPECT_EQ(cell->labelsContainerView()->frame().origin.x, 0);
    EXPECT_TRUE(cell->selectionImageView()->hidden());
    EXPECT_EQ(cell->accessoryView(), nullptr);

    // The ".." placeholder row says "Back to parent folder". It gets no accessory and no selection
    // mark, even in edit mode.
    auto parent = folderRecord("..", 0, "");
    parent->setIsDummyFlag(true);
    cell->setItemWithArrangeFilesByIndex(parent, 0);
    cell->setEditModeCellWidthAnimated(true, 320, false);
    EXPECT_EQ(cell->fileSizeLabel()->text(), "Back to parent folder");
    EXPECT_EQ(cell->accessoryType(), ui::TableViewCellAccessoryType::None);
    EXPECT_TRUE(cell->selectionImageView()->hidden());
}

// The now-playing mark shows only for a record whose name and folder match the player's song while
// the bar is playing or paused. A fresh record object is enough. Stopped, or the same name in
// another folder, hides the mark, and edit mode always hides it.
TEST_F(Cells, TheSongThePlayerHoldsIsMarkedWhilePlayingOrPaused) {
    const auto playing = fileRecord("song.mp3", 0, "Music");
    // Gives the player its queue and loads the song the cells compare against.
    player->mediaFileItemsArrayModified({playing});
    player->loadMusic();
    const auto cell = FilesTableViewCell::make();
    const struct {
        std::shared_ptr<FileItem> record;
        int state;
        bool marked;
    } cases[] = {
        {fileRecord("song.mp3", 0, "Music"), GlobalMusicPlayer::kPlaying, true},
        {fileRecord("song.mp3", 0, "Music"), GlobalMusicPlayer::kPaused, true},
        {fileRecord("song.mp3", 0, "Music"), GlobalMusicPlayer::kStopped, false},
        {fileRecord("song.mp3", 0, "Other"), GlobalMusicPlayer::kPlaying, false},
    };
    // The bar's state is read through the player, so it is attached before the cases set it.
    player->setGlobalMusicPlayer(bar);
    for (const auto& c : cases) {
        bar->setPlayingState(c.state);
        cell->setItemWithArrangeFilesByIndex(c.record, 0);
        cell->setEditModeCellWidthAnimated(false, 320, false);
        EXPECT_EQ(!cell->nowPlayingImageView()->hidden(), c.marked) << c.state;
        cell->setEditModeCellWidthAnimated(true, 320, false);
        EXPECT_TRUE(cell->nowPlayingImageView()->hidden());
    }
}

// The path label reads "Files", followed by the item's folder when it has one. A placeholder
// folder leaves the name empty and shows no icon.
TEST_F(Cells, SearchResultsReadTheirFolder) {
    const auto cell = FilesSearchTableViewCell::make();
    cell->setItem(FileRecord(fileRecord("a.mp3", 10)));
    EXPECT_EQ(cell->pathLabel()->text(), "Files");
    EXPECT_EQ(cell->sizeLabel()->text(), "10 Bytes");
    cell->setItem(FileRecord(fileRecord("b.mp3", 0, "Music/Rock")));
    EXPECT_EQ(cell->pathLabel()->text(), "Files/Music/Rock");
    cell->setItem(FileRecord(folderRecord("Rock", 3, "Music/Rock")));
    EXPECT_EQ(cell->pathLabel()->text(), "Files/Music/Rock");
    EXPECT_EQ(cell->sizeLabel()->text(), "3 items");
    // A dummy folder stands for a row that is not a real item.
    auto placeholder = std::make_shared<FolderItem>();
    placeholder->setIsDummyFlag(true);
    cell->setItem(FileRecord(placeholder));
    EXPECT_EQ(cell->fileNameLabel()->text(), "");
    EXPECT_EQ(cell->iconImageView()->image(), nullptr);
}

// ---- File info -------------------------------------------------------------------------------

class FileInfo : public test::FilesScreenTest {
  protected:
    // The fake services keep class-wide records, so they are emptied before each case.
    FileInfo() {
        services::MailComposeViewController::removeAllSentMessages();
        services::DocumentInteractionController::removeAllApplications();
        services::DocumentInteractionController::removeAllHandOvers();
        services::PhotoLibrary::removeAllSavedPhotos();
    }
    // Wi-Fi mode is a shared setting, so it goes back to 0 after the case.
    ~FileInfo() override { SettingsManager::sharedManager().setWiFiMode(0); }
    // Taps the detail button on the row of `name` and lets the push finish. It returns the info
    // screen, or null if another screen is on top.
    std::shared_ptr<FileDetailViewController> open(const std::string& name) {
        if (!files->isViewLoaded()) show();
        EXPECT_TRUE(
            files->mainTableView()->simulateAccessoryButtonTapOnRowAtIndexPath({0, indexOf(name)}));
        // Half a second lets the push complete before the top screen is read.
        time.runFor(0.5);
        return std::dynamic_pointer_cast<FileDetailViewController>(top());
    }
    // Section 1 holds the actions; section 0 holds the name row.
    static std::vector<std::string> actions(const FileDetailViewController& info) {
        return info.fileDetailOptionsArray().at(1);
    }
    // Taps the row of `action` in section 1; a missing action fails the test.
    void choose(FileDetailViewController& info, const std::string& action) {
        const auto rows = actions(info);
        const auto at = std::find(rows.begin(), rows.end(), action);
        ASSERT_NE(at, rows.end()) << action;
        ASSERT_TRUE(info.mainTableView()->simulateTapOnRowAtIndexPath(
            {1, static_cast<std::size_t>(at - rows.begin())}));
    }
};

// Each kind of file gets its own action list. A folder's info has only its name row, no actions,
// and the title "File Info".
TEST_F(FileInfo, EachTypeGroupOffersItsActions) {
    file("photo.gif");
    file("song.mp3");
    file("clip.mov");
    file("notes.txt");
    folder("Folder");
    show();
    const std::string openIn = "Open with / AirDrop";
    const std::string upload = "Upload to Cloud";
    EXPECT_EQ(actions(*open("photo.gif")),
              (std::vector<std::string>{"Email", "Add to Photos", openIn, upload}));
    // Popping between opens makes each open start from the list.
    navigation->popViewControllerAnimated(false);
    EXPECT_EQ(actions(*open("song.mp3")),
              (std::vector<std::string>{"Email", "Add to Playlist", openIn, upload}));
    navigation->popViewControllerAnimated(false);
    EXPECT_EQ(actions(*open("clip.mov")),
              (std::vector<std::string>{"Email", "Add to Playlist", "Open with TV-Out",
                                        "Add Video to Photos", openIn, upload}));
    navigation->popViewControllerAnimated(false);
    const auto folderInfo = open("Folder");
    EXPECT_EQ(folderInfo->fileDetailOptionsArray().at(0), std::vector<std::string>{"Folder"});
    EXPECT_TRUE(actions(*folderInfo).empty());
    EXPECT_EQ(folderInfo->title(), "File Info");
}

// The short remote option drops Email and the upload from every list: photo keeps Add to Photos
// and Open with, song keeps Add to Playlist, video keeps Add to Playlist and TV-Out, and text
// keeps only Open with.
TEST_F(FileInfo, RemoteOption2ShortensEveryTypeGroupsList) {
    SettingsManager::sharedManager().setWiFiMode(RemoteOptions::kShortFileActionList);
    file("photo.gif");
    file("song.mp3");
    file("clip.mov");
    file("notes.txt");
    show();
    const std::string openIn = "Open with / AirDrop";
    EXPECT_EQ(actions(*open("photo.gif")), (std::vector<std::string>{"Add to Photos", openIn}));
    navigation->popViewControllerAnimated(false);
    EXPECT_EQ(actions(*open("song.mp3")), std::vector<std::string>{"Add to Playlist"});
    navigation->popViewControllerAnimated(false);
    EXPECT_EQ(actions(*open("clip.mov")),
              (std::vector<std::string>{"Add to Playlist", "Open with TV-Out"}));
    navigation->popViewControllerAnimated(false);
    EXPECT_EQ(actions(*open("notes.txt")), std::vector<std::string>{openIn});
}

// The name row is the label's height plus 24. A 60-letter name wraps at 280 points wide in
// portrait and 440 in landscape. Action rows are 44 high, and the name row cannot be selected.
TEST_F(FileInfo, TheNameRowIsAsHighAsItsTextAndTakesNoTaps) {
    file(std::string(60, 'n') + ".txt");
    const auto info = open(std::string(60, 'n') + ".txt");
    EXPECT_EQ(info->tableViewHeightForRowAtIndexPath(*info->mainTableView(), {0, 0}),
              info->fileNameLabelSize().height + 24);
    EXPECT_GT(info->fileNameLabelSize().height, 20);  // two lines at 280 points
    EXPECT_EQ(info->fileNameLabelSize().width, 280);
    EXPECT_EQ(info->tableViewHeightForRowAtIndexPath(*info->mainTableView(), {1, 0}), 44);
    EXPECT_FALSE(info->tableViewWillSelectRowAtIndexPath(*info->mainTableView(), {0, 0}));
    // Turning to landscape widens the name label.
    info->setCurrentOrientation(ui::InterfaceOrientation::LandscapeLeft);
    EXPECT_EQ(info->fileNameLabelSize().width, 440);
}

// 14,999,999 bytes is attached and 15,000,000 is refused, so the limit is below 15,000,000 bytes
// counted in decimal. A refusal shows an alert and presents no composer.
TEST_F(FileInfo, MailCarriesTheFileUnder15MB) {
    file("small.bin", std::string(14'999'999, 's'));
    file("large.bin", std::string(15'000'000, 'l'));
    show();
    auto info = open("large.bin");
    choose(*info, "Email");
    EXPECT_EQ(alertMessages(),
              std::vector<std::string>{
                  "Cannot Email File: The maximum size of a file attachment is 15 MB."});
    // Refused: no composer is presented.
    EXPECT_EQ(info->presentedViewController(), nullptr);
    test::closeAllAlertsAndSheets();
    navigation->popViewControllerAnimated(false);

    info = open("small.bin");
    choose(*info, "Email");
    const auto composer = std::dynamic_pointer_cast<services::MailComposeViewController>(
        info->presentedViewController());
    ASSERT_NE(composer, nullptr);
    // Sending and half a second of time close the composer; one message carries the whole file
    // under its own name.
    ASSERT_TRUE(composer->simulateSend());
    time.runFor(0.5);
    EXPECT_EQ(info->presentedViewController(), nullptr);
    const auto sent = services::MailComposeViewController::sentMessages();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent.front().attachments.size(), 1u);
    EXPECT_EQ(sent.front().attachments.front().fileName, "small.bin");
    EXPECT_EQ(sent.front().attachments.front().data.size(), 14'999'999u);
}

// The size the listing gave is out of date once the file grows (over WebDAV, say): the file
// is measured when it is read.
TEST_F(FileInfo, AFileThatGrewAfterItWasListedIsMeasuredWhenRead) {
    // Listed at 11 bytes, then grown on disk to 15,000,000 and to 400,000,000 bytes without
    // listing it again. Both sizes are refused, which shows that the limit is checked against the
    // size measured at the tap.
    file("grown.bin", "eleven byte");
    show();
    const auto info = open("grown.bin");
    // resize_file changes the size without the test writing any data.
    for (const auto size : {std::uintmax_t{15'000'000}, std::uintmax_t{400'000'000}}) {
        std::filesystem::resize_file(home.documents() / "grown.bin", size);
        choose(*info, "Email");
        EXPECT_EQ(alertMessages(),
                  std::vector<std::string>{
                      "Cannot Email File: The maximum size of a file attachment is 15 MB."})
            << size;
        EXPECT_EQ(info->presentedViewController(), nullptr);
        test::closeAllAlertsAndSheets();
    }
}

// With no application for the type, an info alert appears. Once a txt reader and a pdf viewer are
// installed, the menu offers only the reader. Choosing it hands over notes.txt, clears the
// controller and the sharing indicator, and pauses a playing player.
TEST_F(FileInfo, OpenInHandsTheFileToAnApplicationThatTakesIt) {
    file("notes.txt");
    show();
    auto info = open("notes.txt");
    choose(*info, "Open with / AirDrop");
    EXPECT_EQ(
        alertMessages(),
        std::vector<std::string>{"Info: No applications were found on your device which could open "
                                 "this file."});
    test::closeAllAlertsAndSheets();

    // Only "Reader" takes txt, so only it may be offered.
    services::DocumentInteractionController::installApplication("Reader", {"txt"});
    services::DocumentInteractionController::installApplication("Viewer", {"pdf"});
    choose(*info, "Open with / AirDrop");
    const auto menu = services::DocumentInteractionController::visibleMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->menuApplications(), std::vector<std::string>{"Reader"});
    // Playing at the moment of the hand-over, to show that it pauses.
    bar->setPlayingState(GlobalMusicPlayer::kPlaying);
    ASSERT_TRUE(menu->simulateChooseApplication("Reader"));
    EXPECT_EQ(info->documentInteractionController(), nullptr);
    EXPECT_EQ(services::SharingActivityIndicator::text(), std::nullopt);
    EXPECT_EQ(bar->playState(), GlobalMusicPlayer::kPaused);  // the player paused
    const auto handOvers = services::DocumentInteractionController::handOvers();
    ASSERT_EQ(handOvers.size(), 1u);
    EXPECT_EQ(fnd::lastPathComponent(handOvers.front().filePath), "notes.txt");
}

// TV-out with no external screen shows an error and stays on the info screen. With a 1920×1080
// screen connected, it pushes a TV-out screen for the file, which becomes the navigation delegate
// and loads the file's URL.
TEST_F(FileInfo, TVOutNeedsAnExternalScreenAndShowsTheFileThere) {
    const auto engine = platform::web::ScriptedEngine::install();
    file("clip.mov", "movie");
    show();
    const auto info = open("clip.mov");
    choose(*info, "Open with TV-Out");
    EXPECT_EQ(alertMessages(), std::vector<std::string>{"Error: No output TV device detected"});
    EXPECT_EQ(top(), info);
    test::closeAllAlertsAndSheets();

    const auto tv = ui::Screen::simulateConnectExternalScreen({1920, 1080});
    choose(*info, "Open with TV-Out");
    time.runFor(0.5);
    const auto screen = std::dynamic_pointer_cast<TVOutViewController>(top());
    // Disconnected once the screen is pushed; the pushed screen is still checked below.
    ui::Screen::simulateDisconnectExternalScreen(tv);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->fileItem()->name(), "clip.mov");
    EXPECT_EQ(screen->title(), "clip.mov");
    EXPECT_EQ(navigation->delegate(), screen.get());
    ASSERT_NE(engine->lastPage(), nullptr);
    // The page loads the file URL built from the row's real file path.
    EXPECT_EQ(engine->lastPage()->loads,
              std::vector<std::string>{
                  fnd::URL::fileURLWithPath(row("clip.mov")->getRealFilePath()).absoluteString()});
    // Back on the info screen, which takes the navigation's delegate away from it.
    navigation->popViewControllerAnimated(false);
    // After the pop, the delegate is cleared and the page is given a near-empty HTML document
    // exactly once.
    time.runFor(0.5);
    EXPECT_EQ(top(), info);
    EXPECT_EQ(navigation->delegate(), nullptr);
    ASSERT_EQ(engine->lastPage()->htmlLoads.size(), 1u);
    EXPECT_EQ(engine->lastPage()->htmlLoads[0].first, "<HTML> </HTML>");
    // The engine is shared, so it is shut down before the next case.
    platform::web::WebEngine::shutdownShared();
}

TEST_F(FileInfo, PhotosAndVideosGoToTheAlbum) {
    // pic.png gets the bytes of a bundled image, so it reads as a real picture.
    home.writeFile("Documents/pic.png",
                   std::string(ui::Image::imageNamed("playlist.png")->data().begin(),
                               ui::Image::imageNamed("playlist.png")->data().end()));
    file("clip.mov", "movie");
    show();
    choose(*open("pic.png"), "Add to Photos");
    navigation->popViewControllerAnimated(false);
    choose(*open("clip.mov"), "Add Video to Photos");
    time.runFor(0.1);
    const auto saved = services::PhotoLibrary::savedPhotos();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].kind, services::SavedPhoto::Kind::Image);
    EXPECT_EQ(saved[1].kind, services::SavedPhoto::Kind::Video);
    // The video is saved in order after the image, with the 5 bytes of "movie".
    EXPECT_EQ(saved[1].bytes, 5u);
}

// ---- Name editor -----------------------------------------------------------------------------

struct Submitted : FileEditViewControllerDelegate {
    // Records each submission as "name|extension", so one string shows both parts.
    std::vector<std::string> texts;
    void fileEditViewControllerNewItemNameNewItemExtensionForItem(FileEditViewController&,
                                                                  const std::string& name,
                                                                  const std::string& extension,
                                                                  const FileRecord&) override {
        texts.push_back(name + "|" + extension);
    }
};

class NameEditor : public test::FilesHomeTest {
  protected:
    // Sets the delegate before the item and mode, then runs viewWillAppear and layout as a
    // presentation would. The default mode is 0.
    std::shared_ptr<FileEditViewController> edit(FileRecord record, std::int32_t mode = 0) {
        auto editor = std::make_shared<FileEditViewController>();
        editor->view();
        editor->setDelegate(delegate);
        editor->setItem(std::move(record));
        editor->setMode(mode);
        editor->viewWillAppear(false);
        editor->mainTableView()->layoutIfNeeded();
        return editor;
    }
    std::shared_ptr<Submitted> delegate = std::make_shared<Submitted>();
};

// A file name is split at its last dot: "archive.tar.gz" gives "archive.tar" and "gz". A name
// whose only dot leads, like ".profile", or one with no dot, keeps the whole name and an empty
// extension. Clearing the extension and returning submits "report|".
TEST_F(NameEditor, AFileIsEditedAsNameAndExtension) {
    const struct {
        std::string name, first, second;
    } cases[] = {{"report.pdf", "report", "pdf"},
                 {"archive.tar.gz", "archive.tar", "gz"},
                 {".profile", ".profile", ""},
                 {"README", "README", ""}};
    for (const auto& c : cases) {
        const auto editor = edit(fileRecord(c.name));
        EXPECT_EQ(editor->title(), "Edit Name");
        EXPECT_EQ(editor->nameTextField()->text(), c.first) << c.name;
        EXPECT_EQ(editor->extensionTextField()->text(), c.second) << c.name;
        EXPECT_FALSE(editor->fileEditNameFooterView()->hidden());
    }
    const auto editor = edit(fileRecord("report.pdf"));
    editor->extensionTextField()->setText("");
    editor->textFieldShouldReturn(*editor->extensionTextField());
    EXPECT_EQ(delegate->texts, std::vector<std::string>{"report|"});
}

// An empty file name shows an alert and does not reach the delegate.
TEST_F(NameEditor, AnEmptyFileNameIsRefusedAndTheEditorStays) {
    const auto editor = edit(fileRecord("report.pdf"));
    editor->nameTextField()->setText("");
    editor->textFieldShouldReturn(*editor->nameTextField());
    EXPECT_TRUE(delegate->texts.empty());
    EXPECT_EQ(alertMessages(), std::vector<std::string>{"Error: Please enter a valid file name"});
}

// A new folder has one section, a "Folder Name" placeholder and no footer, and its empty name goes
// through as "|". An existing folder is edited by name. Zip mode on an empty file record titles
// the editor "New Zip File" and submits "zip" as the extension.
TEST_F(NameEditor, FoldersAndArchivesHaveOneField) {
    auto newFolder = std::make_shared<FolderItem>();
    auto editor = edit(newFolder);
    EXPECT_EQ(editor->title(), "New Folder");
    EXPECT_EQ(editor->numberOfSectionsInTableView(*editor->mainTableView()), 1u);
    EXPECT_EQ(editor->nameTextField()->placeholder(), "Folder Name");
    EXPECT_TRUE(editor->fileEditNameFooterView()->hidden());
    editor->textFieldShouldReturn(*editor->nameTextField());  // the empty text is passed on

    editor = edit(folderRecord("Music", 0, "Music"));
    EXPECT_EQ(editor->title(), "Edit Name");
    EXPECT_EQ(editor->nameTextField()->text(), "Music");

    // Zip mode is given with an empty FileItem, not a folder.
    editor = edit(std::make_shared<FileItem>(), FileEditViewController::kZipMode);
    EXPECT_EQ(editor->title(), "New Zip File");
    EXPECT_EQ(editor->nameTextField()->placeholder(), "Zip File Name");
    editor->nameTextField()->setText("photos");
    editor->textFieldShouldReturn(*editor->nameTextField());
    EXPECT_EQ(delegate->texts, (std::vector<std::string>{"|", "photos|zip"}));
}

}  // namespace
}  // namespace corvanella

namespace corvanella {
namespace {

// ---- Add to playlist -------------------------------------------------------------------------

class AddToPlaylist : public FileInfo {
  protected:
    // Collects the object of every "FileModified_String" post for the case's checks.
    AddToPlaylist() {
        fnd::NotificationCenter::defaultCenter().addObserver(
            this, "FileModified_String",
            [this](const fnd::Notification& n) { modified.push_back(n.object); });
    }
    ~AddToPlaylist() override { fnd::NotificationCenter::defaultCenter().removeObserver(this); }

    // The picker presented (inside its navigation controller) by `presenter`, once its rescan
    // has listed the playlists.
    std::shared_ptr<PlayListPickerViewController> pickerOf(ui::ViewController& presenter) {
        // Null when nothing is presented or the presented screen is not a navigation controller.
        const auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(
            presenter.presentedViewController());
        // Null here means no picker was presented.
        if (!navigation) return nullptr;
        auto picker = std::dynamic_pointer_cast<PlayListPickerViewController>(
            navigation->topViewController());
        // Until the rescan's worker has handed over its last step.
        EXPECT_TRUE(time.runUntil(
            [&] {
                // Waits up to 60 seconds until the rescan has listed playlists and its spinner has
                // stopped. If the top is not a picker, the wait fails the test and null is
                // returned.
                return picker && !picker->shownPlaylists().empty() &&
                       !picker->activityIndicatorView()->isAnimating();
            },
            60));
        return picker;
    }
    // A missing or unreadable playlist file reads as an empty list.
    std::vector<std::string> entries(const std::string& path) const {
        std::vector<std::string> paths;
        for (const auto& v : fnd::readArrayFromFile((home.documents() / path).string())
                                 .value_or(fnd::Value::Array{}))
            paths.push_back(v.stringValue());
        return paths;
    }
    // Taps the row at the playlist's place in the picker's shown list.
    void choosePlaylist(PlayListPickerViewController& picker, const std::string& name) {
        const auto& shown = picker.shownPlaylists();
        const auto at = std::find_if(shown.begin(), shown.end(),
                                     [&](const auto& p) { return p->name() == name; });
        ASSERT_NE(at, shown.end()) << name;
        ASSERT_TRUE(picker.mainTableView()->simulateTapOnRowAtIndexPath(
            {0, std::size_t(at - shown.begin())}));
    }

    std::vector<fnd::Value> modified;
};

// A video opens the picker in video mode with the segment hidden, so mix.aplst is not offered. The
// clip is appended after old.mp4, the picker closes, and one modified post is sent.
TEST_F(AddToPlaylist, TheInfoScreenAppendsAVideoToTheChosenVideoPlaylist) {
    file("clip.mov", "movie");
    playlist("Films/best.vplst", {"old.mp4"});
    playlist("mix.aplst", {});
    show();
    const auto info = open("clip.mov");
    choose(*info, "Add to Playlist");
    const auto picker = pickerOf(*info);
    ASSERT_NE(picker, nullptr);
    // Video playlists only, found by the picker's rescan.
    EXPECT_EQ(picker->mode(), PlayListPickerViewController::kVideoMode);
    EXPECT_TRUE(picker->playlistSegment()->hidden());
    ASSERT_EQ(picker->shownPlaylists().size(), 1u);
    choosePlaylist(*picker, "best.vplst");
    time.runFor(0.5);
    EXPECT_EQ(entries("Films/best.vplst"), (std::vector<std::string>{"old.mp4", "clip.mov"}));
    EXPECT_EQ(info->presentedViewController(), nullptr);
    ASSERT_EQ(modified.size(), 1u);
    // The post's object lists the folder, then the playlist name twice.
    EXPECT_EQ(modified[0], (fnd::Value::Array{"Films", "best.vplst", "best.vplst"}));
}

// Adding a song to the playlist the player has loaded also appends it to the player's queue, after
// a.mp3.
TEST_F(AddToPlaylist, ASongAddedToThePlaylistBeingPlayedJoinsThePlayersQueue) {
    song("a.mp3");
    song("b.mp3");
    playlist("mix.aplst", {"a.mp3"});
    show();
    auto mix = std::make_shared<FileItem>();
    mix->setName("mix.aplst");
    mix->setFolderPath("");
    mix->setType(31);
    mix->setSize(1);
    // A hand-built record for mix.aplst, so the player loads it as a playlist.
    ASSERT_TRUE(player->loadPlaylist(mix));
    const auto info = open("b.mp3");
    choose(*info, "Add to Playlist");
    const auto picker = pickerOf(*info);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->mode(), PlayListPickerViewController::kAudioMode);
    choosePlaylist(*picker, "mix.aplst");
    EXPECT_EQ(entries("mix.aplst"), (std::vector<std::string>{"a.mp3", "b.mp3"}));
    ASSERT_EQ(player->mediaFileItemsArray().size(), 2u);
    // The new song is second in the queue, matching its place in the file.
    EXPECT_EQ(player->mediaFileItemsArray()[1]->name(), "b.mp3");
}

// A selection holding a song opens the audio picker, and only the song goes into the chosen
// playlist; the selected video is skipped and films.vplst stays empty. A selection of only
// notes.txt shows an alert and opens no picker.
TEST_F(AddToPlaylist, TheSelectionGoesToAnAudioPlaylistWhenItHoldsASong) {
    file("a.mp3");
    file("v.mp4");
    file("notes.txt");
    playlist("mix.aplst", {});
    playlist("films.vplst", {});
    show();
    auto& jobs = FileUtilsManager::sharedInstance();
    jobs.setParentFilesViewController(files);
    std::vector<FileRecord> selection;
    // Every listed record is passed on, and only the flag decides what counts as selected.
    for (const auto& record : *files->itemsArray()) {
        setSelected(record, nameOf(record) != "notes.txt");
        selection.push_back(record);
    }
    jobs.setItemsArray(selection);
    jobs.addToplaylist();
    const auto picker = pickerOf(*files);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->mode(), PlayListPickerViewController::kAudioMode);
    choosePlaylist(*picker, "mix.aplst");
    time.runFor(0.5);
    // The video is passed over; the picker is gone.
    EXPECT_EQ(entries("mix.aplst"), std::vector<std::string>{"a.mp3"});
    EXPECT_EQ(entries("films.vplst"), std::vector<std::string>{});
    EXPECT_EQ(files->presentedViewController(), nullptr);

    for (const auto& record : selection) setSelected(record, nameOf(record) == "notes.txt");
    jobs.setItemsArray(selection);
    // This time only the text file is selected.
    jobs.addToplaylist();
    EXPECT_EQ(alertMessages(),
              std::vector<std::string>{"Info: Please first select some audio or video file(s)."});
    EXPECT_EQ(files->presentedViewController(), nullptr);
}

}  // namespace
}  // namespace corvanella
