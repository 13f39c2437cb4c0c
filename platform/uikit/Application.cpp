/*
 * The application's state machine lives here. launch, activate, resignActive, enterBackground,
 * enterForeground and terminate each change the state, call the delegate, then post the matching
 * notification. Early returns turn repeated transitions into no-ops. Entering the background
 * schedules a one-shot expiry on the main run loop, and leaving the background or terminating
 * cancels it, with those writes under backgroundMutex_ for the background-task callers on other
 * threads. The simulate entry points wrap their delegate call in beginForeground and activate when
 * the application was in the background. Rotation asks the topmost controller and the delegate for
 * an allowed mask before turning the key window.
 */
#include "platform/uikit/Application.h"

#include <algorithm>

#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Nib.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"

namespace platform::ui {

Application& Application::sharedApplication() {
    static Application application;
    return application;
}

// The window is also recorded in the list. Expired entries are pruned first, so the list keeps no
// dead pointers and no duplicates.
void Application::setKeyWindow(const std::shared_ptr<Window>& window) {
    keyWindow_ = window;
    std::erase_if(windows_, [](const auto& w) { return w.expired(); });
    const bool known = std::any_of(windows_.begin(), windows_.end(),
                                   [&](const auto& w) { return w.lock() == window; });
    if (!known) windows_.push_back(window);
}

// windows_ holds weak references, so only windows still owned elsewhere are returned.
std::vector<std::shared_ptr<Window>> Application::windows() const {
    std::vector<std::shared_ptr<Window>> live;
    for (const auto& w : windows_)
        if (auto window = w.lock()) live.push_back(std::move(window));
    return live;
}

bool Application::startWithMainInterfaceFile(const std::string& name,
                                             const fnd::Value::Dictionary& launchOptions) {
    // The interface file is loaded with this application as owner before launching, so whatever
    // delegate it sets is in place for didFinishLaunching.
    Nib::load(name, this);
    return launch(launchOptions);
}

void Application::post(const char* notification) {
    fnd::NotificationCenter::defaultCenter().postNotificationName(notification);
}

bool Application::launch(const fnd::Value::Dictionary& launchOptions) {
    state_ = ApplicationState::Inactive;
    terminated_ = false;
    // With no delegate, launch reports success.
    const bool answer =
        delegate_ ? delegate_->applicationDidFinishLaunchingWithOptions(*this, launchOptions)
                  : true;
    // Activation follows even when the delegate answers false.
    activate();
    return answer;
}

void Application::activate() {
    // This guard keeps didBecomeActive from being sent twice in a row.
    if (state_ == ApplicationState::Active) return;
    state_ = ApplicationState::Active;
    if (delegate_) delegate_->applicationDidBecomeActive(*this);
    post(kApplicationDidBecomeActiveNotification);
}

void Application::resignActive() {
    if (state_ != ApplicationState::Active) return;
    state_ = ApplicationState::Inactive;
    if (delegate_) delegate_->applicationWillResignActive(*this);
    post(kApplicationWillResignActiveNotification);
}

void Application::enterBackground() {
    if (state_ == ApplicationState::Background) return;
    // From active this sends willResignActive before didEnterBackground; from inactive it returns
    // at once.
    resignActive();
    {
        std::lock_guard lock(backgroundMutex_);
        state_ = ApplicationState::Background;
        // This marks the start from which the granted seconds are counted down on the run loop's
        // clock.
        backgroundEnteredAt_ = fnd::RunLoop::main().now();
        // The expiry fires after grantedBackgroundTime_ seconds unless beginForeground or
        // terminate cancels it first.
        backgroundExpiry_ = fnd::RunLoop::main().performBlockAfterDelay(
            grantedBackgroundTime_, [this] { backgroundTimeExpired(); });
    }
    if (delegate_) delegate_->applicationDidEnterBackground(*this);
    post(kApplicationDidEnterBackgroundNotification);
}

void Application::beginForeground() {
    {
        std::lock_guard lock(backgroundMutex_);
        // The state goes to Inactive, not Active, because the callers run activate() after
        // willEnterForeground.
        state_ = ApplicationState::Inactive;
        backgroundEnteredAt_.reset();
        if (backgroundExpiry_) backgroundExpiry_->cancel();
        backgroundExpiry_.reset();
    }
    if (delegate_) delegate_->applicationWillEnterForeground(*this);
    post(kApplicationWillEnterForegroundNotification);
}

void Application::enterForeground() {
    // Only a background application enters the foreground; from active or inactive nothing
    // happens.
    if (state_ != ApplicationState::Background) return;
    beginForeground();
    activate();
}

void Application::terminate() {
    // The flag is set before the delegate call, so hasTerminated is already true inside
    // applicationWillTerminate. state_ itself is left as it was.
    terminated_ = true;
    {
        std::lock_guard lock(backgroundMutex_);
        if (backgroundExpiry_) backgroundExpiry_->cancel();
        backgroundExpiry_.reset();
    }
    if (delegate_) delegate_->applicationWillTerminate(*this);
    post(kApplicationWillTerminateNotification);
}

bool Application::simulateOpenURL(const std::string& url, const std::string& sourceApplication,
                                  const fnd::Value& annotation) {
    // The state is read before the delegate call, so activation follows only when the hand-over
    // woke a background application.
    const bool fromBackground = state_ == ApplicationState::Background;
    if (fromBackground) beginForeground();
    // Without a delegate the URL is refused.
    const bool answer = delegate_ && delegate_->applicationOpenURLSourceApplicationAnnotation(
                                         *this, url, sourceApplication, annotation);
    if (fromBackground) activate();
    return answer;
}

void Application::simulateLocalNotificationTap(const LocalNotification& notification) {
    // Every equal notification leaves the presented list before the delegate hears of the tap.
    std::erase(presentedLocalNotifications_, notification);
    const bool fromBackground = state_ == ApplicationState::Background;
    if (fromBackground) beginForeground();
    if (delegate_) delegate_->applicationDidReceiveLocalNotification(*this, notification);
    if (fromBackground) activate();
}

void Application::simulateRemoteNotification(const fnd::Value::Dictionary& userInfo) {
    const bool fromBackground = state_ == ApplicationState::Background;
    if (fromBackground) beginForeground();
    if (delegate_) delegate_->applicationDidReceiveRemoteNotification(*this, userInfo);
    if (fromBackground) activate();
}

void Application::simulateMemoryWarning() {
    if (delegate_) delegate_->applicationDidReceiveMemoryWarning(*this);
    post(kApplicationDidReceiveMemoryWarningNotification);
}

bool Application::simulateRemoteControlEvent(EventSubtype subtype) {
    const auto window = keyWindow();
    // With no key window, or while not receiving, the event is dropped and false is returned.
    if (!receivingRemoteControlEvents_ || !window) return false;
    const auto event =
        std::make_shared<Event>(EventType::RemoteControl, subtype, fnd::RunLoop::main().now());
    const auto firstResponder = window->firstResponder();
    // When nothing is first responder, the key window itself gets the event.
    Responder& receiver = firstResponder ? *firstResponder : static_cast<Responder&>(*window);
    receiver.remoteControlReceivedWithEvent(event);
    return true;
}

bool Application::canOpenURL(const std::string& url) const {
    // Any text with a colon after at least one character passes: "tel:123" yes, ":abc" (colon at
    // 0) and "abc" no.
    const auto colon = url.find(':');
    return colon != std::string::npos && colon > 0;
}

bool Application::openURL(const std::string& url) {
    if (!canOpenURL(url)) return false;
    openedURLs_.push_back(url);
    return true;
}

Rect Application::statusBarFrame() const {
    // A hidden status bar gives an empty rectangle; otherwise the bar is the screen's width and 20
    // high at the top.
    if (statusBarHidden_) return {};
    return {{0, 0}, {Screen::mainScreen().bounds().width(), kStatusBarHeight}};
}

void Application::reset() {
    delegate_ = nullptr;
    state_ = ApplicationState::Inactive;
    terminated_ = false;
    keyWindow_.reset();
    windows_.clear();
    {
        std::lock_guard lock(backgroundMutex_);
        backgroundTasks_.clear();
        // Identifiers restart at 1 because 0 is kBackgroundTaskInvalid.
        nextBackgroundTask_ = 1;
        backgroundEnteredAt_.reset();
        grantedBackgroundTime_ = 180;
    }
    if (backgroundExpiry_) backgroundExpiry_->cancel();
    backgroundExpiry_.reset();
    applicationIconBadgeNumber_ = 0;
    presentedLocalNotifications_.clear();
    scheduledLocalNotifications_.clear();
    userNotificationSettings_.reset();
    registeredForRemoteNotifications_ = false;
    deviceToken_.reset();
    openedURLs_.clear();
    receivingRemoteControlEvents_ = false;
    networkActivityIndicatorVisible_ = false;
    idleTimerDisabled_ = false;
    snapshotIgnored_ = false;
    statusBarHidden_ = false;
    statusBarStyle_ = StatusBarStyle::Default;
    statusBarOrientation_ = InterfaceOrientation::Portrait;
}

void Application::deviceOrientationDidChange(DeviceOrientation orientation) {
    const auto target = interfaceOrientationOfDevice(orientation);
    const auto window = keyWindow();
    // Nothing turns when the device orientation gives no interface orientation, matches the
    // current one, or the key window has no root controller.
    if (!target || *target == statusBarOrientation_ || !window || !window->rootViewController())
        return;
    const auto allowed = allowedOrientations(*window);
    // The target's bit must be in the mask; for example, a landscape-only mask rejects Portrait.
    if (!allowed || !(*allowed & maskOfOrientation(*target))) return;
    rotateInterface(*window, *target);
}

void Application::attemptRotationToAllowedOrientation() {
    const auto window = keyWindow();
    if (!window || !window->rootViewController()) return;
    const auto allowed = allowedOrientations(*window);
    // A top controller that refuses to turn, or an empty mask, leaves the interface as it is.
    if (!allowed || *allowed == 0) return;
    // The device held upright after a landscape-only spell: the interface turns back with it.
    auto target = interfaceOrientationOfDevice(Device::currentDevice().orientation());
    if (!target || !(*allowed & maskOfOrientation(*target))) {
        // If the device's orientation is not allowed but the current one is, nothing turns.
        if (*allowed & maskOfOrientation(statusBarOrientation_)) return;
        // Otherwise the first allowed orientation in this fixed order wins; for example, a mask of
        // LandscapeRight and PortraitUpsideDown picks LandscapeRight.
        for (const auto candidate :
             {InterfaceOrientation::Portrait, InterfaceOrientation::LandscapeLeft,
              InterfaceOrientation::LandscapeRight, InterfaceOrientation::PortraitUpsideDown})
            if (*allowed & maskOfOrientation(candidate)) {
                target = candidate;
                break;
            }
    }
    if (*target != statusBarOrientation_) rotateInterface(*window, *target);
}

std::optional<InterfaceOrientationMask> Application::allowedOrientations(Window& window) {
    // The controller on top decides, within what the application allows for the window.
    auto top = window.rootViewController();
    while (auto presented = top->presentedViewController()) top = presented;
    // A refusing top controller gives no mask at all, which callers treat apart from an empty one.
    if (!top->shouldAutorotate()) return std::nullopt;
    auto allowed = top->supportedInterfaceOrientations();
    // A delegate that gives no value for the window leaves the controller's mask unchanged,
    // because the mask is intersected with all orientations.
    if (delegate_)
        allowed &= delegate_->applicationSupportedInterfaceOrientationsForWindow(*this, &window)
                       .value_or(kInterfaceOrientationMaskAll);
    return allowed;
}

void Application::rotateInterface(Window& window, InterfaceOrientation target) {
    constexpr double kRotationDuration = 0.4;
    const auto root = window.rootViewController();
    // The will-rotate calls run while statusBarOrientation_ still holds the old value. The
    // did-rotate calls come after the switch and the frame update, and get the old orientation.
    root->forEachVisibleController([&](ViewController& c) {
        c.willRotateToInterfaceOrientationDuration(target, kRotationDuration);
    });
    const auto old = statusBarOrientation_;
    statusBarOrientation_ = target;
    // The window is refitted to the screen bounds after the orientation changes.
    window.setFrame(Screen::mainScreen().bounds());
    root->forEachVisibleController(
        [&](ViewController& c) { c.didRotateFromInterfaceOrientation(old); });
}

}  // namespace platform::ui
