// Swipe seeking: a horizontal drag across the movie plays it faster forwards or backwards the
// further the finger is from where it touched down; a bar stretches with the finger and a
// bubble shows the speed.

#include <cmath>

#include "core/filestore/FileItem.h"
#include "core/names/SettingsKeys.h"
#include "media/video/VLCRMoviePlayerController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Slider.h"

namespace corvanella {

namespace {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

// Period of the repeating timer that runs seekUpdateTimeLine while the finger is down, so the
// player's rate and the slider catch up with the drag every 0.4 seconds.
constexpr double kScrubSeekTick = 0.4;
// Seconds taken to fade the bar and the speed bubble in at touch-down and out at touch-up.
constexpr double kScrubFadeDuration = 0.5;

// Read on every call, so a change to the setting applies from the next touch.
bool swipeSeekOn() {
    return fnd::UserDefaults::standardUserDefaults().boolForKey(kMovieSwipeKey);
}

bool isTablet() {
    return ui::Device::currentDevice().userInterfaceIdiom() == ui::UserInterfaceIdiom::Tablet;
}

}  // namespace

// Touch-down starts a swipe: timeline updates from elsewhere stop, the tick timer starts, and the
// touch point is kept as the origin that every later move measures from.
void VLCRMoviePlayerController::vlcrTapViewMovedStartedWithPoint(VLCRTapView&, ui::Point p) {
    if (!swipeSeekOn()) return;
    canUpdateTimeLineFlag_ = false;
    // Ending any timer still running before scheduling a new one means a second touch-down without
    // an end never leaves two timers ticking.
    if (scrubSeekTimer_) scrubSeekTimer_->invalidate();
    scrubSeekTimer_ = fnd::RunLoop::main().scheduleTimer(
        kScrubSeekTick, true, [this](fnd::Timer&) { seekUpdateTimeLine(); });
    cancelHideTimer();
    showPlayerControlls();
    seekRateTouchStartPoint_ = p;

    const double barHeight = seekRateImageView_->frame().height();
    const double half = view()->bounds().height() / 2;
    double y = half;
    // On a tablet the bar follows the finger's height. Above the upper toolbar it is pinned to
    // that toolbar's bottom edge, and at or below the lower toolbar it sits barHeight + 10 above
    // it. Between those two bounds it is placed at half - 30. Other devices always use the
    // vertical middle.
    if (isTablet()) {
        const double top = upperToolBar_->frame().maxY();
        const double bottom = bottomToolBar_->frame().minY() - (barHeight + 10);
        if (p.y > top && p.y < bottom)
            y = p.y;
        else if (p.y <= top)
            y = top;
        else if (p.y >= bottomToolBar_->frame().minY())
            y = bottom;
        else
            y = half - 30;
    }
    // Zero width: the bar starts as a point at the finger and each move stretches it.
    seekRateImageView_->setFrame({{p.x, y}, {0, barHeight}});
    seekRateImageView_->setHidden(false);
    scrubSeekView_->setHidden(false);
    // Starting from alpha 0 lets the animation fade the bubble in, and it also undoes the alpha 0
    // left by the last touch-up.
    scrubSeekView_->setAlpha(0);
    ui::View::animateWithDuration(kScrubFadeDuration, 0, ui::kViewAnimationOptionCurveEaseOut,
                                  [this] {
                                      seekRateImageView_->setAlpha(1);
                                      scrubSeekView_->setAlpha(1);
                                  });
}

// Returns true while the drag is seeking. Returns false when the setting is off, there is no
// player, or the drag reaches either end of the movie and the seek stops.
bool VLCRMoviePlayerController::vlcrTapViewMovedWithPoint(VLCRTapView&, ui::Point p) {
    if (!swipeSeekOn() || !moviePlayer_) return false;
    const double t = moviePlayer_->currentPlaybackTime();
    const double d = moviePlayer_->duration();
    const ui::Point start = seekRateTouchStartPoint_;
    ui::Rect bar = seekRateImageView_->frame();
    ui::Rect bubble = scrubSeekView_->frame();
    if (p.x > start.x) {
        scrubSeekImageView_->setImage(scrubSeekForwardImage_);
        // Within 5 seconds of the end, the forward seek stops: normal rate, one second before the
        // end, and play.
        if (t >= d - 5) {
            playButton_->setSelected(true);
            moviePlayer_->setCurrentPlaybackRate(1);
            moviePlayer_->setCurrentPlaybackTime(d - 1);
            scrubSeekView_->setHidden(true);
            moviePlayer_->play();
            return false;
        }
        // Width is the drag distance plus 30, and the speed is trunc((width - 20) / 11). For
        // example, a drag of 80 points gives a width of 110, and 90 / 11 = 8.18, which becomes 8x.
        bar = {bar.origin, {p.x - start.x + 30, bar.height()}};
        seekRate_ = float(std::trunc((bar.width() - 20) / 11));
        // The bubble sits 40 points above the bar's left end and widens from 60 to 69 when the
        // speed has two digits.
        bubble = {{bar.minX(), bar.minY() - 40}, {seekRate_ < 10 ? 60.0 : 69.0, bubble.height()}};
    } else {
        scrubSeekImageView_->setImage(scrubSeekBackwardImage_);
        // Within the first 2 seconds, the backward seek stops: normal rate, and the time goes back
        // to 0.
        if (t <= 2) {
            playButton_->setSelected(true);
            moviePlayer_->setCurrentPlaybackRate(1);
            moviePlayer_->setCurrentPlaybackTime(0);
            scrubSeekView_->setHidden(true);
            return false;
        }
        // The bar's left end follows the finger while its right end stays near the start. Here 30
        // is subtracted, so a 50-point drag gives a width of 80, and trunc(50 / 11) = 4.
        bar = {{p.x, bar.minY()}, {start.x - p.x + 30, bar.height()}};
        seekRate_ = float(std::trunc((bar.width() - 30) / 11));
        bubble = {{start.x - 50, bar.minY() - 40}, {seekRate_ < 10 ? 60.0 : 69.0, bubble.height()}};
    }
    seekRateImageView_->setFrame(bar);
    scrubSeekView_->setFrame(bubble);
    // At speed 0 the bubble is hidden and seekRate_ stays 0, which the next tick passes to the
    // player as its rate.
    if (seekRate_ > 0) {
        // The speed is taken before the sign flip, so the label always shows a positive number.
        const int speed = int(seekRate_);
        // A drag at or left of the start becomes a negative rate for seekUpdateTimeLine to apply.
        if (p.x <= start.x) seekRate_ = -seekRate_;
        playButton_->setSelected(true);
        scrubSeekView_->setHidden(false);
        scrubSeekLabel_->setText(fnd::formatString("%d x", {speed}));
        return true;
    }
    scrubSeekView_->setHidden(true);
    return true;
}

// Touch-up always stops the timer, gives the timeline back, and restarts the hide timer, even when
// no swipe began.
void VLCRMoviePlayerController::vlcrTapViewMovedEndedWithPoint(VLCRTapView&, ui::Point) {
    if (scrubSeekTimer_) scrubSeekTimer_->invalidate();
    scrubSeekTimer_.reset();
    canUpdateTimeLineFlag_ = true;
    restartHideTimer();
    // A start point at the origin means no swipe is in progress, so a repeated end, or one after a
    // start that was skipped, stops here. A touch that really began at (0,0) is treated the same
    // way.
    if (seekRateTouchStartPoint_ == ui::Point{}) return;
    seekRate_ = 1;
    if (moviePlayer_) {
        moviePlayer_->setCurrentPlaybackRate(1);
        moviePlayer_->play();
    }
    // The views are only faded to alpha 0, not hidden. The next touch-down fades them back in.
    seekRateImageView_->setHidden(false);
    ui::View::animateWithDuration(kScrubFadeDuration, 0, ui::kViewAnimationOptionCurveEaseOut,
                                  [this] {
                                      seekRateImageView_->setAlpha(0);
                                      scrubSeekView_->setAlpha(0);
                                  });
    seekRateTouchStartPoint_ = {};
}

void VLCRMoviePlayerController::seekUpdateTimeLine() {
    if (!moviePlayer_) return;
    movieIsCorruptFlag_ = true;
    if (curPlayingFileItem_) curPlayingFileItem_->setIsCorruptFlag(false);
    const double t = moviePlayer_->currentPlaybackTime();
    const double d = moviePlayer_->duration();
    showTimes(t, d);
    // The slider holds the fraction played, from 0 to 1. A duration of 0 leaves it unchanged
    // rather than dividing by zero.
    if (d > 0) seekSlider_->setValue(float(t / d));
    // The rate is set only when it changed, so ticks during a steady drag leave the player alone.
    if (moviePlayer_->currentPlaybackRate() != seekRate_)
        moviePlayer_->setCurrentPlaybackRate(seekRate_);
}

}  // namespace corvanella
