// The video player's screen and the life of the movies it plays: set-up, starting a movie,
// the time line and subtitles, the buttons, stepping through the queue, the finish report and
// closing. Swipe seeking and snapshots have files of their own.

#include "media/video/VLCRMoviePlayerController.h"

#include <initializer_list>

#include "core/filestore/FileItem.h"
#include "core/names/SettingsKeys.h"
#include "core/util/ControllerAdditions.h"
#include "core/views/PlayerSliderImages.h"
#include "media/video/OrientedScreenFrame.h"
#include "media/video/VLSRTParser.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/media/VolumeView.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/Slider.h"

namespace corvanella {

namespace {

namespace fnd = platform::fnd;
namespace media = platform::media;
namespace ui = platform::ui;

// Period of the repeating timer that drives updateTimeLine. Subtitle cues are only checked on its
// ticks, so a cue can show up to half a second after its start time.
constexpr double kTimeLineInterval = 0.5;
// Seconds without a touch before the bars fade. restartHideTimer cancels any pending fade and
// schedules a new one, so each touch gives a full five seconds.
constexpr double kHideControlsDelay = 5.0;
// Both title delays count from the start of a movie. The title fades in over 1.0–1.5 s and fades
// out over 4.0–4.5 s, so it stands fully shown for about 2.5 s.
constexpr double kShowTitleDelay = 1.0;
constexpr double kHideTitleDelay = 4.0;
constexpr double kFirstTimeLineDelay = 0.1;
constexpr double kFadeDuration = 0.5;
constexpr double kScalingDuration = 0.25;
// A rewind or forward press released before 0.75 s steps through the queue. A longer hold lets the
// scheduled seek start, and the release then ends the seek.
constexpr double kHoldToSeekDelay = 0.75;
// Pause between leaving one movie and playCurrentMovie starting the next queued one.
constexpr double kStepDelay = 0.5;
// Kept above kPanelFlipDuration (1.0 s), so a movie picked in the panel starts only after the
// panel has flipped away.
constexpr double kPanelChoiceDelay = 1.1;
// After the seek slider is released, timer ticks keep away from the slider for this long. Until
// then canUpdateTimeLineFlag_ stays false and updateTimeLine returns early.
constexpr double kSliderReleaseDelay = 1.0;
// Delay before the status bar is shown again once the platform player reports it is prepared to
// play.
constexpr double kStatusBarDelay = 0.1;
constexpr double kPanelFlipDuration = 1.0;
// Delay before the layout for a new orientation runs, giving the rotation query time to return
// first.
constexpr double kLayoutAfterRotationDelay = 0.01;
constexpr double kRotationSettleDelay = 0.1;
// What the seek slider leaves of the view's width for the labels and the volume beside it.
constexpr double kSeekSliderMarginPortrait = 215;
// In landscape the slider is 212 narrower than the view. For example, a 480-wide view gives a
// slider 268 wide; a portrait view 320 wide gives 320 − 215 = 105.
constexpr double kSeekSliderMarginLandscape = 212;
// The upper bar is this tall and sits at y 20, just below the status bar.
constexpr double kBarHeight = 44;
// The bottom bar sits 10 above the bottom edge. On a 480-high view it starts at y = 480 − 90 =
// 390.
constexpr double kBottomBarHeight = 80;

// Builds a custom-type button whose accessibility label is the localized text. Callers set its
// autoresizing and its actions.
std::shared_ptr<ui::Button> controlButton(const ui::Rect& frame, const char* label) {
    auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom, frame);
    button->setAccessibilityLabel(ui::localizedString(label));
    return button;
}

// "%02d:%02d" of whole minutes and seconds; minutes are not wrapped into hours.
std::string minutesAndSeconds(double seconds) {
    // Example: 3725.9 s gives int(62.09) = 62 minutes and 3725 % 60 = 5 seconds, so the text is
    // "62:05". Fractions of a second are dropped.
    return fnd::formatString("%02d:%02d", {int(seconds / 60), int(seconds) % 60});
}

// Full-screen mode fills the view and crops the picture; otherwise the whole picture is fitted
// inside the view, leaving bars.
media::MovieScalingMode scalingFor(bool fullScreen) {
    return fullScreen ? media::MovieScalingMode::AspectFill : media::MovieScalingMode::AspectFit;
}

}  // namespace

// --- The player object, as its interface file makes it ---

VLCRMoviePlayerController::VLCRMoviePlayerController()
    : ViewController("VLCRMoviePlayerController"),
      moviePlayListViewController_(std::make_shared<MoviePlayListViewController>()) {
    // The panel is wrapped in a navigation controller. That controller's view is what flips in and
    // out over the player.
    moviePlayListNavigationController_ =
        std::make_shared<ui::NavigationController>(moviePlayListViewController_);
    // The player receives the panel's Done and row choices. The destructor clears this raw
    // pointer.
    moviePlayListViewController_->setDelegate(this);
    setHidesBottomBarWhenPushed(true);
}

// Cancels every delayed step aimed at this object and removes all of its observers. This matters
// because those lambdas hold a raw this. It then stops both timers, blocks until each snapshot
// thread ends, and clears the back-pointers held by the overlay and the panel.
VLCRMoviePlayerController::~VLCRMoviePlayerController() {
    fnd::RunLoop::main().cancelPreviousPerformRequests(this);
    fnd::NotificationCenter::defaultCenter().removeObserver(this);
    for (const auto& timer : {movieTimer_, scrubSeekTimer_})
        if (timer) timer->invalidate();
    for (auto& worker : snapShotWorkers_)
        if (worker.thread.joinable()) worker.thread.join();
    if (mediaPlayerOverLayView_) {
        mediaPlayerOverLayView_->setDelegate(nullptr);
        mediaPlayerOverLayView_->setDataSource(nullptr);
    }
    moviePlayListViewController_->setDelegate(nullptr);
}

// Writes into the shared array instead of replacing the pointer. The panel, which was handed the
// same pointer in updatePlayList, therefore sees the new queue.
void VLCRMoviePlayerController::setMediaFileItemsArray(FileItems items) {
    *mediaFileItemsArray_ = std::move(items);
}

// Snapshot threads and startCurrentMovie touch this index only under snapShotMutex_, so reads take
// the same lock.
int VLCRMoviePlayerController::snapShotIndex() const {
    std::lock_guard lock(snapShotMutex_);
    return snapShotIndex_;
}

// Builds the whole view tree in code from the screen bounds. The frames set here are starting
// values; layOutFor later resizes the view, the overlay, the seek slider and both bars for the
// orientation.
void VLCRMoviePlayerController::loadView() {
    const auto root = std::make_shared<ui::View>(ui::Screen::mainScreen().bounds());
    setView(root);
    const double width = root->bounds().width();
    const double height = root->bounds().height();
    root->setBackgroundColor(ui::Color::blackColor());

    // The overlay covers the whole view and receives taps. The player is its delegate and data
    // source, so it answers isPointValidForTapWithPoint.
    mediaPlayerOverLayView_ = std::make_shared<VLCRTapView>(root->bounds());
    mediaPlayerOverLayView_->setAccessibilityLabel(ui::localizedString("Movie"));
    mediaPlayerOverLayView_->setAutoresizingMask(ui::kViewAutoresizingFlexibleWidth |
                                                 ui::kViewAutoresizingFlexibleHeight);
    mediaPlayerOverLayView_->setDelegate(this);
    mediaPlayerOverLayView_->setDataSource(this);

    // Translucent black bar for Done and the four right-hand buttons.
    upperToolBar_ = std::make_shared<ui::View>(ui::Rect{{0, 20}, {width, kBarHeight}});
    upperToolBar_->setBackgroundColor(ui::Color::colorWithWhiteAlpha(0, 0.7));
    upperToolBar_->setAutoresizingMask(ui::kViewAutoresizingFlexibleWidth);
    doneButton_ = controlButton({{5, 2}, {50, 40}}, "Done");
    // Named by its image, which tells whether the movie fills the screen.
    maximizeButton_ =
        std::make_shared<ui::Button>(ui::ButtonType::Custom, ui::Rect{{width - 170, 2}, {40, 40}});
    snapShotButton_ = controlButton({{width - 125, 2}, {40, 40}}, "Snapshot");
    subtitlesButton_ = controlButton({{width - 85, 2}, {40, 40}}, "Subtitles");
    playlistButton_ = controlButton({{width - 45, 2}, {40, 40}}, "Playlist");
    // A flexible left margin keeps these buttons pinned to the right edge when the bar widens in
    // landscape.
    for (const auto& subview : std::initializer_list<std::shared_ptr<ui::View>>{
             maximizeButton_, snapShotButton_, subtitlesButton_, playlistButton_})
        subview->setAutoresizingMask(ui::kViewAutoresizingFlexibleLeftMargin);
    for (const auto& subview : std::initializer_list<std::shared_ptr<ui::View>>{
             doneButton_, maximizeButton_, snapShotButton_, subtitlesButton_, playlistButton_})
        upperToolBar_->addSubview(subview);

    // The bottom bar holds the times, the seek slider, the three transport buttons and the volume
    // control.
    bottomToolBar_ = std::make_shared<ui::View>(
        ui::Rect{{0, height - (kBottomBarHeight + 10)}, {width, kBottomBarHeight}});
    bottomToolBar_->setBackgroundColor(ui::Color::colorWithWhiteAlpha(0, 0.7));
    bottomToolBar_->setAutoresizingMask(ui::kViewAutoresizingFlexibleWidth);
    currentTimeLabel_ = std::make_shared<ui::Label>(ui::Rect{{5, 8}, {50, 20}});
    // The slider starts at x 60, right after the current-time label.
    seekSlider_ =
        std::make_shared<ui::Slider>(ui::Rect{{60, 8}, {width - kSeekSliderMarginPortrait, 20}});
    seekSlider_->setAccessibilityLabel(ui::localizedString("Position"));
    // The total-time label sits to the right of the slider and moves with the right edge.
    totalTimeLabel_ = std::make_shared<ui::Label>(ui::Rect{{width - 150, 8}, {60, 20}});
    // The three 50-wide buttons are 15 apart, so the play button's centre is the bar's centre:
    // width/2 − 25 + 25.
    rewindButton_ = controlButton({{width / 2 - 90, 34}, {50, 44}}, "Previous");
    playButton_ = controlButton({{width / 2 - 25, 34}, {50, 44}}, "Play");
    forwardButton_ = controlButton({{width / 2 + 40, 34}, {50, 44}}, "Next");
    // Placeholder only. viewDidLoad puts the system volume view in its frame and hides it.
    volumeSlider_ = std::make_shared<ui::Slider>(ui::Rect{{width - 85, 8}, {80, 20}});
    // The seek slider's width is set by the layouts; the buttons stay in the middle.
    for (const auto& subview :
         std::initializer_list<std::shared_ptr<ui::View>>{totalTimeLabel_, volumeSlider_})
        subview->setAutoresizingMask(ui::kViewAutoresizingFlexibleLeftMargin);
    // Flexible margins on both sides keep the transport buttons centred as the bar changes width.
    for (const auto& subview : std::initializer_list<std::shared_ptr<ui::View>>{
             rewindButton_, playButton_, forwardButton_})
        subview->setAutoresizingMask(ui::kViewAutoresizingFlexibleLeftMargin |
                                     ui::kViewAutoresizingFlexibleRightMargin);
    for (const auto& subview : std::initializer_list<std::shared_ptr<ui::View>>{
             currentTimeLabel_, seekSlider_, totalTimeLabel_, rewindButton_, playButton_,
             forwardButton_, volumeSlider_})
        bottomToolBar_->addSubview(subview);

    // The title labels sit high on the screen and are faded in and out by showMovieTitle and
    // hideMovieTitle.
    nowPlayingLabel_ = std::make_shared<ui::Label>(ui::Rect{{0, 80}, {width, 20}});
    nowPlayingLabel_->setText(ui::localizedString("Now Playing"));
    movieTitleLabel_ = std::make_shared<ui::Label>(ui::Rect{{0, 100}, {width, 24}});
    // The subtitle area is 60 tall and ends 20 above the bottom bar: y = height − 160. Setting
    // zero lines lets long dialog wrap.
    subTitlesLabel_ = std::make_shared<ui::Label>(
        ui::Rect{{10, height - (kBottomBarHeight + 80)}, {width - 20, 60}});
    subTitlesLabel_->setNumberOfLines(0);
    subTitlesLabel_->setHidden(true);
    for (const auto& label : {nowPlayingLabel_, movieTitleLabel_, subTitlesLabel_}) {
        label->setTextAlignment(ui::TextAlignment::Center);
        label->setAutoresizingMask(ui::kViewAutoresizingFlexibleWidth);
    }
    // Replaces the mask the loop just gave. The extra flexible top margin keeps subtitles near the
    // bottom when the height changes.
    subTitlesLabel_->setAutoresizingMask(ui::kViewAutoresizingFlexibleWidth |
                                         ui::kViewAutoresizingFlexibleTopMargin);

    // These seek indicators start hidden; here, only the scrub view is hidden again, by
    // closeAdvanceMoviePlayer.
    seekRateImageView_ = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, {20, 60}});
    seekRateImageView_->setBackgroundColor(ui::Color::colorWithWhiteAlpha(1, 0.3));
    seekRateImageView_->setHidden(true);
    scrubSeekView_ = std::make_shared<ui::View>(ui::Rect{{0, 0}, {60, 30}});
    scrubSeekView_->setHidden(true);
    scrubSeekImageView_ = std::make_shared<ui::ImageView>(ui::Rect{{4, 7}, {24, 16}});
    scrubSeekLabel_ = std::make_shared<ui::Label>(ui::Rect{{30, 5}, {36, 20}});
    scrubSeekView_->addSubview(scrubSeekImageView_);
    scrubSeekView_->addSubview(scrubSeekLabel_);

    // Later subviews draw on top, so subtitles lie under the title labels and bars, and the seek
    // indicators lie above everything.
    for (const auto& subview : std::initializer_list<std::shared_ptr<ui::View>>{
             subTitlesLabel_, nowPlayingLabel_, movieTitleLabel_, upperToolBar_, bottomToolBar_,
             seekRateImageView_, scrubSeekView_})
        mediaPlayerOverLayView_->addSubview(subview);

    // Binds a member function to control events. The action lambda captures a raw this, so the
    // controls must not outlive the player.
    const auto on = [this](const std::shared_ptr<ui::Control>& control, ui::ControlEvents events,
                           void (VLCRMoviePlayerController::*action)()) {
        control->addTargetActionForControlEvents(
            this, [this, action](ui::Control&) { (this->*action)(); }, events);
    };
    const auto tapped = ui::kControlEventTouchUpInside;
    // Touch-up-outside counts as a release too, so a press dragged off a button still ends its
    // hold or seek.
    const auto released = ui::kControlEventTouchUpInside | ui::kControlEventTouchUpOutside;
    on(playButton_, tapped, &VLCRMoviePlayerController::playButtonTapped);
    // Rewind and forward are split into down and up. Down arms the hold-to-seek timer; up decides
    // between a step and the end of a seek.
    on(rewindButton_, ui::kControlEventTouchDown,
       &VLCRMoviePlayerController::rewindButtonTouchDown);
    on(rewindButton_, released, &VLCRMoviePlayerController::rewindButtonTouchUp);
    on(forwardButton_, ui::kControlEventTouchDown,
       &VLCRMoviePlayerController::forwardButtonTouchDown);
    on(forwardButton_, released, &VLCRMoviePlayerController::forwardButtonTouchUp);
    on(doneButton_, tapped, &VLCRMoviePlayerController::doneButtonTapped);
    on(maximizeButton_, tapped, &VLCRMoviePlayerController::fullScreenButtonTapped);
    on(snapShotButton_, tapped, &VLCRMoviePlayerController::snapShotButtonTapped);
    on(subtitlesButton_, tapped, &VLCRMoviePlayerController::subtitlesButtonTapped);
    on(playlistButton_, tapped, &VLCRMoviePlayerController::palylistButtonTapped);
    // The slider freezes the time line on touch-down, seeks live on each value change and
    // re-enables updates after release.
    on(seekSlider_, ui::kControlEventTouchDown, &VLCRMoviePlayerController::seekSliderTouchDown);
    on(seekSlider_, released, &VLCRMoviePlayerController::seekSliderTouchUp);
    on(seekSlider_, ui::kControlEventValueChanged,
       &VLCRMoviePlayerController::seekSliderValueChanged);
}

void VLCRMoviePlayerController::viewDidLoad() {
    ViewController::viewDidLoad();
    // Subtitles start switched on.
    subtitlesButton_->setSelected(true);
    // The system volume view takes the placeholder's frame and mask. The placeholder stays in the
    // bar, hidden, and is still styled below.
    systemVolumeSlider_ = media::VolumeView::make(volumeSlider_->frame());
    systemVolumeSlider_->setAutoresizingMask(volumeSlider_->autoresizingMask());
    bottomToolBar_->addSubview(systemVolumeSlider_);
    volumeSlider_->setHidden(true);
    setPlayerSliderImages(*seekSlider_, *volumeSlider_);
    maximizeButtonImage_ = ui::Image::imageNamed("movie_zoomout_icon.png");
    minimizeButtonImage_ = ui::Image::imageNamed("movie_zoomin_icon.png");
    // Accessibility labels are set only on images that actually loaded.
    if (maximizeButtonImage_)
        maximizeButtonImage_->setAccessibilityLabel(ui::localizedString("Full Screen"));
    if (minimizeButtonImage_)
        minimizeButtonImage_->setAccessibilityLabel(ui::localizedString("Exit Full Screen"));
    scrubSeekForwardImage_ = ui::Image::imageNamed("SeekForward.png");
    scrubSeekBackwardImage_ = ui::Image::imageNamed("SeekRewind.png");
    maximizeButton_->setImageForState(maximizeButtonImage_, ui::kControlStateNormal);
    // Asking for the view loads the navigation controller's view now, so flips and rotation always
    // have a panel view to move.
    moviePlayListNavigationController_->view();
    // With the setting off, the platform's own full-screen player is used and the overlay stays
    // hidden.
    if (!canShowAdvanceMoviePlayer()) mediaPlayerOverLayView_->setHidden(true);
    orientationIsPortart();
}

bool VLCRMoviePlayerController::canShowAdvanceMoviePlayer() const {
    // The custom player is used only when the stored integer is exactly 1. Any other value,
    // including an absent key, which integerForKey reads as 0, selects the platform player.
    return fnd::UserDefaults::standardUserDefaults().integerForKey(kMoviePlayerKey) == 1;
}

// --- Starting ---

void VLCRMoviePlayerController::loadMoviePlayList() {
    // Finds the current movie by pointer identity. If it appears twice the last match wins; if it
    // is absent the index keeps its old value.
    auto& queue = *mediaFileItemsArray_;
    for (std::size_t i = 0; i < queue.size(); ++i)
        if (queue[i] == curPlayingFileItem_) curPlayingFileItemIndex_ = int(i);
    // The panel is refreshed and the movie started first. Only then is the panel's save flag
    // cleared, for the newly loaded queue.
    updatePlayList();
    playCurrentMovie();
    moviePlayListViewController_->newPlayListLoaded();
}

void VLCRMoviePlayerController::updatePlayList() {
    // With an empty queue or an index out of range, the panel keeps its previous rows and mark.
    if (mediaFileItemsArray_->empty() || curPlayingFileItemIndex_ < 0 ||
        curPlayingFileItemIndex_ >= int(mediaFileItemsArray_->size()))
        return;
    moviePlayListViewController_->setPlayingItemIndex(curPlayingFileItemIndex_);
    // Passes the shared array itself, so row moves and deletions in the panel act on the player's
    // queue.
    moviePlayListViewController_->setFilesListArray(mediaFileItemsArray_);
    moviePlayListViewController_->reload();
}

void VLCRMoviePlayerController::playCurrentMovie() {
    // If startCurrentMovie throws, the finish logic runs first and the error alert follows.
    // Subtitles are still looked up for the item.
    if (!curPlayingFileItem_) return;
    try {
        startCurrentMovie();
    } catch (const std::exception& exception) {
        moviePlayBackDidFinish();
        showError(exception.what());
    }
    loadSubtitles();
}

void VLCRMoviePlayerController::startCurrentMovie() {
    auto& application = ui::Application::sharedApplication();
    {
        // Snapshot numbering restarts for each movie, under the lock the snapshot threads use.
        std::lock_guard lock(snapShotMutex_);
        snapShotIndex_ = 0;
    }
    // Clears the Done marker and the once-only report latch, so the new movie can report its own
    // end to the delegate.
    doneButtonWasTappedFlag_ = false;
    closedFlag_ = false;
    seekSlider_->setValue(0);
    application.setStatusBarHiddenWithAnimation(false, ui::StatusBarAnimation::None);
    for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{
             currentTimeLabel_, totalTimeLabel_, upperToolBar_, bottomToolBar_})
        view->setAlpha(1);
    // The previous platform player is stopped and removed before a new one is made, and the old
    // time-line timer is dropped with it.
    retireMoviePlayer();
    if (movieTimer_) movieTimer_->invalidate();
    movieTimer_.reset();

    // A remote URL is used when it parses; otherwise the item's real local path is played.
    const auto& remote = curPlayingFileItem_->remoteFileURL();
    const auto url = remote ? fnd::URL::fromString(*remote) : std::nullopt;
    moviePlayer_ = media::MoviePlayerController::initWithContentURL(
        url ? *url : fnd::URL::fileURLWithPath(curPlayingFileItem_->getRealFilePath()));
    auto& center = fnd::NotificationCenter::defaultCenter();
    // Removing before adding keeps a single observer when movies are started again and again.
    center.removeObserver(this, media::kMPMediaPlaybackIsPreparedToPlayDidChangeNotification);
    center.addObserver(this, media::kMPMediaPlaybackIsPreparedToPlayDidChangeNotification,
                       [this](const fnd::Notification&) { moviePreparedToPlayDidChange(); });
    observeFinish();

    if (canShowAdvanceMoviePlayer()) {
        moviePlayer_->setScalingMode(scalingFor(fullScreenModeFlag_));
        // While the panel shows, it is taken off and re-added at the end of this branch, so it
        // stays above the new movie view and the overlay.
        if (isShowingPlayListFlag_)
            moviePlayListNavigationController_->view()->removeFromSuperview();
        updatePlayList();
        mediaPlayerOverLayView_->setHidden(false);
        moviePlayer_->setControlStyle(media::MovieControlStyle::None);
        moviePlayer_->setShouldAutoplay(true);
        playButton_->setSelected(true);
        const auto& movieView = moviePlayer_->view();
        movieView->setFrame({{0, 0}, view()->bounds().size});
        movieView->setAutoresizingMask(ui::kViewAutoresizingFlexibleWidth |
                                       ui::kViewAutoresizingFlexibleHeight);
        view()->addSubview(movieView);
        // The overlay goes above the movie picture so the taps and bars work over it.
        view()->addSubview(mediaPlayerOverLayView_);
        view()->bringSubviewToFront(mediaPlayerOverLayView_.get());
        canUpdateTimeLineFlag_ = true;
        movieTimer_ = fnd::RunLoop::main().scheduleTimer(kTimeLineInterval, true,
                                                         [this](fnd::Timer&) { updateTimeLine(); });
        // Drops delayed steps left from the previous movie before scheduling this movie's title,
        // first update and control fade.
        cancelAllRequests();
        isPlayingFlag_ = true;
        later("showMovieTitle", kShowTitleDelay, &VLCRMoviePlayerController::showMovieTitle);
        later("hideMovieTitle", kHideTitleDelay, &VLCRMoviePlayerController::hideMovieTitle);
        later("updateTimeLine", kFirstTimeLineDelay, &VLCRMoviePlayerController::updateTimeLine);
        later("hidePlayerControlls", kHideControlsDelay,
              &VLCRMoviePlayerController::hidePlayerControlls);
        application.setStatusBarStyleAnimated(ui::StatusBarStyle::LightContent, false);
        if (isShowingPlayListFlag_) view()->addSubview(moviePlayListNavigationController_->view());
        // Cleared for each movie. The first time-line tick sets it true (see updateTimeLine), and
        // the close and finish paths branch on it.
        movieIsCorruptFlag_ = false;
        return;
    }
    // Platform-player path: its own full-screen controls, AirPlay allowed, and playback starts at
    // once. No timer or overlay is used.
    mediaPlayerOverLayView_->removeFromSuperview();
    mediaPlayerOverLayView_->setHidden(true);
    moviePlayer_->setAllowsAirPlay(true);
    moviePlayer_->setControlStyle(media::MovieControlStyle::Fullscreen);
    view()->addSubview(moviePlayer_->view());
    moviePlayer_->setFullscreenAnimated(true, true);
    moviePlayer_->play();
}

void VLCRMoviePlayerController::loadSubtitles() {
    // The current cue points into subtitlesArray_, so it is cleared before the array is. The file
    // searched is the movie's name with .srt in the same folder, e.g. "Trip.mp4" looks for
    // "Trip.srt".
    currentSRTItem_ = nullptr;
    subtitlesArray_.clear();
    const auto name = fnd::stringByDeletingPathExtension(curPlayingFileItem_->name());
    subtitlesArray_ = VLSRTParser::arrayForSRTFile(fnd::stringByAppendingPathComponent(
        curPlayingFileItem_->getRealFolderPath(), fnd::formatString("%@.srt", {name})));
}

void VLCRMoviePlayerController::observeFinish() {
    auto& center = fnd::NotificationCenter::defaultCenter();
    // Remove-then-add keeps one finish observer. moviePlayBackDidFinish removes it again on its
    // first report.
    center.removeObserver(this, media::kMPMoviePlayerPlaybackDidFinishNotification);
    center.addObserver(this, media::kMPMoviePlayerPlaybackDidFinishNotification,
                       [this](const fnd::Notification&) { moviePlayBackDidFinish(); });
}

// The platform player goes: from its start, stopped (its finish report comes inside the stop),
// its picture taken off the screen.
void VLCRMoviePlayerController::retireMoviePlayer() {
    if (!moviePlayer_) return;
    // The finish report still finds the player while it stops.
    const auto player = moviePlayer_;
    player->setInitialPlaybackTime(-1);
    player->stop();
    player->view()->removeFromSuperview();
    // The finish report inside stop can already have cleared or replaced moviePlayer_. Only the
    // very player stopped here is dropped.
    if (moviePlayer_ == player) moviePlayer_.reset();
}

// A step's own stop reports inside the stop, when it stopped a movie at all: between two movies,
// or after a movie's end, nothing reports, and a flag left armed would swallow the end of the
// next movie.
void VLCRMoviePlayerController::retireMoviePlayerIgnoringItsFinish() {
    // moviePlayBackDidFinish checks this flag and swallows the report the stop sends.
    nextPrevMovieButtonTappedFlag_ = true;
    retireMoviePlayer();
    nextPrevMovieButtonTappedFlag_ = false;
}

// --- Time line and subtitles ---

void VLCRMoviePlayerController::updateTimeLine() {
    // Without a player, or while the slider is held, only the subtitles are hidden.
    if (!moviePlayer_ || !canUpdateTimeLineFlag_) {
        subTitlesLabel_->setHidden(true);
        return;
    }
    // A tick with a live player marks the movie as having played. closeAdvanceMoviePlayer and
    // moviePlayBackDidFinish read this flag.
    movieIsCorruptFlag_ = true;
    if (curPlayingFileItem_) curPlayingFileItem_->setIsCorruptFlag(false);
    const double t = moviePlayer_->currentPlaybackTime();
    const double d = moviePlayer_->duration();
    showTimes(t, d);
    // The slider runs from 0 to 1: 30 s into a 120 s movie gives 0.25. The d > 0 check skips the
    // division while the duration is still unknown.
    if (d > 0) seekSlider_->setValue(float(t / d));

    if (!subtitlesButton_->selected() || subtitlesArray_.empty()) {
        subTitlesLabel_->setHidden(true);
        return;
    }
    // Fast path: while the time is still inside the shown cue (both ends inclusive), nothing is
    // searched or redrawn.
    if (currentSRTItem_ && currentSRTItem_->startTime <= t && t <= currentSRTItem_->endTime) return;
    // Otherwise the cues are searched again from the first one.
    if (setCurrentSRTItemWithStartingIndex(0)) {
        subTitlesLabel_->setText(currentSRTItem_->dialog);
        subTitlesLabel_->setHidden(false);
    } else {
        subTitlesLabel_->setHidden(true);
    }
}

// Example: current 75 and duration 300 give "01:15" on the left and "-03:45" on the right. Both
// labels then size to their text.
void VLCRMoviePlayerController::showTimes(double current, double duration) {
    currentTimeLabel_->setText(minutesAndSeconds(current));
    totalTimeLabel_->setText("-" + minutesAndSeconds(duration - current));
    currentTimeLabel_->sizeToFit();
    totalTimeLabel_->sizeToFit();
}

// Walks the cues from index in order and stops at the first one starting after the playback time,
// so the cues must be sorted by start. Example: cues 0–2 and 3–5 at t = 2.5 skip the first, then
// stop at the second. The gap returns false and the label hides.
bool VLCRMoviePlayerController::setCurrentSRTItemWithStartingIndex(int index) {
    if (!moviePlayer_ || index < 0) return false;
    const double t = moviePlayer_->currentPlaybackTime();
    for (std::size_t i = std::size_t(index); i < subtitlesArray_.size(); ++i) {
        const auto& item = subtitlesArray_[i];
        if (item.startTime > t) return false;
        if (t <= item.endTime) {
            currentSRTItem_ = &item;
            return true;
        }
    }
    return false;
}

// Runs one second after the slider is released: it turns ticks back on and draws at once.
void VLCRMoviePlayerController::canUpdateTimeLineNow() {
    canUpdateTimeLineFlag_ = true;
    updateTimeLine();
}

// Switching subtitles on clears the text and the current cue, so the next update searches afresh
// instead of reusing a stale cue.
void VLCRMoviePlayerController::subtitlesButtonTapped() {
    if (subtitlesButton_->selected()) {
        subtitlesButton_->setSelected(false);
        subTitlesLabel_->setHidden(true);
        return;
    }
    subtitlesButton_->setSelected(true);
    subTitlesLabel_->setText("");
    currentSRTItem_ = nullptr;
    updateTimeLine();
}

// --- Title and controls ---

void VLCRMoviePlayerController::showMovieTitle() {
    // Shows the title only while a movie plays. The labels are unhidden at alpha 0 so they can
    // fade in.
    if (!isPlayingFlag_ || !curPlayingFileItem_) return;
    nowPlayingLabel_->setHidden(false);
    movieTitleLabel_->setHidden(false);
    nowPlayingLabel_->setAlpha(0);
    movieTitleLabel_->setAlpha(0);
    const auto name = fnd::stringByDeletingPathExtension(curPlayingFileItem_->name());
    ui::View::animateWithDuration(kFadeDuration, 0, ui::kViewAnimationOptionCurveEaseOut, [&] {
        nowPlayingLabel_->setAlpha(1);
        movieTitleLabel_->setAlpha(1);
        movieTitleLabel_->setText(fnd::formatString("\"%@\"", {name}));
    });
}

// Fades the title labels to alpha 0 but leaves them unhidden.
void VLCRMoviePlayerController::hideMovieTitle() {
    ui::View::animateWithDuration(kFadeDuration, [&] {
        nowPlayingLabel_->setAlpha(0);
        movieTitleLabel_->setAlpha(0);
    });
}

// Brings back the bars and the status bar only while a movie is playing.
void VLCRMoviePlayerController::showPlayerControlls() {
    if (!isPlayingFlag_) return;
    playerControlsHiddenFlag_ = false;
    ui::Application::sharedApplication().setStatusBarHiddenWithAnimation(
        false, ui::StatusBarAnimation::Fade);
    ui::View::animateWithDuration(kFadeDuration, 0, ui::kViewAnimationOptionCurveEaseOut, [&] {
        for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{
                 currentTimeLabel_, totalTimeLabel_, upperToolBar_, bottomToolBar_})
            view->setAlpha(1);
    });
}

void VLCRMoviePlayerController::hidePlayerControlls() {
    // The bars stay up while the panel is showing, and nothing fades when no movie plays.
    if (!isPlayingFlag_ || isShowingPlayListFlag_) return;
    playerControlsHiddenFlag_ = true;
    ui::Application::sharedApplication().setStatusBarHiddenWithAnimation(
        true, ui::StatusBarAnimation::Fade);
    ui::View::animateWithDuration(kFadeDuration, 0, ui::kViewAnimationOptionCurveEaseOut, [&] {
        for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{
                 currentTimeLabel_, totalTimeLabel_, upperToolBar_, bottomToolBar_})
            view->setAlpha(0);
    });
}

// Cancel-then-schedule under one name keeps a single pending fade.
void VLCRMoviePlayerController::restartHideTimer() {
    cancelHideTimer();
    later("hidePlayerControlls", kHideControlsDelay,
          &VLCRMoviePlayerController::hidePlayerControlls);
}

void VLCRMoviePlayerController::cancelHideTimer() {
    // Cancels only the pending fade; other delayed steps keep running.
    fnd::RunLoop::main().cancelPreviousPerformRequests(this, "hidePlayerControlls");
}

// Cancels every delayed step aimed at this player. That includes a pending playCurrentMovie,
// hold-to-seek start, title step and rotation layout.
void VLCRMoviePlayerController::cancelAllRequests() {
    fnd::RunLoop::main().cancelPreviousPerformRequests(this);
}

// The name is the key that cancelPreviousPerformRequests matches. The lambda keeps a raw this,
// which the destructor's cancel covers.
void VLCRMoviePlayerController::later(const char* name, double seconds,
                                      void (VLCRMoviePlayerController::*step)()) {
    fnd::RunLoop::main().performAfterDelay(this, name, seconds, [this, step] { (this->*step)(); });
}

// The hide timer restarts before the toggle, so controls just shown stay up for five seconds.
void VLCRMoviePlayerController::vlcrTapViewSingleTapped(VLCRTapView&) {
    restartHideTimer();
    if (playerControlsHiddenFlag_)
        showPlayerControlls();
    else
        hidePlayerControlls();
}

void VLCRMoviePlayerController::vlcrTapViewDoubleTapped(VLCRTapView&) {
    restartHideTimer();
    fullScreenButtonTapped();
}

// While the upper bar is not fully opaque (hidden or mid-fade), any point counts as a tap.
// Otherwise taps on either bar are left to the bar's buttons.
bool VLCRMoviePlayerController::isPointValidForTapWithPoint(VLCRTapView&, ui::Point point) {
    if (upperToolBar_->alpha() != 1) return true;
    return !upperToolBar_->frame().containsPoint(point) &&
           !bottomToolBar_->frame().containsPoint(point);
}

// --- Buttons ---

void VLCRMoviePlayerController::playButtonTapped() {
    // The button's selected state follows playing. Without a player the tap only restarts the hide
    // timer.
    restartHideTimer();
    if (!moviePlayer_) return;
    if (playButton_->selected()) {
        playButton_->setSelected(false);
        moviePlayer_->pause();
    } else {
        playButton_->setSelected(true);
        moviePlayer_->play();
    }
}

// The mode flips even with no player, so the next movie starts in the chosen scaling. The scaling
// change itself is animated.
void VLCRMoviePlayerController::fullScreenButtonTapped() {
    restartHideTimer();
    fullScreenModeFlag_ = !fullScreenModeFlag_;
    maximizeButton_->setImageForState(
        fullScreenModeFlag_ ? minimizeButtonImage_ : maximizeButtonImage_, ui::kControlStateNormal);
    ui::View::animateWithDuration(kScalingDuration, 0, ui::kViewAnimationOptionCurveEaseOut, [&] {
        if (moviePlayer_) moviePlayer_->setScalingMode(scalingFor(fullScreenModeFlag_));
    });
}

// Only rewind records that it is held. moviePlayBackDidFinish uses this to step back when the
// rewind reaches the start.
void VLCRMoviePlayerController::rewindButtonTouchDown() {
    cancelHideTimer();
    later("beginSeekingBackward", kHoldToSeekDelay,
          &VLCRMoviePlayerController::beginSeekingBackward);
    rewindButtonIsPressedFlag_ = true;
}

// Starts the hold timer; forward keeps no pressed flag.
void VLCRMoviePlayerController::forwardButtonTouchDown() {
    cancelHideTimer();
    later("beginSeekingForward", kHoldToSeekDelay, &VLCRMoviePlayerController::beginSeekingForward);
}

void VLCRMoviePlayerController::beginSeekingBackward() {
    hasStartedBackwardSeekFlag_ = true;
    if (moviePlayer_) moviePlayer_->beginSeekingBackward();
}

void VLCRMoviePlayerController::beginSeekingForward() {
    hasStartedForwardSeekFlag_ = true;
    if (moviePlayer_) moviePlayer_->beginSeekingForward();
}

// Closing can lead the delegate to release the player during this call, so a strong reference is
// held to the end.
void VLCRMoviePlayerController::rewindButtonTouchUp() {
    const auto keep = shared_from_this();
    // Cancelling everything also cancels the pending beginSeekingBackward. A release before 0.75 s
    // therefore counts as a step back.
    cancelAllRequests();
    restartHideTimer();
    if (hasStartedBackwardSeekFlag_) {
        hasStartedBackwardSeekFlag_ = false;
        if (moviePlayer_) moviePlayer_->endSeeking();
    } else {
        // Steps back one movie. At index 0, playMovieAt(-1) fails and the player closes.
        retireMoviePlayerIgnoringItsFinish();
        if (!playMovieAt(curPlayingFileItemIndex_ - 1)) closeAdvanceMoviePlayer();
    }
    rewindButtonIsPressedFlag_ = false;
}

// Mirrors rewindButtonTouchUp. Past the last movie, playMovieAt fails and the player closes.
void VLCRMoviePlayerController::forwardButtonTouchUp() {
    const auto keep = shared_from_this();
    cancelAllRequests();
    restartHideTimer();
    if (hasStartedForwardSeekFlag_) {
        hasStartedForwardSeekFlag_ = false;
        if (moviePlayer_) moviePlayer_->endSeeking();
        return;
    }
    retireMoviePlayerIgnoringItsFinish();
    if (!playMovieAt(curPlayingFileItemIndex_ + 1)) closeAdvanceMoviePlayer();
}

// The flag is set only around the stop. The finish report sent inside the stop then closes the
// player through the Done branch of moviePlayBackDidFinish. closedFlag_ keeps the later close from
// reporting twice.
void VLCRMoviePlayerController::doneButtonTapped() {
    const auto keep = shared_from_this();
    cancelAllRequests();
    doneButtonWasTappedFlag_ = true;
    playButton_->setSelected(false);
    retireMoviePlayer();
    doneButtonWasTappedFlag_ = false;
    if (navigationController()) closeAdvanceMoviePlayer();
}

// Time-line ticks stop moving the slider while the finger holds it.
void VLCRMoviePlayerController::seekSliderTouchDown() {
    cancelHideTimer();
    canUpdateTimeLineFlag_ = false;
}

// Seeks on every move. Slider 0.4 on a 200 s movie sets 80 s, and the labels show it at once.
void VLCRMoviePlayerController::seekSliderValueChanged() {
    if (!moviePlayer_) return;
    const double d = moviePlayer_->duration();
    if (d <= 0) return;
    const double t = d * double(seekSlider_->value());
    moviePlayer_->setCurrentPlaybackTime(t);
    showTimes(t, d);
}

// Timer ticks stay off for another second; canUpdateTimeLineNow turns them back on.
void VLCRMoviePlayerController::seekSliderTouchUp() {
    restartHideTimer();
    updateTimeLine();
    later("canUpdateTimeLineNow", kSliderReleaseDelay,
          &VLCRMoviePlayerController::canUpdateTimeLineNow);
}

// --- The playlist panel ---

void VLCRMoviePlayerController::palylistButtonTapped() {
    // Keeps the bars up while the panel shows, hides the upper bar, loads the panel, gives it the
    // orientation and playlist file, then refreshes its rows before the flip.
    cancelHideTimer();
    ui::Application::sharedApplication().setStatusBarStyleAnimated(ui::StatusBarStyle::BlackOpaque,
                                                                   false);
    upperToolBar_->setHidden(true);
    auto& panel = *moviePlayListViewController_;
    panel.view();
    _shouldAutorotateToInterfaceOrientation(panel, interfaceOrientation());
    panel.shouldAutorotateToInterfaceOrientationAfterDelay();
    panel.setPlaylistFileItem(playlistFileItem_);
    updatePlayList();
    flipPanel(true);
}

// The appearance transition begins before the flip and ends in its completion. The weak pointer
// makes a completion that arrives after the navigation controller is gone do nothing. The flag is
// set at the start, so hiding and rotation see the new state during the flip.
void VLCRMoviePlayerController::flipPanel(bool in) {
    const auto& navigation = moviePlayListNavigationController_;
    const auto panel = navigation->view();
    navigation->beginAppearanceTransition(in, true);
    isShowingPlayListFlag_ = in;
    ui::View::transitionWithView(
        view(), kPanelFlipDuration,
        in ? ui::kViewAnimationOptionTransitionFlipFromRight
           : ui::kViewAnimationOptionTransitionFlipFromLeft,
        [&] {
            // Flipping out removes the panel inside the transition; flipping in shows it at full
            // alpha.
            if (!in) return panel->removeFromSuperview();
            panel->setAlpha(1);
            view()->addSubview(panel);
        },
        [weak = std::weak_ptr<ui::NavigationController>(navigation)](bool) {
            if (const auto ended = weak.lock()) ended->endAppearanceTransition();
        });
}

// Removes the panel at once, without animation, with begin and end appearance back to back.
void VLCRMoviePlayerController::closePanelView() {
    moviePlayListNavigationController_->beginAppearanceTransition(false, false);
    moviePlayListNavigationController_->view()->removeFromSuperview();
    moviePlayListNavigationController_->endAppearanceTransition();
    isShowingPlayListFlag_ = false;
}

// Done in the panel brings back the upper bar and the fade timer, then flips the panel away.
void VLCRMoviePlayerController::moviePlayListViewControllerDoneButtonTapped(
    MoviePlayListViewController&) {
    upperToolBar_->setHidden(false);
    restartHideTimer();
    flipPanel(false);
}

// The panel is flipped away first. Picking the movie already playing changes nothing else.
void VLCRMoviePlayerController::moviePlayListViewControllerDidSelectFileItem(
    MoviePlayListViewController& panel, std::shared_ptr<FileItem> item) {
    moviePlayListViewControllerDoneButtonTapped(panel);
    if (item == curPlayingFileItem_) return;
    const auto& queue = *mediaFileItemsArray_;
    for (std::size_t i = 0; i < queue.size(); ++i)
        if (queue[i] == item) curPlayingFileItemIndex_ = int(i);
    curPlayingFileItem_ = std::move(item);
    nowPlayingLabel_->setHidden(true);
    movieTitleLabel_->setHidden(true);
    retireMoviePlayerIgnoringItsFinish();
    // Only the latest choice is started: an earlier pending start is cancelled.
    fnd::RunLoop::main().cancelPreviousPerformRequests(this, "playCurrentMovie");
    later("playCurrentMovie", kPanelChoiceDelay, &VLCRMoviePlayerController::playCurrentMovie);
}

// --- Stepping through the queue ---

// False, and nothing changes, when the queue has no movie at `index`.
bool VLCRMoviePlayerController::playMovieAt(int index) {
    // The range check guards both ends, e.g. -1 from a rewind at the first movie.
    if (index < 0 || index >= int(mediaFileItemsArray_->size())) return false;
    nowPlayingLabel_->setHidden(true);
    movieTitleLabel_->setHidden(true);
    // Only pauses here; playCurrentMovie, through startCurrentMovie, retires this player when the
    // next movie starts.
    if (moviePlayer_) moviePlayer_->pause();
    if (movieTimer_) movieTimer_->invalidate();
    movieTimer_.reset();
    currentTimeLabel_->setText("00:00");
    totalTimeLabel_->setText("00:00");
    curPlayingFileItemIndex_ = index;
    curPlayingFileItem_ = (*mediaFileItemsArray_)[std::size_t(index)];
    // Cancel-then-schedule keeps one pending start when steps come quickly.
    fnd::RunLoop::main().cancelPreviousPerformRequests(this, "playCurrentMovie");
    later("playCurrentMovie", kStepDelay, &VLCRMoviePlayerController::playCurrentMovie);
    return true;
}

// --- The end of a movie and closing ---

void VLCRMoviePlayerController::moviePreparedToPlayDidChange() {
    // Handled once per movie: the observer is removed at the first report.
    fnd::NotificationCenter::defaultCenter().removeObserver(
        this, media::kMPMediaPlaybackIsPreparedToPlayDidChangeNotification);
    fnd::RunLoop::main().performAfterDelay(this, "showStatusBar", kStatusBarDelay, [] {
        ui::Application::sharedApplication().setStatusBarHiddenWithAnimation(
            false, ui::StatusBarAnimation::None);
    });
}

// The checks run in order: platform player, Done, a stop from a step, rewind held at the start, a
// movie that ticked reaching its end, and otherwise a close.
void VLCRMoviePlayerController::moviePlayBackDidFinish() {
    const auto keep = shared_from_this();
    fnd::NotificationCenter::defaultCenter().removeObserver(
        this, media::kMPMoviePlayerPlaybackDidFinishNotification);
    if (!canShowAdvanceMoviePlayer()) {
        doneButtonWasTappedFlag_ = false;
        closeDefaultMoviePlayer();
        return;
    }
    if (doneButtonWasTappedFlag_) {
        doneButtonWasTappedFlag_ = false;
        closeAdvanceMoviePlayer();
        return;
    }
    if (nextPrevMovieButtonTappedFlag_) {
        nextPrevMovieButtonTappedFlag_ = false;
        return;
    }
    // With rewind held, a report at time 0 or earlier while the index is 1 or more plays the
    // previous movie, e.g. index 3 steps to 2.
    if (moviePlayer_ && rewindButtonIsPressedFlag_ && moviePlayer_->currentPlaybackTime() <= 0 &&
        curPlayingFileItemIndex_ >= 1) {
        if (!playMovieAt(curPlayingFileItemIndex_ - 1)) closeAdvanceMoviePlayer();
        return;
    }
    // A movie that ticked at least once and ends without rewind held continues with the next one.
    // After the last movie, the player closes.
    if (movieIsCorruptFlag_ && !rewindButtonIsPressedFlag_) {
        if (!playMovieAt(curPlayingFileItemIndex_ + 1)) closeAdvanceMoviePlayer();
        return;
    }
    closeAdvanceMoviePlayer();
}

void VLCRMoviePlayerController::closeAdvanceMoviePlayer() {
    const auto keep = shared_from_this();
    cancelAllRequests();
    upperToolBar_->setHidden(false);
    retireMoviePlayer();
    playButton_->setSelected(false);
    mediaPlayerOverLayView_->removeFromSuperview();
    if (isShowingPlayListFlag_) closePanelView();
    scrubSeekView_->setHidden(true);
    cancelAllRequests();
    if (movieTimer_) movieTimer_->invalidate();
    movieTimer_.reset();
    // A movie that ticked is reported as finished.
    if (movieIsCorruptFlag_) {
        isPlayingFlag_ = false;
        tellDelegate(false);
        return;
    }
    // A movie that never ticked is marked on its item. The flag is set first, so a second close of
    // this movie takes the branch above. With a playlist file the next movie is tried; when none
    // remains, the close is reported as finished.
    movieIsCorruptFlag_ = true;
    if (curPlayingFileItem_) curPlayingFileItem_->setIsCorruptFlag(true);
    if (playlistFileItem_) {
        if (playMovieAt(curPlayingFileItemIndex_ + 1)) return;
        isPlayingFlag_ = false;
        tellDelegate(false);
        return;
    }
    // A folder queue whose movie never ticked is reported as failed.
    isPlayingFlag_ = false;
    tellDelegate(true);
}

void VLCRMoviePlayerController::closeDefaultMoviePlayer() {
    const auto keep = shared_from_this();
    cancelAllRequests();
    if (moviePlayer_) {
        // Takes the platform player out of full screen with embedded controls before it is
        // stopped.
        moviePlayer_->setControlStyle(media::MovieControlStyle::Embedded);
        moviePlayer_->setFullscreenAnimated(false, true);
    }
    retireMoviePlayer();
    if (!movieIsCorruptFlag_) {
        movieIsCorruptFlag_ = true;
        if (curPlayingFileItem_) curPlayingFileItem_->setIsCorruptFlag(true);
    }
    // This path always reports finished to the delegate.
    isPlayingFlag_ = false;
    tellDelegate(false);
}

// The root controller pops the player on either report; a second close of the same movie (the
// Done button's own finish report, then its close) tells it nothing more.
void VLCRMoviePlayerController::tellDelegate(bool failed) {
    // Reports at most once per movie, until startCurrentMovie clears closedFlag_. Passing true
    // calls the failed callback; false calls the finished one.
    if (closedFlag_ || !delegate_) return;
    closedFlag_ = true;
    if (failed)
        delegate_->customMoviePlayerControllerPlayingMovieFailed(*this);
    else
        delegate_->customMoviePlayerControllerFinishedPlayingMovie(*this);
}

// Shows the localized heading with the reason on a second line, and a single Ok button.
void VLCRMoviePlayerController::showError(const std::string& reason) {
    std::make_shared<ui::AlertView>(
        ui::localizedString("Error"),
        fnd::formatString("%@\n%@", {ui::localizedString("An error occurred"), reason}), nullptr,
        ui::localizedString("Ok"))
        ->show();
}

// --- Appearance ---

void VLCRMoviePlayerController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    nowPlayingLabel_->setAlpha(0);
    movieTitleLabel_->setAlpha(0);
    // The overlay hides whenever the platform player is selected.
    mediaPlayerOverLayView_->setHidden(!canShowAdvanceMoviePlayer());
    ui::Application::sharedApplication().setStatusBarStyleAnimated(ui::StatusBarStyle::BlackOpaque,
                                                                   false);
    vlcrTapViewMovedEndedWithPoint(*mediaPlayerOverLayView_, {});
    currentTimeLabel_->setText("00:00");
    totalTimeLabel_->setText("00:00");
    // The overlay is re-added only when a player exists and the custom player is on.
    if (moviePlayer_ && canShowAdvanceMoviePlayer()) view()->addSubview(mediaPlayerOverLayView_);
    maximizeButton_->setImageForState(
        fullScreenModeFlag_ ? minimizeButtonImage_ : maximizeButtonImage_, ui::kControlStateNormal);
    // The rotation listener lives from appear to disappear; remove-then-add avoids a second
    // observer.
    addRotationListener();
}

void VLCRMoviePlayerController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    if (canShowAdvanceMoviePlayer()) mediaPlayerOverLayView_->setHidden(false);
    ui::Application::sharedApplication().setStatusBarStyleAnimated(ui::StatusBarStyle::LightContent,
                                                                   false);
}

void VLCRMoviePlayerController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    // After the app resigned active, one disappearance keeps the overlay, timer and rotation
    // listener. The flag is spent by that call.
    if (skipViewWillDisappearFlag_) {
        skipViewWillDisappearFlag_ = false;
        return;
    }
    mediaPlayerOverLayView_->removeFromSuperview();
    if (movieTimer_) movieTimer_->invalidate();
    movieTimer_.reset();
    removeRotationListener();
}

void VLCRMoviePlayerController::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    vlcrTapViewMovedEndedWithPoint(*mediaPlayerOverLayView_, {});
    mediaPlayerOverLayView_->removeFromSuperview();
}

// Pauses on resigning active and keeps the play button's state in step.
void VLCRMoviePlayerController::applicationWillResignActive(ui::Application&) {
    if (moviePlayer_) {
        vlcrTapViewMovedEndedWithPoint(*mediaPlayerOverLayView_, {});
        if (playButton_->selected()) {
            playButton_->setSelected(false);
            moviePlayer_->pause();
        }
    }
    skipViewWillDisappearFlag_ = true;
}

// --- Layout and rotation ---

void VLCRMoviePlayerController::orientationIsPortart() {
    layOutFor(false);
}

void VLCRMoviePlayerController::orientationIsLandscape() {
    layOutFor(true);
}

// The panel is taken off and re-added on top if it is showing. Otherwise it gets its alpha back
// after the rotation query hid it at the bottom. Example: 320×480 bounds in landscape give a
// 480×320 frame, a slider 268 wide, and the bottom bar at y = 320 − 90 = 230, centred across the
// width.
void VLCRMoviePlayerController::layOutFor(bool landscape) {
    const auto panel = moviePlayListNavigationController_->view();
    panel->removeFromSuperview();
    if (isShowingPlayListFlag_)
        view()->addSubview(panel);
    else
        panel->setAlpha(1);
    view()->setFrame(orientedScreenFrame(landscape));
    const ui::Rect frame = view()->frame();
    mediaPlayerOverLayView_->setFrame(frame);
    if (moviePlayer_) moviePlayer_->view()->setFrame(frame);
    ui::Rect slider = seekSlider_->frame();
    slider.size.width =
        frame.width() - (landscape ? kSeekSliderMarginLandscape : kSeekSliderMarginPortrait);
    seekSlider_->setFrame(slider);
    // Re-pins the upper bar at y 20 with its current size.
    upperToolBar_->setFrame({{0, 20}, upperToolBar_->frame().size});
    const ui::Rect overlay = mediaPlayerOverLayView_->frame();
    const ui::Size bar = bottomToolBar_->frame().size;
    bottomToolBar_->setFrame(
        {{(overlay.width() - bar.width) / 2, overlay.height() - (bar.height + 10)}, bar});
    // Scaling is reapplied for the new frame.
    if (moviePlayer_) moviePlayer_->setScalingMode(scalingFor(fullScreenModeFlag_));
}

// The platform asks this as a question; the answer is always yes.
bool VLCRMoviePlayerController::shouldAutorotateToInterfaceOrientation(
    ui::InterfaceOrientation orientation) const {
    // The platform asks this as a const question, but the answer also schedules layout on this
    // player.
    auto* self = const_cast<VLCRMoviePlayerController*>(this);
    // While the panel is showing it is told the new orientation too.
    if (isShowingPlayListFlag_)
        _shouldAutorotateToInterfaceOrientation(*moviePlayListViewController_, orientation);
    // With the platform player, or before the view loads, no layout is scheduled.
    if (!canShowAdvanceMoviePlayer() || !isViewLoaded()) return true;
    // A hidden panel is put at the back at alpha 0, so it turns with the view without being seen.
    // layOutFor then removes it or restores its alpha.
    if (!isShowingPlayListFlag_) {
        const auto panel = moviePlayListNavigationController_->view();
        panel->setAlpha(0);
        self->view()->insertSubviewAtIndex(panel, 0);
    }
    // Layout for the new orientation runs 0.01 s later, after this query has returned.
    if (ui::isLandscape(orientation))
        self->later("orientationIsLandscape", kLayoutAfterRotationDelay,
                    &VLCRMoviePlayerController::orientationIsLandscape);
    else
        self->later("orientationIsPortart", kLayoutAfterRotationDelay,
                    &VLCRMoviePlayerController::orientationIsPortart);
    return true;
}

void VLCRMoviePlayerController::addRotationListener() {
    removeRotationListener();
    fnd::NotificationCenter::defaultCenter().addObserver(
        this, ui::kDeviceOrientationDidChangeNotification,
        [this](const fnd::Notification&) { didRotate(); });
}

void VLCRMoviePlayerController::removeRotationListener() {
    fnd::NotificationCenter::defaultCenter().removeObserver(
        this, ui::kDeviceOrientationDidChangeNotification);
}

// Device turns are not acted on at once: 0.1 s later the status bar's orientation, not the
// device's, is used.
void VLCRMoviePlayerController::didRotate() {
    later("_didRotateAfterDelay", kRotationSettleDelay,
          &VLCRMoviePlayerController::_didRotateAfterDelay);
}

void VLCRMoviePlayerController::_didRotateAfterDelay() {
    // Passes the status bar's current orientation, as the playlist button does with the panel, now
    // for this controller itself.
    _shouldAutorotateToInterfaceOrientation(
        *this, ui::Application::sharedApplication().statusBarOrientation());
}

}  // namespace corvanella
