// The video player as the root controller sets it up: pushed on a navigation controller, given
// the movie, the queue and the playlist, then told to load. Movies are real files with known
// frames in a fresh Documents folder; time is virtual.
#include "media/video/VLCRMoviePlayerController.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "core/filestore/FileItem.h"
#include "core/filestore/FileManager.h"
#include "core/names/SettingsKeys.h"
#include "media/playlists/CreatePlayListViewController.h"
#include "media/playlists/PlayListItem.h"
#include "media/playlists/PlayListPickerViewController.h"
#include "media/playlists/PlaylistFile.h"
#include "media/playlists/PlaylistRegistry.h"
#include "media/video/MoviePlayListTablelViewCell.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Slider.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/Window.h"
#include "tests/support/PlayerSliderPictures.h"
#include "tests/support/ScopedFileSizeLimit.h"
#include "tests/support/VirtualTime.h"
#include "tests/support/media/MediaTestHome.h"
#include "tests/support/media/VideoFiles.h"

namespace corvanella {
namespace {

namespace fnd = platform::fnd;
namespace fs = std::filesystem;
namespace ui = platform::ui;

// Counts the two reports the player sends its delegate, so a test can check that the player closed
// once and by which path. Tests reset it with `closes = {}` between plays in one test body,
// because play() does not reset it.
struct Closes : CustomMoviePlayerControllerDelegate {
    int finished = 0;
    int failed = 0;
    void customMoviePlayerControllerFinishedPlayingMovie(VLCRMoviePlayerController&) override {
        ++finished;
    }
    void customMoviePlayerControllerPlayingMovieFailed(VLCRMoviePlayerController&) override {
        ++failed;
    }
};

// Each test gets a fresh media home, fixed player defaults and a record of the folder and file
// notifications posted. play() repeats the root controller's setup order, and virtual time drives
// every timer the player starts.
class VLCRMoviePlayerControllerTest : public ::testing::Test {
  protected:
    using FileItems = VLCRMoviePlayerController::FileItems;

    // The defaults are written before any test builds a player, so each player starts with swipe
    // seeking on. The swipe test later turns kMovieSwipeKey off to check that swiping then does
    // nothing.
    VLCRMoviePlayerControllerTest() : home(test::MediaTestHome::fresh()) {
        auto& defaults = fnd::UserDefaults::standardUserDefaults();
        defaults.setIntegerForKey(1, kMoviePlayerKey);
        defaults.setBoolForKey(true, kMovieSwipeKey);
        defaults.setIntegerForKey(0, kSnapshotsKey);
        // Each notification is kept as its name followed by every path string in its object array,
        // joined by single spaces. An empty path therefore leaves two spaces in a row, as in the
        // expected "FolderAdded  Movie Snapshots".
        for (const char* name : {"FolderAdded", "FolderEdited", "FileAdded"})
            fnd::NotificationCenter::defaultCenter().addObserver(
                this, name, [this, name](const fnd::Notification& n) {
                    std::string text = name;
                    if (const auto* paths = n.object.array())
                        for (const auto& path : *paths) text += " " + *path.string();
                    // posted is also read by postedNotifications() and cleared by the snapshot
                    // test under this same mutex. Appends from the thread that posts therefore
                    // never race those reads.
                    std::lock_guard lock(postedMutex);
                    posted.push_back(text);
                });
    }
    // The observer is removed first, so no late notification reaches a fixture being torn down.
    // Alerts left on screen are then dismissed with index -1, so the next test's wait for a shown
    // alert cannot be met by an old one. The player is released last.
    ~VLCRMoviePlayerControllerTest() override {
        fnd::NotificationCenter::defaultCenter().removeObserver(this);
        for (const auto& alert : platform::ui::AlertView::shownAlerts())
            alert->dismissWithClickedButtonIndexAnimated(-1, false);
        player.reset();
    }

    // Writes a real movie of the given length at a path relative to Documents and returns a new
    // FileItem for it. A failed write is only an EXPECT, so the item is still returned. Each call
    // makes a new item object, which is why tests compare the returned pointers with
    // curPlayingFileItem().
    std::shared_ptr<FileItem> movie(const std::string& path, double seconds = 3) {
        test::VideoFileShape shape;
        shape.seconds = seconds;
        EXPECT_TRUE(test::writeVideoFile(home.document(path), shape));
        return itemFor(path);
    }
    // Writes arbitrary bytes under Documents, for example "no movie here" as an unplayable .mp4,
    // and returns a FileItem naming that file.
    std::shared_ptr<FileItem> text(const std::string& path, const std::string& content) {
        std::ofstream(home.document(path), std::ios::binary) << content;
        return itemFor(path);
    }
    // Builds an item from a Documents-relative path without touching the disk. "Films/b.mp4"
    // becomes name "b.mp4" in folder "Films". Because nothing is written, itemFor("list.vplst")
    // can name a playlist whose file never exists.
    static std::shared_ptr<FileItem> itemFor(const std::string& path) {
        auto item = std::make_shared<FileItem>();
        item->setName(fnd::lastPathComponent(path));
        item->setFolderPath(fnd::stringByDeletingLastPathComponent(path));
        return item;
    }

    // What the root controller does on "PlayMovie".
    void play(FileItems queue, std::size_t first, std::shared_ptr<FileItem> playlist = nullptr) {
        // Each call makes a new player and drops the old one, so one test can play several queues
        // in turn. `first` must index into `queue`, and the current item is set before the queue
        // is handed over.
        player = std::make_shared<VLCRMoviePlayerController>();
        // The view is loaded before the delegate is set and the player is pushed, so its sliders,
        // labels and overlay already exist when the queue arrives.
        player->view();
        player->setDelegate(&closes);
        player->shouldAutorotateToInterfaceOrientation(player->interfaceOrientation());
        navigation->pushViewControllerAnimated(player, false);
        player->setCurPlayingFileItem(queue[first]);
        player->setMediaFileItemsArray(std::move(queue));
        player->setPlaylistFileItem(std::move(playlist));
        time.runFor(0.2);
        player->loadMoviePlayList();
    }
    // Returns the current playback time, or -1 while no movie player exists, as between two movies
    // or after the player closed. A check such as `playing() > 0` therefore also proves that a
    // movie is loaded.
    double playing() const {
        return player->moviePlayer() ? player->moviePlayer()->currentPlaybackTime() : -1;
    }
    // Reads a playlist under Documents as a property-list array of path strings. A missing or
    // unreadable file gives an empty vector through value_or, not a failure.
    std::vector<std::string> entriesOf(const std::string& playlist) const {
        std::vector<std::string> paths;
        for (const auto& entry :
             fnd::readArrayFromFile(home.document(playlist)).value_or(fnd::Value::Array{}))
            paths.push_back(entry.stringValue());
        return paths;
    }
    // Waits for the picker's rescan to end, so that its registries cannot overwrite a newer
    // entry.
    bool rescanEnded(const std::shared_ptr<PlayListPickerViewController>& picker) {
        return time.runUntil(
            [&] {
                return fs::exists(home.settings() / "vdb.plist") &&
                       !picker->activityIndicatorView()->isAnimating();
            },
            60);
    }
    // Returns a copy taken under the lock, so the caller can compare or iterate it while new
    // notifications keep arriving.
    std::vector<std::string> postedNotifications() {
        std::lock_guard lock(postedMutex);
        return posted;
    }

    // Declared first, so the virtual clock is built before and destroyed after every other member,
    // including the player whose timers it runs.
    test::VirtualTime time;
    // Refers to the object MediaTestHome::fresh() returns. documents(), document() and settings()
    // give paths under it.
    test::MediaTestHome& home;
    // The player is pushed on top of this "Files" root in play(). The orientation tests put this
    // navigation controller on screen.
    std::shared_ptr<platform::ui::NavigationController> navigation =
        std::make_shared<platform::ui::NavigationController>(
            std::make_shared<platform::ui::ViewController>("Files"));
    // The player keeps the address of closes as its delegate. Members are destroyed in reverse
    // order, so the player, declared below, goes first.
    Closes closes;
    std::shared_ptr<VLCRMoviePlayerController> player;
    std::mutex postedMutex;
    std::vector<std::string> posted;
};

TEST_F(VLCRMoviePlayerControllerTest, TheSlidersWearTheirPictures) {
    player = std::make_shared<VLCRMoviePlayerController>();
    player->view();
    // Only the view is loaded here, with no movie, so the slider pictures are checked as the view
    // sets them up.
    test::expectPlayerSliderPictures(*player->seekSlider(), *player->volumeSlider());
}

// A 3 s clip with two cues, at 1.0–1.8 s and 2.5–2.9 s. About 1.6 s after loading, cue one shows
// with its <i> tags stripped and CRLF made into "\n". The time labels read 00:01 elapsed and
// -00:01 remaining out of 3 s. At about 2.1 s the label hides between the cues. The player ends
// past 3 s.
TEST_F(VLCRMoviePlayerControllerTest, PlaysShowsTimesAndSubtitlesAndClosesAfterTheLastMovie) {
    auto clip = movie("Films/Clip.mp4", 3);
    // The subtitle file shares the movie's base name in the same folder and uses CRLF line ends.
    std::ofstream(home.document("Films/Clip.srt"))
        << "1\r\n00:00:01,000 --> 00:00:01,800\r\nHello <i>there</i>\r\nsecond line\r\n\r\n"
           "2\r\n00:00:02,500 --> 00:00:02,900\r\nLate\r\n";
    play({clip}, 0);
    EXPECT_EQ(player->subtitlesArray().size(), 2u);
    time.runFor(1.6);  // the time line runs every 0.5 s
    EXPECT_EQ(player->currentTimeLabel()->text(), "00:01");
    EXPECT_EQ(player->totalTimeLabel()->text(), "-00:01");
    EXPECT_FALSE(player->subTitlesLabel()->hidden());
    EXPECT_EQ(player->subTitlesLabel()->text(), "Hello there\nsecond line");
    // The title is the file name without its extension, in double quotes.
    EXPECT_EQ(player->movieTitleLabel()->text(), "\"Clip\"");
    time.runFor(0.5);  // between the cues
    EXPECT_TRUE(player->subTitlesLabel()->hidden());

    // Subtitles off, then on in the middle of a cue: it shows at once.
    player->subtitlesButtonTapped();
    time.runFor(0.5);
    EXPECT_TRUE(player->subTitlesLabel()->hidden());
    player->subtitlesButtonTapped();
    EXPECT_FALSE(player->subTitlesLabel()->hidden());
    EXPECT_EQ(player->subTitlesLabel()->text(), "Late");

    // Two more seconds take the 3 s clip past its end. The only report is one finished report, and
    // the clip is not flagged as corrupt.
    time.runFor(2);
    EXPECT_EQ(closes.finished, 1);
    EXPECT_EQ(closes.failed, 0);
    EXPECT_FALSE(clip->isCorruptFlag());
}

// With a folder queue, an unplayable first movie ends the player with the failed report and flags
// the item corrupt. With a playlist queue the same movie is flagged, skipped, and the next one
// plays.
TEST_F(VLCRMoviePlayerControllerTest, UnplayableMoviesFailAFolderQueueAndAreSkippedInAPlaylist) {
    auto broken = text("Films/broken.mp4", "no movie here");
    auto good = movie("Films/good.mp4", 2);
    play({broken, good}, 0);
    time.runFor(1);
    EXPECT_EQ(closes.failed, 1);
    EXPECT_TRUE(broken->isCorruptFlag());

    // The counts and the flag are reset, so the second run shows the flag being set again by
    // itself.
    closes = {};
    broken->setIsCorruptFlag(false);
    // The playlist item names a file that is never written. Its presence alone makes this a
    // playlist queue for the checks below.
    play({broken, good}, 0, itemFor("list.vplst"));
    time.runFor(1);
    EXPECT_EQ(closes.failed, 0);
    EXPECT_TRUE(broken->isCorruptFlag());
    EXPECT_EQ(player->curPlayingFileItem(), good);
    EXPECT_GT(playing(), 0);
    // good lasts 2 s, so three more seconds reach its end and the last-movie close.
    time.runFor(3);
    EXPECT_EQ(closes.finished, 1);

    // An unplayable last movie of a playlist closes with the finished report.
    closes = {};
    // Starts at index 1, the broken movie, which is the last in the queue.
    play({good, broken}, 1, itemFor("list.vplst"));
    time.runFor(1);
    EXPECT_EQ(closes.finished, 1);
    EXPECT_EQ(closes.failed, 0);
}

// A quick touch down and up on Next steps to the next movie. The stop of the old movie then raises
// no finished report. About 1.6 s after the tap the new movie stands near 1 s, so it began roughly
// half a second after the tap.
TEST_F(VLCRMoviePlayerControllerTest, NextAndPreviousStepThroughTheQueueWithoutWrapping) {
    auto a = movie("a.mp4", 3);
    auto b = movie("b.mp4", 3);
    play({a, b}, 0);
    time.runFor(1);
    // A tap of Next: the stop of the old movie reports, and the report is ignored.
    player->forwardButtonTouchDown();
    player->forwardButtonTouchUp();
    time.runFor(0.6);
    EXPECT_EQ(player->curPlayingFileItem(), b);
    EXPECT_EQ(player->curPlayingFileItemIndex(), 1);
    EXPECT_EQ(closes.finished, 0);
    time.runFor(1);
    EXPECT_NEAR(playing(), 1, 0.2);

    // Holding Next seeks within the movie; the release does not step.
    player->forwardButtonTouchDown();
    time.runFor(1.0);
    player->forwardButtonTouchUp();
    EXPECT_EQ(player->curPlayingFileItem(), b);
    EXPECT_GT(playing(), 1.4);

    // Next on the last movie closes the player.
    player->forwardButtonTouchDown();
    player->forwardButtonTouchUp();
    EXPECT_EQ(closes.finished, 1);
}

// A second step in the half second between two movies stops no movie: the end of the movie it
// lands on still moves the queue on (to its end, which closes the player).
TEST_F(VLCRMoviePlayerControllerTest, AStepBetweenTwoMoviesLeavesTheNextEndHeard) {
    // One way to move while no movie is loaded. `take` acts on the player with the shared queue,
    // and `landsOn` is the queue index the player must reach.
    struct Case {
        const char* step;
        std::function<void(VLCRMoviePlayerController&, const FileItems&)> take;
        std::size_t landsOn;
    };
    // From the gap between a and b, Next goes on to c (index 2), Previous goes back to a (index
    // 0), and a panel choice of c lands on 2.
    const std::vector<Case> cases{
        {"Next",
         [](VLCRMoviePlayerController& p, const FileItems&) {
             p.forwardButtonTouchDown();
             p.forwardButtonTouchUp();
         },
         2},
        {"Previous",
         [](VLCRMoviePlayerController& p, const FileItems&) {
             p.rewindButtonTouchDown();
             p.rewindButtonTouchUp();
         },
         0},
        {"panel choice",
         [](VLCRMoviePlayerController& p, const FileItems& queue) {
             p.moviePlayListViewControllerDidSelectFileItem(*p.moviePlayListViewController(),
                                                            queue[2]);
         },
         2},
    };
    // The queue is built once and copied into play() on each pass, so every case uses the same
    // item objects and can compare them by pointer.
    const FileItems queue{movie("a.mp4", 2), movie("b.mp4", 2), movie("c.mp4", 2)};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        closes = {};
        // closes is cleared just before, so each case counts only its own reports.
        play(queue, 0);
        time.runFor(1);
        player->forwardButtonTouchDown();
        player->forwardButtonTouchUp();
        time.runFor(0.2);
        // No movie player 0.2 s after the Next tap marks the gap the case depends on. If this
        // fails, the step would be taken while a movie plays and the case would test something
        // else.
        ASSERT_EQ(player->moviePlayer(), nullptr);  // between a and b
        c.take(*player, queue);
        time.runFor(1.5);
        EXPECT_EQ(player->curPlayingFileItem(), queue[c.landsOn]);
        ASSERT_TRUE(player->moviePlayer());
        // The movies are 2 s each, so 10 s is enough even from a (2 + 2 + 2 s plus gaps). The
        // queue plays on to c, whose end closes the player once.
        time.runFor(10);
        EXPECT_EQ(player->curPlayingFileItem(), queue[2]);
        EXPECT_EQ(closes.finished, 1);
        EXPECT_EQ(closes.failed, 0);
    }
}

// The second of time after the Done tap gives a late second report room to arrive. The counts must
// still show one finished report and no failed one.
TEST_F(VLCRMoviePlayerControllerTest, TheDoneButtonClosesOnce) {
    auto a = movie("a.mp4", 3);
    play({a}, 0);
    time.runFor(1);
    player->doneButtonTapped();
    time.runFor(1);
    EXPECT_EQ(closes.finished, 1);
    EXPECT_EQ(closes.failed, 0);
    EXPECT_EQ(player->moviePlayer(), nullptr);
}

// The movies are 20 s, so neither ends during the test and any report would come from the choice
// itself.
TEST_F(VLCRMoviePlayerControllerTest, APlaylistPanelChoicePlaysThatMovie) {
    auto a = movie("a.mp4", 20);
    auto b = movie("b.mp4", 20);
    play({a, b}, 0);
    time.runFor(0.5);
    player->palylistButtonTapped();
    EXPECT_TRUE(player->isShowingPlayListFlag());
    time.runFor(10);  // the controls never hide while the panel shows
    EXPECT_FALSE(player->playerControlsHiddenFlag());
    const auto& panel = *player->moviePlayListViewController();
    // The panel lists the player's own queue. Edits made in the panel show up in
    // player->mediaFileItemsArray() in the tests below.
    EXPECT_EQ(panel.filesListArray(), player->mediaFileItemsArray());
    // The panel closes at once on a choice. The chosen movie appears only between 1.0 s and 1.2 s
    // later.
    player->moviePlayListViewControllerDidSelectFileItem(*player->moviePlayListViewController(), b);
    EXPECT_FALSE(player->isShowingPlayListFlag());
    time.runFor(1.0);
    EXPECT_EQ(player->moviePlayer(), nullptr);  // chosen: starts 1.1 s later
    time.runFor(0.2);
    EXPECT_EQ(player->curPlayingFileItem(), b);
    ASSERT_TRUE(player->moviePlayer());
    EXPECT_EQ(closes.finished + closes.failed, 0);
}

// The playlist queue a, b, c is playing b at index 1. Save starts disabled in edit mode and is
// enabled only by a change.
TEST_F(VLCRMoviePlayerControllerTest, EditingAPlaylistQueueReordersRemovesAndSavesIt) {
    auto a = movie("a.mp4", 20);
    auto b = movie("Films/b.mp4", 20);
    auto c = movie("c.mp4", 20);
    auto playlist = itemFor("films.vplst");
    // The file already holds all three entries, so the two-entry result read back later can only
    // come from Save.
    PlaylistFile::writeAllEntries(*playlist, {a, b, c});
    play({a, b, c}, 1, playlist);
    time.runFor(0.5);
    player->palylistButtonTapped();
    auto& panel = *player->moviePlayListViewController();
    panel.editButtonTapped();
    EXPECT_EQ(panel.doneBarButton()->title(), "Save");
    EXPECT_FALSE(panel.doneBarButton()->enabled());
    // The panel's table callbacks take a table view, and any instance will do. Index paths are
    // {section, row}.
    platform::ui::TableView dummy;
    // The playing row cannot be removed; removing one above keeps the same movie marked.
    EXPECT_EQ(panel.tableViewEditingStyleForRowAtIndexPath(dummy, {0, 1}),
              platform::ui::TableViewCellEditingStyle::None);
    // The playing row offers no editing style. Committing a delete on it anyway leaves all three
    // movies in place.
    panel.tableViewCommitEditingStyleForRowAtIndexPath(
        dummy, platform::ui::TableViewCellEditingStyle::Delete, {0, 1});
    EXPECT_EQ(player->mediaFileItemsArray()->size(), 3u);
    // Deleting a, above the playing row, gives {b, c}. The player's index drops from 1 to 0 so
    // that it still points at b.
    panel.tableViewCommitEditingStyleForRowAtIndexPath(
        dummy, platform::ui::TableViewCellEditingStyle::Delete, {0, 0});
    EXPECT_EQ(*player->mediaFileItemsArray(), (FileItems{b, c}));
    EXPECT_EQ(player->curPlayingFileItemIndex(), 0);
    // Moving the playing row down: the player's index follows.
    panel.tableViewMoveRowAtIndexPathToIndexPath(dummy, {0, 0}, {0, 1});
    EXPECT_EQ(*player->mediaFileItemsArray(), (FileItems{c, b}));
    EXPECT_EQ(player->curPlayingFileItemIndex(), 1);
    EXPECT_TRUE(panel.doneBarButton()->enabled());
    panel.doneButtonTapped();  // Save
    EXPECT_FALSE(panel.canSaveFlag());
    // The saved entries keep each movie's path relative to Documents, in the new order. The
    // playlist item's size follows the file.
    const auto saved = PlaylistFile::readEntries(playlist->getRealFilePath());
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->size(), 2u);
    EXPECT_EQ((*saved)[0]->getFilePath(), "c.mp4");
    EXPECT_EQ((*saved)[1]->getFilePath(), "Films/b.mp4");
    EXPECT_EQ(playlist->size(), 2);
    // The movie playing goes on.
    EXPECT_EQ(player->curPlayingFileItem(), b);
    EXPECT_EQ(closes.finished + closes.failed, 0);
}

// A folder queue in edit mode shows "Save Playlist", enabled at once because the queue is not
// empty. Each row offers Insert instead of Delete.
TEST_F(VLCRMoviePlayerControllerTest, AFolderQueueIsSavedAsANewVideoPlaylistAndStaysAFolderQueue) {
    auto a = movie("a.mp4", 20);
    auto b = movie("Films/b.mp4", 20);
    play({a, b}, 0);
    time.runFor(0.5);
    player->palylistButtonTapped();
    auto& panel = *player->moviePlayListViewController();
    panel.editButtonTapped();
    EXPECT_EQ(panel.doneBarButton()->title(), "Save Playlist");
    EXPECT_TRUE(panel.doneBarButton()->enabled());
    platform::ui::TableView dummy;
    for (std::size_t row : {0u, 1u})
        EXPECT_EQ(panel.tableViewEditingStyleForRowAtIndexPath(dummy, {0, row}),
                  platform::ui::TableViewCellEditingStyle::Insert);
    // Reordering a folder queue changes the play order and writes nothing.
    panel.tableViewMoveRowAtIndexPathToIndexPath(dummy, {0, 1}, {0, 0});
    EXPECT_EQ(*player->mediaFileItemsArray(), (FileItems{b, a}));
    EXPECT_FALSE(panel.canSaveFlag());
    auto* panelNavigation = panel.navigationController();
    ASSERT_NE(panelNavigation, nullptr);
    // On screen, so that the name field can take the keyboard.
    const auto window = std::make_shared<platform::ui::Window>();
    window->setRootViewController(std::static_pointer_cast<platform::ui::ViewController>(
        panelNavigation->shared_from_this()));
    window->makeKeyAndVisible();
    panel.doneButtonTapped();
    time.runFor(0.5);
    // The registry is overwritten only after the picker's rescan has ended, so that rescan cannot
    // write over it.
    ASSERT_TRUE(rescanEnded(panel.playListPickerViewController()));
    // Already listed: the new playlist is listed again all the same.
    ASSERT_FALSE(fnd::writePropertyListToFile(home.settings() / "vdb.plist",
                                              fnd::Value::Array{fnd::Value("Trip.vplst")}));
    const auto screen = std::dynamic_pointer_cast<CreatePlayListViewController>(
        panelNavigation->topViewController());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->mode(), CreatePlayListViewController::kVideoPlaylistMode);
    screen->nameTextField()->setText("Trip");
    // Return on the name field saves the new playlist with the reordered queue. It is added to the
    // video registry as a second entry even though "Trip.vplst" was already listed.
    screen->textFieldShouldReturn(*screen->nameTextField());
    time.runFor(0.5);
    EXPECT_EQ(entriesOf("Trip.vplst"), (std::vector<std::string>{"Films/b.mp4", "a.mp4"}));
    const auto video = PlaylistRegistry::readRegistry(PlayListItem::kVideo);
    ASSERT_EQ(video.size(), 2u);
    EXPECT_EQ(video[1]->getFilePath(), "Trip.vplst");
    // After saving, the panel leaves edit mode. Neither the panel nor the player holds a playlist
    // item, so the queue stays a folder queue.
    EXPECT_FALSE(panel.editFlag());
    EXPECT_EQ(panel.playlistFileItem(), nullptr);
    EXPECT_EQ(player->playlistFileItem(), nullptr);
    EXPECT_EQ(closes.finished + closes.failed, 0);
    window->setRootViewController(nullptr);
}

TEST_F(VLCRMoviePlayerControllerTest, AnEmptyFolderQueueCannotBeSaved) {
    // The panel is built alone, with no player, so only its empty list decides the state of the
    // button.
    const auto panel = std::make_shared<MoviePlayListViewController>();
    panel->view();
    panel->setFilesListArray(std::make_shared<FileItems>());
    panel->editButtonTapped();
    EXPECT_EQ(panel->doneBarButton()->title(), "Save Playlist");
    EXPECT_FALSE(panel->doneBarButton()->enabled());
}

// Best.vplst starts as ["a.mp4"], Broken.vplst is not a property list, and Songs.aplst is an empty
// list. The picker, in video mode, is waited on until it shows exactly two playlists.
TEST_F(VLCRMoviePlayerControllerTest, APlusButtonAddsThatMovieToTheVideoPlaylistPicked) {
    auto a = movie("a.mp4", 20);
    auto b = movie("Films/b.mp4", 20);
    ASSERT_FALSE(
        fnd::writePropertyListToFile(home.document("Best.vplst"), fnd::Value::Array{"a.mp4"}));
    // A playlist the picker lists but that cannot be read is left alone.
    std::ofstream(home.document("Broken.vplst"), std::ios::binary) << "not a list";
    ASSERT_FALSE(fnd::writePropertyListToFile(home.document("Songs.aplst"), fnd::Value::Array{}));
    play({a, b}, 0);
    time.runFor(0.5);
    player->palylistButtonTapped();
    auto& panel = *player->moviePlayListViewController();
    auto* panelNavigation = panel.navigationController();
    ASSERT_NE(panelNavigation, nullptr);
    panel.editButtonTapped();
    const auto picker = panel.playListPickerViewController();
    // Taps the plus of one queue row. The picker must then be pushed in video mode with no cancel
    // button. The row is found by name, so the order of the shown playlists does not matter. After
    // the tap, the panel must be back on top.
    const auto choose = [&](std::size_t movieRow, const std::string& playlist) {
        platform::ui::TableView dummy;
        panel.tableViewCommitEditingStyleForRowAtIndexPath(
            dummy, platform::ui::TableViewCellEditingStyle::Insert, {0, movieRow});
        EXPECT_EQ(panelNavigation->topViewController(), picker);
        EXPECT_EQ(picker->mode(), PlayListPickerViewController::kVideoMode);
        EXPECT_TRUE(picker->hideCancelButton());
        ASSERT_TRUE(time.runUntil(
            [&] {
                return picker->shownPlaylists().size() == 2 &&
                       !picker->activityIndicatorView()->isAnimating();
            },
            60));
        const auto& shown = picker->shownPlaylists();
        const auto row = std::find_if(shown.begin(), shown.end(),
                                      [&](const auto& p) { return p->name() == playlist; });
        ASSERT_NE(row, shown.end());
        ASSERT_TRUE(picker->mainTableView()->simulateTapOnRowAtIndexPath(
            {0, std::size_t(row - shown.begin())}));
        time.runFor(0.5);
        EXPECT_EQ(panelNavigation->topViewController().get(), &panel);
    };
    choose(1, "Best.vplst");
    // Adding the second queue row appends "Films/b.mp4" after the existing entry.
    EXPECT_EQ(entriesOf("Best.vplst"), (std::vector<std::string>{"a.mp4", "Films/b.mp4"}));
    choose(0, "Broken.vplst");
    std::ifstream broken(home.document("Broken.vplst"), std::ios::binary);
    // The unreadable playlist is read back byte for byte to show it was left untouched. The
    // player's queue is unchanged by either pick.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(broken), {}), "not a list");
    EXPECT_EQ(*player->mediaFileItemsArray(), (FileItems{a, b}));
}

// A 20 s movie, 5 s in. Horizontal finger travel from the start point sets an integer seek rate.
// Travel to the right gives a positive rate, travel to the left a negative one, and the label
// shows the size of the rate without its sign.
TEST_F(VLCRMoviePlayerControllerTest, ASwipeScrubsFasterTheFurtherTheFingerGoes) {
    auto a = movie("a.mp4", 20);
    play({a}, 0);
    time.runFor(5);
    auto& overlay = *player->mediaPlayerOverLayView();
    player->vlcrTapViewMovedStartedWithPoint(overlay, {100, 200});
    EXPECT_TRUE(player->vlcrTapViewMovedWithPoint(overlay, {140, 200}));  // (40+30-20)/11
    EXPECT_EQ(player->seekRate(), 4);
    EXPECT_EQ(player->scrubSeekLabel()->text(), "4 x");
    // The rate is applied at the next 0.4 s step.
    const double before = playing();
    // Over 1.2 s, the first 0.4 s step still plays at normal speed and the next 0.8 s run at 4×,
    // so playback advances about 0.4 + 3.2 = 3.6 s.
    time.runFor(1.2);
    EXPECT_NEAR(playing() - before, 0.4 + 4 * 0.8, 0.2);

    EXPECT_TRUE(player->vlcrTapViewMovedWithPoint(overlay, {45, 200}));  // (55+30-30)/11 back
    EXPECT_EQ(player->seekRate(), -5);
    EXPECT_EQ(player->scrubSeekLabel()->text(), "5 x");
    time.runFor(0.8);
    // Back at the start point, the scrub view hides. After the next 0.4 s step, playback holds
    // still for as long as the finger stays down.
    EXPECT_TRUE(player->vlcrTapViewMovedWithPoint(overlay, {100, 200}));  // back at the start
    EXPECT_TRUE(player->scrubSeekView()->hidden());
    time.runFor(0.4);
    const double held = playing();
    time.runFor(1.2);
    EXPECT_DOUBLE_EQ(playing(), held);
    // Lifting the finger resumes normal play: about one second of progress in one second, at rate
    // 1.
    player->vlcrTapViewMovedEndedWithPoint(overlay, {100, 200});
    time.runFor(1);
    EXPECT_NEAR(playing() - held, 1, 0.1);
    EXPECT_EQ(player->moviePlayer()->currentPlaybackRate(), 1);

    // Forward within the last five seconds: one second before the end, played normally.
    player->moviePlayer()->setCurrentPlaybackTime(16);
    player->vlcrTapViewMovedStartedWithPoint(overlay, {100, 200});
    EXPECT_FALSE(player->vlcrTapViewMovedWithPoint(overlay, {150, 200}));
    EXPECT_NEAR(playing(), 19, 0.01);
    player->vlcrTapViewMovedEndedWithPoint(overlay, {150, 200});

    // Swipe seeking switched off: nothing moves.
    fnd::UserDefaults::standardUserDefaults().setBoolForKey(false, kMovieSwipeKey);
    player->moviePlayer()->setCurrentPlaybackTime(10);
    player->vlcrTapViewMovedStartedWithPoint(overlay, {100, 200});
    EXPECT_FALSE(player->vlcrTapViewMovedWithPoint(overlay, {200, 200}));
    EXPECT_EQ(player->seekRate(), 1);
}

// The red value at the centre of a PNG file.
int centreRed(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return -1;
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return -1;
    return rgb[((image.height / 2) * image.width + image.width / 2) * 3];
}

// Clip.mov is 5 s long, and the snapshot is taken about 2.35 s in. The first snapshot creates
// "Movie Snapshots", then its "Clip" subfolder named after the movie, and then Snapshot1.png, each
// announced in turn.
TEST_F(VLCRMoviePlayerControllerTest, SnapshotsAreNumberedPicturesThatNeverReplaceAFile) {
    auto clip = movie("Clip.mov", 5);
    play({clip}, 0);
    time.runFor(2.35);
    const double at = playing();
    player->snapShotButtonTapped();
    // (home.document would make the folders.)
    const auto snapshot = [&](const std::string& name) {
        return (home.documents() / "Movie Snapshots" / "Clip" / name).string();
    };
    ASSERT_TRUE(time.runUntil([&] { return postedNotifications().size() == 4; }, 60));
    EXPECT_EQ(
        postedNotifications(),
        (std::vector<std::string>{
            "FolderAdded  Movie Snapshots", "FolderAdded Movie Snapshots Movie Snapshots/Clip",
            "FolderEdited  Movie Snapshots Movie Snapshots",
            "FileAdded Movie Snapshots Movie Snapshots/Clip Movie Snapshots/Clip/Snapshot1.png"}));
    // Frames are indexed here by tenths of a second. The tiny epsilon keeps a time that rounds to
    // just under a tenth from falling one frame short.
    const int frame = int(std::floor(at * 10 + 1e-9));
    // The frame's level is mapped from the 16–235 video range to 0–255. For example, level 126
    // gives (126 − 16) · 255 / 219 ≈ 128, and the result is compared within 4.
    EXPECT_NEAR(centreRed(snapshot("Snapshot1.png")),
                std::lround((test::videoFrameLevel(frame) - 16) * 255.0 / 219.0), 4);

    // Two at once take distinct numbers; a person's own file of a number is kept.
    std::ofstream(home.document("Movie Snapshots/Clip/Snapshot3.png")) << "mine";
    player->snapShotButtonTapped();
    player->snapShotButtonTapped();
    ASSERT_TRUE(time.runUntil([&] { return postedNotifications().size() == 6; }, 60));
    for (const char* name : {"Snapshot2.png", "Snapshot4.png"})
        EXPECT_GT(fs::file_size(snapshot(name)), 100u);
    EXPECT_EQ(fs::file_size(snapshot("Snapshot3.png")), 4u);

    // A movie with the same name starts numbering at the lowest free number from 1.
    auto other = movie("Other/Clip.mp4", 3);
    fs::remove(snapshot("Snapshot2.png"));
    play({other}, 0);
    time.runFor(1);
    player->snapShotButtonTapped();
    ASSERT_TRUE(time.runUntil([&] { return postedNotifications().size() == 7; }, 60));
    EXPECT_EQ(postedNotifications().back(),
              "FileAdded Movie Snapshots Movie Snapshots/Clip Movie Snapshots/Clip/Snapshot2.png");

    // The movie can no longer be decoded: an error is shown and no file is made.
    std::ofstream(home.document("Other/Clip.mp4"), std::ios::trunc) << "gone";
    player->snapShotButtonTapped();
    ASSERT_TRUE(time.runUntil([] { return !platform::ui::AlertView::shownAlerts().empty(); }, 60));
    EXPECT_EQ(platform::ui::AlertView::shownAlerts().front()->title(), "Error");
    EXPECT_EQ(postedNotifications().size(), 7u);
    EXPECT_FALSE(fs::exists(snapshot("Snapshot5.png")));
}

// A snapshot that cannot be written is an error the person sees, never a file announced.
TEST_F(VLCRMoviePlayerControllerTest, ASnapshotThatCannotBeWrittenIsShownAsAnError) {
    // `fileInTheWay` puts a regular file where the Clip folder must go, and `diskFull` caps file
    // size while the snapshot is written. `reason` is the system error text expected after "An
    // error occurred\n".
    struct Case {
        const char* why;
        bool fileInTheWay;
        bool diskFull;
        const char* reason;
    };
    const Case cases[] = {
        {"the movie's folder name is a file's", true, false, "Not a directory"},
        {"the disk is full", false, true, "File too large"},
    };
    auto clip = movie("Clip.mp4", 3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case starts with no snapshot folder, so a successful write would be Snapshot1.png.
        // The check below looks for that file.
        fs::remove_all(home.documents() / "Movie Snapshots");
        if (c.fileInTheWay) std::ofstream(home.document("Movie Snapshots/Clip")) << "mine";
        play({clip}, 0);
        time.runFor(1);
        {
            std::lock_guard lock(postedMutex);
            // Cleared after play(), so only notifications from this tap are checked below.
            posted.clear();
        }
        std::optional<test::ScopedFileSizeLimit> full;
        // The 64-byte limit lasts from the tap until the alert is shown. It is lifted before any
        // further checks.
        if (c.diskFull) full.emplace(64);
        player->snapShotButtonTapped();
        ASSERT_TRUE(
            time.runUntil([] { return !platform::ui::AlertView::shownAlerts().empty(); }, 60));
        full.reset();
        const auto alert = platform::ui::AlertView::shownAlerts().front();
        EXPECT_EQ(alert->title(), "Error");
        EXPECT_EQ(alert->message(), std::string("An error occurred\n") + c.reason);
        // An rfind at position 0 tests for the prefix: no "FileAdded" may appear, while folder
        // notifications are allowed.
        for (const auto& notice : postedNotifications())
            EXPECT_EQ(notice.rfind("FileAdded", 0), std::string::npos) << notice;
        EXPECT_FALSE(fs::exists(home.documents() / "Movie Snapshots/Clip/Snapshot1.png"));
        // Dismissed so that the next case's wait for a shown alert is met only by its own alert.
        alert->dismissWithClickedButtonIndexAnimated(-1, false);
    }
}

// --- Turning the device ---

// The player's navigation controller on screen, so that the device's turns reach it; the device
// stands upright again at the end.
class OnScreen {
  public:
    // The window shows the given controller and becomes key, so device turns reach that
    // controller's hierarchy.
    explicit OnScreen(std::shared_ptr<ui::ViewController> root) {
        window_->setRootViewController(std::move(root));
        window_->makeKeyAndVisible();
    }
    // The device is turned back to portrait before the root is detached, so later tests start
    // upright.
    ~OnScreen() {
        ui::Device::currentDevice().simulateOrientationChange(ui::DeviceOrientation::Portrait);
        window_->setRootViewController(nullptr);
    }

  private:
    std::shared_ptr<ui::Window> window_ = std::make_shared<ui::Window>();
};

// The phone's screen is 320 × 568 points.
struct Layout {
    ui::Rect view;
    double sliderWidth;
    ui::Rect upperToolBar;
    ui::Rect bottomToolBar;
};
constexpr Layout kPortrait{{{0, 0}, {320, 568}}, 105, {{0, 20}, {320, 44}}, {{0, 478}, {320, 80}}};
constexpr Layout kLandscape{{{0, 0}, {568, 320}}, 356, {{0, 20}, {568, 44}}, {{0, 230}, {568, 80}}};

// The device turns in sequence. The status bar orientation is checked at once, and the frames are
// checked 0.3 s later.
TEST_F(VLCRMoviePlayerControllerTest, ThePlayerTakesTheLayoutOfEachOrientationTheDeviceTurnsTo) {
    OnScreen shown(navigation);
    auto a = movie("a.mp4", 20);
    play({a}, 0);
    time.runFor(0.5);
    EXPECT_EQ(player->view()->frame(), kPortrait.view);
    EXPECT_EQ(player->supportedInterfaceOrientations(), ui::kInterfaceOrientationMaskAll);
    // A device turned to LandscapeLeft puts the interface in LandscapeRight, and the reverse.
    // Upside down is ignored, so the interface stays in LandscapeLeft with the landscape layout.
    const struct {
        ui::DeviceOrientation device;
        ui::InterfaceOrientation interface;
        const Layout& layout;
    } turns[] = {
        {ui::DeviceOrientation::LandscapeLeft, ui::InterfaceOrientation::LandscapeRight,
         kLandscape},
        {ui::DeviceOrientation::Portrait, ui::InterfaceOrientation::Portrait, kPortrait},
        {ui::DeviceOrientation::LandscapeRight, ui::InterfaceOrientation::LandscapeLeft,
         kLandscape},
        // A phone's interface never stands upside down: the layout stays.
        {ui::DeviceOrientation::PortraitUpsideDown, ui::InterfaceOrientation::LandscapeLeft,
         kLandscape},
    };
    for (const auto& turn : turns) {
        // The enum is cast to int so that a failure message names the turn.
        SCOPED_TRACE(static_cast<int>(turn.device));
        ui::Device::currentDevice().simulateOrientationChange(turn.device);
        EXPECT_EQ(ui::Application::sharedApplication().statusBarOrientation(), turn.interface);
        time.runFor(0.3);  // the turn settles for 0.1 s, the layout follows 0.01 s later
        EXPECT_EQ(player->view()->frame(), turn.layout.view);
        EXPECT_EQ(player->mediaPlayerOverLayView()->frame(), turn.layout.view);
        EXPECT_EQ(player->moviePlayer()->view()->frame(), turn.layout.view);
        EXPECT_EQ(player->seekSlider()->frame().width(), turn.layout.sliderWidth);
        EXPECT_EQ(player->upperToolBar()->frame(), turn.layout.upperToolBar);
        EXPECT_EQ(player->bottomToolBar()->frame(), turn.layout.bottomToolBar);
        // Everything in the bars stays inside them.
        for (const auto& bar : {player->upperToolBar(), player->bottomToolBar()})
            for (const auto& control : bar->subviews())
                EXPECT_LE(control->frame().maxX(), bar->bounds().width());
        // The playlist panel is not shown during these turns. Its view stays out of the hierarchy
        // at full alpha.
        EXPECT_EQ(player->moviePlayListNavigationController()->view()->superview(), nullptr);
        EXPECT_EQ(player->moviePlayListNavigationController()->view()->alpha(), 1);
    }
    // Full screen stays through a turn.
    player->fullScreenButtonTapped();
    ui::Device::currentDevice().simulateOrientationChange(ui::DeviceOrientation::Portrait);
    time.runFor(0.3);
    EXPECT_EQ(player->moviePlayer()->scalingMode(), platform::media::MovieScalingMode::AspectFill);
    EXPECT_EQ(player->view()->frame(), kPortrait.view);
    EXPECT_EQ(closes.finished + closes.failed, 0);
}

// The panel is added over the movie at once with a flip from the right, and the upper toolbar
// hides. After the second-long transition, the panel has appeared and fills the portrait frame.
TEST_F(VLCRMoviePlayerControllerTest, ThePanelFlipsOverTheMovieAndTurnsWithIt) {
    OnScreen shown(navigation);
    auto a = movie("a.mp4", 30);
    auto b = movie("b.mp4", 30);
    play({a, b}, 0);
    time.runFor(0.5);
    const auto panelView = player->moviePlayListNavigationController()->view();
    auto& panel = *player->moviePlayListViewController();

    player->palylistButtonTapped();
    EXPECT_EQ(panelView->superview(), player->view());
    EXPECT_EQ(player->view()->runningTransition(), ui::kViewAnimationOptionTransitionFlipFromRight);
    EXPECT_EQ(panel.appearanceState(), ui::AppearanceState::Appearing);
    EXPECT_TRUE(player->upperToolBar()->hidden());
    time.runFor(1.0);
    EXPECT_EQ(player->view()->runningTransition(), ui::kViewAnimationOptionTransitionNone);
    EXPECT_EQ(panel.appearanceState(), ui::AppearanceState::Appeared);
    EXPECT_EQ(panelView->frame(), kPortrait.view);

    // The rows: the playing one marked instead of numbered.
    const auto row = [&](std::size_t index) {
        return std::dynamic_pointer_cast<MoviePlayListTablelViewCell>(
            panel.mainTableView()->cellForRowAtIndexPath({0, index}));
    };
    ASSERT_TRUE(row(0) && row(1));
    EXPECT_EQ(row(0)->nameLabel()->text(), "a");
    EXPECT_FALSE(row(0)->playingImageView()->hidden());
    EXPECT_TRUE(row(0)->numberLabel()->hidden());
    EXPECT_EQ(row(1)->nameLabel()->text(), "b");
    // A row that is not playing shows its one-based position followed by a colon. "2:" is the
    // second row.
    EXPECT_EQ(row(1)->numberLabel()->text(), "2:");
    EXPECT_FALSE(row(1)->numberLabel()->hidden());
    EXPECT_TRUE(row(1)->playingImageView()->hidden());

    // The panel only agrees to the status bar's orientation.
    EXPECT_FALSE(
        panel.shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft));
    ui::Device::currentDevice().simulateOrientationChange(ui::DeviceOrientation::LandscapeLeft);
    time.runFor(0.3);
    EXPECT_EQ(panel.currentOrientation(), ui::InterfaceOrientation::LandscapeRight);
    EXPECT_EQ(player->view()->frame(), kLandscape.view);
    EXPECT_EQ(panelView->frame(), kLandscape.view);
    // After the turn, the panel takes the landscape frame and stays the top subview. The upper
    // toolbar stays hidden, and the controls stay visible for 10 s.
    EXPECT_EQ(player->view()->subviews().back(), panelView);  // still over the movie
    EXPECT_TRUE(player->upperToolBar()->hidden());
    time.runFor(10);
    EXPECT_FALSE(player->playerControlsHiddenFlag());

    // Done removes the panel at once and flips back from the left, and the upper toolbar returns.
    // A turn made while the panel is closed leaves it detached at full alpha.
    panel.doneButtonTapped();
    EXPECT_EQ(panelView->superview(), nullptr);
    EXPECT_EQ(player->view()->runningTransition(), ui::kViewAnimationOptionTransitionFlipFromLeft);
    EXPECT_FALSE(player->upperToolBar()->hidden());
    time.runFor(1.0);
    EXPECT_EQ(panel.appearanceState(), ui::AppearanceState::Disappeared);
    ui::Device::currentDevice().simulateOrientationChange(ui::DeviceOrientation::Portrait);
    time.runFor(0.3);
    EXPECT_EQ(player->view()->frame(), kPortrait.view);
    EXPECT_EQ(panelView->superview(), nullptr);
    EXPECT_EQ(panelView->alpha(), 1);
    // Opened in portrait after a turn, the panel takes the portrait frame.
    player->palylistButtonTapped();
    time.runFor(0.3);
    EXPECT_EQ(panelView->frame(), kPortrait.view);
    EXPECT_EQ(closes.finished + closes.failed, 0);
}

// While the new-playlist screen is on the panel, its folder picker hears the device turn only
// while it shows; back on the panel, the panel no longer listens to its navigation.
TEST_F(VLCRMoviePlayerControllerTest, TheNewPlaylistScreensFolderPickerHearsTurnsWhileItShows) {
    // A folder queue of one movie is put in edit mode and saved as a new playlist. The panel
    // becomes its navigation's delegate while the new-playlist screen is pushed.
    OnScreen shown(navigation);
    auto a = movie("a.mp4", 30);
    play({a}, 0);
    time.runFor(0.5);
    player->palylistButtonTapped();
    time.runFor(1.0);
    auto& panel = *player->moviePlayListViewController();
    auto& panelNavigation = *player->moviePlayListNavigationController();
    panel.editButtonTapped();
    panel.doneButtonTapped();  // Save Playlist
    EXPECT_EQ(panelNavigation.delegate(), &panel);
    time.runFor(0.5);
    ASSERT_TRUE(rescanEnded(panel.playListPickerViewController()));
    const auto screen = std::dynamic_pointer_cast<CreatePlayListViewController>(
        panelNavigation.topViewController());
    ASSERT_NE(screen, nullptr);
    const auto folders = screen->folderPickerViewController();
    // Writes "stale" into the label of the folder picker's first cell, turns the device, and
    // reports whether that cell was drawn again. It returns false when there is no such cell.
    const auto turnAndRedrawn = [&](ui::DeviceOrientation orientation) {
        const auto cell = std::dynamic_pointer_cast<FolderPickerTablelViewCell>(
            folders->mainTableView()->cellForRowAtIndexPath({0, 0}));
        if (!cell) return false;
        cell->folderNameLabel()->setText("stale");
        ui::Device::currentDevice().simulateOrientationChange(orientation);
        time.runFor(0.3);
        return std::dynamic_pointer_cast<FolderPickerTablelViewCell>(
                   folders->mainTableView()->cellForRowAtIndexPath({0, 0}))
                   ->folderNameLabel()
                   ->text() != "stale";
    };
    // Row 0 of section 1 on the new-playlist screen opens its folder picker on the panel's
    // navigation.
    ASSERT_TRUE(screen->mainTableView()->simulateTapOnRowAtIndexPath({1, 0}));
    time.runFor(0.5);
    ASSERT_EQ(panelNavigation.topViewController(), folders);
    EXPECT_TRUE(turnAndRedrawn(ui::DeviceOrientation::LandscapeLeft));
    // Back on the new-playlist screen, the hidden folder picker no longer redraws on a turn.
    // Popping once more returns to the panel, and the navigation's delegate is cleared.
    panelNavigation.popViewControllerAnimated(false);
    EXPECT_FALSE(turnAndRedrawn(ui::DeviceOrientation::Portrait));
    panelNavigation.popViewControllerAnimated(false);
    EXPECT_EQ(panelNavigation.topViewController().get(), &panel);
    EXPECT_EQ(panelNavigation.delegate(), nullptr);
    EXPECT_EQ(closes.finished + closes.failed, 0);
}

}  // namespace
}  // namespace corvanella
