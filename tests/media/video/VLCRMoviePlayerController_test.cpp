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

#include "core/filestore/FileItem.h"
#include "core/filestore/FileManager.h"
#include "core/names/SettingsKeys.h"
#include "media/playlists/CreatePlayListViewController.h"
#include "media/playlists/PlayListItem.h"
#include "media/playlists/PlayListPickerViewController.h"
#include "media/playlists/PlaylistFile.h"
#include "media/playlists/PlaylistRegistry.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/Window.h"
#include "tests/support/VirtualTime.h"
#include "tests/support/media/MediaTestHome.h"
#include "tests/support/media/VideoFiles.h"

namespace corvanella {
namespace {

namespace fnd = platform::fnd;
namespace fs = std::filesystem;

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

class VLCRMoviePlayerControllerTest : public ::testing::Test {
  protected:
    using FileItems = VLCRMoviePlayerController::FileItems;

    VLCRMoviePlayerControllerTest() : home(test::MediaTestHome::fresh()) {
        auto& defaults = fnd::UserDefaults::standardUserDefaults();
        defaults.setIntegerForKey(1, kMoviePlayerKey);
        defaults.setBoolForKey(true, kMovieSwipeKey);
        defaults.setIntegerForKey(0, kSnapshotsKey);
        for (const char* name : {"FolderAdded", "FolderEdited", "FileAdded"})
            fnd::NotificationCenter::defaultCenter().addObserver(
                this, name, [this, name](const fnd::Notification& n) {
                    std::string text = name;
                    if (const auto* paths = n.object.array())
                        for (const auto& path : *paths) text += " " + *path.string();
                    std::lock_guard lock(postedMutex);
                    posted.push_back(text);
                });
    }
    ~VLCRMoviePlayerControllerTest() override {
        fnd::NotificationCenter::defaultCenter().removeObserver(this);
        for (const auto& alert : platform::ui::AlertView::shownAlerts())
            alert->dismissWithClickedButtonIndexAnimated(-1, false);
        player.reset();
    }

    std::shared_ptr<FileItem> movie(const std::string& path, double seconds = 3) {
        test::VideoFileShape shape;
        shape.seconds = seconds;
        EXPECT_TRUE(test::writeVideoFile(home.document(path), shape));
        return itemFor(path);
    }
    std::shared_ptr<FileItem> text(const std::string& path, const std::string& content) {
        std::ofstream(home.document(path), std::ios::binary) << content;
        return itemFor(path);
    }
    static std::shared_ptr<FileItem> itemFor(const std::string& path) {
        auto item = std::make_shared<FileItem>();
        item->setName(fnd::lastPathComponent(path));
        item->setFolderPath(fnd::stringByDeletingLastPathComponent(path));
        return item;
    }

    // What the root controller does on "PlayMovie".
    void play(FileItems queue, std::size_t first, std::shared_ptr<FileItem> playlist = nullptr) {
        player = std::make_shared<VLCRMoviePlayerController>();
        player->view();
        player->setDelegate(&closes);
        navigation->pushViewControllerAnimated(player, false);
        player->setCurPlayingFileItem(queue[first]);
        player->setMediaFileItemsArray(std::move(queue));
        player->setPlaylistFileItem(std::move(playlist));
        time.runFor(0.2);
        player->loadMoviePlayList();
    }
    double playing() const {
        return player->moviePlayer() ? player->moviePlayer()->currentPlaybackTime() : -1;
    }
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
    std::vector<std::string> postedNotifications() {
        std::lock_guard lock(postedMutex);
        return posted;
    }

    test::VirtualTime time;
    test::MediaTestHome& home;
    std::shared_ptr<platform::ui::NavigationController> navigation =
        std::make_shared<platform::ui::NavigationController>(
            std::make_shared<platform::ui::ViewController>("Files"));
    Closes closes;
    std::shared_ptr<VLCRMoviePlayerController> player;
    std::mutex postedMutex;
    std::vector<std::string> posted;
};

TEST_F(VLCRMoviePlayerControllerTest, PlaysShowsTimesAndSubtitlesAndClosesAfterTheLastMovie) {
    auto clip = movie("Films/Clip.mp4", 3);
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

    time.runFor(2);
    EXPECT_EQ(closes.finished, 1);
    EXPECT_EQ(closes.failed, 0);
    EXPECT_FALSE(clip->isCorruptFlag());
}

TEST_F(VLCRMoviePlayerControllerTest, UnplayableMoviesFailAFolderQueueAndAreSkippedInAPlaylist) {
    auto broken = text("Films/broken.mp4", "no movie here");
    auto good = movie("Films/good.mp4", 2);
    play({broken, good}, 0);
    time.runFor(1);
    EXPECT_EQ(closes.failed, 1);
    EXPECT_TRUE(broken->isCorruptFlag());

    closes = {};
    broken->setIsCorruptFlag(false);
    play({broken, good}, 0, itemFor("list.vplst"));
    time.runFor(1);
    EXPECT_EQ(closes.failed, 0);
    EXPECT_TRUE(broken->isCorruptFlag());
    EXPECT_EQ(player->curPlayingFileItem(), good);
    EXPECT_GT(playing(), 0);
    time.runFor(3);
    EXPECT_EQ(closes.finished, 1);

    // An unplayable last movie of a playlist closes with the finished report.
    closes = {};
    play({good, broken}, 1, itemFor("list.vplst"));
    time.runFor(1);
    EXPECT_EQ(closes.finished, 1);
    EXPECT_EQ(closes.failed, 0);
}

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
    EXPECT_EQ(panel.filesListArray(), player->mediaFileItemsArray());
    player->moviePlayListViewControllerDidSelectFileItem(*player->moviePlayListViewController(), b);
    EXPECT_FALSE(player->isShowingPlayListFlag());
    time.runFor(1.0);
    EXPECT_EQ(player->moviePlayer(), nullptr);  // chosen: starts 1.1 s later
    time.runFor(0.2);
    EXPECT_EQ(player->curPlayingFileItem(), b);
    ASSERT_TRUE(player->moviePlayer());
    EXPECT_EQ(closes.finished + closes.failed, 0);
}

TEST_F(VLCRMoviePlayerControllerTest, EditingAPlaylistQueueReordersRemovesAndSavesIt) {
    auto a = movie("a.mp4", 20);
    auto b = movie("Films/b.mp4", 20);
    auto c = movie("c.mp4", 20);
    auto playlist = itemFor("films.vplst");
    PlaylistFile::writeAllEntries(*playlist, {a, b, c});
    play({a, b, c}, 1, playlist);
    time.runFor(0.5);
    player->palylistButtonTapped();
    auto& panel = *player->moviePlayListViewController();
    panel.editButtonTapped();
    EXPECT_EQ(panel.doneBarButton()->title(), "Save");
    EXPECT_FALSE(panel.doneBarButton()->enabled());
    platform::ui::TableView dummy;
    // The playing row cannot be removed; removing one above keeps the same movie marked.
    EXPECT_EQ(panel.tableViewEditingStyleForRowAtIndexPath(dummy, {0, 1}),
              platform::ui::TableViewCellEditingStyle::None);
    panel.tableViewCommitEditingStyleForRowAtIndexPath(
        dummy, platform::ui::TableViewCellEditingStyle::Delete, {0, 1});
    EXPECT_EQ(player->mediaFileItemsArray()->size(), 3u);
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
    ASSERT_TRUE(rescanEnded(panel.playListPickerViewController()));
    // Already listed: the new playlist is listed again all the same.
    ASSERT_FALSE(fnd::writePropertyListToFile(home.settings() / "vdb.plist",
                                              fnd::Value::Array{fnd::Value("Trip.vplst")}));
    const auto screen = std::dynamic_pointer_cast<CreatePlayListViewController>(
        panelNavigation->topViewController());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->mode(), CreatePlayListViewController::kVideoPlaylistMode);
    screen->nameTextField()->setText("Trip");
    screen->textFieldShouldReturn(*screen->nameTextField());
    time.runFor(0.5);
    EXPECT_EQ(entriesOf("Trip.vplst"), (std::vector<std::string>{"Films/b.mp4", "a.mp4"}));
    const auto video = PlaylistRegistry::readRegistry(PlayListItem::kVideo);
    ASSERT_EQ(video.size(), 2u);
    EXPECT_EQ(video[1]->getFilePath(), "Trip.vplst");
    EXPECT_FALSE(panel.editFlag());
    EXPECT_EQ(panel.playlistFileItem(), nullptr);
    EXPECT_EQ(player->playlistFileItem(), nullptr);
    EXPECT_EQ(closes.finished + closes.failed, 0);
    window->setRootViewController(nullptr);
}

TEST_F(VLCRMoviePlayerControllerTest, AnEmptyFolderQueueCannotBeSaved) {
    const auto panel = std::make_shared<MoviePlayListViewController>();
    panel->view();
    panel->setFilesListArray(std::make_shared<FileItems>());
    panel->editButtonTapped();
    EXPECT_EQ(panel->doneBarButton()->title(), "Save Playlist");
    EXPECT_FALSE(panel->doneBarButton()->enabled());
}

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
    EXPECT_EQ(entriesOf("Best.vplst"), (std::vector<std::string>{"a.mp4", "Films/b.mp4"}));
    choose(0, "Broken.vplst");
    std::ifstream broken(home.document("Broken.vplst"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(broken), {}), "not a list");
    EXPECT_EQ(*player->mediaFileItemsArray(), (FileItems{a, b}));
}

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
    time.runFor(1.2);
    EXPECT_NEAR(playing() - before, 0.4 + 4 * 0.8, 0.2);

    EXPECT_TRUE(player->vlcrTapViewMovedWithPoint(overlay, {45, 200}));  // (55+30-30)/11 back
    EXPECT_EQ(player->seekRate(), -5);
    EXPECT_EQ(player->scrubSeekLabel()->text(), "5 x");
    time.runFor(0.8);
    EXPECT_TRUE(player->vlcrTapViewMovedWithPoint(overlay, {100, 200}));  // back at the start
    EXPECT_TRUE(player->scrubSeekView()->hidden());
    time.runFor(0.4);
    const double held = playing();
    time.runFor(1.2);
    EXPECT_DOUBLE_EQ(playing(), held);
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
    const int frame = int(std::floor(at * 10 + 1e-9));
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

}  // namespace
}  // namespace corvanella
