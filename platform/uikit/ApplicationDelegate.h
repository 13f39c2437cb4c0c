/*
 * Declares the callbacks an application object makes to its delegate at each lifecycle step, when
 * another application hands over a URL, when window orientations are asked for, and on local,
 * remote and registration events, plus the notification type bits and launch option keys those
 * callbacks use. Each virtual has an inline default body, so a subclass overrides only the
 * callbacks it needs. The defaults accept the launch, take no URL, express no orientation
 * preference and ignore every event.
 */
#pragma once
// The application delegate's interface. Every method is optional; the defaults do what the
// platform does for a delegate that lacks the method.

#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/LocalNotification.h"
#include "platform/uikit/Orientation.h"

namespace platform::ui {

class Application;
class Window;

using UserNotificationType = unsigned;
// The types are bit flags combined with |; for example badge with alert is 1 | 4 = 5.
constexpr UserNotificationType kUserNotificationTypeNone = 0;
constexpr UserNotificationType kUserNotificationTypeBadge = 1u << 0;
constexpr UserNotificationType kUserNotificationTypeSound = 1u << 1;
constexpr UserNotificationType kUserNotificationTypeAlert = 1u << 2;

// The defaulted == compares the type bits.
struct UserNotificationSettings {
    UserNotificationType types = kUserNotificationTypeNone;
    bool operator==(const UserNotificationSettings&) const = default;
};

// Keys of the launch options.
inline constexpr const char* kApplicationLaunchOptionsURLKey = "ApplicationLaunchOptionsURL";
inline constexpr const char* kApplicationLaunchOptionsRemoteNotificationKey =
    "ApplicationLaunchOptionsRemoteNotification";

class ApplicationDelegate {
  public:
    virtual ~ApplicationDelegate() = default;

    virtual bool applicationDidFinishLaunchingWithOptions(Application&,
                                                          const fnd::Value::Dictionary&) {
        // The default reports a launch that succeeded.
        return true;
    }
    virtual void applicationDidBecomeActive(Application&) {}
    virtual void applicationWillResignActive(Application&) {}
    virtual void applicationDidEnterBackground(Application&) {}
    virtual void applicationWillEnterForeground(Application&) {}
    virtual void applicationWillTerminate(Application&) {}
    virtual void applicationDidReceiveMemoryWarning(Application&) {}
    // A URL handed over by another application; answers whether it was taken.
    virtual bool applicationOpenURLSourceApplicationAnnotation(Application&, const std::string&,
                                                               const std::string&,
                                                               const fnd::Value&) {
        // The default takes no URL.
        return false;
    }
    // None: the orientations the application declares (all four).
    virtual std::optional<InterfaceOrientationMask>
    applicationSupportedInterfaceOrientationsForWindow(Application&, Window*) {
        return std::nullopt;
    }
    virtual void applicationDidReceiveLocalNotification(Application&, const LocalNotification&) {}
    virtual void applicationDidReceiveRemoteNotification(Application&,
                                                         const fnd::Value::Dictionary&) {}
    virtual void applicationDidRegisterUserNotificationSettings(Application&,
                                                                const UserNotificationSettings&) {}
    // Registration for remote notifications ends in either this callback, carrying the token, or
    // the failure callback below.
    virtual void applicationDidRegisterForRemoteNotificationsWithDeviceToken(
        Application&, const fnd::Value::Data&) {}
    virtual void applicationDidFailToRegisterForRemoteNotificationsWithError(Application&,
                                                                             const fnd::Error&) {}
};

}  // namespace platform::ui
