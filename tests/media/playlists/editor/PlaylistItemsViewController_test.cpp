// The playlist editor on a window, over a stand-in for the Files screen that records what it is
// asked to play; the playlist files are real, in a fresh Documents folder.
#include "media/playlists/editor/PlaylistItemsViewController.h"

#include <gtest/gtest.h>

#include "core/filestore/FileItem.h"
#include "media/audio/AudioPlayerViewController.h"
#include "media/playlists/SongsTableViewCell.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/uikit/ActionSheet.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/Window.h"
#include "tests/support/VirtualTime.h"
#include "tests/support/media/AudioFiles.h"
#include "tests/support/media/MediaTestHome.h"

namespace corvanella {
namespace {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

// Acts as both the player host and the delegate of the editor, and records the indexes it is asked
// to play and the names of playlists handed over for deletion. It returns the same
// AudioPlayerViewController each time, which lets tests see whether the editor cleared that
// player's playlist.
struct FilesScreen : PlaylistItemsPlayer, PlaylistItemsViewControllerDelegate {
    std::vector<std::int32_t> played;
    std::vector<std::string> deleted;
    std::shared_ptr<AudioPlayerViewController> player =
        std::make_shared<AudioPlayerViewController>();
    // The shuffle row asks for index -1, as the tap test shows.
    void loadPlaylistWithIndex(const std::shared_ptr<FileItem>&, std::int32_t index) override {
        played.push_back(index);
    }
    const std::shared_ptr<AudioPlayerViewController>& audioPlayerViewController() const override {
        return player;
    }
    void playlistItemsViewControllerPlaylistDeleted(PlaylistItemsViewController&,
                                                    const std::shared_ptr<FileItem>& p) override {
        deleted.push_back(p->name());
    }
};

class Editor : public ::testing::Test {
  protected:
    // The navigation controller becomes the root of a key, visible window, so pushes and pops
    // reach the editor's appearance callbacks.
    Editor() : home(test::MediaTestHome::fresh()) {
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
    }
    ~Editor() override {
        // Dismissing with index -1 closes any sheets and alerts that are still open, so none of
        // them carries over into the next test.
        for (const auto& sheet : ui::ActionSheet::shownSheets())
            sheet->dismissWithClickedButtonIndexAnimated(-1, false);
        for (const auto& alert : ui::AlertView::shownAlerts())
            alert->dismissWithClickedButtonIndexAnimated(-1, false);
        // Clearing the root takes the editors out of the window before the fixture's members are
        // destroyed.
        window->setRootViewController(nullptr);
    }

    // Writes the playlist and opens it in the editor.
    std::shared_ptr<PlaylistItemsViewController> open(const std::string& name,
                                                      const std::vector<std::string>& entries) {
        fnd::Value::Array array(entries.begin(), entries.end());
        EXPECT_FALSE(fnd::writePropertyListToFile(home.document(name), array));
        playlist = std::make_shared<FileItem>();
        playlist->setName(name);
        playlist->setFolderPath("");
        // The type follows the extension, and the size starts at the entry count; Done later
        // writes the count back into this record.
        playlist->setType(name.ends_with(".aplst") ? 31 : 32);
        playlist->setSize(std::int64_t(entries.size()));
        auto editor = std::make_shared<PlaylistItemsViewController>();
        // The same FilesScreen serves as delegate and as player host, and both are set before the
        // playlist is loaded.
        editor->setDelegate(&files);
        editor->setFilesViewController(&files);
        editor->loadPlaylist(playlist);
        // The push without animation makes the editor appear at once.
        navigation->pushViewControllerAnimated(editor, false);
        return editor;
    }
    std::vector<std::string> onDisk(const std::string& name) const {
        std::vector<std::string> paths;
        for (const auto& v :
             fnd::readArrayFromFile(home.document(name)).value_or(fnd::Value::Array{}))
            paths.push_back(v.stringValue());
        return paths;
    }
    // Titles are collected in row order, and a shuffle cell is recorded as "*shuffle*"; cells of
    // any other type are skipped. Song titles show without the extension, so "a.mp3" reads as "a".
    static std::vector<std::string> rows(PlaylistItemsViewController& editor) {
        std::vector<std::string> titles;
        auto& table = *editor.mainTableView();
        for (std::size_t row = 0; row < table.numberOfRowsInSection(0); ++row) {
            const auto cell = table.cellForRowAtIndexPath({0, row});
            if (const auto song = std::dynamic_pointer_cast<SongsTableViewCell>(cell))
                titles.push_back(song->songTitleLabel()->text());
            else if (std::dynamic_pointer_cast<TableViewShuffleCell>(cell))
                titles.push_back("*shuffle*");
        }
        return titles;
    }
    static void press(ui::Button& button) {
        // Sends the button's touch-up-inside actions, the same path a tap takes.
        button.sendActionsForControlEvents(ui::kControlEventTouchUpInside);
    }
    static void chooseInSheet(const std::string& title) {
        // Dismisses the visible sheet through the button with the given title, and fails the test
        // if no sheet is shown or no button has that title.
        const auto sheet = ui::ActionSheet::visibleSheet();
        ASSERT_NE(sheet, nullptr);
        for (long i = 0; i < sheet->numberOfButtons(); ++i)
            if (sheet->buttonTitleAtIndex(i) == title)
                return sheet->dismissWithClickedButtonIndexAnimated(i, false);
        FAIL() << title;
    }

    test::MediaTestHome& home;
    test::VirtualTime time;
    FilesScreen files;
    std::shared_ptr<FileItem> playlist;
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
    std::shared_ptr<ui::NavigationController> navigation =
        std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
};

// The shuffle row appears above the songs only for an .aplst file with two or more entries, and
// the title is the file name without its extension.
TEST_F(Editor, TheShuffleRowIsForAudioPlaylistsOfTwoEntriesOrMore) {
    auto editor = open("one.aplst", {"a.mp3"});
    EXPECT_EQ(editor->title(), "one");
    EXPECT_EQ(rows(*editor), std::vector<std::string>{"a"});
    // A second entry from the media picker brings the row.
    press(*editor->editButton());
    // In edit mode the picker's selection is added to the rows and flagged for saving, but the
    // file keeps its one entry until Done.
    editor->mediaPickerViewControllerWithSelectedItemsArray(
        *std::make_shared<MediaPickerViewController>(), {"Music/b.mp3"});
    EXPECT_EQ(rows(*editor), (std::vector<std::string>{"*shuffle*", "a", "b"}));
    EXPECT_TRUE(editor->savePlaylistToDiskFlag());
    EXPECT_EQ(onDisk("one.aplst"), std::vector<std::string>{"a.mp3"});  // written at Done
    press(*editor->doneButton());
    EXPECT_EQ(onDisk("one.aplst"), (std::vector<std::string>{"a.mp3", "Music/b.mp3"}));

    // A video playlist of three entries gets no shuffle row.
    editor = open("films.vplst", {"x.mp4", "y.mov", "z.m4v"});
    EXPECT_FALSE(editor->hasShuffleButton());
    EXPECT_EQ(rows(*editor), (std::vector<std::string>{"x", "y", "z"}));
}

TEST_F(Editor, ATappedRowPlaysItsEntryAndTheShuffleRowPlaysAllShuffled) {
    const auto editor = open("mix.aplst", {"a.mp3", "b.mp3", "c.mp3"});
    auto& table = *editor->mainTableView();
    // Row 0 is the shuffle row, so row 3 is the third entry, which is played as index 2; the
    // shuffle row plays -1.
    ASSERT_TRUE(table.simulateTapOnRowAtIndexPath({0, 3}));
    ASSERT_TRUE(table.simulateTapOnRowAtIndexPath({0, 0}));
    EXPECT_EQ(files.played, (std::vector<std::int32_t>{2, -1}));
}

TEST_F(Editor, MovesAndDeletesAreWrittenAtDone) {
    const auto editor = open("films.vplst", {"x.mp4", "y.mov", "z.m4v"});
    auto& table = *editor->mainTableView();
    // Edit mode swaps the buttons by alpha and puts the add-song button on the left of the
    // navigation bar.
    press(*editor->editButton());
    EXPECT_EQ(editor->doneButton()->alpha(), 1);
    EXPECT_EQ(editor->editButton()->alpha(), 0);
    EXPECT_EQ(editor->navigationItem()->leftBarButtonItem(), editor->addSongBarButton());
    // Moving x to row 1 changes only the table. Done writes y, x, z, and the size stays 3.
    ASSERT_TRUE(table.simulateMoveRowAtIndexPathToIndexPath({0, 0}, {0, 1}));
    EXPECT_EQ(onDisk("films.vplst"), (std::vector<std::string>{"x.mp4", "y.mov", "z.m4v"}));
    press(*editor->doneButton());
    EXPECT_EQ(onDisk("films.vplst"), (std::vector<std::string>{"y.mov", "x.mp4", "z.m4v"}));
    EXPECT_EQ(playlist->size(), 3);
    // Outside edit mode there is no swipe to delete.
    EXPECT_FALSE(table.simulateSwipeToDeleteRowAtIndexPath({0, 0}));
}

// The shuffle row at 0 can't be deleted, and moving b onto it leaves the order unchanged. Deleting
// row 1 twice removes a and then b. Once no entries are left, the shuffle cell turns grey and
// ignores taps, even with selection allowed during editing. Done then removes the shuffle row
// itself and writes an empty list.
TEST_F(Editor, DeletingEveryEntryGreysTheShuffleRowAndDoneWritesAnEmptyPlaylist) {
    const auto editor = open("mix.aplst", {"a.mp3", "b.mp3"});
    auto& table = *editor->mainTableView();
    press(*editor->editButton());
    // The shuffle row neither moves nor is deleted; a move onto it stays where it was.
    EXPECT_FALSE(table.simulateCommitEditingStyleForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(table.simulateMoveRowAtIndexPathToIndexPath({0, 2}, {0, 0}));
    EXPECT_EQ(rows(*editor), (std::vector<std::string>{"*shuffle*", "a", "b"}));
    ASSERT_TRUE(table.simulateCommitEditingStyleForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(table.simulateCommitEditingStyleForRowAtIndexPath({0, 1}));
    ASSERT_EQ(table.numberOfRowsInSection(0), 1u);
    const auto shuffle =
        std::dynamic_pointer_cast<TableViewShuffleCell>(table.cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(shuffle, nullptr);
    EXPECT_EQ(shuffle->shuffleLabel()->textColor(), ui::Color::lightGrayColor());
    EXPECT_TRUE(shuffle->shuffleImageView()->highlighted());
    table.setAllowsSelectionDuringEditing(true);
    EXPECT_FALSE(table.simulateTapOnRowAtIndexPath({0, 0}));
    press(*editor->doneButton());
    EXPECT_FALSE(editor->hasShuffleButton());
    EXPECT_EQ(table.numberOfRowsInSection(0), 0u);
    EXPECT_TRUE(onDisk("mix.aplst").empty());
}

// With 19 entries the count label is hidden and the table has no footer. The 20th entry makes the
// label show "20 Songs". Reopening under the same name rewrites the file with the longer list.
TEST_F(Editor, TheCountFooterShowsFromTwentyEntriesOn) {
    std::vector<std::string> entries(19, "a.mp3");
    auto editor = open("mix.aplst", entries);
    EXPECT_TRUE(editor->totalItemsLabel()->hidden());
    EXPECT_EQ(editor->mainTableView()->tableFooterView(), nullptr);
    entries.push_back("b.mp3");
    editor = open("mix.aplst", entries);
    EXPECT_FALSE(editor->totalItemsLabel()->hidden());
    EXPECT_EQ(editor->totalItemsLabel()->text(), "20 Songs");
}

// Matching ignores case and accents, so "OLE" finds both "Olé.mp3" entries. The second result is
// Sub/Olé.mp3 at index 3, yet tapping it plays index 1, the first entry with that name.
TEST_F(Editor, ASearchResultOfADuplicateNamePlaysTheFirstEntryOfThatName) {
    const auto editor = open("mix.aplst", {"x.mp3", "Olé.mp3", "y.mp3", "Sub/Olé.mp3"});
    auto& search = editor->searchDisplayController();
    search.searchBarDidBeginEditing();
    search.searchBar()->setText("OLE");
    search.searchBarTextDidChange();
    ASSERT_EQ(editor->searchItemsArray().size(), 2u);
    ASSERT_TRUE(search.searchResultsTableView()->simulateTapOnRowAtIndexPath({0, 1}));
    EXPECT_EQ(files.played, std::vector<std::int32_t>{1});
}

// The first play clears the player's playlist so that it reads the file. A second play with
// nothing saved keeps the player's playlist. After Done saves a move, the next play clears it
// again.
TEST_F(Editor, AfterASaveTheNextPlayMakesThePlayerReadThePlaylistAgain) {
    const auto editor = open("mix.aplst", {"a.mp3", "b.mp3"});
    auto& table = *editor->mainTableView();
    files.player->setPlaylistFileItem(playlist);
    ASSERT_TRUE(table.simulateTapOnRowAtIndexPath({0, 1}));
    EXPECT_EQ(files.player->playlistFileItem(), nullptr);  // the first play reads the file
    files.player->setPlaylistFileItem(playlist);
    ASSERT_TRUE(table.simulateTapOnRowAtIndexPath({0, 1}));
    EXPECT_EQ(files.player->playlistFileItem(), playlist);  // no change: the queue is kept
    press(*editor->editButton());
    ASSERT_TRUE(table.simulateMoveRowAtIndexPathToIndexPath({0, 1}, {0, 2}));
    press(*editor->doneButton());
    ASSERT_TRUE(table.simulateTapOnRowAtIndexPath({0, 1}));
    EXPECT_EQ(files.player->playlistFileItem(), nullptr);
}

TEST_F(Editor, DeleteHandsThePlaylistToTheFilesScreenAndClearEmptiesItAtOnce) {
    const auto editor = open("mix.aplst", {"a.mp3", "b.mp3"});
    // Cancel in the sheet hands nothing over. Delete Playlist gives the record to the delegate
    // without the editor touching the file. Clear empties both the rows and the file at once, with
    // no Done needed.
    press(*editor->deleteButton());
    chooseInSheet("Cancel");
    EXPECT_TRUE(files.deleted.empty());
    press(*editor->deleteButton());
    EXPECT_EQ(ui::ActionSheet::visibleSheet()->title(),
              "Are you sure you want to delete this playlist?");
    chooseInSheet("Delete Playlist");
    EXPECT_EQ(files.deleted, std::vector<std::string>{"mix.aplst"});

    press(*editor->clearButton());
    chooseInSheet("Clear Playlist");
    EXPECT_TRUE(rows(*editor).empty());
    EXPECT_TRUE(onDisk("mix.aplst").empty());
}

// However few the entries, the content reaches the table's height plus the search bar's, so
// that the search bar can be scrolled away; each count of the table's sections raises it on
// the loop's next turn.
TEST_F(Editor, TheContentStaysHighEnoughToScrollTheSearchBarAway) {
    std::vector<std::string> many;
    for (int i = 0; i < 30; ++i) many.push_back("song" + std::to_string(i) + ".mp3");
    const auto editor = open("many.aplst", many);
    auto& table = *editor->mainTableView();
    // The 44 is the search bar's height added to the table frame.
    const double least = table.frame().height() + 44;
    // Runs the loop's pending turn without advancing the clock, which is when the content height
    // gets raised.
    time.runFor(0);
    // 83 + 31 × 45 + 44 = 1522: 31 rows, the shuffle row plus 30 entries at 45 each. The 44-point
    // footer is there because the count reaches twenty.
    const double natural = 83 + 31 * 45 + 44;  // header, shuffle row and entries, footer
    ASSERT_GT(natural, least);
    EXPECT_EQ(table.contentSize().height, natural);

    press(*editor->clearButton());
    chooseInSheet("Clear Playlist");
    // Right after Clear the content is below the minimum; it reaches the minimum only once the
    // loop turns again.
    EXPECT_LT(table.contentSize().height, least);
    time.runFor(0);
    EXPECT_EQ(table.contentSize().height, least);

    // Two entries make the content shorter than the minimum, so it is raised to exactly the
    // minimum.
    const auto few = open("few.aplst", {"a.mp3", "b.mp3"});
    time.runFor(0);
    EXPECT_EQ(few->mainTableView()->contentSize().height,
              few->mainTableView()->frame().height() + 44);
}

// Each appearance flashes once. Being covered by another controller adds nothing, and coming back
// with the pop brings the count to 2.
TEST_F(Editor, ItFlashesItsScrollIndicatorsEachTimeItHasBeenShown) {
    const auto editor = open("mix.aplst", {"a.mp3", "b.mp3"});
    EXPECT_EQ(editor->mainTableView()->scrollIndicatorFlashes(), 1);
    navigation->pushViewControllerAnimated(std::make_shared<ui::ViewController>(), false);
    EXPECT_EQ(editor->mainTableView()->scrollIndicatorFlashes(), 1);
    navigation->popViewControllerAnimated(false);
    EXPECT_EQ(editor->mainTableView()->scrollIndicatorFlashes(), 2);
}

TEST_F(Editor, EntriesOutsideDocumentsAreNeverWrittenBack) {
    const auto editor = open("mix.aplst", {"a.mp3", "../../etc/passwd", "/etc/hosts", "b.mp3"});
    ASSERT_EQ(editor->itemsArray().size(), 4u);
    EXPECT_TRUE(editor->itemsArray()[1]->isCorruptFlag());
    press(*editor->editButton());
    editor->mediaPickerViewControllerWithSelectedItemsArray(
        *std::make_shared<MediaPickerViewController>(), {"../outside.mp3", "c.mp3"});
    ASSERT_TRUE(editor->mainTableView()->simulateMoveRowAtIndexPathToIndexPath({0, 1}, {0, 2}));
    press(*editor->doneButton());
    EXPECT_EQ(onDisk("mix.aplst"), (std::vector<std::string>{"a.mp3", "b.mp3", "c.mp3"}));
}

// The file is rewritten to hold only b.mp3, and then kMPMediaDeletedKey is posted. The
// notification only sets the reload flag. The rows change on the editor's next appearance after
// the pop, and the flag is cleared then.
TEST_F(Editor, ANowPlayingListEditReloadsThePlaylistWhenTheEditorShowsAgain) {
    const auto editor = open("mix.aplst", {"a.mp3", "b.mp3"});
    EXPECT_FALSE(
        fnd::writePropertyListToFile(home.document("mix.aplst"), fnd::Value::Array{"b.mp3"}));
    fnd::NotificationCenter::defaultCenter().postNotificationName("kMPMediaDeletedKey");
    EXPECT_TRUE(editor->shouldReloadPlaylist());
    navigation->pushViewControllerAnimated(std::make_shared<ui::ViewController>(), false);
    navigation->popViewControllerAnimated(false);
    EXPECT_EQ(rows(*editor), std::vector<std::string>{"b"});
    EXPECT_FALSE(editor->shouldReloadPlaylist());
}

}  // namespace
}  // namespace corvanella
