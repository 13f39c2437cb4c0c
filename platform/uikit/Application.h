#pragma once
// Stands in for the platform's application object: the life cycle and its delegate calls, the
// key window, background tasks, the icon badge, local and remote notifications, URLs handed to
// other applications, remote-control events and the status bar.
//
// Nothing outside the process drives it here: tests and the console call the simulate... entry
// points, which run the delegate calls in the platform's order:
//   launch:          didFinishLaunchingWithOptions, then activation
//   activation:      didBecomeActive                                   (inactive → active)
//   resign:          willResignActive                                  (active → inactive)
//   background:      resign when active, then didEnterBackground      (→ background)
//   foreground:      willEnterForeground, then activation              (background → active)
//   URL hand-over:   from the background: willEnterForeground, openURL, activation
//   tapped notification: from the background: willEnterForeground, didReceive..., activation
// Each step also posts its notification (kApplication...Notification) after the delegate call.
//
// Background time: on entering the background the application gets grantedBackgroundTime()
// seconds (180 unless changed) of the run loop's clock; backgroundTimeRemaining counts them
// down (it is the largest double while not in the background). When they run out, the expiry
// handlers of the open background tasks run on the main thread. A task cannot begin in the
// background once the time is used up.
//
// Main thread only, except the background-task calls and applicationState, which any thread may
// use.

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/ApplicationDelegate.h"
#include "platform/uikit/Event.h"
#include "platform/uikit/Geometry.h"
#include "platform/uikit/LocalNotification.h"
#include "platform/uikit/Orientation.h"
#include "platform/uikit/Responder.h"

namespace platform::ui {

class Window;

inline constexpr const char* kApplicationDidBecomeActiveNotification =
    "ApplicationDidBecomeActiveNotification";
inline constexpr const char* kApplicationWillResignActiveNotification =
    "ApplicationWillResignActiveNotification";
inline constexpr const char* kApplicationDidEnterBackgroundNotification =
    "ApplicationDidEnterBackgroundNotification";
inline constexpr const char* kApplicationWillEnterForegroundNotification =
    "ApplicationWillEnterForegroundNotification";
inline constexpr const char* kApplicationWillTerminateNotification =
    "ApplicationWillTerminateNotification";
inline constexpr const char* kApplicationDidReceiveMemoryWarningNotification =
    "ApplicationDidReceiveMemoryWarningNotification";
// A local notification reached the notification centre, where a person sees it: user info
// {"alertBody", "alertAction"} of it.
inline constexpr const char* kApplicationDidPresentLocalNotificationNotification =
    "ApplicationDidPresentLocalNotificationNotification";

enum class ApplicationState { Active = 0, Inactive = 1, Background = 2 };

enum class StatusBarStyle { Default = 0, LightContent = 1, BlackOpaque = 2 };
enum class StatusBarAnimation { None = 0, Fade = 1, Slide = 2 };
constexpr double kStatusBarHeight = 20;

using BackgroundTaskIdentifier = unsigned long;
constexpr BackgroundTaskIdentifier kBackgroundTaskInvalid = 0;

class Application : public Responder {
  public:
    static Application& sharedApplication();

    // Tests: the application as a fresh process has it (no delegate, windows, background
    // tasks, notifications, badge or opened addresses; inactive, portrait), so that the cases of
    // one test program do not see one another's traces.
    void reset();

    ApplicationDelegate* delegate() const { return delegate_; }
    void setDelegate(ApplicationDelegate* delegate) { delegate_ = delegate; }
    ApplicationState applicationState() const { return state_.load(); }
    // From terminate() until the next launch.
    bool hasTerminated() const { return terminated_.load(); }

    std::shared_ptr<Window> keyWindow() const { return keyWindow_.lock(); }
    // Kept by Window::makeKeyWindow.
    void setKeyWindow(const std::shared_ptr<Window>& window);
    std::vector<std::shared_ptr<Window>> windows() const;

    // The main interface file (Nib.h) builds the delegate, window and screens with the
    // application as owner; then the application launches.
    bool startWithMainInterfaceFile(const std::string& name,
                                    const fnd::Value::Dictionary& launchOptions = {});

    // Life cycle, as the system would drive it.
    bool launch(const fnd::Value::Dictionary& launchOptions = {});
    void activate();
    void resignActive();
    void enterBackground();
    void enterForeground();
    void terminate();
    // Another application hands over a URL; answers the delegate's answer.
    bool simulateOpenURL(const std::string& url, const std::string& sourceApplication = {},
                         const fnd::Value& annotation = {});
    // The user taps a notification (it leaves the notification centre).
    void simulateLocalNotificationTap(const LocalNotification& notification);
    void simulateRemoteNotification(const fnd::Value::Dictionary& userInfo);
    void simulateMemoryWarning();
    // Headphone or lock-screen controls: the event goes to the key window's first responder
    // (or the key window) while the application receives remote-control events.
    bool simulateRemoteControlEvent(EventSubtype subtype);

    // Background tasks; any thread.
    BackgroundTaskIdentifier beginBackgroundTaskWithExpirationHandler(
        std::function<void()> handler);
    void endBackgroundTask(BackgroundTaskIdentifier task);
    double backgroundTimeRemaining() const;
    double grantedBackgroundTime() const;
    void setGrantedBackgroundTime(double seconds);
    std::vector<BackgroundTaskIdentifier> openBackgroundTasks() const;

    long applicationIconBadgeNumber() const { return applicationIconBadgeNumber_; }
    void setApplicationIconBadgeNumber(long number) { applicationIconBadgeNumber_ = number; }

    // Local notifications: presented ones are in the notification centre (and announced with
    // kApplicationDidPresentLocalNotificationNotification), scheduled ones wait for their fire
    // date (they never fire here).
    void presentLocalNotificationNow(const LocalNotification& notification);
    void scheduleLocalNotification(const LocalNotification& notification);
    // Removes every equal notification from both lists.
    void cancelLocalNotification(const LocalNotification& notification);
    void cancelAllLocalNotifications();
    const std::vector<LocalNotification>& presentedLocalNotifications() const {
        return presentedLocalNotifications_;
    }
    const std::vector<LocalNotification>& scheduledLocalNotifications() const {
        return scheduledLocalNotifications_;
    }

    // Notification registration answers on the main run loop, as the platform does: the
    // settings as asked; the device token when one is configured, else a failure.
    void registerUserNotificationSettings(const UserNotificationSettings& settings);
    const std::optional<UserNotificationSettings>& currentUserNotificationSettings() const {
        return userNotificationSettings_;
    }
    void registerForRemoteNotifications();
    bool isRegisteredForRemoteNotifications() const { return registeredForRemoteNotifications_; }
    void setRemoteNotificationDeviceToken(std::optional<fnd::Value::Data> token) {
        deviceToken_ = std::move(token);
    }

    // URLs for other applications are recorded, never opened.
    bool canOpenURL(const std::string& url) const;
    bool openURL(const std::string& url);
    const std::vector<std::string>& openedURLs() const { return openedURLs_; }

    void beginReceivingRemoteControlEvents() { receivingRemoteControlEvents_ = true; }
    void endReceivingRemoteControlEvents() { receivingRemoteControlEvents_ = false; }
    bool receivingRemoteControlEvents() const { return receivingRemoteControlEvents_; }

    bool networkActivityIndicatorVisible() const { return networkActivityIndicatorVisible_; }
    void setNetworkActivityIndicatorVisible(bool v) { networkActivityIndicatorVisible_ = v; }
    bool idleTimerDisabled() const { return idleTimerDisabled_; }
    void setIdleTimerDisabled(bool v) { idleTimerDisabled_ = v; }
    void ignoreSnapshotOnNextApplicationLaunch() { snapshotIgnored_ = true; }
    bool snapshotIgnored() const { return snapshotIgnored_; }

    bool statusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHiddenWithAnimation(bool hidden, StatusBarAnimation) {
        statusBarHidden_ = hidden;
    }
    StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
    void setStatusBarStyleAnimated(StatusBarStyle style, bool) { statusBarStyle_ = style; }
    InterfaceOrientation statusBarOrientation() const { return statusBarOrientation_; }
    void setStatusBarOrientationAnimated(InterfaceOrientation o, bool) {
        statusBarOrientation_ = o;
    }
    Rect statusBarFrame() const;

    // Called by Device: turns the interface when the screen on top allows the orientation.
    void deviceOrientationDidChange(DeviceOrientation orientation);
    // Called when a full-screen controller comes or goes: the screen on top and the delegate are
    // asked again which orientations they allow, and the interface turns to the device's
    // orientation when that is allowed; otherwise an interface in one they no longer allow turns
    // to the first allowed one.
    void attemptRotationToAllowedOrientation();

  private:
    Application() = default;
    void post(const char* notification);
    void beginForeground();
    void backgroundTimeExpired();
    // What the screen on top of `window` and the delegate allow; none when the top refuses to
    // turn at all.
    std::optional<InterfaceOrientationMask> allowedOrientations(Window& window);
    void rotateInterface(Window& window, InterfaceOrientation target);

    ApplicationDelegate* delegate_ = nullptr;
    std::atomic<ApplicationState> state_{ApplicationState::Inactive};
    std::atomic<bool> terminated_{false};
    std::weak_ptr<Window> keyWindow_;
    std::vector<std::weak_ptr<Window>> windows_;

    mutable std::mutex backgroundMutex_;
    std::map<BackgroundTaskIdentifier, std::function<void()>> backgroundTasks_;
    BackgroundTaskIdentifier nextBackgroundTask_ = 1;
    std::optional<double> backgroundEnteredAt_;
    double grantedBackgroundTime_ = 180;
    std::shared_ptr<fnd::Cancellable> backgroundExpiry_;

    long applicationIconBadgeNumber_ = 0;
    std::vector<LocalNotification> presentedLocalNotifications_;
    std::vector<LocalNotification> scheduledLocalNotifications_;
    std::optional<UserNotificationSettings> userNotificationSettings_;
    bool registeredForRemoteNotifications_ = false;
    std::optional<fnd::Value::Data> deviceToken_;
    std::vector<std::string> openedURLs_;
    bool receivingRemoteControlEvents_ = false;
    bool networkActivityIndicatorVisible_ = false;
    bool idleTimerDisabled_ = false;
    bool snapshotIgnored_ = false;
    bool statusBarHidden_ = false;
    StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
    InterfaceOrientation statusBarOrientation_ = InterfaceOrientation::Portrait;
};

}  // namespace platform::ui
