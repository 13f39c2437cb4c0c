// Controlling the audio player from outside its screen and moving within a song: the remote
// command centre (lock screen, control centre, headset), the window's older remote-control
// events, holding the skip buttons (hold-to-seek in growing steps), the seek slider, and
// dragging sideways across the artwork (drag-seek at "%d x").
//
// Main thread, except the slider seek after a short touch, which runs on a worker.

#include <cmath>
#include <cstdlib>

#include "core/names/SettingsKeys.h"
#include "core/settings/SettingsManager.h"
#include "core/util/UtilitiesManager.h"
#include "media/audio/AudioPlayerViewController.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/RemoteCommandCenter.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Event.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Slider.h"

namespace corvanella {

namespace {

namespace fnd = platform::fnd;
namespace media = platform::media;
namespace ui = platform::ui;

// When SettingsManager::logevent reports true for this option, initRemoteCommandCenter registers
// no handlers. When it reports true for the next option, hold-to-seek is on whatever the user
// default says.
constexpr std::int64_t kNoRemoteCommandCenterOption = 512;
constexpr std::int64_t kSeekWithSkipControlsOption = 128;
// A skip button must stay down this long before hold-to-seek begins. A release that comes sooner
// reaches holdToSeekTookTheTap, which cancels the pending begin by its selector name, so the tap
// steps through the queue instead.
constexpr double kHoldToSeekDelay = 0.5;
// Hold-to-seek tick and step: the rate starts at one step and grows by one step before each move.
// The ticks therefore move 0.4, 0.6, 0.8 … s, and five ticks (one second of holding) cover 4.0 s.
constexpr double kHoldSeekTick = 0.2;
constexpr float kHoldSeekStep = 0.2f;
constexpr double kSliderSeekTick = 0.2;
constexpr double kSliderTimelineDelay = 0.25;
// Each drag-seek tick moves the song by the whole rate shown as "%d x", in seconds.
constexpr double kDragSeekTick = 0.3;
constexpr double kDragFadeDuration = 0.5;
// Registered as the skip commands' preferred interval, but those commands stay disabled with a
// handler that does nothing.
constexpr double kSkipInterval = 42;

// Returns a copy of the rectangle with only its width replaced; origin and height are kept.
ui::Rect withWidth(ui::Rect rect, double width) {
    rect.size.width = width;
    return rect;
}

}  // namespace

// --- The remote command centre ---

media::RemoteCommandHandlerStatus AudioPlayerViewController::toggleWhen(bool playButtonOn) {
    // Taps play only when the button is in the given state, so a play command while already
    // playing changes nothing. It reports Success either way.
    if (playButton_ && playButton_->selected() == playButtonOn) playButtonTapped();
    return media::RemoteCommandHandlerStatus::Success;
}

void AudioPlayerViewController::initRemoteCommandCenter() {
    // Registration happens at most once: the flag is set before any handler is added, so a repeat
    // call returns here.
    if (SettingsManager::logevent(kNoRemoteCommandCenterOption) ||
        !remoteCommandCenterAvailableFlag_ || remoteCommandCenterInitializedFlag_)
        return;
    remoteCommandCenterInitializedFlag_ = true;
    using Status = media::RemoteCommandHandlerStatus;
    auto& center = media::RemoteCommandCenter::sharedCommandCenter();
    // Each command the player answers is enabled, then given a handler with this controller as its
    // target.
    const auto target = [this](media::RemoteCommand& command,
                               media::RemoteCommand::Handler handler) {
        command.setEnabled(true);
        command.addTargetWithHandler(this, std::move(handler));
    };
    target(center.playCommand(), [this](const auto&) { return toggleWhen(false); });
    target(center.pauseCommand(), [this](const auto&) { return toggleWhen(true); });
    // Stop is handled exactly like pause.
    target(center.stopCommand(), [this](const auto&) { return toggleWhen(true); });
    target(center.togglePlayPauseCommand(), [this](const auto&) {
        playButtonTapped();
        return Status::Success;
    });
    target(center.nextTrackCommand(), [this](const auto&) {
        forwardButtonTapped();
        return Status::Success;
    });
    target(center.previousTrackCommand(), [this](const auto&) {
        rewindButtonTapped();
        return Status::Success;
    });
    // Builds the handler for one direction. An event that is not a seek event fails. A begin
    // starts hold-seek only when tap-and-hold is enabled, while any other seek type always ends
    // seeking.
    const auto seek = [this](bool forward) {
        return [this, forward](const media::RemoteCommandEvent& event) {
            const auto* seekEvent = dynamic_cast<const media::SeekCommandEvent*>(&event);
            if (!seekEvent) return Status::CommandFailed;
            if (seekEvent->type() == media::SeekCommandEventType::BeginSeeking) {
                if (isTapAndHoldEnabledForAudioControlls()) beginHoldSeek(forward);
            } else {
                endSeeking();
            }
            return Status::Success;
        };
    };
    target(center.seekForwardCommand(), seek(true));
    target(center.seekBackwardCommand(), seek(false));
    // Both skip commands are configured but left disabled, with handlers that only report Success.
    for (auto* skip : {&center.skipBackwardCommand(), &center.skipForwardCommand()}) {
        skip->setPreferredIntervals({kSkipInterval});
        skip->setEnabled(false);
        skip->addTargetWithHandler(this, [](const auto&) { return Status::Success; });
    }
    // The playback-position command is registered only when isIOS_9 reports true.
    if (UtilitiesManager::sharedInstance().isIOS_9()) {
        target(center.changePlaybackPositionCommand(), [this](const media::RemoteCommandEvent& e) {
            const auto* position =
                dynamic_cast<const media::ChangePlaybackPositionCommandEvent*>(&e);
            if (!position) return Status::CommandFailed;
            // Seconds become a slider fraction that changePlayCurrentTimeForSeek reads back. For
            // example, 90 s of 180 s gives 0.5, and 0.5 × 180 seeks to 90 s. With no player or a
            // zero duration the fraction is 0, the start.
            const double duration = player_ ? player_->duration() : 0;
            const double fraction = duration > 0 ? position->positionTime() / duration : 0;
            if (audioSeekSlider_) audioSeekSlider_->setValue(fraction);
            changePlayCurrentTimeForSeek();
            fnd::logLine(fnd::formatString("changePlaybackPosition to %f new seek = %.2f",
                                           {position->positionTime(), fraction}));
            return Status::Success;
        });
    }
}

// Only until the command centre took over.
void AudioPlayerViewController::remoteControlNotificationReceivedWithEvent(
    const fnd::Notification& notification) {
    if (remoteCommandCenterInitializedFlag_) return;
    // Only notifications carrying a remote-control event are handled; anything else is ignored.
    const auto event = notification.object.object<ui::Event>();
    if (!event || event->type() != ui::EventType::RemoteControl) return;
    using Subtype = ui::EventSubtype;
    switch (event->subtype()) {
        case Subtype::RemoteControlPlay:
            toggleWhen(false);
            break;
        case Subtype::RemoteControlPause:
        case Subtype::RemoteControlStop:
            toggleWhen(true);
            break;
        case Subtype::RemoteControlTogglePlayPause:
            playButtonTapped();
            break;
        case Subtype::RemoteControlNextTrack:
            forwardButtonTapped();
            break;
        case Subtype::RemoteControlPreviousTrack:
            rewindButtonTapped();
            break;
        // Unlike the command centre path, a begin goes through beginSeekingBackward or
        // beginSeekingForward. An end is honoured only while tap-and-hold is enabled.
        case Subtype::RemoteControlBeginSeekingBackward:
            if (isTapAndHoldEnabledForAudioControlls()) beginSeekingBackward();
            break;
        case Subtype::RemoteControlBeginSeekingForward:
            if (isTapAndHoldEnabledForAudioControlls()) beginSeekingForward();
            break;
        case Subtype::RemoteControlEndSeekingBackward:
        case Subtype::RemoteControlEndSeekingForward:
            if (isTapAndHoldEnabledForAudioControlls()) endSeeking();
            break;
        default:
            break;
    }
}

// --- Hold-to-seek ---

bool AudioPlayerViewController::isTapAndHoldEnabledForAudioControlls() const {
    // Enabled by either the logevent option or the user default under kAudioCtrlSeekKey.
    return SettingsManager::logevent(kSeekWithSkipControlsOption) ||
           fnd::UserDefaults::standardUserDefaults().boolForKey(kAudioCtrlSeekKey);
}

void AudioPlayerViewController::rewindButtonDown() {
    if (!isTapAndHoldEnabledForAudioControlls()) return;
    // Scheduled under the name "beginSeekingBackward" so that rewindButtonTapped can cancel it on
    // an early release. Once it has fired, the releasing tap ends the seek instead.
    fnd::RunLoop::main().performAfterDelay(this, "beginSeekingBackward", kHoldToSeekDelay,
                                           [this] { beginSeekingBackward(); });
}

void AudioPlayerViewController::forwardButtonDown() {
    if (!isTapAndHoldEnabledForAudioControlls()) return;
    fnd::RunLoop::main().performAfterDelay(this, "beginSeekingForward", kHoldToSeekDelay,
                                           [this] { beginSeekingForward(); });
}

void AudioPlayerViewController::beginSeekingBackward() {
    beginHoldSeek(false);
}

void AudioPlayerViewController::beginSeekingForward() {
    beginHoldSeek(true);
}

void AudioPlayerViewController::beginHoldSeek(bool forward) {
    // The earlier play state is kept for endSeeking to restore. A paused song is started so the
    // seek can be heard.
    wasPlayingMusicFlag_ = playButton_ && playButton_->selected();
    if (!wasPlayingMusicFlag_) playAudio();
    // Every hold starts at the slowest rate rather than where the last hold left off.
    seekRate_ = kHoldSeekStep;
    audioSeekInProgressFlag2_ = true;
    // An earlier timer is stopped first, so two holds never drive two timers.
    if (audioSeekTimer_) audioSeekTimer_->invalidate();
    audioSeekTimer_ =
        fnd::RunLoop::main().scheduleTimer(kHoldSeekTick, true, [this, forward](fnd::Timer&) {
            if (forward)
                seekForward();
            else
                seekBackward();
        });
}

// Each tick moves 0.2 s further than the one before.
void AudioPlayerViewController::seekForward() {
    // The rate grows before the move, so the first tick moves two steps. Near the end the position
    // is clamped one second before the duration: current 178, rate 3 and duration 180 give 181 ≥
    // 180, so it goes to 179.
    seekRate_ += kHoldSeekStep;
    if (!player_) return;
    const double current = player_->currentTime();
    const double duration = player_->duration();
    setAudioPlayerCurrentTime(current + seekRate_ >= duration ? duration - 1 : current + seekRate_);
}

void AudioPlayerViewController::seekBackward() {
    seekRate_ += kHoldSeekStep;
    if (!player_) return;
    // Backward moves stop at 0.
    setAudioPlayerCurrentTime(std::max(player_->currentTime() - seekRate_, 0.0));
}

void AudioPlayerViewController::endSeeking() {
    if (audioSeekTimer_) audioSeekTimer_->invalidate();
    audioSeekTimer_.reset();
    audioSeekInProgressFlag2_ = false;
    // Restores the play button to its state before the hold, and pauses again when the song was
    // not playing then.
    if (playButton_) playButton_->setSelected(wasPlayingMusicFlag_);
    if (!wasPlayingMusicFlag_) pauseAudio();
    updateNowPlayingInofCenter();
}

// --- The seek slider ---

void AudioPlayerViewController::audioSeekSliderTouchDown() {
    // Cleared here and set by every seekToSliderPosition run. A touch-up that finds it still false
    // knows no tick ran.
    seekValueChangedFlag_ = false;
    audioSeekInProgressFlag_ = true;
    if (seekTimer_) seekTimer_->invalidate();
    // While the finger is down, the song follows the slider every 0.2 s.
    seekTimer_ = fnd::RunLoop::main().scheduleTimer(
        kSliderSeekTick, true, [this](fnd::Timer&) { changePlayCurrentTimeForSeek(); });
}

// A short touch that never ticked seeks once, on a worker, and the labels follow 0.25 s later.
void AudioPlayerViewController::audioSeekSliderTouchUp() {
    if (seekTimer_) seekTimer_->invalidate();
    seekTimer_.reset();
    if (!seekValueChangedFlag_) {
        // The worker holds only a weak pointer, so it never keeps the controller alive.
        fnd::Thread::detach(
            [weak = std::weak_ptr<AudioPlayerViewController>(
                 std::static_pointer_cast<AudioPlayerViewController>(shared_from_this()))] {
                seekToSliderPosition(weak);
            },
            "AudioSliderSeek");
        fnd::RunLoop::main().performAfterDelay(this, "updateAudioTimeLine", kSliderTimelineDelay,
                                               [this] { updateAudioTimeLine(); });
    }
    audioSeekInProgressFlag_ = false;
    // Playback resumes when the button still shows playing.
    if (playButton_ && playButton_->selected() && player_) player_->play();
}

void AudioPlayerViewController::changePlayCurrentTimeForSeek() {
    // Passes a strong pointer, converted to weak for the call. Here the seek runs on the calling
    // thread, the main one.
    seekToSliderPosition(std::static_pointer_cast<AudioPlayerViewController>(shared_from_this()));
}

// Any thread. What the screen shows is read and written on the main thread, where alone the
// player is held; the audio object takes the position on whichever thread runs this.
void AudioPlayerViewController::seekToSliderPosition(
    const std::weak_ptr<AudioPlayerViewController>& weak) {
    auto& main = fnd::RunLoop::main();
    double fraction = 0;
    bool playing = false;
    std::shared_ptr<platform::media::AudioPlayer> audio;
    // The first hop reads the slider fraction, play state and audio object on the main thread.
    // With the controller gone or no player, nothing seeks.
    main.postAndWait([&] {
        const auto self = weak.lock();
        if (!self) return;
        self->seekValueChangedFlag_ = true;
        fraction = self->audioSeekSlider_ ? self->audioSeekSlider_->value() : 0;
        playing = self->playButton_ && self->playButton_->selected();
        audio = self->player_;
    });
    if (!audio) return;
    const double duration = audio->duration();
    // For example, 0.25 of 200 s seeks to 50 s.
    const double position = fraction * duration;
    audio->setCurrentTime(position);
    main.postAndWait([&] {
        const auto self = weak.lock();
        if (!self) return;
        self->canUpdateInfoCenter_ = true;
        self->currentTime_ = position;
        if (self->currentTimeLabel_) self->currentTimeLabel_->setText(minutesAndSeconds(position));
        if (self->totalTimeLabel_)
            self->totalTimeLabel_->setText("-" + minutesAndSeconds(float(duration - position - 1)));
    });
    // Resumes by the play state read in the first hop, not by the state at this moment.
    if (playing) audio->play();
}

// --- Drag-seek across the artwork ---

void AudioPlayerViewController::vlcrTapViewMovedStartedWithPoint(VLCRTapView&, ui::Point point) {
    // Faded bars come back before a drag starts.
    if (upperToolBarBackgroundView_->alpha() != 1) {
        ui::View::animateWithDuration(kDragFadeDuration, 0, ui::kViewAnimationOptionCurveEaseInOut,
                                      [this] {
                                          setBarsAlpha(1, false);
                                          view()->layoutIfNeeded();
                                      });
    }
    // Rate 0 lets the song run at its own pace until the finger moves.
    seekRate_ = 0;
    if (scrubSeekTimer_) scrubSeekTimer_->invalidate();
    scrubSeekTimer_ = fnd::RunLoop::main().scheduleTimer(kDragSeekTick, true,
                                                         [this](fnd::Timer&) { scrubSeek(); });
    // Later moves measure from this x. The end handler treats a zero point as no drag in progress.
    seekRateTouchStartPoint_ = point;
    const double height = view()->bounds().height();
    // The bar starts 20 wide at the touch's x, 30 above the view's vertical middle.
    seekRateImageView_->setFrame(
        {{point.x, height / 2 - 30}, {20, seekRateImageView_->frame().height()}});
    seekRateImageView_->setHidden(false);
    scrubSeekView_->setHidden(false);
    scrubSeekView_->setAlpha(0);
    ui::View::animateWithDuration(kDragFadeDuration, [this] {
        seekRateImageView_->setAlpha(1);
        scrubSeekView_->setAlpha(1);
    });
}

// Returns false once the drag parked the song at one of its ends, true otherwise, including when
// there is no player.
bool AudioPlayerViewController::vlcrTapViewMovedWithPoint(VLCRTapView&, ui::Point point) {
    if (!player_) return true;
    const double current = player_->currentTime();
    const double duration = player_->duration();
    const ui::Point start = seekRateTouchStartPoint_;
    ui::Rect bar = seekRateImageView_->frame();
    ui::Rect indicator = scrubSeekView_->frame();
    if (point.x > start.x) {
        scrubSeekImageView_->setImage(scrubSeekForwardImage_);
        // Within 5 s of the end, the song is parked one second before the end and played.
        if (current >= duration - 5) {
            setAudioPlayerCurrentTime(duration - 1);
            currentTime_ = duration - 1;
            player_->play();
            updateAudioTimeLine();
            return false;
        }
        // Forward rate is trunc((distance + 30 − 20) / 11). An 80-point drag gives a width of 110
        // and trunc(8.18) = 8, so "8 x". Any drag of 1–11 points gives rate 1, which leaves the
        // pace unchanged.
        bar = withWidth(bar, point.x - start.x + 30);
        seekRate_ = float(std::trunc((bar.width() - 20) / 11));
        // The indicator sits 40 above the bar: 60 wide for one-digit rates, 69 for larger ones.
        indicator = {{bar.minX(), bar.minY() - 40},
                     {seekRate_ < 10 ? 60.0 : 69.0, indicator.height()}};
    } else {
        scrubSeekImageView_->setImage(scrubSeekBackwardImage_);
        // Within the first 2 s, the song is parked at its start.
        if (current <= 2) {
            setAudioPlayerCurrentTime(0);
            currentTime_ = 0;
            updateAudioTimeLine();
            return false;
        }
        bar = {{point.x, bar.minY()}, {start.x - point.x + 30, bar.height()}};
        // Backward rate is −trunc(distance / 11): a 50-point drag gives −4.
        seekRate_ = -float(std::trunc((bar.width() - 30) / 11));
        indicator = {{start.x - 50, bar.minY() - 40},
                     {seekRate_ > -10 ? 60.0 : 69.0, indicator.height()}};
    }
    seekRateImageView_->setFrame(bar);
    scrubSeekView_->setFrame(indicator);
    // At rate 0 the indicator is hidden, since nothing moves.
    if (seekRate_ == 0) {
        scrubSeekView_->setHidden(true);
    } else {
        scrubSeekView_->setHidden(false);
        // The label shows the rate without its sign.
        scrubSeekLabel_->setText(fnd::formatString("%d x", {std::int64_t(std::abs(seekRate_))}));
    }
    updateAudioTimeLine();
    return true;
}

// Rates 0 and 1 leave the song at its own pace; any other moves it by the rate every tick.
void AudioPlayerViewController::scrubSeek() {
    if (!player_) return;
    const double current = player_->currentTime();
    const double duration = player_->duration();
    const bool playing = playButton_ && playButton_->selected();
    // Parks the song at a position, resumes it if it was playing, then ends the drag as if the
    // finger lifted. The end handler ignores the point passed.
    const auto parkAt = [&](double seconds) {
        setAudioPlayerCurrentTime(seconds);
        currentTime_ = seconds;
        updateAudioTimeLine();
        if (playing) player_->play();
        vlcrTapViewMovedEndedWithPoint(*tapView_, {});
    };
    // For example, current 3 s with rate −5 falls below 0 and parks at 0.
    if (current + seekRate_ < 0) {
        parkAt(0);
        return;
    }
    // For example, current 175, rate 5 and duration 180 give 180 ≥ 179, so it parks at 179.
    if (current + seekRate_ >= duration - 1) {
        parkAt(duration - 1);
        return;
    }
    // Rates 0 and 1 return here, before any seek.
    if (seekRate_ == 0 || seekRate_ == 1) return;
    // Seeks the audio object directly, not through setAudioPlayerCurrentTime.
    player_->setCurrentTime(current + seekRate_);
    updateAudioTimeLine();
    if (playing) player_->play();
}

void AudioPlayerViewController::vlcrTapViewMovedEndedWithPoint(VLCRTapView&, ui::Point) {
    if (scrubSeekTimer_) scrubSeekTimer_->invalidate();
    scrubSeekTimer_.reset();
    seekRate_ = 0;
    if (playButton_ && playButton_->selected() && player_) player_->play();
    // The fade runs only while a drag start point is recorded.
    if (seekRateTouchStartPoint_.x != 0 || seekRateTouchStartPoint_.y != 0) {
        seekRateImageView_->setHidden(false);
        ui::View::animateWithDuration(kDragFadeDuration, [this] {
            seekRateImageView_->setAlpha(0);
            scrubSeekView_->setAlpha(0);
        });
    }
    // The start point is cleared, so a second end call (a park followed by the real lift) skips
    // the fade.
    seekRateTouchStartPoint_ = {};
}

}  // namespace corvanella
