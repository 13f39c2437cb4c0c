/*
 * Drives the ringtone editor: a scrollable track picture with two draggable markers whose span,
 * the band, selects the clip window, a preview player and a Save button that hands the window to
 * an AudioClipEncoder. Markers and band live in view coordinates; refreshTimeLabels turns the
 * band's edges plus the scroll offset into clipStartTime_ and clipEndTime_ through
 * kGraphWidthFactor, and keepWindowWithinSong pulls the band back once the song's length is known.
 * Touches select a marker, setClipWindowForTouchMove moves it and asks for automatic scrolling at
 * the edges, and a preview paused by a drag restarts from the clip start when the drag ends. The
 * song opens on a worker through songOpen_, and encoder progress, completion and failure arrive
 * through the delegate methods.
 */
#include "media/ringtone/RingtoneMakerViewController.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "core/filestore/FileItem.h"
#include "core/filestore/FileManager.h"
#include "core/names/NotificationNames.h"
#include "core/settings/SettingsManager.h"
#include "core/util/UtilitiesManager.h"
#include "core/views/ProgressIOSAlertView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/URL.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Event.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/Toolbar.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

namespace {

// The smallest x a start marker may take, in view points.
constexpr double kLeftLimit = 2;
// How far short of the view's right edge the end marker stops.
constexpr double kRightMargin = 37.5;
// Wait before automatic scrolling starts once a marker reaches a limit; after that, each one-point
// scroll step follows after kAutomaticScrollStep.
constexpr double kAutomaticScrollDelay = 0.5;
constexpr double kAutomaticScrollStep = 0.05;
// Period of the preview timer that moves the play line.
constexpr double kPreviewTick = 0.1;
// Delay after which a restarted preview is told to play a second time.
constexpr double kPlayAgainDelay = 0.25;
// Passed to SettingsManager::logevent; the Help button is shown only when that call returns true.
constexpr std::int64_t kHelpOption = 0x800000;
// Vertical placement of the track window; the markers reach 10 points above and below it.
constexpr double kWindowTop = 100, kWindowHeight = 120;

// Returns the view's frame moved horizontally to x, with its y and size unchanged.
ui::Rect frameAt(const ui::ImageView& view, double x) {
    auto frame = view.frame();
    frame.origin.x = x;
    return frame;
}

}  // namespace

// Frames are laid out for a view 320 points wide; loadView resizes only the toolbar to the real
// width. The end marker starts kWidestBand to the right of the start marker, so the band opens at
// its widest.
RingtoneMakerViewController::RingtoneMakerViewController()
    : ViewController("RingtoneMakerViewController"),
      trackGraphScrollView_(
          std::make_shared<ui::ScrollView>(ui::Rect{{0, kWindowTop}, {320, kWindowHeight}})),
      clipStartTimeLabel_(std::make_shared<ui::Label>(ui::Rect{{10, 240}, {90, 30}})),
      clipEndTimeLabel_(std::make_shared<ui::Label>(ui::Rect{{220, 240}, {90, 30}})),
      clipTotalLengthLabel_(std::make_shared<ui::Label>(ui::Rect{{120, 240}, {80, 30}})),
      clipCurrentPlayTimeLabel_(std::make_shared<ui::Label>(ui::Rect{{120, 70}, {80, 24}})),
      toolbar_(std::make_shared<ui::Toolbar>(ui::Rect{{0, 0}, {320, 44}})),
      doneBarButton_(ui::BarButtonItem::withTitle(ui::localizedString("Done"),
                                                  ui::BarButtonItemStyle::Done, nullptr)),
      helpButton_(
          std::make_shared<ui::Button>(ui::ButtonType::System, ui::Rect{{250, 50}, {60, 30}})),
      playButton_(
          std::make_shared<ui::Button>(ui::ButtonType::System, ui::Rect{{40, 300}, {100, 44}})),
      saveButton_(
          std::make_shared<ui::Button>(ui::ButtonType::System, ui::Rect{{180, 300}, {100, 44}})),
      trackImageView_(
          std::make_shared<ui::ImageView>(ui::Rect{{kTrackStart, 0}, {0, kWindowHeight}})),
      clipStartSetButtonImageView_(std::make_shared<ui::ImageView>(
          ui::Rect{{kLeftLimit, kWindowTop - 10}, {kMarkerWidth, kWindowHeight + 20}})),
      clipEndSetButtonImageView_(std::make_shared<ui::ImageView>(ui::Rect{
          {kLeftLimit + kWidestBand, kWindowTop - 10}, {kMarkerWidth, kWindowHeight + 20}})),
      clipPlayTimeMakerImageView_(
          std::make_shared<ui::ImageView>(ui::Rect{{kTrackStart, kWindowTop}, {1, kWindowHeight}})),
      clipSelectedPortionImageView_(std::make_shared<ui::ImageView>(
          ui::Rect{{kTrackStart, kWindowTop}, {kWidestBand, kWindowHeight}})) {
    trackImageView_->setAccessibilityLabel("Track");
    clipStartSetButtonImageView_->setAccessibilityLabel("Clip Start");
    clipEndSetButtonImageView_->setAccessibilityLabel("Clip End");
    // Normal-state titles for the three buttons; the play button also gets Pause for its selected
    // state, so setSelected switches its label.
    for (const auto& [button, title] :
         {std::pair{helpButton_, "Help"}, std::pair{playButton_, "Play"},
          std::pair{saveButton_, "Save"}})
        button->setTitleForState(ui::localizedString(title), ui::kControlStateNormal);
    playButton_->setTitleForState(ui::localizedString("Pause"), ui::kControlStateSelected);
    helpButton_->addTargetActionForControlEvents(
        this, [this](ui::Control&) { helpButtonTapped(); }, ui::kControlEventTouchUpInside);
    playButton_->addTargetActionForControlEvents(
        this, [this](ui::Control&) { playButtonTapped(); }, ui::kControlEventTouchUpInside);
    saveButton_->addTargetActionForControlEvents(
        this, [this](ui::Control&) { saveButtonTapped(); }, ui::kControlEventTouchUpInside);
    doneBarButton_->setAction([this](ui::BarButtonItem&) { doneBarButtonTapped(); });
    toolbar_->setItems({doneBarButton_});
    // Registered under this and removed in the destructor; returning to the foreground resumes an
    // encoding that was paused.
    fnd::NotificationCenter::defaultCenter().addObserver(
        this, ui::kApplicationWillEnterForegroundNotification,
        [this](const fnd::Notification&) { applicationWillEnterForeground(); });
}

// Pending run-loop requests and the timer are cancelled because their lambdas capture this. The
// encoder's delegate is cleared because the encoder keeps itself alive and can outlive the
// controller.
RingtoneMakerViewController::~RingtoneMakerViewController() {
    fnd::NotificationCenter::defaultCenter().removeObserver(this);
    fnd::RunLoop::main().cancelPreviousPerformRequests(this);
    if (playBackTimer_) playBackTimer_->invalidate();
    if (encoder_) encoder_->setDelegate(nullptr);
}

void RingtoneMakerViewController::loadView() {
    const auto root = std::make_shared<ui::View>(ui::Screen::mainScreen().bounds());
    setView(root);
    toolbar_->setFrame({{0, 0}, {root->bounds().width(), 44}});
    trackGraphScrollView_->addSubview(trackImageView_);
    // Added in this order, later views on top, so the band, the play line and the markers lie over
    // the scroll view.
    for (const auto& subview : std::initializer_list<std::shared_ptr<ui::View>>{
             toolbar_, helpButton_, clipCurrentPlayTimeLabel_, trackGraphScrollView_,
             clipSelectedPortionImageView_, clipPlayTimeMakerImageView_,
             clipStartSetButtonImageView_, clipEndSetButtonImageView_, clipStartTimeLabel_,
             clipTotalLengthLabel_, clipEndTimeLabel_, playButton_, saveButton_}) {
        root->addSubview(subview);
    }
    // A finger on a marker reaches the screen through it; the band and the line take none.
    for (const auto& marker : {clipStartSetButtonImageView_, clipEndSetButtonImageView_})
        marker->setUserInteractionEnabled(true);
    for (const auto& picture : {clipSelectedPortionImageView_, clipPlayTimeMakerImageView_})
        picture->setUserInteractionEnabled(false);
}

void RingtoneMakerViewController::viewDidLoad() {
    // The window starts as 0 to 40 s; refreshTimeLabels later recomputes both times from the band.
    clipStartTime_ = 0;
    clipEndTime_ = 40;
    clipButtonNormalImage_ = ui::Image::imageNamed("Ringtone_Point.png");
    clipButtonSelectedImage_ = ui::Image::imageNamed("Ringtone_PointSelected.png");
    // The marker's picture tells whether a finger holds it.
    if (clipButtonNormalImage_)
        clipButtonNormalImage_->setAccessibilityLabel(ui::localizedString("Marker"));
    if (clipButtonSelectedImage_)
        clipButtonSelectedImage_->setAccessibilityLabel(ui::localizedString("Held Marker"));
    clipStartSetButtonImageView_->setImage(clipButtonNormalImage_);
    clipEndSetButtonImageView_->setImage(clipButtonNormalImage_);
    trackGraphScrollView_->setDelegate(this);
    clipCurrentPlayTimeLabel_->setHidden(true);
}

void RingtoneMakerViewController::viewWillAppear(bool) {
    view();
    // Forgets any progress dialog still referenced.
    progressAlertView_.reset();
    setButtonsEnabled(true);
    clipStartTime_ = 0;
    clipEndTime_ = 40;
    // As if the start marker were dragged to the left edge and let go.
    clipStartButtonSelected_ = true;
    // An x of kMarkerWidth / 2 gives n = 0 in setClipWindowForTouchMove, which is below
    // kLeftLimit, so the start marker goes to kLeftLimit and the end marker keeps the band's right
    // edge.
    setClipWindowForTouchMove({kMarkerWidth / 2, kWindowTop});
    clipStartButtonSelected_ = false;
    // That simulated drag reached the left limit and queued a leftward automatic scroll; clearing
    // the flags and cancelling the request by name stops it from running.
    stopAutomaticScrolling();
    fnd::RunLoop::main().cancelPreviousPerformRequests(this, "automaticScrollingRequest");
    clipStartSetButtonImageView_->setImage(clipButtonNormalImage_);
    trackGraphScrollView_->setContentOffset({0, 0});
    helpButton_->setHidden(!SettingsManager::logevent(kHelpOption));
    refreshTimeLabels();
}

bool RingtoneMakerViewController::shouldAutorotateToInterfaceOrientation(
    ui::InterfaceOrientation orientation) const {
    // Records the orientation even though the method is const, so currentOrientation_ must be
    // mutable; shouldAutorotateToInterfaceOrientationAfterDelay reads it later.
    currentOrientation_ = orientation;
    return true;
}

// In landscape the screen's width and height swap, and the view sits 20 points down: a 320 × 480
// screen in landscape gives a 480 × 300 frame at y 20.
void RingtoneMakerViewController::shouldAutorotateToInterfaceOrientationAfterDelay() {
    if (!isViewLoaded()) return;
    const auto screen = ui::Screen::mainScreen().bounds();
    const bool landscape = ui::isLandscape(currentOrientation_);
    const double width = landscape ? screen.height() : screen.width();
    const double height = landscape ? screen.width() : screen.height();
    view()->setFrame({{0, 20}, {width, height - 20}});
}

std::string RingtoneMakerViewController::minutesAndSeconds(double seconds) {
    // Whole minutes, then seconds with one decimal, zero-padded to four characters: 75.3 s gives
    // 1:15.3, and 5 s gives 0:05.0.
    return fnd::formatString("%ld:%04.1lf", {long(seconds / 60), std::fmod(seconds, 60.0)});
}

void RingtoneMakerViewController::refreshTimeLabels() {
    // Band edges are in view points. Adding the scroll offset and subtracting kTrackStart gives a
    // position on the track, which kGraphWidthFactor turns into seconds; the start is clamped at 0
    // because the band can begin left of the track. Both times are stored as float.
    const double offset = trackGraphScrollView_->contentOffset().x;
    const auto band = clipSelectedPortionImageView_->frame();
    clipStartTime_ =
        float(std::max(0.0, (offset + band.origin.x - kTrackStart) * kGraphWidthFactor));
    clipEndTime_ = float((offset + band.origin.x + band.width() - kTrackStart) * kGraphWidthFactor);
    clipStartTimeLabel_->setText(minutesAndSeconds(clipStartTime_));
    clipEndTimeLabel_->setText(minutesAndSeconds(clipEndTime_));
    clipTotalLengthLabel_->setText(
        fnd::formatString("%04.1lf", {double(clipEndTime_ - clipStartTime_)}));
}

void RingtoneMakerViewController::setMarkerX(ui::ImageView& marker, double x) {
    marker.setFrame(frameAt(marker, x));
}

// First pulls the end marker in, so the markers are at most kWidestBand apart. Then it lays the
// band from the start marker's middle, with a width clamped between kShortestBand and kWidestBand.
// The play line snaps to the band's start unless the preview is playing.
void RingtoneMakerViewController::updateBand() {
    auto& start = *clipStartSetButtonImageView_;
    auto& end = *clipEndSetButtonImageView_;
    const double distance = end.frame().origin.x - start.frame().origin.x;
    if (distance >= kWidestBand) setMarkerX(end, start.frame().origin.x + kWidestBand);
    auto band = clipSelectedPortionImageView_->frame();
    band.origin.x = start.frame().origin.x + kMarkerWidth / 2;
    band.size.width = std::clamp(distance, kShortestBand, kWidestBand);
    clipSelectedPortionImageView_->setFrame(band);
    if (!audioPlayer_ || !audioPlayer_->playing())
        clipPlayTimeMakerImageView_->setFrame({{band.origin.x, band.origin.y}, {1, band.height()}});
}

void RingtoneMakerViewController::setClipWindowForTouchMove(ui::Point point) {
    // Moving a marker pauses a playing preview and remembers that it played, so
    // touchesEndedWithEvent can restart it from the new clip start.
    if (audioPlayer_ && audioPlayer_->playing()) {
        pausePreview();
        musicWasPlayingPreviously_ = true;
    }
    if (clipStartButtonSelected_ || clipEndButtonSelected_) {
        auto& startMarker = *clipStartSetButtonImageView_;
        auto& endMarker = *clipEndSetButtonImageView_;
        // n is the marker's new left edge, with the finger at the marker's middle.
        const double n = point.x - startMarker.frame().width() / 2;
        const auto S = startMarker.frame();
        const auto E = endMarker.frame();
        const auto band = clipSelectedPortionImageView_->frame();
        const double V = view()->bounds().width();
        double start = S.origin.x, end = E.origin.x;
        std::optional<bool> scrollToTheRight;  // a limit reached: which way to scroll
        if (clipStartButtonSelected_) {
            // Start marker moved right: it pushes the end marker ahead of it when they would
            // overlap; at the view's right edge both stop and rightward scrolling is asked for.
            if (n > S.origin.x) {
                if (n + S.width() < E.origin.x) {
                    start = n;
                } else if (n + S.width() + E.width() <= V) {
                    start = n;
                    end = n + S.width();
                } else {
                    start = E.origin.x - E.width();
                    end = V - kRightMargin;
                    scrollToTheRight = true;
                }
            } else {
                // Start marker moved left: it stops at kLeftLimit, which asks for leftward
                // scrolling. The end marker is put back where the band's right edge places it, and
                // updateBand pulls it in if the band would grow past kWidestBand.
                if (n > kLeftLimit) {
                    start = n;
                } else {
                    start = kLeftLimit;
                    scrollToTheRight = false;
                }
                end = band.origin.x + band.width() - kMarkerWidth / 2;
            }
        } else if (n < E.origin.x) {
            if (n > S.origin.x + S.width()) {
                end = n;
            } else if (n - S.width() - kLeftLimit >= kLeftLimit) {
                end = n;
                start = n - S.width();
            } else {
                start = kLeftLimit;
                end = kLeftLimit + S.width();
                scrollToTheRight = false;
            }
        } else {
            // End marker moved right: it stops kRightMargin short of the view's edge, asking for
            // rightward scrolling, and drags the start marker along once the markers would be more
            // than kWidestBand apart.
            if (n < V - kRightMargin) {
                end = n;
            } else {
                end = V - kRightMargin;
                scrollToTheRight = true;
            }
            start = band.origin.x - kMarkerWidth / 2;
            if (end - start >= kWidestBand) start = end - kWidestBand;
        }
        setMarkerX(startMarker, start);
        setMarkerX(endMarker, end);
        // A limit that was reached queues automatic scrolling in that direction; any other move
        // stops it.
        if (scrollToTheRight)
            requestAutomaticScrolling(*scrollToTheRight);
        else
            stopAutomaticScrolling();
        updateBand();
        // Only a moved end marker may shrink the window to fit the song; a moved start marker
        // shifts the whole window instead.
        keepWindowWithinSong(clipEndButtonSelected_ ? WindowChange::EndMarker
                                                    : WindowChange::Window);
    }
    // Runs even when no marker is held, so the band and the labels follow every touch move.
    updateBand();
    refreshTimeLabels();
}

// The window never reaches past the song (on a wide screen the markers can go far beyond a
// short song's track): what it would hold after the end is taken back, from the end marker
// when that one moved (down to the shortest window), by scrolling back when the track moved,
// and then by moving the whole window towards the start. A song shorter than the window keeps
// the window at its start.
void RingtoneMakerViewController::keepWindowWithinSong(WindowChange change) {
    // With a length of 0, as when the song could not be opened, nothing is taken back.
    if (songDuration_ <= 0) return;
    const auto band = clipSelectedPortionImageView_->frame();
    auto offset = trackGraphScrollView_->contentOffset();
    // songEnd is the song's end as a view x: duration / kGraphWidthFactor gives the track's width,
    // which is shifted by kTrackStart and the scroll offset.
    const double songEnd = songDuration_ / kGraphWidthFactor + kTrackStart - offset.x;
    double excess = band.origin.x + band.width() - songEnd;
    if (excess <= 0) return;
    auto& startMarker = *clipStartSetButtonImageView_;
    auto& endMarker = *clipEndSetButtonImageView_;
    if (change == WindowChange::EndMarker) {
        const double distance = endMarker.frame().origin.x - startMarker.frame().origin.x;
        // The end marker gives back at most the excess and never brings the markers nearer than
        // kShortestBand; when there is no room left, the amount clamps to 0.
        const double back = std::clamp(std::min(excess, distance - kShortestBand), 0.0, excess);
        setMarkerX(endMarker, endMarker.frame().origin.x - back);
        excess -= back;
    }
    if (change == WindowChange::Track) {
        // Scrolls back by at most the current offset, so the offset never goes negative.
        const double back = std::clamp(offset.x, 0.0, excess);
        offset.x -= back;
        trackGraphScrollView_->setContentOffset(offset);
        excess -= back;
    }
    // Whatever excess is left moves both markers left together, but never past kLeftLimit.
    const double shift = std::clamp(startMarker.frame().origin.x - kLeftLimit, 0.0, excess);
    setMarkerX(startMarker, startMarker.frame().origin.x - shift);
    setMarkerX(endMarker, endMarker.frame().origin.x - shift);
    updateBand();
}

void RingtoneMakerViewController::stopAutomaticScrolling() {
    isDragingScrollViewToTheLeft_ = isDragingScrollViewToTheRight_ = false;
}

void RingtoneMakerViewController::requestAutomaticScrolling(bool toTheRight) {
    // A scroll already running in that direction is not asked for again; otherwise a request is
    // queued under the name automaticScrollingRequest, which viewWillAppear cancels by that name.
    if (toTheRight ? isDragingScrollViewToTheRight_ : isDragingScrollViewToTheLeft_) return;
    fnd::RunLoop::main().performAfterDelay(
        this, "automaticScrollingRequest", kAutomaticScrollDelay,
        [this, toTheRight] { automaticScrollingRequest(toTheRight); });
}

void RingtoneMakerViewController::automaticScrollingRequest(bool toTheRight) {
    bool& flag = toTheRight ? isDragingScrollViewToTheRight_ : isDragingScrollViewToTheLeft_;
    // Scrolling starts only if a marker is still held when the delay ends; letting go in the
    // meantime leaves the flag false.
    flag = clipStartButtonSelected_ || clipEndButtonSelected_;
    if (flag) automaticScrollingStep(toTheRight);
}

// Each step scrolls one point and queues the next after kAutomaticScrollStep, which is 20 points a
// second, until the flag clears, the content edge is reached or the offset does not move.
void RingtoneMakerViewController::automaticScrollingStep(bool toTheRight) {
    bool& flag = toTheRight ? isDragingScrollViewToTheRight_ : isDragingScrollViewToTheLeft_;
    if (!flag) return;
    auto offset = trackGraphScrollView_->contentOffset();
    // The largest offset: content 1000 points wide in a 320-point view stops at an offset of 680.
    const double limit = trackGraphScrollView_->contentSize().width - view()->bounds().width();
    const double next = offset.x + (toTheRight ? 1 : -1);
    if (toTheRight ? next > limit : next < 0) {
        flag = false;
        return;
    }
    const double before = offset.x;
    offset.x = next;
    trackGraphScrollView_->setContentOffset(offset);
    refreshTimeLabels();
    // Taken back: the window has reached the song's end.
    if (trackGraphScrollView_->contentOffset().x == before) {
        flag = false;
        return;
    }
    fnd::RunLoop::main().performAfterDelay(
        this, "automaticScrollingStep", kAutomaticScrollStep,
        [this, toTheRight] { automaticScrollingStep(toTheRight); });
}

void RingtoneMakerViewController::touchesBeganWithEvent(const ui::Touches& touches,
                                                        const std::shared_ptr<ui::Event>&) {
    if (touches.empty()) return;
    const auto point = touches.front()->locationInView(view().get());
    // A touch on both markers selects the start marker; a held marker shows the selected picture.
    clipStartButtonSelected_ = clipStartSetButtonImageView_->frame().containsPoint(point);
    clipEndButtonSelected_ =
        !clipStartButtonSelected_ && clipEndSetButtonImageView_->frame().containsPoint(point);
    clipStartSetButtonImageView_->setImage(clipStartButtonSelected_ ? clipButtonSelectedImage_
                                                                    : clipButtonNormalImage_);
    clipEndSetButtonImageView_->setImage(clipEndButtonSelected_ ? clipButtonSelectedImage_
                                                                : clipButtonNormalImage_);
}

void RingtoneMakerViewController::touchesMovedWithEvent(const ui::Touches& touches,
                                                        const std::shared_ptr<ui::Event>&) {
    // Only the first touch moves a marker.
    if (!touches.empty()) setClipWindowForTouchMove(touches.front()->locationInView(view().get()));
}

void RingtoneMakerViewController::touchesEndedWithEvent(const ui::Touches&,
                                                        const std::shared_ptr<ui::Event>&) {
    refreshTimeLabels();
    // A preview paused by the drag restarts from the new clip start, and play is called again
    // kPlayAgainDelay later under the name playAgain.
    if ((clipStartButtonSelected_ || clipEndButtonSelected_) && musicWasPlayingPreviously_) {
        musicWasPlayingPreviously_ = false;
        playFromClipStart();
        fnd::RunLoop::main().performAfterDelay(this, "playAgain", kPlayAgainDelay, [this] {
            if (audioPlayer_) audioPlayer_->play();
        });
    }
    clipStartButtonSelected_ = clipEndButtonSelected_ = false;
    clipStartSetButtonImageView_->setImage(clipButtonNormalImage_);
    clipEndSetButtonImageView_->setImage(clipButtonNormalImage_);
    stopAutomaticScrolling();
}

void RingtoneMakerViewController::scrollViewWillBeginDragging(ui::ScrollView&) {
    // Dragging the track while the preview plays puts the play line back at the band's start and
    // pauses, so the preview can restart when the drag ends.
    if (!audioPlayer_ || !audioPlayer_->playing()) return;
    const auto band = clipSelectedPortionImageView_->frame();
    clipPlayTimeMakerImageView_->setFrame({{band.origin.x, band.origin.y}, {1, band.height()}});
    pausePreview();
    musicWasPlayingPreviously_ = true;
}

void RingtoneMakerViewController::scrollViewDidScroll(ui::ScrollView&) {
    // Every scroll, whether by finger or by automatic scrolling, checks the window against the
    // song again and recomputes the times.
    keepWindowWithinSong(WindowChange::Track);
    refreshTimeLabels();
}

void RingtoneMakerViewController::scrollViewDidEndDraggingWillDecelerate(ui::ScrollView&,
                                                                         bool decelerate) {
    // A drag that ends with momentum returns here at once; only a drag that stops dead restarts
    // the preview.
    if (decelerate) return;
    refreshTimeLabels();
    if (musicWasPlayingPreviously_) {
        musicWasPlayingPreviously_ = false;
        playFromClipStart();
    }
}

// The song opens on a worker, as it may take long (see the audio player); only the answer to
// the last open started, for the song still chosen, is used. Until then Save waits: the window
// cannot yet be kept within a song of unknown length.
void RingtoneMakerViewController::loadSong() {
    if (!songFileItem_) return;
    // Any preview stops, and Save stays off until songOpened runs.
    view();
    stopPreview();
    saveButton_->setEnabled(false);
    const auto path = songFileItem_->getRealFilePath();
    songOpen_.start(
        [path] {
            return platform::media::AudioPlayer::initWithContentsOfURL(
                fnd::URL::fileURLWithPath(path));
        },
        [this, path](std::shared_ptr<platform::media::AudioPlayer> opened) {
            // Dropped when another song is chosen now.
            if (songFileItem_ && songFileItem_->getRealFilePath() == path)
                songOpened(std::move(opened));
        },
        "RingtoneSongOpen");
}

void RingtoneMakerViewController::songOpened(std::shared_ptr<platform::media::AudioPlayer> opened) {
    audioPlayer_ = std::move(opened);
    if (audioPlayer_) audioPlayer_->setDelegate(this);
    // A failed open gives a length of 0, which makes the track zero wide and leaves
    // keepWindowWithinSong doing nothing.
    songDuration_ = audioPlayer_ ? float(audioPlayer_->duration()) : 0;
    auto track = trackImageView_->frame();
    track.size.width = songDuration_ / kGraphWidthFactor;
    trackImageView_->setFrame(track);
    // The content is the track plus a kTrackStart margin on each side.
    trackGraphScrollView_->setContentSize({track.width() + 2 * kTrackStart, 0});
    // The window may have been moved before the song's length was known.
    keepWindowWithinSong(WindowChange::Window);
    refreshTimeLabels();
    saveButton_->setEnabled(true);
    playButton_->setSelected(false);
    // playWhenOpened_ is cleared either way; playback starts only if Play was pressed while the
    // song was opening and a player exists.
    if (!std::exchange(playWhenOpened_, false) || !audioPlayer_) return;
    clipCurrentPlayTimeLabel_->setText(minutesAndSeconds(audioPlayer_->currentTime()));
    playFromClipStart();
}

// Drops the player entirely, clearing its delegate first, so the next play opens the song again
// through loadSong.
void RingtoneMakerViewController::stopPreview() {
    playWhenOpened_ = false;
    if (playBackTimer_) playBackTimer_->invalidate();
    playBackTimer_.reset();
    if (audioPlayer_) {
        audioPlayer_->stop();
        audioPlayer_->setDelegate(nullptr);
    }
    audioPlayer_.reset();
    playButton_->setSelected(false);
    clipCurrentPlayTimeLabel_->setHidden(true);
}

// Keeps the player and its position, and also cancels a pending play-when-opened.
void RingtoneMakerViewController::pausePreview() {
    playWhenOpened_ = false;
    if (audioPlayer_) audioPlayer_->pause();
    playButton_->setSelected(false);
    clipCurrentPlayTimeLabel_->setHidden(true);
    if (playBackTimer_) playBackTimer_->invalidate();
    playBackTimer_.reset();
}

// Without the song open yet, it plays once open.
void RingtoneMakerViewController::playFromClipStart() {
    if (!audioPlayer_) {
        // Starts an open only if none is running, so repeated presses do not queue more opens; the
        // button shows as selected meanwhile, so a second press pauses.
        if (!songOpen_.isRunning()) loadSong();
        playWhenOpened_ = true;
        playButton_->setSelected(true);
        return;
    }
    clipCurrentPlayTimeLabel_->setHidden(false);
    if (playBackTimer_) playBackTimer_->invalidate();
    // A repeating timer fires every kPreviewTick seconds; the old timer is invalidated first, so
    // at most one runs.
    playBackTimer_ = fnd::RunLoop::main().scheduleTimer(
        kPreviewTick, true, [this](fnd::Timer&) { updateAudioTimeLine(); });
    // Playback always begins at the clip start, not where a pause left it.
    audioPlayer_->setCurrentTime(clipStartTime_);
    playButton_->setSelected(true);
    audioPlayer_->play();
}

void RingtoneMakerViewController::playButtonTapped() {
    // A pending play-when-opened counts as playing, so a tap then cancels it.
    if ((audioPlayer_ && audioPlayer_->playing()) || playWhenOpened_)
        pausePreview();
    else
        playFromClipStart();
}

void RingtoneMakerViewController::updateAudioTimeLine() {
    if (!audioPlayer_ || !audioPlayer_->playing()) return;
    const double t = audioPlayer_->currentTime();
    const auto band = clipSelectedPortionImageView_->frame();
    // At the clip end the preview pauses, and the line and the label are pinned to the end.
    if (t >= clipEndTime_) {
        pausePreview();
        clipPlayTimeMakerImageView_->setFrame(
            {{band.origin.x + band.width(), band.origin.y}, {1, band.height()}});
        clipCurrentPlayTimeLabel_->setText(minutesAndSeconds(clipEndTime_));
        return;
    }
    // Line x = band start + elapsed seconds / kGraphWidthFactor, the inverse of the mapping in
    // refreshTimeLabels.
    clipPlayTimeMakerImageView_->setFrame(
        {{band.origin.x + (t - clipStartTime_) / kGraphWidthFactor, band.origin.y},
         {1, band.height()}});
    clipCurrentPlayTimeLabel_->setText(minutesAndSeconds(t));
}

void RingtoneMakerViewController::audioPlayerDidFinishPlayingSuccessfully(
    platform::media::AudioPlayer&, bool) {
    playButton_->setSelected(false);
}

void RingtoneMakerViewController::setButtonsEnabled(bool enabled) {
    for (const auto& button : {helpButton_, playButton_, saveButton_}) button->setEnabled(enabled);
}

std::string RingtoneMakerViewController::documentsPathOf(const std::string& name) const {
    return fnd::stringByAppendingPathComponent(FileManager::getDocumentsFolderPath(), name);
}

void RingtoneMakerViewController::saveButtonTapped() {
    // The delegate hears of the start before the checks below, even when the device cannot encode
    // or no song is chosen.
    if (delegate_) delegate_->ringtoneMakerViewControllerWillStartConversion(*this);
    stopPreview();
    if (!AudioClipEncoder::AACConverterAvailable()) {
        std::make_shared<ui::AlertView>(
            ui::localizedString("Converting audio"),
            ui::localizedString("Couldn't convert audio: Not supported on this device"), nullptr,
            ui::localizedString("OK"))
            ->show();
        return;
    }
    if (!songFileItem_) return;
    const std::string documents = FileManager::getDocumentsFolderPath();
    // The name is the song's name without its extension plus " (Ringtone).m4r", so "Song.mp3"
    // gives "Song (Ringtone).m4r", passed with the documents folder to
    // getValidFileNameForFileNamePath.
    ringtoneFileName_ = FileManager::getValidFileNameForFileNamePath(
        fnd::formatString("%@ (Ringtone).m4r",
                          {fnd::stringByDeletingPathExtension(songFileItem_->name())}),
        documents);
    // The times are those last computed by refreshTimeLabels; the encoder itself caps the end at
    // kLongestClip past the start.
    encoder_ = AudioClipEncoder::initWithDelegateSourceDestinationStartTimeEndTime(
        this, songFileItem_->getRealFilePath(), documentsPathOf(ringtoneFileName_), clipStartTime_,
        clipEndTime_);
    setButtonsEnabled(false);
    // While this flag is set, Done asks before leaving, and a return to the foreground resumes the
    // encoder.
    UtilitiesManager::sharedInstance().setRingtoneCreationInProgress(true);
    encoder_->start();

    progressAlertView_ = ProgressIOSAlertView::create();
    progressAlertView_->setButtonTitles({ui::localizedString("Cancel")});
    progressAlertView_->setTitle(ui::localizedString("Creating Ringtone"));
    progressAlertView_->setUseMotionEffects(true);
    progressAlertView_->setOnButtonTouchUpInside([this](ui::CustomAlertView& dialog, long) {
        const auto keep = progressAlertView_;  // the dialog outlives its own handler
        // cancel returns only after the encoder's thread has stopped and guarantees that no report
        // follows, so dropping encoder_ afterwards is final.
        if (encoder_) encoder_->cancel();
        encoder_.reset();
        progressAlertView_.reset();
        UtilitiesManager::sharedInstance().setRingtoneCreationInProgress(false);
        setButtonsEnabled(true);
        dialog.close();
    });
    progressAlertView_->show();
}

void RingtoneMakerViewController::AudioClipEncoderDidMakeProgress(AudioClipEncoder&,
                                                                  float fraction) {
    // Progress arriving after the dialog is gone is ignored; both bars show the same fraction.
    if (!progressAlertView_) return;
    progressAlertView_->setCurrentStatusProgress(fraction);
    progressAlertView_->setTotalStatusProgress(fraction);
}

void RingtoneMakerViewController::endEncoding() {
    encoder_.reset();
    UtilitiesManager::sharedInstance().setRingtoneCreationInProgress(false);
    if (progressAlertView_) progressAlertView_->dismiss();
    progressAlertView_.reset();
    setButtonsEnabled(true);
}

void RingtoneMakerViewController::AudioClipEncoderDidFinishConversion(AudioClipEncoder&) {
    endEncoding();
    fnd::NotificationCenter::defaultCenter().postNotificationName(
        kFileAddedNotification, fnd::Value(fnd::Value::Array{fnd::Value(""), fnd::Value(""),
                                                             fnd::Value(ringtoneFileName_)}));
    // This controller is the alert's delegate, so choosing Reveal reaches
    // alertViewDidDismissWithButtonIndex.
    std::make_shared<ui::AlertView>(
        ui::localizedString("Info"),
        fnd::formatString(
            ui::localizedString("Ringtone \"%@\" was created successfully in the root "
                                "folder (i.e \"Files\" folder)."),
            {ringtoneFileName_}),
        this, ui::localizedString("OK"), std::vector<std::string>{ui::localizedString("Reveal")})
        ->show();
    SettingsManager::logEvent("Ringtone Created");
}

void RingtoneMakerViewController::AudioClipEncoderDidFailWithError(AudioClipEncoder&,
                                                                   const fnd::Error& error) {
    encoder_.reset();
    std::make_shared<ui::AlertView>(
        ui::localizedString("Converting audio"),
        fnd::formatString(ui::localizedString("Couldn't convert audio: %@"),
                          {error.localizedDescription}),
        nullptr, ui::localizedString("OK"))
        ->show();
    endEncoding();
}

void RingtoneMakerViewController::alertViewDidDismissWithButtonIndex(ui::AlertView& alert,
                                                                     long index) {
    // A negative index means no button; titles are compared after localization, the same way they
    // were made.
    if (index < 0) return;
    const std::string title = alert.buttonTitleAtIndex(index);
    if (title == ui::localizedString("Reveal")) {
        if (delegate_)
            delegate_->ringtoneMakerViewControllerRevealFile(*this,
                                                             documentsPathOf(ringtoneFileName_));
    } else if (title == ui::localizedString("YES")) {
        // YES comes from Done's warning; without an encoder this returns and the screen stays.
        if (!encoder_) return;
        encoder_->cancel();
        encoder_.reset();
        if (progressAlertView_) progressAlertView_->dismiss();
        progressAlertView_.reset();
        setButtonsEnabled(true);
        goToParentView();
    }
}

void RingtoneMakerViewController::doneBarButtonTapped() {
    // While an encoding runs, Done asks first, and the answer arrives in
    // alertViewDidDismissWithButtonIndex.
    if (UtilitiesManager::sharedInstance().isRingtoneCreationInProgress()) {
        std::make_shared<ui::AlertView>(
            ui::localizedString("Warning"),
            ui::localizedString(
                "Ringtone Creation in progress, do you want to cancel it and go back"),
            this, ui::localizedString("NO"), std::vector<std::string>{ui::localizedString("YES")})
            ->show();
        return;
    }
    goToParentView();
}

// Cancels and forgets any encoder, whose cancel removes a partly made clip, stops the preview and
// leaves closing the screen to the delegate.
void RingtoneMakerViewController::goToParentView() {
    UtilitiesManager::sharedInstance().setRingtoneCreationInProgress(false);
    if (encoder_) encoder_->cancel();
    encoder_.reset();
    ringtoneFileName_.clear();
    stopPreview();
    if (delegate_) delegate_->doneButtonTappedForRingtoneMakerViewController(*this);
}

void RingtoneMakerViewController::helpButtonTapped() {
    if (delegate_) delegate_->helpButtonTappedForRingtoneMakerViewController(*this);
}

void RingtoneMakerViewController::beginInterruption() {
    // Audio interruptions pause and resume the encoder's thread, which waits between buffers.
    if (encoder_) encoder_->interrupt();
}

void RingtoneMakerViewController::endInterruptionWithFlags(unsigned) {
    if (encoder_) encoder_->resume();
}

void RingtoneMakerViewController::applicationWillEnterForeground() {
    // Resumes an encoding left paused by an interruption when the app returns to the foreground.
    if (UtilitiesManager::sharedInstance().isRingtoneCreationInProgress() && encoder_)
        encoder_->resume();
}

}  // namespace corvanella
