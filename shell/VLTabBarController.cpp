/*
 * Keeps the content area and the floating mini player bar laid out around a tab bar that can slide
 * out of view, and answers rotation queries by the stored orientation lock. viewDidLoad records
 * the content container and its frame. hideTabBarAnimated slides the bar and marks a layout as
 * pending; selectedIndexChanged then runs layOutContainer on the main run loop, which sizes the
 * container from the view and tab bar frames. Every placement of the mini player bar goes through
 * relocateGlobalViewContoller, measured from the tab bar's top. desiredFrame_,
 * containerLayoutPending_ and tabBarHidden_ are shared by these steps.
 */
#include "shell/VLTabBarController.h"

#include "core/names/SettingsKeys.h"
#include "core/util/UtilitiesManager.h"
#include "filemanager/FileUtilsManager.h"
#include "media/audio/AudioPlayerViewController.h"
#include "media/audio/GlobalMusicPlayer.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/NavigationController.h"

namespace corvanella {

namespace {

using platform::fnd::RunLoop;
using platform::fnd::UserDefaults;
using platform::ui::InterfaceOrientation;
using platform::ui::Rect;

// One name for scheduling and cancelling, so a burst of rotation queries leads to one relocation,
// 0.1 s after the last.
constexpr const char* kRelocateAfterRotation = "shouldAutorotateToInterfaceOrientationAfterDelay";

}  // namespace

void VLTabBarController::viewDidLoad() {
    TabBarController::viewDidLoad();
    // The loop does not stop early: with several subviews that are not the tab bar, the last one
    // becomes the container.
    for (const auto& subview : view()->subviews()) {
        if (dynamic_cast<platform::ui::TabBar*>(subview.get())) continue;
        viewsContainer_ = subview;
        desiredFrame_ = subview->frame();
    }
    tabBar()->setTranslucent(false);
    moreNavigationController()->navigationBar()->setTranslucent(false);
    view()->setBackgroundColor(platform::ui::Color::whiteColor());
}

void VLTabBarController::viewDidLayoutSubviews() {
    TabBarController::viewDidLayoutSubviews();
    if (UtilitiesManager::sharedInstance().isIOS_7() && viewsContainer_) {
        // On iOS 7 only. A width other than desiredFrame_'s triggers a fresh layout while the bar
        // is hidden, and is left alone while the bar is shown.
        if (viewsContainer_->frame().width() != desiredFrame_.width()) {
            if (tabBarHidden_) {
                containerLayoutPending_ = true;
                selectedIndexChanged();
            }
        } else {
            viewsContainer_->setFrame(desiredFrame_);
            // Applied once; the next pass with the tab bar away computes a new frame.
            desiredFrame_.size.width = 0;
        }
    }
    // After every layout, the selected screen is given the current orientation.
    if (const auto selected = selectedViewController())
        _shouldAutorotateToInterfaceOrientation(*selected, interfaceOrientation());
}

void VLTabBarController::viewWillAppear(bool animated) {
    TabBarController::viewWillAppear(animated);
    // Added on every appearance, then placed and resized below.
    if (const auto bar = FileUtilsManager::sharedInstance().globalMusicPlayer())
        view()->addSubview(bar);
    // In place from the first screen on, not only from the first tab change.
    relocateGlobalViewContoller(true);
}

bool VLTabBarController::shouldAutorotateToInterfaceOrientation(
    InterfaceOrientation orientation) const {
    auto& loop = RunLoop::main();
    loop.cancelPreviousPerformRequests(this, kRelocateAfterRotation);
    // The platform asks through a const query; the delayed step is the controller's own.
    const auto self = std::static_pointer_cast<VLTabBarController>(
        std::const_pointer_cast<platform::ui::Responder>(shared_from_this()));
    loop.performAfterDelay(this, kRelocateAfterRotation, 0.1,
                           [self] { self->shouldAutorotateToInterfaceOrientationAfterDelay(); });
    // Lock 1 admits portrait either way up, and 2 either landscape side. Any other value admits
    // every orientation.
    switch (UserDefaults::standardUserDefaults().integerForKey(kOrientationLockKey)) {
        case 1:
            return orientation == InterfaceOrientation::Portrait ||
                   orientation == InterfaceOrientation::PortraitUpsideDown;
        case 2:
            return platform::ui::isLandscape(orientation);
        default:
            return true;
    }
}

void VLTabBarController::shouldAutorotateToInterfaceOrientationAfterDelay() {
    if (isViewLoaded()) relocateGlobalViewContoller(true);
}

void VLTabBarController::selectedIndexChanged() {
    // postAndWait makes the container layout finish on the main run loop before the bar is moved.
    RunLoop::main().postAndWait([this] { layOutContainer(); });
    // While the audio player screen is visible, the bar is neither shown nor moved.
    if (audioPlayerViewController_ && audioPlayerViewController_->viewIsVisible()) return;
    const auto bar = FileUtilsManager::sharedInstance().globalMusicPlayer();
    // Only shows the bar when the music bar setting is on; it never hides it here.
    if (bar && UserDefaults::standardUserDefaults().boolForKey(kMusicBarKey)) bar->setHidden(false);
    relocateGlobalViewContoller(false);
}

// The content area ends where the tab bar begins, at the window's bottom while the bar is away:
// a screen's own bottom toolbar stays on the screen in full screen.
void VLTabBarController::layOutContainer() {
    if (!containerLayoutPending_) return;
    const Rect frame = view()->frame();
    const Rect bar = tabBar()->frame();
    // With a 568-point view and a 49-point tab bar, the container is 519 high with the bar shown
    // and 568 with it hidden.
    const double height = tabBarHidden_ ? frame.height() : frame.height() - bar.height();
    desiredFrame_ = {{0, 0}, {frame.width(), height}};
    if (viewsContainer_) viewsContainer_->setFrame(desiredFrame_);
    relocateGlobalViewContoller(false);
    containerLayoutPending_ = false;
}

void VLTabBarController::hideTabBarAnimated(bool hide, bool animated) {
    // Asking for the current state does nothing, so no layout is queued.
    if (hide == tabBarHidden_) return;
    tabBarHidden_ = hide;
    const auto slide = [this, hide] {
        const Rect frame = view()->frame();
        Rect bar = tabBar()->frame();
        // Hidden, the bar sits just below the view (y 568 for a 568-high view); shown, its bottom
        // meets the view's (y 519 with a 49-high bar).
        bar.origin.y = hide ? frame.height() : frame.height() - bar.height();
        tabBar()->setFrame(bar);
        containerLayoutPending_ = true;
        selectedIndexChanged();
    };
    if (animated)
        platform::ui::View::animateWithDuration(kTabBarSlideDuration, slide);
    else
        slide();
    if (const auto selected = selectedViewController())
        _shouldAutorotateToInterfaceOrientation(*selected, interfaceOrientation());
}

void VLTabBarController::relocateGlobalViewContoller(bool resize) {
    const auto bar = FileUtilsManager::sharedInstance().globalMusicPlayer();
    if (!bar) return;
    double decrement = 0;
    // A selected screen implementing GlobalMusicPlayerViewDecrement lifts the bar by its value.
    // Tab bar top 519, bar height 44 and decrement 30 give y 445; with the tab bar hidden at 568,
    // y is 524 less the decrement.
    if (const auto* lifting =
            dynamic_cast<const GlobalMusicPlayerViewDecrement*>(selectedViewController().get()))
        decrement = lifting->decrementValueForGlobalMusicPlayerView();
    const double barHeight = bar->frame().height();
    bar->setNewFrame({{0, tabBar()->frame().minY() - barHeight - decrement},
                      {view()->frame().width(), barHeight}});
    if (resize) bar->resize();
}

}  // namespace corvanella
