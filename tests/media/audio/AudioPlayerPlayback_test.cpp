// The audio player's playback and audio session: opening songs, the end-of-song rules,
// interruptions, headphones, the timeline and the lock-screen information.

#include <fstream>
#include <optional>
#include <thread>

#include "platform/foundation/Path.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/AudioSession.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Slider.h"
#include "tests/media/audio/PlayerFixture.h"

namespace corvanella {
namespace {

namespace fnd = platform::fnd;
namespace media = platform::media;
using test::AudioFileKind;

// Two read-outs over the shared player fixture: the play button's selected state and the position
// of the open audio object. songTime needs an audio object, so each test calls it only after
// playing() or an explicit wait has shown one is open.
class PlaybackTest : public test::PlayerFixture {
  protected:
    bool playButtonOn() const { return player->playButton()->selected(); }
    double songTime() const { return player->player()->currentTime(); }
};

TEST_F(PlaybackTest, OpeningASongPlaysItAndShowsItsTimes) {
    EXPECT_FALSE(player->hasLoadedSomeSongFlag());
    // A queue of one 75-second song, started at its first place; the labels below give the
    // arithmetic: total "-01:15" is the whole length as time left, and after 61 s it is 75 - 61 =
    // 14 s, so "-00:14".
    startFolderQueue("", songs("", {"a.wav"}, 75), 0);
    ASSERT_TRUE(playing());
    EXPECT_TRUE(player->hasLoadedSomeSongFlag());
    EXPECT_TRUE(playButtonOn());
    EXPECT_EQ(bar->playState(), GlobalMusicPlayer::kPlaying);
    EXPECT_EQ(player->totalTimeLabel()->text(), "-01:15");
    // Virtual time: the song advances 61 s without real waiting.
    time.runFor(61.0);
    EXPECT_EQ(player->currentTimeLabel()->text(), "01:01");
    EXPECT_EQ(player->totalTimeLabel()->text(), "-00:14");
    EXPECT_EQ(bar->timeLabel()->text(), "01:01");
    // The slider and the bar's progress are fractions of the length, 61 / 75 ≈ 0.813, not seconds.
    EXPECT_NEAR(player->audioSeekSlider()->value(), 61.0 / 75, 0.001);
    EXPECT_NEAR(bar->progressValue(), 61.0 / 75, 0.001);
    // Opening a song is expected to leave the shared session in the playback category and active.
    auto& session = media::AudioSession::sharedInstance();
    EXPECT_EQ(session.category(), media::kAVAudioSessionCategoryPlayback);
    EXPECT_TRUE(session.isActive());
}

// The clock shows whole minutes, however many: a song of 80 minutes, at 75.
// A tagger that wrote 100,000 user frames: the loop goes on while the tag is read, the player
// shows the file's name meanwhile and the song's title once the tags arrive.
TEST_F(PlaybackTest, AHugeTagIsReadWhileTheMainLoopGoesOn) {
    const auto path = home.document("crowded.mp3");
    ASSERT_TRUE(test::writeAudioFile(path, test::audioShape(AudioFileKind::Mp3Cbr, 3)));
    // The tag is written in front of the audio, so the whole tag must be read before the title is
    // known.
    ASSERT_TRUE(test::prependTagOfManyFrames(path, "Crowded", 100'000));
    startFolderQueue("", {itemFor("crowded.mp3")}, 0);
    std::optional<std::string> titleSeenByAPostedCall;
    // The posted call records the title at the moment the loop reaches it; had the tag read
    // blocked the main loop, the call would only run after the title changed and would see
    // "Crowded" instead of the file's name.
    fnd::RunLoop::main().post([&] { titleSeenByAPostedCall = player->songNavBarLabel()->text(); });
    // The 1 s bound fails the test if the posted call never gets its turn.
    ASSERT_TRUE(time.runUntil([&] { return titleSeenByAPostedCall.has_value(); }, 1));
    EXPECT_EQ(titleSeenByAPostedCall, "crowded.mp3");
    ASSERT_TRUE(playing());
    EXPECT_EQ(player->songNavBarLabel()->text(), "Crowded");
    EXPECT_EQ(bar->titleLabel()->text(), "Crowded");
    auto info = media::NowPlayingInfoCenter::defaultCenter().nowPlayingInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ((*info)[media::kMPMediaItemPropertyTitle].stringValue(), "Crowded");
}

// An hour-long MP3 is counted frame by frame when it opens: the loop goes on meanwhile, with
// the file's name on the screen and no audio object yet.
TEST_F(PlaybackTest, ASongOpensWhileTheMainLoopGoesOn) {
    // The same helper, given 80 in the timeline test below, yields a song longer than 80 minutes.
    ASSERT_TRUE(test::writeRepeatedMP3(home.document("long.mp3"), 60, 60));
    startFolderQueue("", {itemFor("long.mp3")}, 0);
    std::optional<bool> openWhenAPostedCallRan;
    std::string titleSeenByAPostedCall;
    fnd::RunLoop::main().post([&] {
        // A null audio object when the posted call runs shows the open had not finished, so the
        // main loop ran while the file was counted.
        openWhenAPostedCallRan = player->player() != nullptr;
        titleSeenByAPostedCall = player->songNavBarLabel()->text();
    });
    ASSERT_TRUE(time.runUntil([&] { return openWhenAPostedCallRan.has_value(); }, 1));
    EXPECT_EQ(openWhenAPostedCallRan, false);
    EXPECT_EQ(titleSeenByAPostedCall, "long.mp3");
    // Still opening after the posted call ran, yet the button already shows play: the choice to
    // play is kept until the open ends.
    EXPECT_TRUE(player->openingSong());
    EXPECT_TRUE(playButtonOn());  // it plays once open
    ASSERT_TRUE(playing());
    EXPECT_FALSE(player->openingSong());
    EXPECT_TRUE(playButtonOn());
}

// Pause pressed while the song opens: once open it waits at its start, and play starts it.
TEST_F(PlaybackTest, PauseTappedWhileTheSongOpensActsOnceItIsOpen) {
    startFolderQueue("", songs("", {"a.wav"}, 30), 0);
    // Asserting the open is still running makes sure the tap below lands during it and not after.
    ASSERT_TRUE(player->openingSong());
    // The control event goes through the button's own action, the same path a finger would take.
    player->playButton()->sendActionsForControlEvents(platform::ui::kControlEventTouchUpInside);
    EXPECT_FALSE(playButtonOn());
    EXPECT_EQ(bar->playState(), GlobalMusicPlayer::kPaused);
    // Once the audio object exists and the open has ended, two more seconds show that it does not
    // start by itself: its time stays at 0.
    ASSERT_TRUE(time.runUntil([&] { return player->player() && !player->openingSong(); }, 1));
    time.runFor(2.0);
    EXPECT_FALSE(player->player()->playing());
    EXPECT_EQ(songTime(), 0);
    EXPECT_FALSE(playButtonOn());
    EXPECT_EQ(bar->playState(), GlobalMusicPlayer::kPaused);

    // A second tap on the same button now starts the paused song.
    player->playButton()->sendActionsForControlEvents(platform::ui::kControlEventTouchUpInside);
    ASSERT_TRUE(playing());
    EXPECT_EQ(bar->playState(), GlobalMusicPlayer::kPlaying);
}

// Next pressed while a song opens: its late answer is dropped and the next song plays.
TEST_F(PlaybackTest, TheOpenOfASongNoLongerCurrentIsDropped) {
    startFolderQueue("", songs("", {"a.wav", "b.wav"}, 30), 0);
    player->forwardButtonTapped();
    // The wait is bounded at 0.4 s, shorter than the delay before the newly chosen song is opened,
    // so a null audio object afterwards shows the first song's finished open was not installed.
    ASSERT_TRUE(time.runUntil([&] { return !player->openingSong(); }, 0.4));
    EXPECT_FALSE(player->player());
    EXPECT_EQ(playingName(), "b.wav");
    ASSERT_TRUE(playing());
    EXPECT_EQ(fnd::lastPathComponent(player->player()->url().path()), "b.wav");
    EXPECT_EQ(player->currentPlayFilePath(), "b.wav");
}

// The player goes away while its song opens: the answer finds nobody and nothing plays.
TEST_F(PlaybackTest, APlayerGoneWhileItsSongOpensIsLeftAlone) {
    startFolderQueue("", songs("", {"a.wav"}, 30), 0);
    ASSERT_TRUE(player->openingSong());
    // Clearing the bar's delegate leaves the fixture's pointer as the only link to the player; the
    // expired weak pointer below proves the old player was destroyed.
    bar->setDelegate(nullptr);
    std::weak_ptr<AudioPlayerViewController> gone = player;
    player = std::make_shared<AudioPlayerViewController>();
    ASSERT_TRUE(gone.expired());
    // The running open finishes during this second; no alert shows its answer reached no player.
    time.runFor(1.0);
    EXPECT_TRUE(platform::ui::AlertView::shownAlerts().empty());
}

// The cover of an MPEG-4 song is read with its open and shown once it is open.
TEST_F(PlaybackTest, TheCoverOfAnMpeg4SongIsShown) {
    const auto items = songs("", {"covered.m4a"}, 3, AudioFileKind::M4a);
    // The cover is added after the 3-second M4A is written and before the queue starts, so it is
    // read as part of the open.
    ASSERT_TRUE(test::addM4aCover(home.document("covered.m4a"), test::smallPNG()));
    startFolderQueue("", items, 0);
    const auto defaultCover = player->songInfoViewController()->defualtAlbumArtImage();
    // Until the open ends, the view shows the default artwork.
    EXPECT_EQ(player->albumArtImageView()->image(), defaultCover);
    ASSERT_TRUE(playing());
    const auto cover = player->albumArtImageView()->image();
    ASSERT_TRUE(cover);
    EXPECT_NE(cover, defaultCover);
    // The small PNG is square; the shown image keeping equal sides shows it is the embedded cover.
    EXPECT_EQ(cover->size().width, cover->size().height);
    EXPECT_TRUE(player->infoButton()->hidden());
}

TEST_F(PlaybackTest, MinutesAreNeverTurnedIntoHours) {
    ASSERT_TRUE(test::writeRepeatedMP3(home.document("long.mp3"), 60, 80));
    startFolderQueue("", FileItems{itemFor("long.mp3")}, 0);
    ASSERT_TRUE(playing());
    EXPECT_GT(player->player()->duration(), 80 * 60);
    // Pausing stops the clock, so the time set next is the one the labels show.
    player->pauseAudio();
    // 75 × 60 = 4500 s; an hours format would show 1:15:00, the expected text is "75:00".
    player->setAudioPlayerCurrentTime(75 * 60);
    player->updateAudioTimeLine();
    EXPECT_EQ(player->currentTimeLabel()->text(), "75:00");
    // The duration exceeds 80 minutes, so the time left starts with five minutes; only the prefix
    // is checked because the exact seconds depend on the file.
    EXPECT_EQ(player->totalTimeLabel()->text().substr(0, 4), "-05:");
}

TEST_F(PlaybackTest, TheLastSongStopsAtItsEndUnlessRepeatSaysOtherwise) {
    // Two 2-second songs, started at index 1, the last of the queue.
    startFolderQueue("", songs("", {"a.wav", "b.wav"}, 2), 1);
    ASSERT_TRUE(playing());
    // 2.2 s passes the song's end; with repeat off the player pauses and stays on b.wav.
    time.runFor(2.2);
    EXPECT_FALSE(playButtonOn());
    EXPECT_EQ(bar->playState(), GlobalMusicPlayer::kPaused);
    EXPECT_EQ(playingName(), "b.wav");

    // Repeat the list: the first song follows.
    player->repeatButtonTapped();
    player->playButtonTapped();
    ASSERT_TRUE(playing());
    // b.wav ends again and the queue wraps to its first song; the following 0.5 s lets it open.
    time.runFor(2.2);
    EXPECT_EQ(playingName(), "a.wav");
    time.runFor(0.5);
    ASSERT_TRUE(playing());
    EXPECT_EQ(player->currentPlayFilePath(), "a.wav");

    // Repeat the song: the same one again, from its start.
    player->repeatButtonTapped();
    const auto opened = player->player();
    // 2.6 s of a 2-second song: it restarts once and is about 0.6 s into its second round, on the
    // same audio object rather than a new open.
    time.runFor(2.6);
    EXPECT_EQ(player->player(), opened);
    EXPECT_TRUE(opened->playing());
    EXPECT_NEAR(songTime(), 0.6, 0.15);
    EXPECT_EQ(playingName(), "a.wav");
}

// Shuffled, the end of the last song of the order is no end: playing goes on.
TEST_F(PlaybackTest, AShuffledQueueNeverStopsEvenWithRepeatOff) {
    startFolderQueue("", songs("", {"a.wav", "b.wav"}, 2), 0);
    ASSERT_TRUE(playing());
    // Shuffle with repeat mode 0 checked, so the endless playing below comes from shuffle alone.
    player->setShuffleMode(true);
    ASSERT_EQ(player->repeatMode(), 0);
    while (player->curPlayingFileItemIndex() < 1) player->forwardButtonTapped();
    time.runFor(0.5);
    ASSERT_TRUE(playing());
    time.runFor(2.2);  // it ends
    // Right after the end the button stays on, unlike the unshuffled last song above.
    EXPECT_TRUE(playButtonOn());
    time.runFor(0.5);
    EXPECT_TRUE(playing());
    // The new round starts again at place 0 of the order.
    EXPECT_EQ(player->curPlayingFileItemIndex(), 0);
    EXPECT_EQ(bar->playState(), GlobalMusicPlayer::kPlaying);
}

TEST_F(PlaybackTest, AnEndReportedEarlyGoesBackToTheLastSeekAndPlaysOn) {
    startFolderQueue("", songs("", {"a.wav", "b.wav"}, 180), 0);
    ASSERT_TRUE(playing());
    // 40 / 180 on the slider, turned into a seek to 40 s by the next call.
    player->audioSeekSlider()->setValue(40.0 / 180);
    player->changePlayCurrentTimeForSeek();
    time.runFor(10.0);
    EXPECT_NEAR(songTime(), 50.0, 0.01);
    // The finish is reported at 50 s of a 180 s song; the player treats it as early, returns to
    // the last seek at 40 s and goes on playing the same song.
    player->audioPlayerDidFinishPlayingSuccessfully(*player->player(), true);
    EXPECT_NEAR(songTime(), 40.0, 0.01);
    EXPECT_TRUE(player->player()->playing());
    EXPECT_EQ(playingName(), "a.wav");
}

TEST_F(PlaybackTest, ADamagedSongInAPlaylistIsSkippedAndMarked) {
    songs("", {"a.wav", "c.wav"});
    // 3000 bytes of filler and an empty file: neither can be opened as audio.
    std::ofstream(home.document("b.mp3")) << std::string(3000, 'x');
    std::ofstream(home.document("z.mp3"));  // empty
    const auto mix = itemFor("Mix.aplst");
    // The write returns a false value on success, as the assert expects.
    ASSERT_FALSE(fnd::writePropertyListToFile(
        home.document("Mix.aplst"), fnd::Value::Array{"a.wav", "b.mp3", "c.wav", "z.mp3"}));
    ASSERT_TRUE(player->loadPlaylist(mix));
    // Index 1 is b.mp3, the damaged song, so the first open fails.
    player->setCurPlayingFileItemIndex(1);
    player->loadMusic();
    const auto& queue = player->mediaFileItemsArray();
    // The damaged entry is marked, and the queue has already chosen the next song.
    ASSERT_TRUE(time.runUntil([&] { return queue[1]->isCorruptFlag(); }, 1));
    EXPECT_EQ(playingName(), "c.wav");
    time.runFor(0.5);
    ASSERT_TRUE(playing());
    EXPECT_EQ(player->currentPlayFilePath(), "c.wav");

    // The damaged last song: no alert, the default artwork, the bar paused.
    player->forwardButtonTapped();
    time.runFor(0.5);
    ASSERT_TRUE(time.runUntil([&] { return queue[3]->isCorruptFlag(); }, 1));
    // Playlist songs fail silently; the folder test below shows the alert a folder song gets.
    EXPECT_TRUE(platform::ui::AlertView::shownAlerts().empty());
    EXPECT_EQ(player->albumArtImageView()->image()->name(), "AudioBackgroundPortrait.png");
    EXPECT_EQ(player->audioSeekSlider()->value(), 0);
    EXPECT_EQ(bar->playState(), GlobalMusicPlayer::kPaused);
}

TEST_F(PlaybackTest, ADamagedSongOfAFolderSaysSo) {
    // Three bytes of tag header and nothing more.
    std::ofstream(home.document("bad.mp3")) << "ID3";
    startFolderQueue("", FileItems{itemFor("bad.mp3")}, 0);
    ASSERT_TRUE(
        time.runUntil([] { return platform::ui::AlertView::visibleAlert() != nullptr; }, 1));
    const auto alert = platform::ui::AlertView::visibleAlert();
    // Unlike a playlist, a folder queue reports the damaged song with an alert.
    EXPECT_EQ(alert->title(), "Player Error");
    EXPECT_EQ(alert->message(), "Cannot open file for playing");
    EXPECT_TRUE(player->getCurPlayingFileItem()->isCorruptFlag());
    EXPECT_FALSE(player->player());
    EXPECT_FALSE(playButtonOn());
    EXPECT_EQ(bar->playState(), GlobalMusicPlayer::kPaused);
}

TEST_F(PlaybackTest, PlayContinuesAPausedSongAndReopensOneThatRefuses) {
    startFolderQueue("", songs("", {"a.wav"}, 10), 0);
    ASSERT_TRUE(playing());
    time.runFor(2.0);
    // The same button pauses a playing song and plays a paused one.
    player->playButtonTapped();
    EXPECT_FALSE(playButtonOn());
    EXPECT_EQ(bar->playState(), GlobalMusicPlayer::kPaused);
    const auto opened = player->player();
    player->playButtonTapped();
    // Play after a pause resumes the existing audio object at its saved time instead of reopening.
    EXPECT_EQ(player->player(), opened);
    EXPECT_TRUE(opened->playing());
    EXPECT_NEAR(songTime(), 2.0, 0.01);

    // While another audio holds the device the audio object refuses: the song is opened anew.
    player->playButtonTapped();
    // With the song paused and an interruption running, the next play tap meets an audio object
    // that refuses to start.
    media::AudioSession::sharedInstance().beginInterruption();
    player->playButtonTapped();
    EXPECT_NE(player->player(), opened);
    EXPECT_TRUE(playButtonOn());
}

TEST_F(PlaybackTest, ACallPausesAndItsEndResumesAtTheSavedPlace) {
    startFolderQueue("", songs("", {"a.wav"}, 20), 0);
    ASSERT_TRUE(playing());
    time.runFor(3.0);
    auto& session = media::AudioSession::sharedInstance();
    // The player pauses at once and raises a flag shared by all players, read through the class.
    session.beginInterruption();
    EXPECT_FALSE(playButtonOn());
    EXPECT_FALSE(player->player()->playing());
    EXPECT_TRUE(AudioPlayerViewController::interruptionInProgress());
    time.runFor(5.0);
    // Ending with resume permitted clears the flag; playback comes back a little later, not at
    // once.
    session.endInterruption(true);
    EXPECT_FALSE(AudioPlayerViewController::interruptionInProgress());
    // At 0.1 s after the end it is still silent; by 0.15 s it plays, from the 3.0 s where it was
    // interrupted.
    time.runFor(0.1);
    EXPECT_FALSE(player->player()->playing());
    time.runFor(0.05);
    EXPECT_TRUE(player->player()->playing());
    EXPECT_NEAR(songTime(), 3.0, 0.01);

    // A call during a pause leaves it paused.
    player->pauseAudio();
    session.beginInterruption();
    session.endInterruption(true);
    time.runFor(0.5);
    EXPECT_FALSE(player->player()->playing());
}

TEST_F(PlaybackTest, AnInterruptionEndingWithoutResumeLeavesPlaybackPausedAndTheSessionAlone) {
    startFolderQueue("", songs("", {"a.wav"}, 20), 0);
    ASSERT_TRUE(playing());
    auto& session = media::AudioSession::sharedInstance();
    session.beginInterruption();
    // An end without resume leaves the song paused and the flag set.
    session.endInterruption(false);
    time.runFor(1.0);
    EXPECT_FALSE(player->player()->playing());
    EXPECT_TRUE(AudioPlayerViewController::interruptionInProgress());
    // While the flag stays set, the player's own setup of the session does not replace a category
    // set elsewhere.
    session.setCategory(media::kAVAudioSessionCategoryAmbient);
    player->setAudioSessionForBackgroundMusic();
    EXPECT_EQ(session.category(), media::kAVAudioSessionCategoryAmbient);
    session.beginInterruption();
    // An end with resume is what clears the flag.
    session.endInterruption(true);
    EXPECT_FALSE(AudioPlayerViewController::interruptionInProgress());
}

TEST_F(PlaybackTest, PullingOutHeadphonesPausesAndPluggingThemInChangesNothing) {
    startFolderQueue("", songs("", {"a.wav"}, 20), 0);
    ASSERT_TRUE(playing());
    auto& session = media::AudioSession::sharedInstance();
    // Connecting headphones does not stop playback.
    session.setHeadphonesConnected(true);
    time.runFor(0.1);
    EXPECT_TRUE(playButtonOn());
    // The system reports it from a thread of its own; the pause happens on the main thread.
    std::thread([&] { session.setHeadphonesConnected(false); }).join();
    // Just after the other thread has finished, the button is unchanged: the pause waits for the
    // main loop, which runs within the next 0.01 s.
    EXPECT_TRUE(playButtonOn());
    time.runFor(0.01);
    EXPECT_FALSE(playButtonOn());
    EXPECT_FALSE(player->player()->playing());
}

TEST_F(PlaybackTest, TheLockScreenShowsTheSongItsPlaceAndItsTimes) {
    const auto path = home.document("tagged.mp3");
    auto shape = test::audioShape(AudioFileKind::Mp3Cbr, 4, 44100);
    shape.title = "Blue";
    shape.artist = "Band";
    shape.album = "Record";
    ASSERT_TRUE(test::writeAudioFile(path, shape));
    auto items = songs("", {"plain.wav"});
    items.push_back(itemFor("tagged.mp3"));
    // Starting at index 1 makes the queue place and count in the lock-screen data testable.
    startFolderQueue("", items, 1);
    ASSERT_TRUE(playing());
    auto info = media::NowPlayingInfoCenter::defaultCenter().nowPlayingInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ((*info)[media::kMPMediaItemPropertyTitle].stringValue(), "Blue");
    EXPECT_EQ((*info)[media::kMPMediaItemPropertyArtist].stringValue(), "Band");
    EXPECT_EQ((*info)[media::kMPMediaItemPropertyAlbumTitle].stringValue(), "Record");
    EXPECT_NEAR((*info)[media::kMPMediaItemPropertyPlaybackDuration].doubleValue(), 4.0, 0.05);
    EXPECT_EQ((*info)[media::kMPNowPlayingInfoPropertyPlaybackQueueIndex].integerValue(), 1);
    EXPECT_EQ((*info)[media::kMPNowPlayingInfoPropertyPlaybackQueueCount].integerValue(), 2);
    // The default artwork is not shown on the lock screen.
    EXPECT_EQ(info->count(media::kMPMediaItemPropertyArtwork), 0u);

    // A pause is taken over at the next tick; the rate stays 1.
    time.runFor(1.0);
    player->pauseAudio();
    time.runFor(1.0);
    info = media::NowPlayingInfoCenter::defaultCenter().nowPlayingInfo();
    // After one second played and one second paused, the elapsed time is still about 1.0 s, not 2.
    EXPECT_NEAR((*info)[media::kMPNowPlayingInfoPropertyElapsedPlaybackTime].doubleValue(), 1.0,
                0.05);
    EXPECT_EQ((*info)[media::kMPNowPlayingInfoPropertyPlaybackRate].doubleValue(), 1.0);
}

TEST_F(PlaybackTest, TheSleepTimerRunningOutPauses) {
    startFolderQueue("", songs("", {"a.wav"}, 20), 0);
    ASSERT_TRUE(playing());
    // The sleep timer's delegate callback is called directly, as when its countdown ends; it
    // pauses the song.
    player->timesUpForMPSleepTimerViewController(*player->musicPlayerSleepTimerViewController());
    EXPECT_FALSE(playButtonOn());
    EXPECT_FALSE(player->player()->playing());
}

}  // namespace
}  // namespace corvanella
