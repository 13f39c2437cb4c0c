// The mini player bar: its two forms, its play state and equalizer, and its controls.

#include "media/audio/GlobalMusicPlayer.h"

#include <gtest/gtest.h>

#include "core/names/SettingsKeys.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "tests/support/VirtualTime.h"
#include "tests/support/media/MediaTestHome.h"

namespace corvanella {
namespace {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

// Delegate that counts the taps the bar forwards from its play and home controls.
struct Taps : GlobalMusicPlayerDelegate {
    int play = 0;
    int home = 0;
    void globalMusicPlayerPlayButtonTapped(GlobalMusicPlayer&, ui::Control&) override { ++play; }
    void globalMusicPlayerHomeButtonTapped(GlobalMusicPlayer&, ui::Control&) override { ++home; }
};

class MiniBarTest : public ::testing::Test {
  protected:
    // Writes the bar setting before make() so the bar is built under it. MiniBarOffTest passes
    // false.
    explicit MiniBarTest(bool barOn = true) {
        // Resets the test home before each bar, so settings from earlier tests do not carry over.
        test::MediaTestHome::fresh();
        fnd::UserDefaults::standardUserDefaults().setBoolForKey(barOn, kMusicBarKey);
        bar = GlobalMusicPlayer::make();
        bar->setDelegate(&taps);
    }
    // Returns an empty string when the action image view has no image.
    std::string actionImage() const {
        const auto& image = bar->actionImageView()->image();
        return image ? image->name() : std::string();
    }

    // Virtual clock; the bar's animations and timers move only when the test runs it.
    test::VirtualTime time;
    Taps taps;
    std::shared_ptr<GlobalMusicPlayer> bar;
};

TEST_F(MiniBarTest, MadeHiddenThenCollapsedThenSayingNoSongWasSelected) {
    // The bar is made hidden and expanded. Within 0.1 s it collapses to the action button's width
    // while still hidden.
    EXPECT_TRUE(bar->hidden());
    EXPECT_TRUE(bar->isMaximizedFlag());
    time.runFor(0.1);
    EXPECT_FALSE(bar->isMaximizedFlag());
    EXPECT_EQ(bar->frame().width(), bar->actionButton()->frame().width());
    EXPECT_TRUE(bar->hidden());
    // By 0.6 s after creation it shows, paused, with the first equalizer frame and the no-song
    // text.
    time.runFor(0.5);
    EXPECT_EQ(bar->titleLabel()->text(), "No song selected");
    EXPECT_EQ(bar->playState(), GlobalMusicPlayer::kPaused);
    EXPECT_FALSE(bar->hidden());
    EXPECT_EQ(actionImage(), "mp_eq1.png");
}

TEST_F(MiniBarTest, ATapOnTheCollapsedBarOnlyExpandsIt) {
    time.runFor(0.6);
    // While collapsed, the action control only expands the bar, so the delegate gets no play tap.
    bar->actionButton()->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
    EXPECT_EQ(taps.play, 0);
    EXPECT_TRUE(bar->isMaximizedFlag());
    EXPECT_EQ(actionImage(), "mp_playicon.png");
    // Expanded, the next button starts at x = 59 and the close button ends at the bar's right
    // edge.
    EXPECT_EQ(bar->nextButton()->frame().minX(), 59);
    EXPECT_EQ(bar->closeButton()->frame().maxX(), bar->frame().width());
    EXPECT_EQ(bar->titleLabel()->alpha(), 1);
    // Expanded, the play control reaches the player.
    bar->actionButton()->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
    EXPECT_EQ(taps.play, 1);
    // The next control is forwarded to the delegate as a home tap.
    bar->nextButton()->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
    EXPECT_EQ(taps.home, 1);
    // The close control collapses it again, over 0.3 s.
    bar->closeButton()->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
    // Collapsing flips the flag and hides the title and home button at once. The width shrinks
    // only after the 0.3 s animation, leaving the action button at half alpha.
    EXPECT_FALSE(bar->isMaximizedFlag());
    EXPECT_EQ(bar->titleLabel()->alpha(), 0);
    EXPECT_EQ(bar->homeButton()->alpha(), 0);
    time.runFor(0.3);
    EXPECT_EQ(bar->frame().width(), bar->actionButton()->frame().width());
    EXPECT_EQ(bar->actionButton()->alpha(), 0.5);
}

TEST_F(MiniBarTest, TheCollapsedBarTurnsItsEqualizerWhilePlaying) {
    time.runFor(0.6);
    // Playing starts the equalizer, which steps through eq1, eq2, eq3 and back every 0.2 s.
    bar->setPlayingState(GlobalMusicPlayer::kPlaying);
    EXPECT_TRUE(bar->equalizerRunning());
    EXPECT_EQ(actionImage(), "mp_eq1.png");
    time.runFor(0.2);
    EXPECT_EQ(actionImage(), "mp_eq2.png");
    time.runFor(0.2);
    EXPECT_EQ(actionImage(), "mp_eq3.png");
    time.runFor(0.2);
    EXPECT_EQ(actionImage(), "mp_eq1.png");
    time.runFor(0.2);
    // Paused: it stays on its frame.
    bar->setPlayingState(GlobalMusicPlayer::kPaused);
    EXPECT_FALSE(bar->equalizerRunning());
    time.runFor(1.0);
    EXPECT_EQ(actionImage(), "mp_eq1.png");
    // A new song being opened hides the collapsed bar.
    bar->setPlayingState(GlobalMusicPlayer::kStopped);
    EXPECT_TRUE(bar->hidden());
    // An unknown state value, 7, reads back as 0.
    bar->setPlayingState(7);
    EXPECT_EQ(bar->playState(), 0);
}

TEST_F(MiniBarTest, ExpandedItShowsPlayOrPauseAndItsProgress) {
    time.runFor(0.6);
    bar->showPlayerWithAnimation(false);
    bar->setPlayingState(GlobalMusicPlayer::kPlaying);
    // Expanded, the action control shows pause while playing and play while paused, with a
    // matching accessibility label.
    EXPECT_EQ(actionImage(), "mp_pauseicon.png");
    EXPECT_EQ(bar->actionButton()->accessibilityLabel(), "Pause");
    bar->setPlayingState(GlobalMusicPlayer::kPaused);
    EXPECT_EQ(actionImage(), "mp_playicon.png");
    // 380 points wide: the progress bar runs from 95 to 5 points before the time: 200 points.
    bar->setNewFrame({{0, 400}, {380, GlobalMusicPlayer::kBarHeight}});
    bar->resize();
    EXPECT_EQ(bar->progressBackgroundView()->frame().width(), 200);
    bar->setSongProgress(0.5f);
    // Progress is a fraction of the background width: 0.5 of 200 is 100 points.
    EXPECT_EQ(bar->progressValueView()->frame().width(), 100);
    // Collapsed, a new frame keeps the small width.
    bar->hidePlayerWithAnimation(false);
    bar->setNewFrame({{0, 300}, {380, GlobalMusicPlayer::kBarHeight}});
    // Collapsed, only the origin of the new frame is taken; the width stays 44.
    EXPECT_EQ(bar->frame(), (ui::Rect{{0, 300}, {44, GlobalMusicPlayer::kBarHeight}}));
}

TEST_F(MiniBarTest, TheSettingHidesTheBarOrShowsItInItsPlayingState) {
    // Turning the setting on shows the bar, and turning it off hides it.
    bar->setMusicBarShown(true);
    EXPECT_FALSE(bar->hidden());
    EXPECT_EQ(bar->playState(), GlobalMusicPlayer::kPaused);  // nothing loaded yet
    bar->setMusicBarShown(false);
    EXPECT_TRUE(bar->hidden());
    // A stopped player hides the bar again.
    bar->setPlayingState(GlobalMusicPlayer::kStopped);
    // Once the player is stopped, turning the setting on leaves the bar hidden.
    bar->setMusicBarShown(true);
    EXPECT_TRUE(bar->hidden());
}

// The same fixture, with the bar setting off when the bar is built.
class MiniBarOffTest : public MiniBarTest {
  protected:
    MiniBarOffTest() : MiniBarTest(false) {}
};

TEST_F(MiniBarOffTest, WithTheSettingOffStatesAreKeptButNothingIsDrawn) {
    time.runFor(0.6);
    EXPECT_TRUE(bar->hidden());
    const std::string shown = actionImage();
    bar->setPlayingState(GlobalMusicPlayer::kPlaying);
    // With the setting off, the play state is stored, but the equalizer does not run, the image
    // stays, and showing the bar does not expand it.
    EXPECT_EQ(bar->playState(), GlobalMusicPlayer::kPlaying);
    EXPECT_FALSE(bar->equalizerRunning());
    EXPECT_EQ(actionImage(), shown);
    bar->showPlayerWithAnimation(true);
    EXPECT_FALSE(bar->isMaximizedFlag());
}

}  // namespace
}  // namespace corvanella
