// Remote controls and seeking: the command centre and the window's events, hold-to-seek on the
// skip buttons, the seek slider and drag-seek across the artwork.

#include "core/names/SettingsKeys.h"
#include "core/settings/RemoteOptions.h"
#include "platform/uikit/Event.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Slider.h"
#include "tests/media/audio/PlayerFixture.h"

namespace corvanella {
namespace {

namespace fnd = platform::fnd;
namespace media = platform::media;
namespace ui = platform::ui;

// Fixture over the shared player set-up. Each helper drives the player the way the system or a
// finger would, and time moves only through the fixture's virtual clock.
class RemoteControlsTest : public test::PlayerFixture {
  protected:
    // Runs a whole appearance transition, begin then end. The first test shows the command centre
    // is taken over only once this has run.
    void appear() {
        player->beginAppearanceTransition(true, false);
        player->endAppearanceTransition();
    }
    // Posts the remote-control event as the object of the "ReceivedRemoteControlEvent"
    // notification on the default centre, which is how the window's events reach the player here.
    void windowEvent(ui::EventSubtype subtype) {
        fnd::NotificationCenter::defaultCenter().postNotificationName(
            "ReceivedRemoteControlEvent",
            std::make_shared<ui::Event>(ui::EventType::RemoteControl, subtype, 0));
    }
    // A finger on a skip button for `seconds`.
    void hold(const std::shared_ptr<ui::Button>& button, double seconds) {
        button->sendActionsForControlEvents(ui::kControlEventTouchDown);
        // Time passes only through the virtual clock, so timers started at touch-down fire here,
        // before the release.
        time.runFor(seconds);
        button->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
    }
    // Reads the position from the underlying audio player, not from the slider or the labels.
    double songTime() const { return player->player()->currentTime(); }
    bool playButtonOn() const { return player->playButton()->selected(); }
    media::RemoteCommandCenter& center() {
        return media::RemoteCommandCenter::sharedCommandCenter();
    }
};

TEST_F(RemoteControlsTest, TheCommandCentreTakesOverAtTheFirstAppearance) {
    // Three 20-second songs, starting at the first.
    startFolderQueue("", songs("", {"a.wav", "b.wav", "c.wav"}, 20), 0);
    ASSERT_TRUE(playing());
    // Before: the window's events drive the player.
    windowEvent(ui::EventSubtype::RemoteControlPause);
    EXPECT_FALSE(playButtonOn());
    windowEvent(ui::EventSubtype::RemoteControlPlay);
    EXPECT_TRUE(playButtonOn());
    // Before the first appearance no handler is registered, so sending the play command reports
    // false.
    EXPECT_FALSE(center().playCommand().send());

    appear();
    EXPECT_TRUE(player->remoteCommandCenterInitializedFlag());
    using Status = media::RemoteCommandHandlerStatus;
    EXPECT_EQ(center().playCommand().send(), Status::Success);  // already playing: nothing
    EXPECT_TRUE(playButtonOn());
    center().pauseCommand().send();
    EXPECT_FALSE(playButtonOn());
    center().togglePlayPauseCommand().send();
    EXPECT_TRUE(playButtonOn());
    center().nextTrackCommand().send();
    EXPECT_EQ(playingName(), "b.wav");
    center().previousTrackCommand().send();
    EXPECT_EQ(playingName(), "a.wav");
    // Both skip commands stay disabled, yet each carries a single preferred interval of 42 s.
    for (auto* skip : {&center().skipForwardCommand(), &center().skipBackwardCommand()}) {
        EXPECT_FALSE(skip->enabled());
        EXPECT_EQ(skip->preferredIntervals(), std::vector<double>{42});
    }
    // The window's events are ignored from now on.
    windowEvent(ui::EventSubtype::RemoteControlNextTrack);
    // After the take-over, the window's next-track event leaves a.wav playing.
    EXPECT_EQ(playingName(), "a.wav");

    // The position command seeks and answers success.
    time.runFor(0.5);
    ASSERT_TRUE(playing());
    EXPECT_EQ(center().changePlaybackPositionCommand().send(
                  media::ChangePlaybackPositionCommandEvent(12.5)),
              Status::Success);
    EXPECT_NEAR(songTime(), 12.5, 0.01);
    // The slider runs from 0 to 1, so 12.5 s of a 20 s song puts it at 12.5 / 20 = 0.625.
    EXPECT_NEAR(player->audioSeekSlider()->value(), 12.5 / 20, 0.001);
}

TEST_F(RemoteControlsTest, WithoutTheCommandCentreOptionTheWindowEventsKeepWorking) {
    // These two settings, as set here, keep the player on the window's events even after it
    // appears.
    SettingsManager::sharedManager().setWiFiMode(512);
    SettingsManager::sharedManager().setOtherPromotionsMode(RemoteOptions::kAllOptionsMode);
    startFolderQueue("", songs("", {"a.wav", "b.wav"}, 20), 0);
    ASSERT_TRUE(playing());
    appear();
    EXPECT_FALSE(player->remoteCommandCenterInitializedFlag());
    // With no handler registered, the command centre's send reports false.
    EXPECT_FALSE(center().nextTrackCommand().send());
    windowEvent(ui::EventSubtype::RemoteControlNextTrack);
    EXPECT_EQ(playingName(), "b.wav");
    time.runFor(0.5);
    ASSERT_TRUE(playing());
    windowEvent(ui::EventSubtype::RemoteControlTogglePlayPause);
    EXPECT_FALSE(playButtonOn());
    // Seeking events only while holding seeks is on.
    fnd::UserDefaults::standardUserDefaults().setBoolForKey(false, kAudioCtrlSeekKey);
    // With the hold-seek setting off, begin-seeking leaves the song paused and its position at 0
    // after a second.
    windowEvent(ui::EventSubtype::RemoteControlBeginSeekingForward);
    time.runFor(1.0);
    EXPECT_FALSE(playButtonOn());
    EXPECT_NEAR(songTime(), 0.0, 0.01);
}

TEST_F(RemoteControlsTest, AShortHoldSkipsAndALongOneSeeksInGrowingSteps) {
    // Turns hold-seeking on; the tests below rely on a held skip button seeking.
    fnd::UserDefaults::standardUserDefaults().setBoolForKey(true, kAudioCtrlSeekKey);
    startFolderQueue("", songs("", {"a.wav", "b.wav"}, 30), 0);
    ASSERT_TRUE(playing());
    // Released within 0.4 s, a hold counts as a tap and moves to the next song.
    hold(player->forwardButton(), 0.4);
    EXPECT_EQ(playingName(), "b.wav");
    // Lets the new song start before positions are measured from it.
    time.runFor(0.5);
    ASSERT_TRUE(playing());

    // Held 2 s: after 0.5 s a tick every 0.2 s, each 0.2 s further than the one before
    // (0.4 + 0.6 + ... + 1.6 = 7 s), while the song plays on (2 s).
    const double before = songTime();
    hold(player->forwardButton(), 2.0);
    EXPECT_EQ(playingName(), "b.wav");
    // The 9.0 s is the 7 s of seek steps plus the 2 s the song played meanwhile.
    EXPECT_NEAR(songTime(), before + 9.0, 0.05);
    EXPECT_TRUE(playButtonOn());
    EXPECT_TRUE(player->player()->playing());

    // Held on a paused song: it plays while seeking and pauses again at release.
    player->pauseAudio();
    // On a paused song, after the rewind hold is released, both the button and the audio player
    // are back to paused.
    hold(player->rewindButton(), 1.0);
    EXPECT_FALSE(playButtonOn());
    EXPECT_FALSE(player->player()->playing());
}

TEST_F(RemoteControlsTest, HoldSeekStopsShortOfTheEndAndAtTheStart) {
    fnd::UserDefaults::standardUserDefaults().setBoolForKey(true, kAudioCtrlSeekKey);
    startFolderQueue("", songs("", {"a.wav"}, 10), 0);
    ASSERT_TRUE(playing());
    // At 8 s into a 10 s song, a 3 s forward hold would pass the end if nothing stopped it.
    player->setAudioPlayerCurrentTime(8.0);
    player->forwardButton()->sendActionsForControlEvents(ui::kControlEventTouchDown);
    time.runFor(3.0);
    // The seek halts between 9.0 and 9.2 s instead of running out or moving to another song.
    EXPECT_LE(songTime(), 9.2);
    EXPECT_GE(songTime(), 9.0);
    player->forwardButton()->sendActionsForControlEvents(ui::kControlEventTouchUpInside);

    player->setAudioPlayerCurrentTime(1.0);
    // From 1 s, a 2 s rewind hold ends under 0.3 s and stays on the same song.
    hold(player->rewindButton(), 2.0);
    EXPECT_LT(songTime(), 0.3);
    EXPECT_EQ(playingName(), "a.wav");
}

TEST_F(RemoteControlsTest, TheSliderSeeksWhileTouchedAndOnceOnAWorkerForAQuickTap) {
    startFolderQueue("", songs("", {"a.wav"}, 100), 0);
    ASSERT_TRUE(playing());
    const auto& slider = player->audioSeekSlider();
    // Held: every 0.2 s the song goes where the thumb is.
    slider->sendActionsForControlEvents(ui::kControlEventTouchDown);
    // Slider values are fractions of the song's length: 0.5 of 100 s is 50 s.
    slider->setValue(0.5);
    time.runFor(0.2);
    EXPECT_NEAR(songTime(), 50.0, 0.01);
    // The labels follow each seek. The elapsed label reads 00:50 and the remaining label reads
    // -00:49, as the test pins them.
    EXPECT_EQ(player->currentTimeLabel()->text(), "00:50");
    EXPECT_EQ(player->totalTimeLabel()->text(), "-00:49");
    slider->setValue(0.25);
    time.runFor(0.2);
    EXPECT_NEAR(songTime(), 25.0, 0.01);
    slider->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
    EXPECT_TRUE(player->player()->playing());

    // A quick tap: one seek on a worker, the labels 0.25 s later.
    slider->sendActionsForControlEvents(ui::kControlEventTouchDown);
    slider->setValue(0.8);
    slider->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
    // The quick tap's seek runs off the main thread and lands within 0.2 s, so the test waits with
    // runUntil instead of a fixed step.
    ASSERT_TRUE(time.runUntil([&] { return songTime() >= 79.99; }, 0.2));
    time.runFor(0.25);
    // Only the first four characters are checked. The seek goes to 0.8 × 100 s = 80 s, and
    // playback has moved past it by then, so the label reads 01:2x.
    EXPECT_EQ(player->currentTimeLabel()->text().substr(0, 4), "01:2");
}

TEST_F(RemoteControlsTest, DraggingAcrossTheArtworkSeeksAtTheShownSpeed) {
    startFolderQueue("", songs("", {"a.wav"}, 60), 0);
    ASSERT_TRUE(playing());
    auto& tap = *player->tapView();
    player->vlcrTapViewMovedStartedWithPoint(tap, {100, 200});
    // A 100-point drag to the right gives rate 10, shown as "10 x" in a 69-point indicator with
    // the forward picture.
    EXPECT_TRUE(player->vlcrTapViewMovedWithPoint(tap, {200, 200}));
    EXPECT_EQ(player->seekRate(), 10);
    EXPECT_EQ(player->scrubSeekLabel()->text(), "10 x");
    EXPECT_FALSE(player->scrubSeekView()->hidden());
    EXPECT_EQ(player->scrubSeekView()->frame().width(), 69);
    EXPECT_EQ(player->scrubSeekImageView()->image()->name(), "SeekForward.png");
    const double before = songTime();
    time.runFor(0.3);
    // The test expects 10.3 s gained over 0.3 s at rate 10.
    EXPECT_NEAR(songTime(), before + 10.3, 0.01);

    // A few points: normal speed, and no indicator number above 1.
    EXPECT_TRUE(player->vlcrTapViewMovedWithPoint(tap, {105, 200}));
    // A 5-point offset gives rate 1 and the narrower 60-point indicator, with no number shown.
    EXPECT_EQ(player->seekRate(), 1);
    EXPECT_EQ(player->scrubSeekView()->frame().width(), 60);
    const double normal = songTime();
    time.runFor(0.3);
    // At rate 1 the position grows only by the 0.3 s of ordinary playback.
    EXPECT_NEAR(songTime(), normal + 0.3, 0.01);

    // Back to the left: backwards.
    EXPECT_TRUE(player->vlcrTapViewMovedWithPoint(tap, {10, 200}));
    // A 90-point offset to the left gives rate -8 and the rewind picture.
    EXPECT_EQ(player->seekRate(), -8);
    EXPECT_EQ(player->scrubSeekImageView()->image()->name(), "SeekRewind.png");

    // Ending the drag resets the rate to 0 and fades the indicator to alpha 0.
    player->vlcrTapViewMovedEndedWithPoint(tap, {10, 200});
    EXPECT_EQ(player->seekRate(), 0);
    EXPECT_EQ(player->scrubSeekView()->alpha(), 0);
}

TEST_F(RemoteControlsTest, ADragSeekThatReachesTheEndStopsThereByItself) {
    startFolderQueue("", songs("", {"a.wav"}, 30), 0);
    ASSERT_TRUE(playing());
    auto& tap = *player->tapView();
    // Starts at 20 s of a 30 s song, so a fast drag reaches the end within 0.3 s.
    player->setAudioPlayerCurrentTime(20.0);
    player->vlcrTapViewMovedStartedWithPoint(tap, {50, 200});
    ASSERT_TRUE(player->vlcrTapViewMovedWithPoint(tap, {250, 200}));  // 18 x
    time.runFor(0.3);
    // The seek stops at 29.0 s, one second before the 30 s end, and ends the drag by itself.
    EXPECT_NEAR(songTime(), 29.0, 0.01);
    EXPECT_EQ(player->seekRate(), 0);  // the drag ended
    time.runFor(0.6);
    EXPECT_NEAR(songTime(), 29.6, 0.01);  // and playback goes on at its own pace
    // Near the end a move answers no, and the tap view ends the drag.
    player->vlcrTapViewMovedStartedWithPoint(tap, {50, 200});
    EXPECT_FALSE(player->vlcrTapViewMovedWithPoint(tap, {60, 200}));
}

}  // namespace
}  // namespace corvanella
