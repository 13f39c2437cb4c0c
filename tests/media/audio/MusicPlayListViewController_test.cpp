// The now-playing list over the real audio player: its queue shown, reordered and edited while
// a song plays, saved into playlists. Songs are small WAVs in a fresh Documents folder.
#include "media/audio/MusicPlayListViewController.h"

#include "media/audio/MusicPlayListTablelViewCell.h"
#include "media/playlists/PlayListItem.h"
#include "media/playlists/PlaylistRegistry.h"
#include "platform/foundation/PropertyList.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/BarButtonItem.h"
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

class NowPlayingList : public PlayerFixture {
  protected:
    NowPlayingList() {
        fnd::NotificationCenter::defaultCenter().addObserver(
            this, "kMPMediaDeletedKey", [this](const fnd::Notification&) { ++edits; });
    }
    ~NowPlayingList() override { fnd::NotificationCenter::defaultCenter().removeObserver(this); }

    MusicPlayListViewController& show() {
        player->playListButtonTapped();
        auto& list = *player->musicPlayListViewController();
        list.view();
        list.reload();
        return list;
    }
    ui::TableView& table() { return *player->musicPlayListViewController()->mainTableView(); }
    std::shared_ptr<MusicPlayListTablelViewCell> cell(std::size_t row) {
        return std::dynamic_pointer_cast<MusicPlayListTablelViewCell>(
            table().cellForRowAtIndexPath({0, row}));
    }
    std::shared_ptr<FileItem> playlistQueue(const std::string& name,
                                            const std::vector<std::string>& entries, int index) {
        fnd::Value::Array array(entries.begin(), entries.end());
        EXPECT_FALSE(fnd::writePropertyListToFile(home.document(name), array));
        auto playlist = itemFor(name);
        playlist->setSize(std::int64_t(entries.size()));
        EXPECT_TRUE(player->loadPlaylist(playlist));
        player->setCurPlayingFileItemIndex(index);
        player->loadMusic();
        return playlist;
    }
    std::vector<std::string> onDisk(const std::string& name) const {
        std::vector<std::string> paths;
        for (const auto& v :
             fnd::readArrayFromFile(home.document(name)).value_or(fnd::Value::Array{}))
            paths.push_back(v.stringValue());
        return paths;
    }

    int edits = 0;
};

TEST_F(NowPlayingList, RowsAreNumberedAndThePlayingSongMarked) {
    startFolderQueue("", songs("", {"a.wav", "b.wav"}), 1);
    ASSERT_TRUE(playing());
    player->mediaFileItemsArray()[0]->setIsCorruptFlag(true);
    auto& list = show();
    EXPECT_EQ(list.title(), "Playlist");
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
    EXPECT_EQ(player->currentPlayFilePath(), "b.wav");  // not restarted
    EXPECT_TRUE(player->player()->playing());
    list.editBarButtonTapped();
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
    EXPECT_EQ(list.doneBarButton()->title(), "Save");
    EXPECT_FALSE(list.doneBarButton()->enabled());
    EXPECT_EQ(list.tableViewEditingStyleForRowAtIndexPath(table(), {0, 2}),
              ui::TableViewCellEditingStyle::None);
    EXPECT_FALSE(table().simulateCommitEditingStyleForRowAtIndexPath({0, 2}));
    ASSERT_TRUE(table().simulateCommitEditingStyleForRowAtIndexPath({0, 0}));
    EXPECT_EQ(list.playingItemIndex(), 1);
    EXPECT_EQ(player->curPlayingFileItemIndex(), 1);
    EXPECT_EQ(playingName(), "c.wav");
    EXPECT_TRUE(list.doneBarButton()->enabled());
    EXPECT_EQ(edits, 1);  // the delete itself
    EXPECT_EQ(onDisk("mix.aplst").size(), 4u);
    ASSERT_TRUE(table().simulateMoveRowAtIndexPathToIndexPath({0, 2}, {0, 0}));
    list.editBarButtonTapped();  // leaving edit mode saves
    EXPECT_EQ(onDisk("mix.aplst"), (std::vector<std::string>{"d.wav", "b.wav", "c.wav"}));
    EXPECT_EQ(playlist->size(), 3);
    EXPECT_EQ(edits, 2);
    EXPECT_FALSE(list.canSaveFlag());
    list.editBarButtonTapped();
    list.editBarButtonTapped();
    EXPECT_EQ(edits, 2);  // nothing more to save
}

TEST_F(NowPlayingList, AFolderQueueOffersInsertControlsAndSavesAsANewPlaylist) {
    startFolderQueue("", songs("", {"x.wav", "y.wav"}), 0);
    ASSERT_TRUE(playing());
    auto& list = show();
    list.editBarButtonTapped();
    EXPECT_EQ(list.doneBarButton()->title(), "Save Playlist");
    EXPECT_TRUE(list.doneBarButton()->enabled());
    EXPECT_EQ(list.tableViewEditingStyleForRowAtIndexPath(table(), {0, 0}),
              ui::TableViewCellEditingStyle::Insert);
    auto* navigation = list.navigationController();
    ASSERT_NE(navigation, nullptr);
    // On screen, so that the name field can take the keyboard.
    const auto window = std::make_shared<ui::Window>();
    window->setRootViewController(
        std::static_pointer_cast<ui::ViewController>(navigation->shared_from_this()));
    window->makeKeyAndVisible();
    list.doneBarButton()->simulateTap();
    time.runFor(0.5);
    // The picker loaded on the way rescans; its worker ends first, so that its
    // registries cannot overwrite the new playlist's entry.
    const auto picker = list.playListPickerViewController();
    EXPECT_TRUE(time.runUntil(
        [&] {
            return std::filesystem::exists(home.settings() / "vdb.plist") &&
                   !picker->activityIndicatorView()->isAnimating();
        },
        60));
    const auto screen =
        std::dynamic_pointer_cast<CreatePlayListViewController>(navigation->topViewController());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->mode(), CreatePlayListViewController::kAudioPlaylistMode);
    screen->nameTextField()->setText("Road");
    screen->textFieldShouldReturn(*screen->nameTextField());
    time.runFor(0.5);
    EXPECT_EQ(onDisk("Road.aplst"), (std::vector<std::string>{"x.wav", "y.wav"}));
    const auto audio = PlaylistRegistry::readRegistry(PlayListItem::kAudio);
    ASSERT_EQ(audio.size(), 1u);
    EXPECT_EQ(audio[0]->getFilePath(), "Road.aplst");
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
    ASSERT_TRUE(table().simulateCommitEditingStyleForRowAtIndexPath({0, 1}));
    const auto picker = list.playListPickerViewController();
    EXPECT_EQ(list.navigationController()->topViewController(), picker);
    EXPECT_EQ(picker->mode(), PlayListPickerViewController::kAudioMode);
    EXPECT_TRUE(picker->hideCancelButton());
    ASSERT_TRUE(time.runUntil(
        [&] {
            return !picker->shownPlaylists().empty() &&
                   !picker->activityIndicatorView()->isAnimating();
        },
        60));
    ASSERT_TRUE(picker->mainTableView()->simulateTapOnRowAtIndexPath({0, 0}));
    time.runFor(0.5);
    EXPECT_EQ(onDisk("Mix.aplst"), std::vector<std::string>{"y.wav"});
    EXPECT_EQ(list.navigationController()->topViewController().get(), &list);
}

}  // namespace
}  // namespace corvanella::test
