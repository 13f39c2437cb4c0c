/*
 * Plays a movie without decoding it: the file is checked once on the main loop, and after that the
 * position is computed from an anchor position, an anchor time and a rate against the main run
 * loop's clock. play, pause, the rate setter and seeking all go through setPlaying and reanchor,
 * which fold the time elapsed into the anchor before the rate or state changes. A repeating timer
 * started by setPlaying calls tick, and tick calls finish once forward playback reaches the
 * duration. The posted open and the timer capture the player only weakly, so a player released
 * early is simply never opened or ticked.
 */
#include "platform/media/MoviePlayerController.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/MediaInput.h"
#include "platform/media/VideoFrameReader.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageContext.h"
#include "platform/uikit/View.h"

namespace platform::media {

namespace {

// How often a playing movie looks whether it reached its end.
constexpr double kClockTick = 0.1;

std::optional<std::string> filePathOf(const fnd::URL& url) {
    if (!url.isFileURL()) return std::nullopt;
    return url.path();
}

fnd::Error cannotOpen(const fnd::URL& url) {
    return unsupportedMediaError("The movie at " + url.absoluteString() + " cannot be opened.");
}

}  // namespace

std::shared_ptr<MoviePlayerController> MoviePlayerController::initWithContentURL(
    const fnd::URL& url) {
    std::shared_ptr<MoviePlayerController> player(new MoviePlayerController(url));
    // Opening is posted to the next turn, so observers added right after creation still see the
    // prepared or finished notification; a player already released by then is never opened.
    fnd::RunLoop::main().post([weak = std::weak_ptr(player)] {
        if (const auto self = weak.lock()) self->open();
    });
    return player;
}

MoviePlayerController::MoviePlayerController(fnd::URL url)
    : url_(std::move(url)), view_(std::make_shared<ui::View>()) {
    view_->setBackgroundColor(ui::Color::blackColor());
}

MoviePlayerController::~MoviePlayerController() {
    // Stops the run loop from scheduling the repeating timer; its weak capture would only find the
    // player gone.
    if (clockTimer_) clockTimer_->invalidate();
}

// The first turn of the main loop: the file is checked, then the movie is ready (and plays when
// it was asked to) or it reports that it cannot be played.
void MoviePlayerController::open() {
    // Guards against the posted open running after prepareToPlay or stop has already set opened_.
    if (opened_) return;
    opened_ = true;
    const auto path = filePathOf(url_);
    fnd::Error error;
    // A URL that is not a file URL skips the reader and is reported through cannotOpen instead of
    // the reader's error.
    const auto reader = path ? VideoFrameReader::open(*path, &error) : nullptr;
    if (!reader) {
        openError_ = path ? error : cannotOpen(url_);
        finish(MovieFinishReason::PlaybackError, openError_);
        return;
    }
    duration_ = reader->duration();
    // The initial time is clamped to the duration: 90 on a 60-second movie anchors at 60, and
    // play() then restarts it from 0.
    if (initialPlaybackTime_ >= 0) anchorPosition_ = std::min(initialPlaybackTime_, duration_);
    prepared_ = true;
    fnd::NotificationCenter::defaultCenter().postNotificationName(
        kMPMediaPlaybackIsPreparedToPlayDidChangeNotification, fnd::Value(shared_from_this()));
    if (wantsPlay_ || shouldAutoplay_) play();
}

void MoviePlayerController::prepareToPlay() {
    if (!opened_) open();
}

void MoviePlayerController::play() {
    if (!opened_) {
        wantsPlay_ = true;
        return;
    }
    if (openError_) return;
    // At or past the end, play starts over from the beginning.
    if (currentPlaybackTime() >= duration_) anchorPosition_ = 0;
    // A rate of 0, as set initially or by stop, becomes normal speed; a negative rate is kept.
    if (rate_ == 0) rate_ = 1;
    setPlaying(true);
}

void MoviePlayerController::pause() {
    // Before the movie is prepared, pause only cancels a play requested ahead of opening.
    if (state_ == MoviePlaybackState::Stopped && !prepared_) {
        wantsPlay_ = false;
        return;
    }
    setPlaying(false);
    if (state_ != MoviePlaybackState::Stopped) state_ = MoviePlaybackState::Paused;
}

void MoviePlayerController::stop() {
    // A movie still waiting to open counts as started when it was going to play.
    const bool started =
        state_ != MoviePlaybackState::Stopped || (!opened_ && (wantsPlay_ || shouldAutoplay_));
    // Marking the player opened makes the posted open return at once, so a movie stopped before it
    // opened never becomes prepared.
    opened_ = true;  // a pending open does nothing now
    setPlaying(false);
    state_ = MoviePlaybackState::Stopped;
    anchorPosition_ = 0;
    rate_ = 0;
    if (started)
        fnd::NotificationCenter::defaultCenter().postNotificationName(
            kMPMoviePlayerPlaybackDidFinishNotification, fnd::Value(shared_from_this()),
            {{kMPMoviePlayerPlaybackDidFinishReasonUserInfoKey,
              fnd::Value(std::int64_t(MovieFinishReason::PlaybackEnded))}});
}

double MoviePlayerController::currentPlaybackTime() const {
    if (state_ != MoviePlaybackState::Playing) return anchorPosition_;
    const double moved = (fnd::RunLoop::main().now() - anchorTime_) * double(rate_);
    // For example, anchor 10 with 3 seconds elapsed at rate 2 gives 16, clamped to the duration;
    // the max keeps the clamp's upper bound from falling below 0.
    return std::clamp(anchorPosition_ + moved, 0.0, std::max(duration_, 0.0));
}

void MoviePlayerController::setCurrentPlaybackTime(double seconds) {
    if (!std::isfinite(seconds)) return;
    anchorPosition_ = std::clamp(seconds, 0.0, std::max(duration_, 0.0));
    // Restarting the anchor time makes elapsed time count from the new position.
    anchorTime_ = fnd::RunLoop::main().now();
}

void MoviePlayerController::setCurrentPlaybackRate(float rate) {
    if (!std::isfinite(rate)) return;
    // Time already played is folded in at the old rate before the new one takes effect.
    reanchor();
    rate_ = rate;
    // Before preparation, or after a failed open, the rate is only stored.
    if (!prepared_ || openError_) return;
    if (rate == 0) {
        pause();
    } else {
        setPlaying(true);
    }
}

void MoviePlayerController::beginSeekingForward() {
    setCurrentPlaybackRate(2);
    // The rate setter has just put a prepared movie into Playing, which is then marked as seeking;
    // an unprepared movie keeps its state.
    if (state_ == MoviePlaybackState::Playing) state_ = MoviePlaybackState::SeekingForward;
}

void MoviePlayerController::beginSeekingBackward() {
    setCurrentPlaybackRate(-2);
    if (state_ == MoviePlaybackState::Playing) state_ = MoviePlaybackState::SeekingBackward;
}

void MoviePlayerController::endSeeking() {
    reanchor();
    const bool seeking = state_ == MoviePlaybackState::SeekingForward ||
                         state_ == MoviePlaybackState::SeekingBackward;
    // Normal speed is restored even when no seek was running; the state changes only when one was.
    rate_ = 1;
    if (seeking) state_ = MoviePlaybackState::Playing;
}

void MoviePlayerController::setFullscreenAnimated(bool fullscreen, bool) {
    fullscreen_ = fullscreen;
}

std::shared_ptr<ui::Image> MoviePlayerController::thumbnailImageAtTimeTimeOption(
    double seconds, MovieTimeOption, fnd::Error* error) const {
    const auto path = filePathOf(url_);
    if (!path) {
        if (error) *error = cannotOpen(url_);
        return nullptr;
    }
    // Each call reads the file afresh through pictureInFileAtTime and touches no playback state.
    const auto picture = VideoFrameReader::pictureInFileAtTime(*path, seconds, error);
    if (!picture) return nullptr;
    auto image = ui::Image::imageWithData(ui::pngRepresentationOfPixels(
        std::size_t(picture->width), std::size_t(picture->height), picture->rgb));
    // A missing picture keeps whatever error pictureInFileAtTime set; only a failed PNG encoding
    // gets this one.
    if (!image && error) *error = unsupportedMediaError("The picture cannot be encoded.");
    return image;
}

// --- The time model ---

void MoviePlayerController::reanchor() {
    // Reads the position under the current state and rate, so callers must call it before changing
    // either.
    anchorPosition_ = currentPlaybackTime();
    anchorTime_ = fnd::RunLoop::main().now();
}

void MoviePlayerController::setPlaying(bool playing) {
    // The seeking state is noted before anything changes, so resuming play during a seek keeps
    // SeekingForward or SeekingBackward.
    const bool seeking = state_ == MoviePlaybackState::SeekingForward ||
                         state_ == MoviePlaybackState::SeekingBackward;
    reanchor();
    if (!playing) {
        if (state_ != MoviePlaybackState::Stopped) state_ = MoviePlaybackState::Paused;
        if (clockTimer_) clockTimer_->invalidate();
        clockTimer_.reset();
        return;
    }
    if (!seeking) state_ = MoviePlaybackState::Playing;
    // At most one clock timer runs; a second start leaves the running one in place.
    if (clockTimer_) return;
    clockTimer_ = fnd::RunLoop::main().scheduleTimer(kClockTick, true,
                                                     [weak = weak_from_this()](fnd::Timer&) {
                                                         if (const auto self = weak.lock())
                                                             self->tick();
                                                     });
}

void MoviePlayerController::tick() {
    // Only forward playback can end; going backwards, the position stops at 0 and nothing
    // finishes.
    if (rate_ > 0 && currentPlaybackTime() >= duration_) finish(MovieFinishReason::PlaybackEnded);
}

void MoviePlayerController::finish(MovieFinishReason reason, std::optional<fnd::Error> error) {
    // The position is frozen where playback ended, for example clamped at the duration.
    reanchor();
    setPlaying(false);
    state_ = MoviePlaybackState::Stopped;
    rate_ = 0;
    fnd::Value::Dictionary info{
        {kMPMoviePlayerPlaybackDidFinishReasonUserInfoKey, fnd::Value(std::int64_t(reason))}};
    if (error)
        info[kMPMoviePlayerPlaybackDidFinishErrorUserInfoKey] =
            fnd::Value(error->localizedFailureReason);
    fnd::NotificationCenter::defaultCenter().postNotificationName(
        kMPMoviePlayerPlaybackDidFinishNotification, fnd::Value(shared_from_this()),
        std::move(info));
}

}  // namespace platform::media
