// The play queue and play order of the audio player, with real songs on the virtual clock.

#include <algorithm>
#include <fstream>
#include <set>

#include "media/playlists/PlaylistFile.h"
#include "platform/foundation/PropertyList.h"
#include "platform/uikit/TableView.h"
#include "tests/media/audio/PlayerFixture.h"
#include "tests/support/Worker.h"

namespace corvanella {
namespace {

namespace fnd = platform::fnd;

class QueueTest : public test::PlayerFixture {
  protected:
    std::shared_ptr<FileItem> playlistFile(const std::string& relativePath,
                                           std::initializer_list<const char*> entries) {
        fnd::Value::Array array;
        for (const char* entry : entries) array.emplace_back(entry);
        EXPECT_FALSE(fnd::writePropertyListToFile(home.document(relativePath), array));
        auto item = itemFor(relativePath);
        item->setSize(std::int64_t(array.size()));
        return item;
    }
    std::string label() const { return player->playListLabel()->text(); }
};

TEST_F(QueueTest, ATappedSongStartsItsFolderQueueAndNextAndPreviousWalkIt) {
    startFolderQueue("Music", songs("Music", {"a.wav", "b.wav", "c.wav", "d.wav"}), 1);
    ASSERT_TRUE(playing());
    EXPECT_EQ(playingName(), "b.wav");
    EXPECT_EQ(label(), "2 of 4");
    EXPECT_EQ(player->title(), "b.wav");
    EXPECT_EQ(bar->titleLabel()->text(), "b.wav");
    EXPECT_EQ(player->currentPlayFilePath(), "Music/b.wav");

    player->forwardButtonTapped();
    EXPECT_EQ(playingName(), "c.wav");  // chosen at once, opened 0.5 s later
    EXPECT_EQ(player->currentPlayFilePath(), "Music/b.wav");
    time.runFor(0.5);
    ASSERT_TRUE(playing());  // opened on a worker
    EXPECT_EQ(player->currentPlayFilePath(), "Music/c.wav");
    EXPECT_EQ(label(), "3 of 4");

    player->forwardButtonTapped();
    player->forwardButtonTapped();  // past the end: the first
    EXPECT_EQ(playingName(), "a.wav");
    player->rewindButtonTapped();  // before the first: the last
    EXPECT_EQ(playingName(), "d.wav");
    time.runFor(0.5);
    ASSERT_TRUE(playing());  // opened on a worker
    EXPECT_EQ(player->currentPlayFilePath(), "Music/d.wav");
}

TEST_F(QueueTest, QuickTapsMoveThroughTheQueueOpeningOnlyTheLastChoice) {
    auto items = songs("", {"a.wav", "d.wav"});
    // Two files that cannot be opened between them: opening one would mark it.
    for (const char* broken : {"b.wav", "c.wav"}) {
        std::ofstream(home.document(broken)) << "not audio";
        items.insert(items.end() - 1, itemFor(broken));
    }
    startFolderQueue("", items, 0);
    ASSERT_TRUE(playing());
    for (int i = 0; i < 3; ++i) {
        player->forwardButtonTapped();
        time.runFor(0.2);
    }
    time.runFor(0.5);
    ASSERT_TRUE(playing());  // opened on a worker
    EXPECT_EQ(player->currentPlayFilePath(), "d.wav");
    EXPECT_FALSE(items[1]->isCorruptFlag());
    EXPECT_FALSE(items[2]->isCorruptFlag());
    EXPECT_TRUE(platform::ui::AlertView::shownAlerts().empty());
}

TEST_F(QueueTest, PreviousRestartsASongPlayedForMoreThanFiveSeconds) {
    startFolderQueue("", songs("", {"a.wav", "b.wav"}, 8), 1);
    ASSERT_TRUE(playing());
    const auto opened = player->player();
    time.runFor(5.5);
    player->rewindButtonTapped();
    EXPECT_EQ(playingName(), "b.wav");
    EXPECT_NEAR(opened->currentTime(), 0.0, 0.01);
    time.runFor(4.0);  // 4 s into the song: previous goes back a song
    player->rewindButtonTapped();
    EXPECT_EQ(playingName(), "a.wav");
}

TEST_F(QueueTest, AQueueOfOneStaysOnItsSong) {
    startFolderQueue("", songs("", {"only.wav"}), 0);
    ASSERT_TRUE(playing());
    player->setShuffleMode(true);
    player->forwardButtonTapped();
    EXPECT_EQ(playingName(), "only.wav");
    player->rewindButtonTapped();
    EXPECT_EQ(playingName(), "only.wav");
    EXPECT_EQ(player->mediaIndicesArray(), (std::vector<std::int64_t>{0}));
}

TEST_F(QueueTest, ShuffleDrawsAPermutationAndOffFindsTheSongAgain) {
    const std::vector<std::string> names{"a.wav", "b.wav", "c.wav", "d.wav", "e.wav"};
    const std::vector<std::int64_t> straight{0, 1, 2, 3, 4};
    startFolderQueue("", songs("", {"a.wav", "b.wav", "c.wav", "d.wav", "e.wav"}), 2);
    ASSERT_TRUE(playing());
    // One draw in 120 leaves every song in its place, where turning shuffle off could not show
    // whether the song is found again: such a draw is drawn again.
    std::vector<std::int64_t> order;
    for (int draw = 0; draw < 50 && (order.empty() || order == straight); ++draw) {
        if (player->shuffleMode()) player->setShuffleMode(false);
        player->setShuffleMode(true);
        order = player->mediaIndicesArray();
    }
    ASSERT_TRUE(player->shuffleMode());
    ASSERT_NE(order, straight);
    auto sorted = order;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, straight);
    // Shuffled, the label counts the song's place in the queue.
    EXPECT_EQ(label(), "3 of 5");

    // To a place of the shuffled order whose song lies elsewhere in the queue, without passing
    // either end (which draws again). Not the place it stands on: shuffling keeps the place while
    // the song there plays on, so only a step plays the song the order holds there. A drawn
    // order moves at least two songs, so such a place is always found.
    const std::int64_t start = player->curPlayingFileItemIndex();
    std::int64_t place = 0;
    while (order[std::size_t(place)] == place || place == start) ++place;
    while (player->curPlayingFileItemIndex() < place) player->forwardButtonTapped();
    while (player->curPlayingFileItemIndex() > place) player->rewindButtonTapped();
    const std::int64_t song = order[std::size_t(place)];
    ASSERT_EQ(playingName(), names[std::size_t(song)]);

    player->setShuffleMode(false);
    EXPECT_EQ(player->mediaIndicesArray(), straight);
    EXPECT_EQ(player->curPlayingFileItemIndex(), song);
    EXPECT_EQ(label(), std::to_string(song + 1) + " of 5");
    // Next is the song after it in the queue.
    player->forwardButtonTapped();
    EXPECT_EQ(playingName(), names[std::size_t((song + 1) % 5)]);
}

// Past the end of a shuffled order (forward or back) a new one is drawn: with eight songs the
// same order three times running is out of reach of chance.
TEST_F(QueueTest, EachWrapOfAShuffledQueueDrawsANewOrder) {
    startFolderQueue(
        "", songs("", {"a.wav", "b.wav", "c.wav", "d.wav", "e.wav", "f.wav", "g.wav", "h.wav"}), 0);
    ASSERT_TRUE(playing());
    player->setShuffleMode(true);
    std::set<std::vector<std::int64_t>> orders{player->mediaIndicesArray()};
    for (int wrap = 0; wrap < 2; ++wrap) {
        while (player->curPlayingFileItemIndex() < 7) player->forwardButtonTapped();
        player->forwardButtonTapped();
        EXPECT_EQ(player->curPlayingFileItemIndex(), 0);
        orders.insert(player->mediaIndicesArray());
    }
    EXPECT_GT(orders.size(), 1u);
    const auto beforeBack = player->mediaIndicesArray();
    std::set<std::vector<std::int64_t>> backOrders{beforeBack};
    for (int wrap = 0; wrap < 2; ++wrap) {
        while (player->curPlayingFileItemIndex() > 0) player->rewindButtonTapped();
        player->rewindButtonTapped();
        EXPECT_EQ(player->curPlayingFileItemIndex(), 7);
        backOrders.insert(player->mediaIndicesArray());
    }
    EXPECT_GT(backOrders.size(), 1u);
    for (const auto& order : backOrders) {
        auto sorted = order;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<std::int64_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    }
}

TEST_F(QueueTest, SwitchingShuffleOffOnTheThirdOfFiveMakesThePositionTwo) {
    const auto items = songs("", {"a.wav", "b.wav", "c.wav", "d.wav", "e.wav"});
    startFolderQueue("", items, 0);
    ASSERT_TRUE(playing());
    player->setShuffleMode(true);
    player->musicPlayListViewControllerDidSelectFileItem(*player->musicPlayListViewController(),
                                                         items[2]);
    player->setShuffleMode(false);
    EXPECT_EQ(player->curPlayingFileItemIndex(), 2);
    EXPECT_EQ(label(), "3 of 5");
}

TEST_F(QueueTest, ChangesOfTheQueueKeepTheSongPlaying) {
    const auto items = songs("Music", {"a.wav", "b.wav", "c.wav"});
    startFolderQueue("Music", items, 1);
    ASSERT_TRUE(playing());
    const auto opened = player->player();

    // An empty replacement changes nothing.
    player->mediaFileItemsArrayModified({});
    EXPECT_EQ(player->mediaFileItemsArray(), items);

    // Deleting the song being played: it plays on, the number counts what is left.
    const auto b = items[1];
    ASSERT_TRUE(test::runOnWorker([&] { player->mediaFileItemsDeleted({b}); }, 5));
    EXPECT_EQ(player->mediaFileItemsArray().size(), 2u);
    EXPECT_EQ(player->getCurPlayingFileItem(), b);
    EXPECT_TRUE(opened->playing());
    EXPECT_EQ(player->player(), opened);
    EXPECT_EQ(label(), "2 of 2");

    // A song added from a worker plays after every other, in shuffled order too.
    player->setShuffleMode(true);
    const auto added = songs("Music", {"z.wav"}).front();
    ASSERT_TRUE(test::runOnWorker([&] { player->mediaFileItemAdded(added); }, 5));
    EXPECT_EQ(player->mediaIndicesArray().back(), 2);
    EXPECT_EQ(player->mediaFileItemsArray().back(), added);
    EXPECT_EQ(player->player(), opened);
}

TEST_F(QueueTest, AFolderGivenANewNameCarriesTheQueueAlong) {
    const auto items = songs("Music/Rock", {"a.wav", "b.wav"});
    startFolderQueue("Music/Rock", items, 0);
    ASSERT_TRUE(playing());
    std::filesystem::rename(home.documents() / "Music" / "Rock",
                            home.documents() / "Music" / "Pop");
    fnd::NotificationCenter::defaultCenter().postNotificationName(
        "AudioFolderEdited", fnd::Value::Array{"Music", "Rock", "Pop"});
    ASSERT_TRUE(time.runUntil([&] { return player->currFolderPath() == "Music/Pop"; }, 2));
    for (const auto& item : items) EXPECT_EQ(item->folderPath(), "Music/Pop");
    EXPECT_TRUE(player->player()->playing());
    // Another folder's new name changes nothing.
    fnd::NotificationCenter::defaultCenter().postNotificationName(
        "AudioFolderEdited", fnd::Value::Array{"", "Other", "Else"});
    time.runFor(0.5);
    EXPECT_EQ(player->currFolderPath(), "Music/Pop");
}

TEST_F(QueueTest, APlaylistBecomesTheQueueAndIsOnlyTakenAgainWhenItChanged) {
    songs("Music", {"a.wav", "b.wav"});
    const auto mix = playlistFile("Mix.aplst", {"Music/a.wav", "Music/b.wav", "Music/a.wav"});
    ASSERT_TRUE(player->loadPlaylist(mix));
    EXPECT_EQ(player->playlistFileItem(), mix);
    EXPECT_FALSE(player->currFolderPath());
    ASSERT_EQ(player->mediaFileItemsArray().size(), 3u);
    player->setCurPlayingFileItemIndex(1);
    player->loadMusic();
    ASSERT_TRUE(playing());
    const auto* queue = &player->mediaFileItemsArray();
    const auto first = (*queue)[0];

    // Unchanged: YES, and the queue stays.
    EXPECT_TRUE(player->loadPlaylist(itemFor("Mix.aplst")));
    EXPECT_EQ(&player->mediaFileItemsArray(), queue);
    EXPECT_EQ(player->mediaFileItemsArray()[0], first);
    // Songs appended by a file job extend it; for another playlist nothing happens.
    const FileItems more{itemFor("Music/b.wav")};
    player->reloadPlayListWithNewSongs("Other.aplst", more);
    EXPECT_EQ(queue->size(), 3u);
    player->reloadPlayListWithNewSongs("Mix.aplst", more);
    EXPECT_EQ(queue->size(), 4u);
    EXPECT_TRUE(player->player()->playing());

    // A new playlist that is empty or unreadable is refused and changes nothing.
    EXPECT_FALSE(player->loadPlaylist(playlistFile("Empty.aplst", {})));
    std::ofstream(home.document("Broken.aplst")) << "garbage";
    EXPECT_FALSE(player->loadPlaylist(itemFor("Broken.aplst")));
    EXPECT_FALSE(player->loadPlaylist(itemFor("Missing.aplst")));
    EXPECT_EQ(player->playlistFileItem(), mix);
}

TEST_F(QueueTest, PlaylistEntriesOutsideDocumentsAreNeverOpened) {
    songs("", {"a.wav", "b.wav"});
    // A real song outside Documents, named by the playlist in two ways.
    ASSERT_TRUE(test::writeAudioFile((home.path() / "outside.wav").string(),
                                     test::audioShape(test::AudioFileKind::Wav, 3, 8000)));
    const std::string absolute = (home.path() / "outside.wav").string();
    const auto evil =
        playlistFile("Evil.aplst", {"a.wav", "../outside.wav", absolute.c_str(), "b.wav"});
    ASSERT_TRUE(player->loadPlaylist(evil));
    player->setCurPlayingFileItemIndex(1);
    player->loadMusic();
    // Both refused and marked; the queue moves on to the next song each time.
    EXPECT_TRUE(time.runUntil([&] { return player->currentPlayFilePath() == "b.wav"; }, 3));
    EXPECT_TRUE(player->mediaFileItemsArray()[1]->isCorruptFlag());
    EXPECT_TRUE(player->mediaFileItemsArray()[2]->isCorruptFlag());
    EXPECT_TRUE(platform::ui::AlertView::shownAlerts().empty());
}

TEST_F(QueueTest, PickingARowOfTheNowPlayingListPlaysItAndMarksIt) {
    const auto items = songs("", {"a.wav", "b.wav", "c.wav", "d.wav", "e.wav"});
    startFolderQueue("", items, 0);
    ASSERT_TRUE(playing());
    player->setShuffleMode(true);
    player->playListButtonTapped();
    auto& list = *player->musicPlayListViewController();
    EXPECT_TRUE(player->isShowingPlayListFlag());
    list.tableViewDidSelectRowAtIndexPath(*std::make_shared<platform::ui::TableView>(), {0, 3});
    EXPECT_FALSE(player->isShowingPlayListFlag());
    EXPECT_EQ(playingName(), "d.wav");
    time.runFor(0.5);
    ASSERT_TRUE(playing());  // opened on a worker
    EXPECT_EQ(player->currentPlayFilePath(), "d.wav");
    EXPECT_EQ(list.playingItemIndex(), 3);
    // The list shows the very array the player holds.
    EXPECT_EQ(list.filesListArray().get(), &player->mediaFileItemsArray());
    EXPECT_EQ(*list.filesListArray(), items);
}

TEST_F(QueueTest, RepeatCyclesThroughItsThreeModes) {
    const auto& button = player->repeatButton();
    EXPECT_EQ(player->repeatMode(), 0);
    player->repeatButtonTapped();
    EXPECT_EQ(player->repeatMode(), 1);
    EXPECT_TRUE(button->selected());
    EXPECT_EQ(button->imageForState(platform::ui::kControlStateSelected)->name(), "repeat_on.png");
    player->repeatButtonTapped();
    EXPECT_EQ(player->repeatMode(), 2);
    EXPECT_EQ(button->imageForState(platform::ui::kControlStateSelected)->name(),
              "Repeat_on_single.png");
    player->repeatButtonTapped();
    EXPECT_EQ(player->repeatMode(), 0);
    EXPECT_FALSE(button->selected());
}

TEST_F(QueueTest, NextAndPreviousOnAnEmptyQueuePause) {
    player->view();
    player->playButton()->setSelected(true);
    player->forwardButtonTapped();
    EXPECT_FALSE(player->playButton()->selected());
    player->playButton()->setSelected(true);
    player->rewindButtonTapped();
    EXPECT_FALSE(player->playButton()->selected());
    EXPECT_FALSE(player->getCurPlayingFileItem());
    player->loadMusic();
    EXPECT_FALSE(player->player());
}

}  // namespace
}  // namespace corvanella
