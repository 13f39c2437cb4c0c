// The player screen: the song's information, lyrics, touches on the artwork, layout, the
// flipped sub-screens, the sleep timer button and the mini bar's callbacks.

#include "core/names/SettingsKeys.h"
#include "media/tags/SongInfoViewController.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/DatePicker.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/TouchSimulation.h"
#include "tests/media/audio/PlayerFixture.h"
#include "tests/support/PlayerSliderPictures.h"

namespace corvanella {
namespace {

namespace fnd = platform::fnd;
namespace media = platform::media;
namespace ui = platform::ui;
using test::AudioFileKind;

// Delegate that counts how often the player asks to be shown.
struct Shows : AudioPlayerViewControllerDelegate {
    int asked = 0;
    void audioPlayerViewControllerHasToShow(AudioPlayerViewController&) override { ++asked; }
};

// Fixture that adds appearance helpers, an artwork reader and a tagged MP3 on top of the shared
// player set-up.
class ScreenTest : public test::PlayerFixture {
  protected:
    void appear() {
        player->beginAppearanceTransition(true, false);
        player->endAppearanceTransition();
    }
    // Runs a whole disappearance transition, begin then end.
    void disappear() {
        player->beginAppearanceTransition(false, false);
        player->endAppearanceTransition();
    }
    // Names the artwork for comparison. It returns "(none)" with no image, "(picture)" for an
    // unnamed image such as one read from tags, and otherwise the image's asset name.
    std::string artwork() const {
        const auto& image = player->albumArtImageView()->image();
        if (!image) return "(none)";
        return image->name().empty() ? "(picture)" : image->name();
    }
    // An MP3 with the tags the screen shows.
    FileItems taggedSong(bool withLyricsAndArt) {
        // A 3-second constant-bit-rate MP3 whose title and artist are the values the screen is
        // expected to show.
        auto shape = test::audioShape(AudioFileKind::Mp3Cbr, 3);
        shape.title = "Blue";
        shape.artist = "Band";
        const std::string path = home.document("tagged.mp3");
        // Uses EXPECT rather than ASSERT, so a failed write fails the test but the item is still
        // returned.
        EXPECT_TRUE(test::writeAudioFile(path, shape));
        if (withLyricsAndArt) {
            EXPECT_TRUE(test::addMP3LyricsAndArtwork(path, "La la la", test::smallPNG()));
        }
        return FileItems{itemFor("tagged.mp3")};
    }
};

TEST_F(ScreenTest, TheSlidersWearTheirPictures) {
    // Checks the seek and volume sliders against the shared slider-picture expectations.
    test::expectPlayerSliderPictures(*player->audioSeekSlider(), *player->volumeSlider());
}

TEST_F(ScreenTest, AnMP3ShowsItsTagsLyricsAndPicture) {
    startFolderQueue("", taggedSong(true), 0);
    ASSERT_TRUE(playing());
    EXPECT_EQ(player->songNavBarLabel()->text(), "Blue");
    EXPECT_EQ(player->artistNavBarLabel()->text(), "Band");
    // No album tag was written, so the album reads "Unknown".
    EXPECT_EQ(player->albumNavBarLabel()->text(), "Unknown");
    // The mini bar's title follows the current song as well.
    EXPECT_EQ(bar->titleLabel()->text(), "Blue");
    EXPECT_FALSE(player->infoButton()->hidden());
    EXPECT_EQ(player->lyricsTextView()->text(), "La la la");
    EXPECT_FALSE(player->lyricsTextView()->hidden());
    EXPECT_EQ(artwork(), "(picture)");
    const auto info = media::NowPlayingInfoCenter::defaultCenter().nowPlayingInfo();
    // The tag picture is also handed to the now-playing info centre.
    EXPECT_TRUE(info->count(media::kMPMediaItemPropertyArtwork));

    // The lyrics button hides and shows them.
    player->lyricsButtonTapped();
    // Hiding clears lyricsON and hides both the text and its background.
    EXPECT_FALSE(player->lyricsON());
    EXPECT_TRUE(player->lyricsTextView()->hidden());
    EXPECT_TRUE(player->lyriceBackgroundImageView()->hidden());
    player->lyricsButtonTapped();
    EXPECT_FALSE(player->lyricsTextView()->hidden());
}

TEST_F(ScreenTest, ASongWithoutLyricsOrPictureShowsTheNoteThenNothingAndTheDefaultArtwork) {
    startFolderQueue("", taggedSong(false), 0);
    ASSERT_TRUE(playing());
    // Without lyrics, the text view still holds the not-found note. It stays hidden while lyricsON
    // remains true.
    EXPECT_TRUE(player->lyricsTextView()->text().find("Lyrics Not Found.") != std::string::npos);
    EXPECT_TRUE(player->lyricsTextView()->hidden());
    EXPECT_TRUE(player->lyriceBackgroundImageView()->hidden());
    EXPECT_TRUE(player->lyricsON());
    EXPECT_EQ(artwork(), "AudioBackgroundPortrait.png");

    // A song that is no MP3: no info button, its name as its title, nothing known of it.
    player->mediaFileItemAdded(songs("", {"plain.wav"}).front());
    player->forwardButtonTapped();
    time.runFor(0.5);
    EXPECT_TRUE(player->infoButton()->hidden());
    EXPECT_EQ(player->songNavBarLabel()->text(), "plain.wav");
    EXPECT_EQ(player->artistNavBarLabel()->text(), "Unknown");
    EXPECT_EQ(artwork(), "AudioBackgroundPortrait.png");
}

TEST_F(ScreenTest, TapsOnTheArtworkHideAndShowTheControls) {
    startFolderQueue("", songs("", {"a.wav"}, 10), 0);
    ASSERT_TRUE(playing());
    auto& screen = *player->view();
    const auto& top = player->upperToolBarBackgroundView();
    const auto& bottom = player->bottomToolBarBackgroundView();
    // The artwork's centre is the tap point used throughout this test. The tap lands on the tap
    // view, not on the image view.
    const ui::Point middle = player->albumArtImageView()->frame().center();
    EXPECT_EQ(ui::simulateTap(screen, middle).get(), player->tapView().get());
    // A single tap takes effect only after a short delay, under 0.25 s, which is why time is
    // advanced before each check.
    time.runFor(0.25);
    EXPECT_EQ(top->alpha(), 0);
    EXPECT_EQ(bottom->alpha(), 0);
    EXPECT_EQ(player->lyricsTextView()->alpha(), 0);
    ui::simulateTap(screen, middle);
    time.runFor(0.25);
    EXPECT_EQ(top->alpha(), 1);
    EXPECT_EQ(player->lyriceBackgroundImageView()->alpha(), 1);
    // A double tap toggles the bars alone.
    ui::simulateTap(screen, middle, 2);
    time.runFor(0.5);
    EXPECT_EQ(top->alpha(), 0);
    EXPECT_EQ(player->lyricsTextView()->alpha(), 1);

    // A point on a bar counts for the artwork only while the bar is not shown.
    auto& tap = *player->tapView();
    const ui::Point onTopBar{10, 10};
    // The bars are at alpha 0 here, so a point on the top bar still counts for the artwork.
    EXPECT_TRUE(player->isPointValidForTapWithPoint(tap, onTopBar));
    top->setAlpha(1);
    bottom->setAlpha(1);
    // With the bars shown, points on either bar are refused, while the middle still counts.
    EXPECT_FALSE(player->isPointValidForTapWithPoint(tap, onTopBar));
    EXPECT_FALSE(player->isPointValidForTapWithPoint(tap, bottom->frame().center()));
    EXPECT_TRUE(player->isPointValidForTapWithPoint(tap, middle));
}

TEST_F(ScreenTest, ATapOnTheLyricsLeavesTheArtworkAlone) {
    startFolderQueue("", taggedSong(true), 0);
    ASSERT_TRUE(playing());
    // A tap on the lyrics hides the lyrics and the bars together.
    player->vlLyricsViewSingleTapped(*player->lyricsTextView());
    EXPECT_EQ(player->lyricsTextView()->alpha(), 0);
    EXPECT_EQ(player->upperToolBarBackgroundView()->alpha(), 0);
    // The next tap on the artwork brings everything back.
    player->vlcrTapViewSingleTapped(*player->tapView());
    EXPECT_EQ(player->lyricsTextView()->alpha(), 1);
    EXPECT_EQ(player->bottomToolBarBackgroundView()->alpha(), 1);
}

TEST_F(ScreenTest, InLandscapeOnAPhoneTheArtworkIsASquareAsTallAsTheView) {
    // A 568 × 320 landscape frame. The rotation is accepted and the layout settles within 0.1 s.
    player->view()->setFrame({{0, 0}, {568, 320}});
    EXPECT_TRUE(
        player->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeRight));
    time.runFor(0.1);
    // The artwork becomes a 320-point square, as tall as the view.
    EXPECT_EQ(player->albumArtImageView()->frame(), (ui::Rect{{130, 0}, {320, 320}}));
    player->view()->setFrame({{0, 0}, {1024, 320}});
    player->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft);
    time.runFor(0.1);
    // On the 1024-point-wide view the square is centred: (1024 − 320) / 2 = 352.
    EXPECT_EQ(player->albumArtImageView()->frame(), (ui::Rect{{352, 0}, {320, 320}}));
    // The lyrics cover what the bars leave.
    const double top = player->upperToolBarBackgroundView()->frame().height();
    // The lyrics background starts below the top bar and takes the rest of the height.
    EXPECT_EQ(player->lyriceBackgroundImageView()->frame(),
              (ui::Rect{{0, top}, {1024, 320 - top}}));
}

TEST_F(ScreenTest, TheScreenHidesTheMiniBarWhileItShows) {
    // The mini bar setting is on, so the bar reappears once the screen disappears.
    fnd::UserDefaults::standardUserDefaults().setBoolForKey(true, kMusicBarKey);
    bar->setHidden(false);
    appear();
    EXPECT_TRUE(player->viewIsVisible());
    // While the screen shows, the mini bar is hidden and the top bar is fully opaque.
    EXPECT_TRUE(bar->hidden());
    EXPECT_EQ(player->upperToolBarBackgroundView()->alpha(), 1);
    disappear();
    EXPECT_FALSE(player->viewIsVisible());
    EXPECT_FALSE(bar->hidden());
}

TEST_F(ScreenTest, TheMiniBarControlsWaitForTheFirstSong) {
    Shows shows;
    player->setDelegate(&shows);
    // Before any song, neither mini bar control reaches the delegate, and no audio player exists.
    bar->showPlayerWithAnimation(false);
    player->globalMusicPlayerHomeButtonTapped(*bar, *bar->homeButton());
    player->globalMusicPlayerPlayButtonTapped(*bar, *bar->actionButton());
    EXPECT_EQ(shows.asked, 0);
    EXPECT_FALSE(player->player());

    startFolderQueue("", songs("", {"a.wav"}, 10), 0);
    ASSERT_TRUE(playing());
    // Opens song info first, so the home tap must also close it while asking the delegate to show
    // the player.
    player->infoButtonTapped();
    player->globalMusicPlayerHomeButtonTapped(*bar, *bar->homeButton());
    EXPECT_EQ(shows.asked, 1);
    EXPECT_FALSE(player->isShowinSongInfoFlag());
    player->globalMusicPlayerPlayButtonTapped(*bar, *bar->actionButton());
    // The mini bar's play control pauses the playing song.
    EXPECT_FALSE(player->playButton()->selected());
    // Clears the delegate before the local Shows goes out of scope.
    player->setDelegate(nullptr);
}

TEST_F(ScreenTest, TheSongInfoScreenFlipsInAndItsDoneFlipsItAway) {
    startFolderQueue("", taggedSong(false), 0);
    ASSERT_TRUE(playing());
    player->infoButtonTapped();
    EXPECT_TRUE(player->isShowinSongInfoFlag());
    // The info view is added onto the player's own view.
    const auto info = player->songInfoViewController()->view();
    EXPECT_EQ(info->superview(), player->view());
    // The info screen titles the song with its file name, while the player's label keeps the tag
    // title.
    EXPECT_EQ(player->songInfoViewController()->songTitleLabel()->text(), "tagged.mp3");
    // Its Done button is the player's.
    player->songInfoViewController()->doneBarButton()->simulateTap();
    // Done removes the info view and returns to the player with its labels unchanged.
    EXPECT_FALSE(player->isShowinSongInfoFlag());
    EXPECT_FALSE(info->superview());
    EXPECT_EQ(player->songNavBarLabel()->text(), "Blue");
}

TEST_F(ScreenTest, WhileTheSleepTimerRunsItsButtonCountsDownEvenAfterTheScreenCameBack) {
    startFolderQueue("", songs("", {"a.wav"}, 120), 0);
    ASSERT_TRUE(playing());
    appear();
    // With no timer running, the button shows its picture.
    EXPECT_EQ(player->timerButton()->currentImage()->name(), "timer_button.png");
    player->timerButtonTapped();
    const auto& timer = player->musicPlayerSleepTimerViewController();
    // The sleep timer opens as a form sheet presented by the player.
    EXPECT_EQ(player->presentedViewController(), timer);
    EXPECT_EQ(timer->modalPresentationStyle(), ui::ModalPresentationStyle::FormSheet);
    // Sets a 60 s countdown, starts it and closes the sheet.
    timer->datePicker()->simulateTurnToCountDownDuration(60);
    timer->startButton()->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
    timer->doneBarButtonTapped();
    time.runFor(1.0);
    // After 1 s the button turns into a text countdown and drops its picture.
    EXPECT_EQ(player->timerButton()->currentTitle(), "Sleep: 00:59");
    EXPECT_FALSE(player->timerButton()->currentImage());

    disappear();
    // Blanks the title while the screen is hidden, so the 00:49 seen after 10 s must be rebuilt on
    // appearance.
    player->timerButton()->setTitleForState("", ui::kControlStateNormal);
    time.runFor(10.0);
    appear();
    EXPECT_EQ(player->timerButton()->currentTitle(), "Sleep: 00:49");

    // Time is up: playback pauses, the button gets its picture back.
    time.runFor(50.0);
    // 1 + 10 + 50 = 61 s have passed, beyond the 60 s timer, so playback is paused and the button
    // is reset.
    EXPECT_FALSE(player->playButton()->selected());
    EXPECT_FALSE(player->player()->playing());
    EXPECT_EQ(player->timerButton()->currentTitle(), "");
    EXPECT_EQ(player->timerButton()->currentImage()->name(), "timer_button.png");
}

}  // namespace
}  // namespace corvanella
