/*
 * Exercises the ringtone maker through its player. The fixture puts the player in a navigation
 * controller on a key window, opens the maker from the player's bar button, and records every
 * file-added notification. Touches reach the maker as a began event, ten move steps and an ended
 * event, with optional virtual time held before lifting, so a marker can rest at an edge while the
 * track scrolls. Tests then read the clip window's times, labels and views, save through the Save
 * button, and wait on alerts in virtual-time slices bounded by a real minute. Teardown closes
 * dialogs and clears the ringtone-in-progress flag so that nothing leaks into the next test.
 */
#include "media/ringtone/RingtoneMakerViewController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>

#include "core/names/NotificationNames.h"
#include "core/util/UtilitiesManager.h"
#include "core/views/ProgressIOSAlertView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Strings.h"
#include "platform/media/AudioDecoder.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/CustomAlertView.h"
#include "platform/uikit/Event.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/TouchSimulation.h"
#include "platform/uikit/Window.h"
#include "tests/media/audio/PlayerFixture.h"
#include "tests/support/ChosenDevice.h"

namespace corvanella::test {
namespace {

namespace fs = std::filesystem;
namespace fnd = platform::fnd;
namespace ui = platform::ui;

class RingtoneMakerTest : public PlayerFixture {
  protected:
    RingtoneMakerTest() {
        navigation = std::make_shared<ui::NavigationController>(player);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        // Collects the object of each file-added notification, so saves can be checked for
        // announcing exactly one file.
        fnd::NotificationCenter::defaultCenter().addObserver(
            this, kFileAddedNotification,
            [this](const fnd::Notification& n) { added.push_back(n.object); });
    }
    ~RingtoneMakerTest() override {
        // Unregistered first because the observer's lambda captures this.
        fnd::NotificationCenter::defaultCenter().removeObserver(this);
        for (const auto& dialog : ui::CustomAlertView::shownDialogs()) dialog->close();
        // A test that ends mid-save would otherwise leave the shared flag set for the next test.
        UtilitiesManager::sharedInstance().setRingtoneCreationInProgress(false);
    }

    RingtoneMakerViewController& maker() { return *player->ringtoneMakerViewController(); }

    void openMaker(const std::string& folder, double seconds) {
        // One song lasting `seconds` in `folder`, played from index 0.
        startFolderQueue(folder, songs(folder, {"song.wav"}, seconds), 0);
        ASSERT_TRUE(playing());
        ASSERT_TRUE(player->makeRingtoneBarButton());
        EXPECT_EQ(player->navigationItem()->rightBarButtonItem(), player->makeRingtoneBarButton());
        player->makeRingtoneBarButton()->simulateTap();
        // 1.1 virtual seconds pass before the maker counts as shown.
        time.runFor(1.1);
        ASSERT_TRUE(player->isShowingRingtoneMakerFlag());
        // The song opens on a worker.
        ASSERT_TRUE(time.runUntil([&] { return !maker().openingSong(); }, 1));
    }

    // A finger takes a marker at its centre and moves it by `dx`, then lets go.
    void drag(ui::ImageView& marker, double dx, double holdSeconds = 0) {
        const auto frame = marker.frame();
        // The touch lands 18 points in from the marker's left edge, halfway down its height.
        const ui::Point from{frame.origin.x + 18, frame.origin.y + frame.height() / 2};
        const auto screen = maker().view();
        // The point is converted out of the maker's view with a null target, and the touch is
        // stamped with the current virtual time.
        const auto touch = std::make_shared<ui::Touch>(
            screen, screen->convertPointToView(from, nullptr), 1, time.now());
        const ui::Touches touches{touch};
        maker().touchesBeganWithEvent(touches, nullptr);
        const int steps = 10;
        // Ten even steps: with dx = -250 the finger moves 25 points each time and reaches -250 on
        // the last step.
        for (int i = 1; i <= steps; ++i)
            maker().setClipWindowForTouchMove({from.x + dx * i / steps, from.y});
        // Time passes with the finger still down, so a marker resting at a limit keeps scrolling
        // the track.
        if (holdSeconds > 0) time.runFor(holdSeconds);
        maker().touchesEndedWithEvent(touches, nullptr);
    }

    // The window holds some of the song and reaches past its end only as far as its shortest
    // length makes it, the labels saying so.
    void expectWindowWithinSong(double song) {
        const double start = maker().clipStartTime();
        const double end = maker().clipEndTime();
        EXPECT_GE(start, 0);
        EXPECT_LT(start, song);
        // The end may pass the song only as far as the 7.4 s minimum forces it: for a 5 s song
        // with start 0, the end may reach 7.41.
        EXPECT_LE(end, std::max(song, start + 7.4) + 0.01);
        EXPECT_GE(end - start, 7.4 - 0.01);
        EXPECT_EQ(maker().clipStartTimeLabel()->text(), minutesAndSeconds(start));
        EXPECT_EQ(maker().clipEndTimeLabel()->text(), minutesAndSeconds(end));
    }
    static std::string minutesAndSeconds(double seconds) {
        // Minutes, then seconds zero-padded to four characters with one decimal: 40 gives 0:40.0
        // and 75.3 gives 1:15.3.
        return fnd::formatString("%ld:%04.1lf", {long(seconds / 60), std::fmod(seconds, 60.0)});
    }

    std::vector<std::string> labels() {
        return {maker().clipStartTimeLabel()->text(), maker().clipEndTimeLabel()->text(),
                maker().clipTotalLengthLabel()->text()};
    }

    bool waitForAlert(const std::string& title) {
        // Same wait as for encoder reports: 0.1 s virtual slices until an alert with that title
        // shows, for at most a real minute.
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        const auto shown = [&] {
            for (const auto& alert : ui::AlertView::shownAlerts())
                if (alert->title() == title) return true;
            return false;
        };
        while (!shown() && std::chrono::steady_clock::now() < bound) time.runUntil(shown, 0.1);
        return shown();
    }

    void answerAlert(const std::string& button) {
        // Taps the first button with that title in any shown alert; if there is none, the test
        // records a failure instead of hanging.
        for (const auto& alert : ui::AlertView::shownAlerts())
            for (long i = 0; i < alert->numberOfButtons(); ++i)
                if (alert->buttonTitleAtIndex(i) == button) {
                    alert->simulateButtonTap(i);
                    return;
                }
        ADD_FAILURE() << "no button " << button;
    }

    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
    std::shared_ptr<ui::NavigationController> navigation;
    std::vector<fnd::Value> added;
};

TEST_F(RingtoneMakerTest, TheWindowStartsAtFortySecondsAndItsMarkersKeepItsLimits) {
    openMaker("", 120);
    EXPECT_EQ(labels(), (std::vector<std::string>{"0:00.0", "0:40.0", "40.0"}));
    EXPECT_NEAR(maker().songDuration(), 120, 0.1);

    // The end marker onto the start marker: the band keeps its 37 points.
    drag(*maker().clipEndSetButtonImageView(), -250);
    EXPECT_EQ(maker().clipTotalLengthLabel()->text(), "07.4");
    // 37 points for 7.4 s means the band scales at 0.2 s per point, so 200 points is the 40 s cap.
    EXPECT_EQ(maker().clipSelectedPortionImageView()->frame().width(), 37);

    // Dragged right, it takes the start marker along once the window is 200 points wide.
    drag(*maker().clipEndSetButtonImageView(), 240);
    EXPECT_EQ(maker().clipTotalLengthLabel()->text(), "40.0");
    // Pushed past 200 points, the length stays at 40 and the start moves instead.
    drag(*maker().clipEndSetButtonImageView(), 40);
    EXPECT_EQ(maker().clipTotalLengthLabel()->text(), "40.0");
    EXPECT_GT(maker().clipStartTime(), 0);

    // Held at the right limit the track scrolls beneath the window, 0.2 s per step.
    const float before = maker().clipStartTime();
    const double offset = maker().trackGraphScrollView()->contentOffset().x;
    // Held for one virtual second at the limit; each point the track scrolls should move the start
    // by 0.2 s, within one step.
    drag(*maker().clipEndSetButtonImageView(), 100, 1.0);
    const double moved = maker().trackGraphScrollView()->contentOffset().x - offset;
    EXPECT_GE(moved, 5);
    EXPECT_NEAR(maker().clipStartTime() - before, moved * 0.2, 0.21);
}

// Dragged as far as a phone's screen lets the markers go, over a song shorter than the window
// and a long one whose track scrolls beneath a held marker: the window keeps within the song.
TEST_F(RingtoneMakerTest, TheWindowKeepsWithinTheSong) {
    // A 5 s song is shorter than the 7.4 s minimum, so the start can't move off 0.
    openMaker("", 5);
    drag(*maker().clipStartSetButtonImageView(), 100);
    expectWindowWithinSong(5);
    EXPECT_EQ(maker().clipStartTime(), 0);
    drag(*maker().clipEndSetButtonImageView(), 200);
    expectWindowWithinSong(5);
    // Closed before reopening on a longer song.
    maker().doneBarButtonTapped();
    time.runFor(1.1);

    openMaker("", 60);
    drag(*maker().clipStartSetButtonImageView(), -150);
    // Thirty virtual seconds at the right edge scroll the track to the song's end.
    drag(*maker().clipEndSetButtonImageView(), 300, 30.0);  // held at the right edge
    expectWindowWithinSong(60);
    EXPECT_NEAR(maker().clipEndTime(), 60, 0.3);
}

// Listed first, TabletDevice is constructed before the player fixture, so the maker is built on
// the tablet device.
class TabletRingtoneMakerTest : public test::TabletDevice, public RingtoneMakerTest {};

// On a tablet the markers reach far past a minute's track: however they are dragged, the window
// keeps within the song, and Save makes the clip it shows.
TEST_F(TabletRingtoneMakerTest, DragsKeepTheWindowWithinTheSongAndSaveMakesItsClip) {
    openMaker("", 60);
    // 768 points wide, so markers can be dragged much further than on a phone.
    ASSERT_EQ(maker().view()->bounds().width(), 768);
    struct Drag {
        bool endMarker;
        double dx;
    };
    // Each case is one or two drags from a reset window: the start alone, the end alone, then both
    // in each order.
    const std::vector<std::vector<Drag>> cases{
        {{false, 400}}, {{true, 600}}, {{false, 700}, {true, -100}}, {{true, -150}, {false, 650}}};
    for (const auto& drags : cases) {
        maker().viewWillAppear(false);  // the window back at the start
        for (const auto& [endMarker, dx] : drags)
            drag(endMarker ? *maker().clipEndSetButtonImageView()
                           : *maker().clipStartSetButtonImageView(),
                 dx);
        SCOPED_TRACE(drags.size());
        expectWindowWithinSong(60);
    }
    // Dragged while the song still opens.
    maker().viewWillAppear(false);
    // Reopens the song so the drag below lands while its length is still unknown.
    maker().loadSong();
    ASSERT_TRUE(maker().openingSong());
    drag(*maker().clipStartSetButtonImageView(), 400);
    EXPECT_FALSE(maker().saveButton()->enabled()) << "a clip of a song of unknown length";
    ASSERT_TRUE(time.runUntil([&] { return !maker().openingSong(); }, 1));
    EXPECT_TRUE(maker().saveButton()->enabled());
    expectWindowWithinSong(60);
    // The clip length the window shows, compared later with the saved file's duration.
    const double length = maker().clipEndTime() - maker().clipStartTime();
    maker().saveButton()->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
    ASSERT_TRUE(waitForAlert("Info"));
    const auto clip =
        platform::media::AudioDecoder::open((home.documents() / "song (Ringtone).m4r").string());
    ASSERT_TRUE(clip);
    EXPECT_NEAR(clip->duration(), length, 0.3);
}

// The maker opens its song on a worker: play pressed meanwhile plays the clip once the song is
// open, pressed again it does not.
TEST_F(RingtoneMakerTest, PlayPressedWhileTheSongOpensActsOnceItIsOpen) {
    startFolderQueue("", songs("", {"song.wav"}, 60), 0);
    ASSERT_TRUE(playing());
    // One press should play the clip once the song is open; a second press undoes the first.
    for (const int presses : {1, 2}) {
        player->makeRingtoneBarButton()->simulateTap();
        ASSERT_TRUE(maker().openingSong());
        for (int i = 0; i < presses; ++i)
            maker().playButton()->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
        const bool wanted = presses == 1;
        // The button's state follows the presses at once, before the song is open.
        EXPECT_EQ(maker().playButton()->selected(), wanted);
        ASSERT_TRUE(time.runUntil([&] { return !maker().openingSong(); }, 1));
        EXPECT_NEAR(maker().songDuration(), 60, 0.1);
        EXPECT_EQ(maker().previewPlaying(), wanted) << presses;
        EXPECT_EQ(maker().playButton()->selected(), wanted) << presses;
        // Closed so that the next pass opens a fresh maker.
        maker().doneBarButtonTapped();
        time.runFor(1.1);
        ASSERT_FALSE(player->isShowingRingtoneMakerFlag());
    }
}

TEST_F(RingtoneMakerTest, SavingTwiceGivesTwoRingtonesInTheDocumentsRoot) {
    // The song sits in Music, but the ringtone must land in the documents root.
    openMaker("Music", 50);
    maker().saveButton()->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
    // While encoding, Save is off and the shared in-progress flag is on; the end of the save
    // restores both.
    EXPECT_FALSE(maker().saveButton()->enabled());
    EXPECT_TRUE(UtilitiesManager::sharedInstance().isRingtoneCreationInProgress());
    ASSERT_TRUE(waitForAlert("Info"));
    EXPECT_FALSE(UtilitiesManager::sharedInstance().isRingtoneCreationInProgress());
    EXPECT_TRUE(maker().saveButton()->enabled());
    const auto first = home.documents() / "song (Ringtone).m4r";
    ASSERT_TRUE(fs::exists(first));
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0], fnd::Value(fnd::Value::Array{fnd::Value(""), fnd::Value(""),
                                                     fnd::Value("song (Ringtone).m4r")}));
    const auto clip = platform::media::AudioDecoder::open(first.string());
    ASSERT_TRUE(clip);
    // A 50 s song gives the 40 s window, which is expected to encode as a 39.8 s clip.
    EXPECT_NEAR(clip->duration(), 39.8, 0.05);
    answerAlert("OK");

    maker().saveButton()->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
    ASSERT_TRUE(waitForAlert("Info"));
    // The second save doesn't overwrite the first; the new name gains (1).
    EXPECT_TRUE(fs::exists(home.documents() / "song (Ringtone) (1).m4r"));
    EXPECT_FALSE(fs::exists(home.documents() / "Music" / "song (Ringtone).m4r"));
}

TEST_F(RingtoneMakerTest, CancelInTheDialogLeavesNoFileAndDoneAsksFirst) {
    openMaker("", 50);
    maker().saveButton()->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
    // A phone call holds the encoding where it is.
    player->beginInterruption();
    // Done while encoding asks first; NO lets it go on.
    maker().doneBarButtonTapped();
    // Done during encoding shows a Warning instead of closing.
    ASSERT_TRUE(waitForAlert("Warning"));
    answerAlert("NO");
    EXPECT_TRUE(player->isShowingRingtoneMakerFlag());
    ASSERT_TRUE(maker().encoding());
    const auto dialogs = ui::CustomAlertView::shownDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    dialogs[0]->simulateButtonTap(0);  // Cancel, while the call still holds the encoder
    EXPECT_FALSE(maker().encoding());
    // Cancel leaves no ringtone and sends no file-added notification.
    EXPECT_FALSE(fs::exists(home.documents() / "song (Ringtone).m4r"));
    EXPECT_TRUE(added.empty());
    EXPECT_TRUE(maker().saveButton()->enabled());
    EXPECT_FALSE(UtilitiesManager::sharedInstance().isRingtoneCreationInProgress());
    player->endInterruptionWithFlags(0);

    // After a call the encoding goes on and completes.
    maker().saveButton()->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
    player->beginInterruption();
    time.runFor(0.5);
    // Still encoding after half a virtual second held by the call.
    EXPECT_TRUE(maker().encoding());
    player->endInterruptionWithFlags(0);
    ASSERT_TRUE(waitForAlert("Info"));
    answerAlert("OK");
    EXPECT_TRUE(fs::exists(home.documents() / "song (Ringtone).m4r"));
    maker().doneBarButtonTapped();
    // With the encoding over, Done closes without asking first.
    time.runFor(1.1);
    EXPECT_FALSE(player->isShowingRingtoneMakerFlag());
}

}  // namespace
}  // namespace corvanella::test
