// The media picker, the playlist picker and the new-playlist screen, on a window, with songs
// made in a fresh Documents folder and time on a virtual clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "core/filestore/FileItem.h"
#include "core/filestore/FolderItem.h"
#include "core/views/FileEditTablelViewCell.h"
#include "core/views/FolderPickerViewController.h"
#include "media/playlists/CreatePlayListViewController.h"
#include "media/playlists/MediaPickerViewController.h"
#include "media/playlists/PlayListItem.h"
#include "media/playlists/PlayListPickerViewController.h"
#include "media/playlists/PlaylistRegistry.h"
#include "media/playlists/SongsTableViewCell.h"
#include "platform/foundation/PropertyList.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/SegmentedControl.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/Window.h"
#include "tests/support/VirtualTime.h"
#include "tests/support/media/AudioFiles.h"
#include "tests/support/media/MediaTestHome.h"

namespace corvanella {
namespace {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

// Every screen here is pushed onto a navigation rooted at a plain controller on a key window.
// `home` gives each case an empty Documents folder.
class Screens : public ::testing::Test {
  protected:
    Screens() : home(test::MediaTestHome::fresh()) {
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
    }
    ~Screens() override {
        // The alert list is shared by the process. Any alert still showing is dismissed with index
        // -1 so it does not leak into the next case, and the window lets go of the navigation.
        for (const auto& alert : ui::AlertView::shownAlerts())
            alert->dismissWithClickedButtonIndexAnimated(-1, false);
        window->setRootViewController(nullptr);
    }

    void song(const std::string& path) {
        ASSERT_TRUE(test::writeAudioFile(home.document(path),
                                         test::audioShape(test::AudioFileKind::Wav, 1, 8000)));
    }
    void playlist(const std::string& path, fnd::Value::Array entries = {}) {
        ASSERT_FALSE(fnd::writePropertyListToFile(home.document(path), entries));
    }
    // A record in the Documents root whose type is chosen by extension: one value for ".aplst" and
    // the other for anything else.
    static std::shared_ptr<FileItem> playlistItem(const std::string& name) {
        auto item = std::make_shared<FileItem>();
        item->setName(name);
        item->setFolderPath("");
        item->setType(name.ends_with(".aplst") ? 31 : 32);
        return item;
    }
    std::vector<std::string> names(const PlaylistRegistry::PlayListItems& playlists) {
        std::vector<std::string> all;
        for (const auto& p : playlists) all.push_back(p->getFilePath());
        return all;
    }

    test::MediaTestHome& home;
    test::VirtualTime time;
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
    std::shared_ptr<ui::ViewController> caller = std::make_shared<ui::ViewController>();
    std::shared_ptr<ui::NavigationController> navigation =
        std::make_shared<ui::NavigationController>(caller);
};

// ---- Media picker ----------------------------------------------------------------------------

struct Receiver : MediaPickerViewControllerDelegate {
    // Stays empty until Done is tapped, so "never handed over" can be told from "handed an empty
    // list".
    std::optional<std::vector<std::string>> handed;
    void mediaPickerViewControllerWithSelectedItemsArray(
        MediaPickerViewController&, const std::vector<std::string>& paths) override {
        handed = paths;
    }
};

class MediaPicker : public Screens {
  protected:
    std::shared_ptr<MediaPickerViewController> show(const std::string& playlistName) {
        auto picker = std::make_shared<MediaPickerViewController>();
        // The delegate and playlist are set before the push. The playlist decides the picker's
        // title, prompt and which files count.
        picker->setDelegate(&receiver);
        picker->setPlaylistFileItem(playlistItem(playlistName));
        navigation->pushViewControllerAnimated(picker, false);
        return picker;
    }
    static std::string titleOf(MediaPickerViewController& picker, const ui::IndexPath& path) {
        auto cell = std::dynamic_pointer_cast<SongsTableViewCell>(
            picker.mainTableView()->cellForRowAtIndexPath(path));
        // An empty string when the cell is absent or of another type.
        return cell ? cell->songTitleLabel()->text() : "";
    }

    Receiver receiver;
};

TEST_F(MediaPicker, TitlesAreFiledByTheirFirstWordThatSurvivesCleaning) {
    const struct {
        const char* title;
        std::optional<std::size_t> bucket;
    } cases[] = {
        {"(Live) Intro", 'L' - 'A'},
        {"'80s Hits", 27},
        {"Émile", 'M' - 'A'},
        {"日本", 27},
        {"$ave Me", 'A' - 'A'},
        {"", std::nullopt},
        {"... ---", 27},
        {"zebra", 'Z' - 'A'},
        {"2 Unlimited", 27},
        {"  \"Quoted\"", 'Q' - 'A'},
    };
    // A first word starting with a digit, non-Latin text, or punctuation alone lands in bucket 27.
    // An empty title has no bucket at all.
    for (const auto& c : cases)
        EXPECT_EQ(MediaPickerViewController::bucketForTitle(c.title), c.bucket) << c.title;
}

TEST_F(MediaPicker, TheOtherSectionIsInNumericOrderAndLetterSectionsKeepTheListing) {
    const auto buckets = MediaPickerViewController::bucketsForPaths(
        {"10 Years.mp3", "b/Beta.mp3", "2 Unlimited.mp3", "a/Bravo.mp3", "#1.mp3"});
    // Bucket 27 sorts numerically: "#1", then "2 Unlimited", then "10 Years", where plain text
    // order would put "10" before "2".
    EXPECT_EQ(buckets[27], (std::vector<std::string>{"#1.mp3", "2 Unlimited.mp3", "10 Years.mp3"}));
    // Letter buckets go by file name, not folder: both B names land in bucket 1, and they keep the
    // order they were given even though "a/Bravo" would sort first by path.
    EXPECT_EQ(buckets[1], (std::vector<std::string>{"b/Beta.mp3", "a/Bravo.mp3"}));
}

TEST_F(MediaPicker, ASingleSongHasNoAddAllRowAndItsLettersHeader) {
    song("Music/live.mp3");
    home.document("notes.txt");
    const auto picker = show("road.aplst");
    // The title and prompt come from the playlist: ".aplst" lists Music, and the prompt names it
    // without its extension. "notes.txt" is not listed.
    EXPECT_EQ(picker->title(), "Music");
    EXPECT_EQ(picker->navigationItem()->prompt(), "Add music to \"road\"");
    // With one song there is no add-all row, so the letter sections start at section 0 and L is
    // section 11.
    EXPECT_FALSE(picker->hasAddAllMediaButton());
    EXPECT_TRUE(picker->noMediaFoundLabel()->hidden());
    auto& table = *picker->mainTableView();
    EXPECT_EQ(table.numberOfSections(), 28u);
    EXPECT_EQ(table.numberOfRowsInSection('L' - 'A'), 1u);
    EXPECT_EQ(picker->tableViewTitleForHeaderInSection(table, 'L' - 'A'), "L");
    // An empty section (A here) has no header, while the 28 index titles are always offered.
    EXPECT_EQ(picker->tableViewTitleForHeaderInSection(table, 0), std::nullopt);
    EXPECT_EQ(titleOf(*picker, {'L' - 'A', 0}), "live");
    EXPECT_EQ(picker->sectionIndexTitlesForTableView(table).size(), 28u);
}

TEST_F(MediaPicker, NothingToPickShowsItsLabelForTheKindOfPlaylist) {
    song("song.mp3");
    const auto picker = show("films.vplst");
    // A ".vplst" playlist looks for videos. The mp3 does not count, so there are no sections, and
    // Done hands over an empty list rather than nothing.
    EXPECT_EQ(picker->title(), "Videos");
    EXPECT_FALSE(picker->noMediaFoundLabel()->hidden());
    EXPECT_EQ(picker->noMediaFoundLabel()->text(), "No Videos Found");
    EXPECT_EQ(picker->mainTableView()->numberOfSections(), 0u);
    picker->doneBarButton()->simulateTap();
    ASSERT_TRUE(receiver.handed);
    EXPECT_TRUE(receiver.handed->empty());
}

TEST_F(MediaPicker, ChosenSongsTurnGreyOnceAndGoOverInTheOrderChosen) {
    for (const char* name : {"b.mp3", "a.mp3", "c.wav"}) song(name);
    const auto picker = show("road.aplst");
    auto& table = *picker->mainTableView();
    ASSERT_TRUE(picker->hasAddAllMediaButton());
    // With an add-all row, section 0 holds that row and each letter section moves down by one: C
    // is section 3 and A is section 1.
    const ui::IndexPath c{1 + 2, 0}, a{1 + 0, 0};
    ASSERT_TRUE(table.simulateTapOnRowAtIndexPath(c));
    ASSERT_TRUE(table.simulateTapOnRowAtIndexPath(a));
    // A second tap on c neither adds it twice nor removes it; the selection stays in tap order.
    ASSERT_TRUE(table.simulateTapOnRowAtIndexPath(c));  // chosen already: nothing changes
    EXPECT_EQ(picker->selectedItemsArray(), (std::vector<std::string>{"c.wav", "a.mp3"}));
    const auto grey = [&](const ui::IndexPath& path) {
        auto cell =
            std::dynamic_pointer_cast<SongsTableViewCell>(table.cellForRowAtIndexPath(path));
        return cell && cell->songTitleLabel()->textColor() == ui::Color::lightGrayColor();
    };
    EXPECT_TRUE(grey(c));
    EXPECT_TRUE(grey(a));
    // The untouched b.mp3 in section 2 keeps its normal colour.
    EXPECT_FALSE(grey({1 + 1, 0}));
    picker->doneBarButton()->simulateTap();
    EXPECT_EQ(receiver.handed, (std::vector<std::string>{"c.wav", "a.mp3"}));
}

TEST_F(MediaPicker, AddAllHandsEverySongOverBucketByBucket) {
    for (const char* name : {"zed.mp3", "2 b.mp3", "alpha.m4a", "Sub/beta.wav"}) song(name);
    const auto picker = show("road.aplst");
    // The add-all row is section 0, row 0. The short run lets what the tap scheduled finish before
    // Done.
    ASSERT_TRUE(picker->mainTableView()->simulateTapOnRowAtIndexPath({0, 0}));
    time.runFor(0.3);
    picker->doneBarButton()->simulateTap();
    // Songs go over bucket by bucket: A, then B (filed by name, not by its folder "Sub"), then Z,
    // then the digit bucket last.
    EXPECT_EQ(receiver.handed,
              (std::vector<std::string>{"alpha.m4a", "Sub/beta.wav", "zed.mp3", "2 b.mp3"}));
}

TEST_F(MediaPicker, SearchFindsNamesWithoutRegardToCaseAndPlusChoosesAResult) {
    for (const char* name : {"live.mp3", "Olive.m4a", "other.mp3"}) song(name);
    const auto picker = show("road.aplst");
    auto& search = picker->searchDisplayController();
    search.searchBarDidBeginEditing();
    search.searchBar()->setText("LIVE");
    search.searchBarTextDidChange();
    // "LIVE" matches "live" and the inner "live" of "Olive" regardless of case; "other" has no
    // match.
    EXPECT_EQ(picker->searchItemsArray(), (std::vector<std::string>{"live.mp3", "Olive.m4a"}));
    auto& results = *search.searchResultsTableView();
    const auto cell = results.cellForRowAtIndexPath({0, 1});
    ASSERT_NE(cell, nullptr);
    auto plus = std::dynamic_pointer_cast<ui::Control>(cell->accessoryView());
    ASSERT_NE(plus, nullptr);
    // The plus control on a result row selects that song directly, without the row being tapped.
    plus->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
    EXPECT_EQ(picker->selectedItemsArray(), std::vector<std::string>{"Olive.m4a"});
}

TEST_F(MediaPicker, TheCountFooterShowsFromTwentySongsOn) {
    for (int i = 0; i < 19; ++i) song("s" + std::to_string(i) + ".wav");
    auto picker = show("road.aplst");
    // At 19 songs there is neither a count label nor a table footer.
    EXPECT_TRUE(picker->totalItemsLabel()->hidden());
    EXPECT_EQ(picker->mainTableView()->tableFooterView(), nullptr);
    navigation->popViewControllerAnimated(false);
    song("s19.wav");
    // The picker is popped and a fresh one shown, so the count is taken again with the twentieth
    // song.
    picker = show("road.aplst");
    EXPECT_FALSE(picker->totalItemsLabel()->hidden());
    EXPECT_EQ(picker->totalItemsLabel()->text(), "20 Songs");
    EXPECT_NE(picker->mainTableView()->tableFooterView(), nullptr);
}

TEST_F(MediaPicker, ItLeavesRoomToScrollTheSearchBarAwayAndFlashesWhenShown) {
    song("a.wav");
    song("b.wav");
    const auto picker = show("road.aplst");
    auto& table = *picker->mainTableView();
    // Showing the picker flashes the scroll indicators once.
    EXPECT_EQ(table.scrollIndicatorFlashes(), 1);
    const double least = table.frame().height() + 44;
    // The content is first shorter than the table plus 44 points. On the next run-loop turn it is
    // raised to exactly that, so the search bar can always be scrolled out of view.
    EXPECT_LT(table.contentSize().height, least);
    time.runFor(0);
    EXPECT_EQ(table.contentSize().height, least);
    // Each reload counts the sections again and is raised again after it.
    table.reloadData();
    EXPECT_LT(table.contentSize().height, least);
    time.runFor(0);
    EXPECT_EQ(table.contentSize().height, least);
}

// ---- Playlist picker and new-playlist screen --------------------------------------------------

struct Chooser : PlayListPickerViewControllerDelegate {
    std::vector<std::string> chosen;
    void playListPickerViewControllerPlaylistSelected(
        PlayListPickerViewController&, const std::shared_ptr<PlayListItem>& playlist) override {
        chosen.push_back(playlist->getFilePath());
    }
};

class PlaylistPicker : public Screens {
  protected:
    std::shared_ptr<PlayListPickerViewController> show(int mode) {
        auto picker = std::make_shared<PlayListPickerViewController>();
        // The view is loaded before the delegate and mode are set, so `reload()` works on an
        // existing table. The picker is pushed after that.
        picker->view();
        picker->setDelegate(&chooser);
        picker->setMode(mode);
        picker->reload();
        navigation->pushViewControllerAnimated(picker, false);
        return picker;
    }
    // The rescan the picker starts when it loads, to its end.
    void rescanned(PlayListPickerViewController& picker) {
        // A short first step lets the rescan begin before the wait, which then needs the spinner
        // stopped and both registries written.
        time.runFor(0.01);
        ASSERT_TRUE(time.runUntil(
            [&] { return !picker.activityIndicatorView()->isAnimating() && rescans(); }, 60));
    }
    // Both registries written.
    bool rescans() const {
        return std::filesystem::exists(home.settings() / "adb.plist") &&
               std::filesystem::exists(home.settings() / "vdb.plist");
    }
    std::shared_ptr<CreatePlayListViewController> newPlaylist(
        PlayListPickerViewController& picker) {
        // The right bar button opens the new-playlist screen. Half a second lets the push finish,
        // and the result is null if something else is on top.
        picker.navigationItem()->rightBarButtonItem()->simulateTap();
        time.runFor(0.5);
        return std::dynamic_pointer_cast<CreatePlayListViewController>(
            navigation->topViewController());
    }

    Chooser chooser;
};

TEST_F(PlaylistPicker, WithNoPlaylistsAnywhereItSaysSoAfterItsRescan) {
    const auto picker = show(PlayListPickerViewController::kAudioMode);
    rescanned(*picker);
    EXPECT_EQ(picker->title(), "Select Playlist");
    EXPECT_EQ(picker->mainTableView()->numberOfRowsInSection(0), 0u);
    // With nothing found, the empty table shows "No playlists found".
    EXPECT_FALSE(picker->noItemsLabel()->hidden());
    EXPECT_EQ(picker->noItemsLabel()->text(), "No playlists found");
}

TEST_F(PlaylistPicker, AudioModeHidesTheSwitchAndListsAudioPlaylistsOnly) {
    playlist("Rock.aplst");
    playlist("Deep/Jazz.aplst");
    playlist("Films.vplst");
    const auto picker = show(PlayListPickerViewController::kAudioMode);
    rescanned(*picker);
    // Audio mode hides the audio/video switch and leaves it on segment 0. Both ".aplst" files are
    // listed, in subfolders too, and the ".vplst" one is not.
    EXPECT_TRUE(picker->playlistSegment()->hidden());
    EXPECT_EQ(picker->playlistSegment()->selectedSegmentIndex(), 0);
    EXPECT_EQ(names(picker->shownPlaylists()),
              (std::vector<std::string>{"Deep/Jazz.aplst", "Rock.aplst"}));
    ASSERT_TRUE(picker->mainTableView()->simulateTapOnRowAtIndexPath({0, 1}));
    EXPECT_EQ(chooser.chosen, std::vector<std::string>{"Rock.aplst"});
    // A tap reports the playlist and leaves no row selected.
    EXPECT_EQ(picker->mainTableView()->indexPathForSelectedRow(), std::nullopt);
}

// Playlists of one name in several folders: each row says where its playlist lives, under
// its name, and a tap chooses that one.
TEST_F(PlaylistPicker, PlaylistsOfOneNameAreToldApartByWhereTheyLive) {
    for (const char* path : {"Rock.aplst", "Music/Rock.aplst", "Music/Live/Rock.aplst"})
        playlist(path);
    const auto picker = show(PlayListPickerViewController::kAudioMode);
    rescanned(*picker);
    const auto paths = names(picker->shownPlaylists());
    ASSERT_EQ(paths.size(), 3u);
    // The root is shown as "Files" and each subfolder is added after it. That location is the only
    // thing telling the three rows apart.
    const std::map<std::string, std::string> locations{
        {"Rock.aplst", "Files"},
        {"Music/Rock.aplst", "Files/Music"},
        {"Music/Live/Rock.aplst", "Files/Music/Live"}};
    for (std::size_t row = 0; row < paths.size(); ++row) {
        const auto cell = std::dynamic_pointer_cast<FolderPickerTablelViewCell>(
            picker->mainTableView()->cellForRowAtIndexPath({0, row}));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->folderNameLabel()->text(), "Rock.aplst");
        EXPECT_EQ(cell->folderLocationLabel()->text(), locations.at(paths[row]));
        // Under the name, inside the row.
        EXPECT_GE(cell->folderLocationLabel()->frame().origin.y,
                  cell->folderNameLabel()->frame().maxY());
        EXPECT_LE(cell->folderLocationLabel()->frame().maxY(),
                  cell->contentView()->bounds().height());
        // Tapping each row in turn must report the playlists in the order they are listed.
        ASSERT_TRUE(picker->mainTableView()->simulateTapOnRowAtIndexPath({0, row}));
    }
    EXPECT_EQ(chooser.chosen, paths);
}

TEST_F(PlaylistPicker, ANewPlaylistWithTheSwitchOnVideoIsAVideoPlaylistListedAtOnce) {
    playlist("Rock.aplst");
    const auto picker = show(PlayListPickerViewController::kBothMode);
    rescanned(*picker);
    EXPECT_FALSE(picker->playlistSegment()->hidden());
    // Segment 1 switches to videos, and there are none yet.
    picker->playlistSegment()->simulateTapOnSegment(1);
    EXPECT_EQ(picker->mainTableView()->numberOfRowsInSection(0), 0u);
    const auto screen = newPlaylist(*picker);
    ASSERT_NE(screen, nullptr);
    // The new-playlist screen takes the switch's kind. Its name field takes focus at once.
    EXPECT_EQ(screen->mode(), CreatePlayListViewController::kVideoPlaylistMode);
    EXPECT_EQ(screen->title(), "New Playlist");
    ASSERT_NE(screen->nameTextField(), nullptr);
    EXPECT_TRUE(screen->nameTextField()->isFirstResponder());
    screen->nameTextField()->setText("Clips");
    screen->textFieldShouldReturn(*screen->nameTextField());
    time.runFor(0.5);
    EXPECT_TRUE(std::filesystem::exists(home.documents() / "Clips.vplst"));
    // Return writes "Clips.vplst" to the root and pops back. The picker lists it and the video
    // registry holds it without a second rescan.
    EXPECT_EQ(navigation->topViewController(), picker);
    EXPECT_EQ(names(picker->shownPlaylists()), std::vector<std::string>{"Clips.vplst"});
    EXPECT_EQ(names(PlaylistRegistry::readRegistry(PlayListItem::kVideo)),
              std::vector<std::string>{"Clips.vplst"});
}

TEST_F(PlaylistPicker, TheNewPlaylistGoesIntoTheFolderChosenAndAClashKeepsTheScreen) {
    std::filesystem::create_directories(home.documents() / "Music");
    playlist("Music/Taken.aplst");
    const auto picker = show(PlayListPickerViewController::kAudioMode);
    rescanned(*picker);
    const auto screen = newPlaylist(*picker);
    ASSERT_NE(screen, nullptr);
    auto& table = *screen->mainTableView();
    const auto location = [&] {
        auto cell =
            std::dynamic_pointer_cast<FileEditTablelViewCell>(table.cellForRowAtIndexPath({1, 0}));
        return cell ? cell->textField()->text() : "";
    };
    EXPECT_EQ(location(), "Location: Files");
    // The root comes back from the folder picker as "Documents" and reads "Files".
    auto root = std::make_shared<FolderItem>();
    // A root folder item named "Documents" with an empty path: picking it must still read "Files".
    root->setName(std::string("Documents"));
    root->setFolderPath(std::string());
    screen->folderPickerViewControllerFolderItemSelected(*screen->folderPickerViewController(),
                                                         root);
    EXPECT_EQ(location(), "Location: Files");
    ASSERT_TRUE(table.simulateTapOnRowAtIndexPath({1, 0}));
    time.runFor(0.5);
    EXPECT_EQ(navigation->topViewController(), screen->folderPickerViewController());
    auto& folders = *screen->folderPickerViewController();
    // The location row pushes the folder picker with two folders. Row 1 is picked, and the picker
    // pops back to the new-playlist screen.
    ASSERT_EQ(folders.folderItemsArray().size(), 2u);
    ASSERT_TRUE(folders.mainTableView()->simulateTapOnRowAtIndexPath({0, 1}));
    time.runFor(1);
    EXPECT_EQ(navigation->topViewController(), screen);
    EXPECT_EQ(location(), "Location: Music");

    // An empty name does nothing; a name taken shows the error and stays.
    screen->nameTextField()->setText("");
    screen->textFieldShouldReturn(*screen->nameTextField());
    // An empty name is ignored: no alert and no file.
    EXPECT_TRUE(ui::AlertView::shownAlerts().empty());
    screen->nameTextField()->setText("Taken");
    screen->textFieldShouldReturn(*screen->nameTextField());
    // A name that already exists in the chosen folder raises one alert, and the screen stays open
    // for another try.
    ASSERT_EQ(ui::AlertView::shownAlerts().size(), 1u);
    EXPECT_EQ(ui::AlertView::shownAlerts()[0]->message(),
              "Playlist already exists, please choose another name");
    EXPECT_EQ(navigation->topViewController(), screen);
    ui::AlertView::shownAlerts()[0]->dismissWithClickedButtonIndexAnimated(0, false);
    screen->nameTextField()->setText("Fresh");
    screen->textFieldShouldReturn(*screen->nameTextField());
    time.runFor(0.5);
    EXPECT_TRUE(std::filesystem::exists(home.documents() / "Music/Fresh.aplst"));
    // "Fresh" is made in Music and listed after the playlist already there.
    EXPECT_EQ(names(picker->shownPlaylists()),
              (std::vector<std::string>{"Music/Taken.aplst", "Music/Fresh.aplst"}));
}

TEST_F(PlaylistPicker, LeavingThePickerWhileItRescansLeavesTheRegistriesAlone) {
    // Fifty folders make the rescan long enough that the pop lands while it is still running.
    for (int i = 0; i < 50; ++i)
        std::filesystem::create_directories(home.documents() / ("F" + std::to_string(i)));
    playlist("Rock.aplst");
    const auto picker = show(PlayListPickerViewController::kAudioMode);
    navigation->popViewControllerAnimated(false);
    time.runFor(0.01);
    // The worker is gone or stopped; whatever it saw, it wrote nothing.
    ASSERT_TRUE(time.runUntil([&] { return !picker->activityIndicatorView()->isAnimating(); }, 60));
    time.runFor(0.5);
    // Neither registry file was written, so a rescan left early saves nothing.
    EXPECT_FALSE(rescans());
}

}  // namespace
}  // namespace corvanella
