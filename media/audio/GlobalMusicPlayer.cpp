/*
 * Keeps a mini player bar in one of two forms: expanded across its parent, or collapsed to the
 * width of the action control. While collapsed and playing, it turns an equalizer icon. make()
 * adds the subviews and schedules initialize(), which collapses the bar and schedules
 * initialize_lazy() to set a placeholder title and apply the bar setting. The show and hide
 * methods move the views between the forms; the bar's own frame widens before expanding and
 * narrows only once collapsing finishes. The delayed calls and the equalizer timer hold this as a
 * raw pointer, so the destructor cancels both.
 */
#include "media/audio/GlobalMusicPlayer.h"

#include <initializer_list>

#include "core/names/SettingsKeys.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Screen.h"

namespace corvanella {

namespace {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

// Delays in seconds: initialize runs 0.1 s after make() and initialize_lazy 0.5 s after that, so
// 0.6 s in all. Expanding and collapsing take 0.3 s, the collapse fade 0.1 s, and each equalizer
// frame shows for 0.2 s.
constexpr double kInitializeDelay = 0.1;
constexpr double kInitializeLazyDelay = 0.5;
constexpr double kFormAnimationDuration = 0.3;
constexpr double kHideFadeDuration = 0.1;
constexpr double kEqualizerStep = 0.2;
// The interface file's sizes: the collapsed bar is as wide as the action control; expanded,
// the control is 15 points wider and the next control follows it, then the title.
constexpr double kCollapsedActionWidth = 44;
constexpr double kActionWidthChange = 15;
// The next control starts where the widened action control ends: 44 + 15 = 59.
constexpr double kNextButtonX = kCollapsedActionWidth + kActionWidthChange;
constexpr double kNextButtonWidth = 36;
constexpr double kProgressMarker = kNextButtonX + kNextButtonWidth;  // 95
constexpr double kCloseButtonWidth = 30;
constexpr double kTimeLabelWidth = 50;
constexpr double kActionImageSide = 30;

bool musicBarOn() {
    return fnd::UserDefaults::standardUserDefaults().boolForKey(kMusicBarKey);
}

ui::Rect withX(ui::Rect frame, double x) {
    frame.origin.x = x;
    return frame;
}

ui::Rect withWidth(ui::Rect frame, double width) {
    frame.size.width = width;
    return frame;
}

std::shared_ptr<ui::Button> controlWithLabel(const ui::Rect& frame, const char* label) {
    auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom, frame);
    button->setAccessibilityLabel(label);
    return button;
}

}  // namespace

std::shared_ptr<GlobalMusicPlayer> GlobalMusicPlayer::make() {
    auto bar = std::make_shared<GlobalMusicPlayer>(PrivateTag{});
    // The background is added first so it lies beneath every other view.
    for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{
             bar->backgroundImageView_, bar->actionImageView_, bar->actionButton_, bar->nextButton_,
             bar->titleLabel_, bar->timeLabel_, bar->progressBackgroundView_, bar->homeButton_,
             bar->closeButton_})
        bar->addSubview(view);
    bar->progressBackgroundView_->addSubview(bar->progressValueView_);
    // The delayed call carries the raw pointer, not the shared one, so it does not keep the bar
    // alive; the destructor cancels it by the same target.
    fnd::RunLoop::main().performAfterDelay(bar.get(), "initialize", kInitializeDelay,
                                           [raw = bar.get()] { raw->initialize(); });
    return bar;
}

// The bar starts full screen width, hidden and expanded (isMaximizedFlag_ starts true, action
// control 59 wide), so initialize() can collapse it through the normal hide path.
GlobalMusicPlayer::GlobalMusicPlayer(PrivateTag)
    : View({{0, 0}, {ui::Screen::mainScreen().bounds().width(), kBarHeight}}) {
    const double width = frame().width();
    backgroundImageView_ = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, {width, kBarHeight}});
    backgroundImageView_->setBackgroundColor(ui::Color::colorWithWhiteAlpha(0.1, 0.9));
    // Centres the 30-point icon in the 59-point expanded action area: x = (59 - 30) / 2 = 14.5, y
    // = (44 - 30) / 2 = 7. Each form change then shifts it by 5 points.
    actionImageView_ = std::make_shared<ui::ImageView>(
        ui::Rect{{(kNextButtonX - kActionImageSide) / 2, (kBarHeight - kActionImageSide) / 2},
                 {kActionImageSide, kActionImageSide}});
    actionButton_ = controlWithLabel({{0, 0}, {kNextButtonX, kBarHeight}}, "Play");
    nextButton_ =
        controlWithLabel({{kNextButtonX, 0}, {kNextButtonWidth, kBarHeight}}, "Open Player");
    closeButton_ = controlWithLabel(
        {{width - kCloseButtonWidth, 0}, {kCloseButtonWidth, kBarHeight}}, "Collapse Player");
    // The time label sits just left of the close control, e.g. x = 320 - 30 - 50 = 240 on a
    // 320-point screen; resize() sizes the title up to it.
    timeLabel_ = std::make_shared<ui::Label>(
        ui::Rect{{width - kCloseButtonWidth - kTimeLabelWidth, 2}, {kTimeLabelWidth, 24}});
    timeLabel_->setAutoresizingMask(ui::kViewAutoresizingFlexibleLeftMargin);
    timeLabel_->setTextAlignment(ui::TextAlignment::Right);
    // The title, progress track and home control start at x 95 with a placeholder width of 100;
    // resize() sets their real width.
    titleLabel_ = std::make_shared<ui::Label>(ui::Rect{{kProgressMarker, 2}, {100, 24}});
    progressBackgroundView_ = std::make_shared<ui::View>(ui::Rect{{kProgressMarker, 32}, {100, 4}});
    progressBackgroundView_->setBackgroundColor(ui::Color::darkGrayColor());
    progressValueView_ = std::make_shared<ui::View>(ui::Rect{{0, 0}, {0, 4}});
    progressValueView_->setBackgroundColor(ui::Color::whiteColor());
    homeButton_ = controlWithLabel({{kProgressMarker, 0}, {100, kBarHeight}}, "Now Playing");

    playImage_ = ui::Image::imageNamed("mp_playicon.png");
    pauseImage_ = ui::Image::imageNamed("mp_pauseicon.png");
    equalizerImage1_ = ui::Image::imageNamed("mp_eq1.png");
    equalizerImage2_ = ui::Image::imageNamed("mp_eq2.png");
    equalizerImage3_ = ui::Image::imageNamed("mp_eq3.png");

    actionButton_->addTargetActionForControlEvents(
        this, [this](ui::Control& c) { playButtonTapped(c); }, ui::kControlEventTouchUpInside);
    for (const auto& open : {nextButton_, homeButton_})
        open->addTargetActionForControlEvents(
            this, [this](ui::Control& c) { homeButtonTapped(c); }, ui::kControlEventTouchUpInside);
    closeButton_->addTargetActionForControlEvents(
        this, [this](ui::Control& c) { closeButtonTapped(c); }, ui::kControlEventTouchUpInside);
    setHidden(true);
}

GlobalMusicPlayer::~GlobalMusicPlayer() {
    // Cancels the delayed initialize calls and stops the equalizer timer, since their callbacks
    // hold this raw.
    fnd::RunLoop::main().cancelPreviousPerformRequests(this);
    stopEqualizerAnimation();
}

// --- Set-up ---

void GlobalMusicPlayer::initialize() {
    // Must be set before resize(), which lays out the title, track and home control from this x.
    progress_x_marker_ = float(kProgressMarker);
    // Not animated: collapses at once, narrowing the bar to the 44-point action control.
    hidePlayerWithAnimation(false);
    resize();
    fnd::RunLoop::main().performAfterDelay(this, "initialize_lazy", kInitializeLazyDelay,
                                           [this] { initialize_lazy(); });
}

void GlobalMusicPlayer::initialize_lazy() {
    // A title the player wrote before this ran is kept; only an empty one gets the placeholder and
    // the paused state.
    if (titleLabel_->text().empty()) {
        titleLabel_->setText("No song selected");
        setPlayingState(kPaused);
    }
    setHidden(!musicBarOn());
}

// --- State the player writes ---

void GlobalMusicPlayer::setMusicBarShown(bool shown) {
    if (!shown) {
        setHidden(true);
        return;
    }
    // A bar with no play state yet (0) is shown as paused.
    const int state = playState() == 0 ? kPaused : playState();
    // Collapses first, without animation, so the bar reappears in its small form; this does
    // nothing if it is already collapsed.
    hidePlayerWithAnimation(false);
    setHidden(false);
    setPlayingState(state);
}

void GlobalMusicPlayer::setPlayingState(int state) {
    // Any other value is stored as 0, e.g. 7 becomes 0; while collapsed, a 0 state only resets the
    // icon to the first equalizer frame.
    const int stored = state == kPlaying || state == kPaused || state == kStopped ? state : 0;
    actionButton_->setAccessibilityLabel(stored == kPlaying ? "Pause" : "Play");
    // With the setting off the state is still recorded, so showing the bar later uses it, but no
    // image changes.
    if (!musicBarOn()) {
        stopEqualizerAnimation();
        playState_ = stored;
        return;
    }
    playState_ = stored;
    // The expanded form shows a play or pause icon, never the equalizer.
    if (isMaximizedFlag_) {
        stopEqualizerAnimation();
        actionImageView_->setImage(stored == kPlaying ? pauseImage_ : playImage_);
        return;
    }
    // In the collapsed form every accepted state first resets the icon to the first frame; a
    // stopped state also hides the whole bar.
    actionImageView_->setImage(equalizerImage1_);
    if (stored == kStopped)
        setHidden(true);
    else if (stored == kPaused)
        stopEqualizerAnimation();
    else if (stored == kPlaying)
        startEqualizerAnimation();
}

void GlobalMusicPlayer::setSongProgress(float progress) {
    progressValue_ = progress;
    // Fills the track by the fraction: a 140-point track at progress 0.25 gets a 35-point fill.
    progressValueView_->setFrame(withWidth(progressValueView_->frame(),
                                           progressBackgroundView_->frame().width() * progress));
}

void GlobalMusicPlayer::setNewFrame(const ui::Rect& frame) {
    // When collapsed, only the new origin and height are taken; the width stays the action
    // control's, e.g. 44.
    setFrame(isMaximizedFlag_ ? frame : withWidth(frame, actionButton_->frame().width()));
}

void GlobalMusicPlayer::resize() {
    // The title column runs from progress_x_marker_ to 5 points before the time label: 240 - 95 -
    // 5 = 140 on a 320-point bar.
    const double width = timeLabel_->frame().minX() - progress_x_marker_ - 5;
    titleLabel_->setFrame(withWidth(withX(titleLabel_->frame(), progress_x_marker_), width));
    progressBackgroundView_->setFrame(
        withWidth(withX(progressBackgroundView_->frame(), progress_x_marker_), width));
    homeButton_->setFrame(withWidth(withX(homeButton_->frame(), progress_x_marker_), width));
    // The fill is recomputed from the stored progress so it keeps its fraction of the new width.
    progressValueView_->setFrame(
        withWidth(withX(progressValueView_->frame(), 0), width * progressValue_));
    closeButton_->setFrame(
        withX(closeButton_->frame(), frame().width() - closeButton_->frame().width()));
}

// --- The two forms ---

void GlobalMusicPlayer::showPlayerWithAnimation(bool animated) {
    // With the setting off the bar never expands; the call only stops the equalizer.
    if (!musicBarOn()) {
        stopEqualizerAnimation();
        return;
    }
    // Returning when already expanded keeps repeated taps from widening the action control by
    // another 15 points.
    if (isMaximizedFlag_) return;
    isMaximizedFlag_ = true;
    stopEqualizerAnimation();
    actionImageView_->setImage(playState_ == kPlaying ? pauseImage_ : playImage_);
    backgroundImageView_->setAlpha(0.2);
    const auto parent = superview();
    // Widens the bar to its parent, or to the screen when it has none, before the subviews expand
    // into it.
    const double fullWidth =
        parent ? parent->bounds().width() : ui::Screen::mainScreen().bounds().width();
    setFrame(withWidth(frame(), fullWidth));
    const auto expand = [this] {
        closeButton_->setAlpha(1);
        const ui::Rect background = backgroundImageView_->frame();
        backgroundImageView_->setFrame(
            {{0, background.minY()}, {frame().width(), background.height()}});
        backgroundImageView_->setAlpha(1);
        actionImageView_->setFrame(
            withX(actionImageView_->frame(), actionImageView_->frame().minX() + 5));
        // Brings the next control back from x -36, where the collapse left it, to x 59.
        nextButton_->setFrame(withX(nextButton_->frame(), kNextButtonX));
        nextButton_->setAlpha(1);
    };
    if (animated) {
        // showAnimationWillStart(true) opens its own animation block inside this one, so the
        // action control grows alongside the rest.
        ui::View::animateWithDuration(kFormAnimationDuration, [&] {
            showAnimationWillStart(true);
            expand();
        });
    } else {
        // Without animation the same changes apply at once, in the order expand, then grow.
        expand();
        showAnimationWillStart(false);
    }
    resize();
}

void GlobalMusicPlayer::showAnimationWillStart(bool animated) {
    const auto grow = [this] {
        actionButton_->setFrame(
            withWidth(actionButton_->frame(), actionButton_->frame().width() + kActionWidthChange));
        for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{
                 actionButton_, titleLabel_, timeLabel_, progressBackgroundView_,
                 progressValueView_, homeButton_})
            view->setAlpha(1);
    };
    if (animated)
        ui::View::animateWithDuration(kFormAnimationDuration, grow);
    else
        grow();
}

void GlobalMusicPlayer::hidePlayerWithAnimation(bool animated) {
    // Returning when already collapsed keeps the action control from shrinking twice.
    if (!isMaximizedFlag_) return;
    isMaximizedFlag_ = false;
    const auto collapse = [this] {
        closeButton_->setAlpha(0);
        backgroundImageView_->setFrame(withWidth(backgroundImageView_->frame(), 0));
        backgroundImageView_->setAlpha(0);
        actionImageView_->setFrame(
            withX(actionImageView_->frame(), actionImageView_->frame().minX() - 5));
        // Parks the next control just off the left edge, at x -36 for its 36-point width.
        nextButton_->setFrame(withX(nextButton_->frame(), -nextButton_->frame().width()));
        nextButton_->setAlpha(0);
    };
    if (animated) {
        // The 0.1 s fade and shrink start before the 0.3 s collapse, whose completion narrows the
        // bar.
        hideAnimationWillStart(true);
        ui::View::animateWithDuration(kFormAnimationDuration, collapse,
                                      [this](bool) { hideAnimationFinished(); });
    } else {
        // Without animation the same three steps run in order, ending with the frame narrowed to
        // the 44-point control.
        collapse();
        hideAnimationWillStart(false);
        hideAnimationFinished();
    }
}

void GlobalMusicPlayer::hideAnimationWillStart(bool animated) {
    // The open-player control lies beyond the small bar: it goes with the title it covers.
    const auto shrink = [this] {
        // Takes back the 15 points showAnimationWillStart added, from 59 to 44, and dims the
        // control to half.
        actionButton_->setFrame(
            withWidth(actionButton_->frame(), actionButton_->frame().width() - kActionWidthChange));
        actionButton_->setAlpha(0.5);
        for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{
                 titleLabel_, timeLabel_, progressBackgroundView_, progressValueView_, homeButton_})
            view->setAlpha(0);
    };
    if (animated)
        ui::View::animateWithDuration(kHideFadeDuration, shrink);
    else
        shrink();
}

void GlobalMusicPlayer::hideAnimationFinished() {
    // The bar narrows only now, to the action control's width (e.g. 44), after the collapse has
    // played out in the wider frame.
    setFrame(withWidth(frame(), actionButton_->frame().width()));
    actionImageView_->setImage(equalizerImage1_);
    // The equalizer turns again only while playing; paused leaves the first frame showing.
    if (playState_ == kPlaying) startEqualizerAnimation();
}

// --- Controls ---

// A tap on the collapsed bar only expands it.
void GlobalMusicPlayer::playButtonTapped(ui::Control& sender) {
    // The delegate hears the tap only in expanded form; showPlayerWithAnimation then returns early
    // because the bar is already expanded.
    if (isMaximizedFlag_ && delegate_) delegate_->globalMusicPlayerPlayButtonTapped(*this, sender);
    showPlayerWithAnimation(true);
}

void GlobalMusicPlayer::homeButtonTapped(ui::Control& sender) {
    // The next and home controls both land here; with no delegate the tap does nothing.
    if (delegate_) delegate_->globalMusicPlayerHomeButtonTapped(*this, sender);
}

void GlobalMusicPlayer::closeButtonTapped(ui::Control&) {
    hidePlayerWithAnimation(true);
}

// --- The equalizer ---

void GlobalMusicPlayer::startEqualizerAnimation() {
    // Drops any running timer first, so repeated starts leave a single timer.
    stopEqualizerAnimation();
    animationTimer_ = fnd::RunLoop::main().scheduleTimer(
        kEqualizerStep, true, [this](fnd::Timer&) { animateEqualizer(); });
}

void GlobalMusicPlayer::stopEqualizerAnimation() {
    if (animationTimer_) animationTimer_->invalidate();
    animationTimer_.reset();
}

void GlobalMusicPlayer::animateEqualizer() {
    const auto& shown = actionImageView_->image();
    // Cycles 1 → 2 → 3 → 1; any other image, such as the play icon, goes to frame 1.
    actionImageView_->setImage(shown == equalizerImage1_   ? equalizerImage2_
                               : shown == equalizerImage2_ ? equalizerImage3_
                                                           : equalizerImage1_);
}

}  // namespace corvanella
