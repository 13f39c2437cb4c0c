// The now-playing list over the real audio player: its queue shown, reordered and edited while
// a song plays, saved into playlists. Songs are small WAVs in a fresh Documents folder.
#include "media/audio/MusicPlayListViewController.h"

#include "core/views/FolderPickerViewController.h"
#include "media/audio/MusicPlayListTablelViewCell.h"
#include "media/playlists/PlayListItem.h"
#include "media/playlists/PlaylistRegistry.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/Window.h"
#include "tests/media/audio/PlayerFixture.h"

namespace corvanella::test {
namespace {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

// Runs the real player from `PlayerFixture`. It counts "kMPMediaDeletedKey" notifications as
// `edits`, which the cases use to see when a queue change is written out. It can also put the
// player on a window inside a navigation controller.
class NowPlayingList : public PlayerFixture {
  protected:
    NowPlayingList() {
        // The observer is keyed by `this`, and the destructor removes it, so the lambda, which
        // captures `this`, cannot run after the fixture is gone.
        fnd::NotificationCenter::defaultCenter().addObserver(
            this, "kMPMediaDeletedKey", [this](const fnd::Notification&) { ++edits; });
    }
    ~NowPlayingList() override {
        fnd::NotificationCenter::defaultCenter().removeObserver(this);
        // Only after `onScreen()`. The device is shared, so it is turned back to portrait before
        // the next case, and the window lets go of the navigation.
        if (filesNavigation) {
            rotate(ui::DeviceOrientation::Portrait);
            window->setRootViewController(nullptr);
        }
    }

    // The player on screen as the Files screen pushes it, so that the platform rotates it.
    void onScreen() {
        // The player becomes the navigation's root and the window's root, like a screen pushed
        // from Files, so it gets the platform's rotations.
        filesNavigation = std::make_shared<ui::NavigationController>(player);
        window->setRootViewController(filesNavigation);
        window->makeKeyAndVisible();
    }
    static void rotate(ui::DeviceOrientation orientation) {
        ui::Device::currentDevice().simulateOrientationChange(orientation);
    }
    // The rescan the player's playlist picker starts when it loads, to its end, so that its
    // registries cannot overwrite what the test writes.
    void rescanEnded(MusicPlayListViewController& list) {
        const auto picker = list.playListPickerViewController();
        // Waits up to 60 virtual seconds for the video registry file to exist and the picker's
        // spinner to stop. Only then can the case's own writes no longer be overwritten by the
        // rescan.
        EXPECT_TRUE(time.runUntil(
            [&] {
                return std::filesystem::exists(home.settings() / "vdb.plist") &&
                       !picker->activityIndicatorView()->isAnimating();
            },
            60));
    }

    MusicPlayListViewController& show() {
        // Tapping the playlist button creates the list. Its view is then loaded and reloaded so
        // the rows reflect the current queue.
        player->playListButtonTapped();
        auto& list = *player->musicPlayListViewController();
        list.view();
        list.reload();
        return list;
    }
    ui::TableView& table() { return *player->musicPlayListViewController()->mainTableView(); }
    std::shared_ptr<MusicPlayListTablelViewCell> cell(std::size_t row) {
        // Null when the row's cell is not a `MusicPlayListTablelViewCell`.
        return std::dynamic_pointer_cast<MusicPlayListTablelViewCell>(
            table().cellForRowAtIndexPath({0, row}));
    }
    std::shared_ptr<FileItem> playlistQueue(const std::string& name,
                                            const std::vector<std::string>& entries, int index) {
        fnd::Value::Array array(entries.begin(), entries.end());
        // The queue's entries are stored as a property-list array of relative paths. A write
        // result other than false fails the case.
        EXPECT_FALSE(fnd::writePropertyListToFile(home.document(name), array));
        auto playlist = itemFor(name);
        // The record's size starts at the entry count; a later case expects it to drop after a
        // save.
        playlist->setSize(std::int64_t(entries.size()));
        EXPECT_TRUE(player->loadPlaylist(playlist));
        // The index is set before `loadMusic()`, which starts that entry.
        player->setCurPlayingFileItemIndex(index);
        player->loadMusic();
        return playlist;
    }
    std::vector<std::string> onDisk(const std::string& name) const {
        std::vector<std::string> paths;
        // A missing or unreadable file reads as an empty list rather than failing.
        for (const auto& v :
             fnd::readArrayFromFile(home.document(name)).value_or(fnd::Value::Array{}))
            paths.push_back(v.stringValue());
        return paths;
    }

    int edits = 0;
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
    std::shared_ptr<ui::NavigationController> filesNavigation;
};

TEST_F(NowPlayingList, RowsAreNumberedAndThePlayingSongMarked) {
    startFolderQueue("", songs("", {"a.wav", "b.wav"}), 1);
    ASSERT_TRUE(playing());
    // Row 0 is marked corrupt while row 1 plays, so the list shows both kinds of row at once.
    player->mediaFileItemsArray()[0]->setIsCorruptFlag(true);
    auto& list = show();
    EXPECT_EQ(list.title(), "Playlist");
    // Names are shown without their extension. Row 0 has its number "1:" and a red name; the
    // playing row hides its number in favour of the playing image.
    EXPECT_EQ(cell(0)->numberLabel()->text(), "1:");
    EXPECT_EQ(cell(0)->nameLabel()->text(), "a");
    EXPECT_EQ(cell(0)->nameLabel()->textColor(), ui::Color::redColor());
    EXPECT_TRUE(cell(0)->playingImageView()->hidden());
    EXPECT_TRUE(cell(1)->numberLabel()->hidden());
    EXPECT_FALSE(cell(1)->playingImageView()->hidden());
    EXPECT_EQ(cell(1)->nameLabel()->textColor(), ui::Color::blackColor());
}

TEST_F(NowPlayingList, MovesKeepThePlayingSongPlayingAtItsNewPlace) {
    startFolderQueue("", songs("", {"a.wav", "b.wav", "c.wav"}), 1);
    ASSERT_TRUE(playing());
    auto& list = show();
    list.editBarButtonTapped();
    // The playing song to the end.
    ASSERT_TRUE(table().simulateMoveRowAtIndexPathToIndexPath({0, 1}, {0, 2}));
    EXPECT_EQ(list.playingItemIndex(), 2);
    EXPECT_EQ(player->curPlayingFileItemIndex(), 2);
    // A song from after it to before it pushes it down by one.
    ASSERT_TRUE(table().simulateMoveRowAtIndexPathToIndexPath({0, 0}, {0, 1}));
    EXPECT_EQ(list.playingItemIndex(), 2);
    ASSERT_TRUE(table().simulateMoveRowAtIndexPathToIndexPath({0, 0}, {0, 2}));
    EXPECT_EQ(list.playingItemIndex(), 1);
    EXPECT_EQ(player->curPlayingFileItemIndex(), 1);
    EXPECT_EQ(playingName(), "b.wav");
    // The same file is still current and still playing, so a move only renumbers the song and
    // never reloads it.
    EXPECT_EQ(player->currentPlayFilePath(), "b.wav");  // not restarted
    EXPECT_TRUE(player->player()->playing());
    list.editBarButtonTapped();
    // After edit mode ends and half a second passes, the rows redraw with the playing mark at b's
    // new row.
    time.runFor(0.5);
    EXPECT_FALSE(cell(1)->playingImageView()->hidden());
    EXPECT_EQ(cell(1)->nameLabel()->text(), "b");
    // Folder queues are not written anywhere.
    EXPECT_EQ(edits, 0);
}

TEST_F(NowPlayingList, APlaylistQueueLosesRowsButNeverThePlayingOneAndIsSavedOnce) {
    songs("", {"a.wav", "b.wav", "c.wav", "d.wav"});
    const auto playlist = playlistQueue("mix.aplst", {"a.wav", "b.wav", "c.wav", "d.wav"}, 2);
    ASSERT_TRUE(playing());
    auto& list = show();
    list.editBarButtonTapped();
    // A playlist queue saves in place: the button reads "Save" and stays disabled until something
    // changes.
    EXPECT_EQ(list.doneBarButton()->title(), "Save");
    EXPECT_FALSE(list.doneBarButton()->enabled());
    // The playing row (c at index 2) offers no editing style, and a commit on it is refused.
    EXPECT_EQ(list.tableViewEditingStyleForRowAtIndexPath(table(), {0, 2}),
              ui::TableViewCellEditingStyle::None);
    EXPECT_FALSE(table().simulateCommitEditingStyleForRowAtIndexPath({0, 2}));
    ASSERT_TRUE(table().simulateCommitEditingStyleForRowAtIndexPath({0, 0}));
    // Deleting a at row 0 leaves [b, c, d], so the playing c moves to index 1 in both the list and
    // the player.
    EXPECT_EQ(list.playingItemIndex(), 1);
    EXPECT_EQ(player->curPlayingFileItemIndex(), 1);
    EXPECT_EQ(playingName(), "c.wav");
    EXPECT_TRUE(list.doneBarButton()->enabled());
    EXPECT_EQ(edits, 1);  // the delete itself
    // The delete posted one notification, but the file still holds all four entries; nothing is
    // written until edit mode ends.
    EXPECT_EQ(onDisk("mix.aplst").size(), 4u);
    ASSERT_TRUE(table().simulateMoveRowAtIndexPathToIndexPath({0, 2}, {0, 0}));
    list.editBarButtonTapped();  // leaving edit mode saves
    // Moving d from row 2 to 0 gives [d, b, c]. That order is what leaving edit mode writes, and
    // the record's size follows to 3.
    EXPECT_EQ(onDisk("mix.aplst"), (std::vector<std::string>{"d.wav", "b.wav", "c.wav"}));
    EXPECT_EQ(playlist->size(), 3);
    EXPECT_EQ(edits, 2);
    EXPECT_FALSE(list.canSaveFlag());
    list.editBarButtonTapped();
    list.editBarButtonTapped();
    // Entering and leaving edit mode with no change posts nothing, since the save flag is already
    // clear.
    EXPECT_EQ(edits, 2);  // nothing more to save
}

TEST_F(NowPlayingList, AFolderQueueOffersInsertControlsAndSavesAsANewPlaylist) {
    startFolderQueue("", songs("", {"x.wav", "y.wav"}), 0);
    ASSERT_TRUE(playing());
    auto& list = show();
    list.editBarButtonTapped();
    // A folder queue has no file of its own. The button offers "Save Playlist" and is enabled at
    // once, and every row offers an Insert control.
    EXPECT_EQ(list.doneBarButton()->title(), "Save Playlist");
    EXPECT_TRUE(list.doneBarButton()->enabled());
    EXPECT_EQ(list.tableViewEditingStyleForRowAtIndexPath(table(), {0, 0}),
              ui::TableViewCellEditingStyle::Insert);
    auto* navigation = list.navigationController();
    ASSERT_NE(navigation, nullptr);
    // On screen, so that the name field can take the keyboard.
    const auto window = std::make_shared<ui::Window>();
    // The list's own navigation is put on a window so the new-playlist name field can become first
    // responder.
    window->setRootViewController(
        std::static_pointer_cast<ui::ViewController>(navigation->shared_from_this()));
    window->makeKeyAndVisible();
    list.doneBarButton()->simulateTap();
    time.runFor(0.5);
    // Saving pushes the new-playlist screen after the picker's rescan. Waiting for the rescan to
    // end keeps it from overwriting the registry this case checks.
    rescanEnded(list);
    const auto screen =
        std::dynamic_pointer_cast<CreatePlayListViewController>(navigation->topViewController());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->mode(), CreatePlayListViewController::kAudioPlaylistMode);
    screen->nameTextField()->setText("Road");
    screen->textFieldShouldReturn(*screen->nameTextField());
    time.runFor(0.5);
    // Return on the name writes "Road.aplst" in queue order and registers it as the only audio
    // playlist.
    EXPECT_EQ(onDisk("Road.aplst"), (std::vector<std::string>{"x.wav", "y.wav"}));
    const auto audio = PlaylistRegistry::readRegistry(PlayListItem::kAudio);
    ASSERT_EQ(audio.size(), 1u);
    EXPECT_EQ(audio[0]->getFilePath(), "Road.aplst");
    // The queue stays a folder queue afterwards: neither the list nor the player takes on the new
    // playlist.
    EXPECT_EQ(list.playlistFileItem(), nullptr);
    EXPECT_EQ(player->playlistFileItem(), nullptr);
    window->setRootViewController(nullptr);
}

TEST_F(NowPlayingList, AnInsertControlAddsThatSongToThePlaylistPicked) {
    startFolderQueue("", songs("", {"x.wav", "y.wav"}), 0);
    ASSERT_TRUE(playing());
    ASSERT_FALSE(fnd::writePropertyListToFile(home.document("Mix.aplst"), fnd::Value::Array{}));
    auto& list = show();
    list.editBarButtonTapped();
    // Insert on row 1 (y.wav) opens the audio playlist picker with no Cancel button, on top of the
    // list.
    ASSERT_TRUE(table().simulateCommitEditingStyleForRowAtIndexPath({0, 1}));
    const auto picker = list.playListPickerViewController();
    EXPECT_EQ(list.navigationController()->topViewController(), picker);
    EXPECT_EQ(picker->mode(), PlayListPickerViewController::kAudioMode);
    EXPECT_TRUE(picker->hideCancelButton());
    // The picker's listing fills in from its rescan, so the tap waits until rows exist and the
    // spinner has stopped.
    ASSERT_TRUE(time.runUntil(
        [&] {
            return !picker->shownPlaylists().empty() &&
                   !picker->activityIndicatorView()->isAnimating();
        },
        60));
    ASSERT_TRUE(picker->mainTableView()->simulateTapOnRowAtIndexPath({0, 0}));
    time.runFor(0.5);
    // Mix.aplst is the only playlist, so row 0 is it. The one song is appended to the empty file,
    // and the picker pops back to the list.
    EXPECT_EQ(onDisk("Mix.aplst"), std::vector<std::string>{"y.wav"});
    EXPECT_EQ(list.navigationController()->topViewController().get(), &list);
}

// On a phone the list's navigation fills the screen below the status bar, in the orientation
// the status bar has; it flips in from the right over the player and out to the left.
TEST_F(NowPlayingList, ItFlipsOverThePlayerAndFillsTheScreenInEachOrientation) {
    // With the player on screen, the list is added over the Files navigation's view with a flip
    // transition rather than pushed.
    onScreen();
    startFolderQueue("", songs("", {"a.wav", "b.wav"}), 0);
    ASSERT_TRUE(playing());
    auto& list = show();
    const auto listView = list.navigationController()->view();
    const auto host = filesNavigation->view();
    EXPECT_EQ(listView->superview(), host);
    EXPECT_EQ(host->runningTransition(), ui::kViewAnimationOptionTransitionFlipFromRight);
    // A 320×568 screen less the 20-point status bar: the origin is at y 20 and the height is 548.
    EXPECT_EQ(listView->frame(), (ui::Rect{{0, 20}, {320, 548}}));

    rotate(ui::DeviceOrientation::LandscapeLeft);
    time.runFor(0.1);
    // The device turned LandscapeLeft gives an interface of LandscapeRight. The frame swaps to 568
    // wide and 300 high, which is 320 less the status bar.
    EXPECT_EQ(list.currentOrientation(), ui::InterfaceOrientation::LandscapeRight);
    EXPECT_EQ(listView->frame(), (ui::Rect{{0, 20}, {568, 300}}));
    EXPECT_EQ(listView->superview(), host);
    // An orientation the status bar does not have is refused.
    EXPECT_FALSE(list.shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::Portrait));
    time.runFor(0.1);
    EXPECT_EQ(list.currentOrientation(), ui::InterfaceOrientation::LandscapeRight);
    EXPECT_EQ(listView->frame(), (ui::Rect{{0, 20}, {568, 300}}));

    rotate(ui::DeviceOrientation::Portrait);
    time.runFor(0.1);
    EXPECT_EQ(list.currentOrientation(), ui::InterfaceOrientation::Portrait);
    EXPECT_EQ(listView->frame(), (ui::Rect{{0, 20}, {320, 548}}));

    list.doneBarButton()->simulateTap();
    // Done removes the list's view at once, flips the other way and clears the player's flag. The
    // final run lets the transition finish before teardown.
    EXPECT_EQ(listView->superview(), nullptr);
    EXPECT_EQ(host->runningTransition(), ui::kViewAnimationOptionTransitionFlipFromLeft);
    EXPECT_FALSE(player->isShowingPlayListFlag());
    time.runFor(1);
}

// Inside the flipped list the platform's rotations miss the new-playlist screen's folder
// picker: it listens for the device itself while it shows.
TEST_F(NowPlayingList, TheFolderPickerOfANewPlaylistListensForRotationsWhileItShows) {
    onScreen();
    startFolderQueue("", songs("", {"x.wav"}), 0);
    ASSERT_TRUE(playing());
    auto& list = show();
    list.editBarButtonTapped();
    list.doneBarButton()->simulateTap();  // Save Playlist
    time.runFor(0.5);
    rescanEnded(list);
    auto* navigation = list.navigationController();
    const auto screen =
        std::dynamic_pointer_cast<CreatePlayListViewController>(navigation->topViewController());
    ASSERT_NE(screen, nullptr);
    const auto folders = screen->folderPickerViewController();
    // The folder picker does not listen while the new-playlist screen is on top; it starts only
    // once the picker itself is pushed.
    EXPECT_FALSE(folders->listensForRotation());
    // Section 1, row 0 is the location row; tapping it pushes the folder picker.
    ASSERT_TRUE(screen->mainTableView()->simulateTapOnRowAtIndexPath({1, 0}));
    time.runFor(0.5);
    ASSERT_EQ(navigation->topViewController(), folders);
    EXPECT_TRUE(folders->listensForRotation());
    rotate(ui::DeviceOrientation::LandscapeLeft);
    // The rotation is seen directly, as a pending "reloadTable" request on the main run loop.
    EXPECT_TRUE(fnd::RunLoop::main().hasPendingPerformRequest(folders.get(), "reloadTable"));
    time.runFor(0.1);
    ASSERT_TRUE(navigation->simulateBackButtonTap());
    time.runFor(0.5);
    EXPECT_EQ(navigation->topViewController(), screen);
    // Going back stops the listening, so a hidden picker no longer reloads on rotation.
    EXPECT_FALSE(folders->listensForRotation());
}

}  // namespace
}  // namespace corvanella::test
