// Local notifications and notification registration of the application object.

#include <algorithm>

#include "platform/foundation/Error.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Application.h"

namespace platform::ui {

void Application::presentLocalNotificationNow(const LocalNotification& notification) {
    presentedLocalNotifications_.push_back(notification);
    // Besides recording it, the presentation is announced on the default notification centre with
    // the alert body and alert action in the user info.
    fnd::NotificationCenter::defaultCenter().postNotificationName(
        kApplicationDidPresentLocalNotificationNotification, {},
        {{"alertBody", notification.alertBody()}, {"alertAction", notification.alertAction()}});
}

void Application::scheduleLocalNotification(const LocalNotification& notification) {
    // Only recorded; scheduling the same notification twice keeps both copies.
    scheduledLocalNotifications_.push_back(notification);
}

void Application::cancelLocalNotification(const LocalNotification& notification) {
    // std::erase removes every equal element from both lists, so a notification scheduled twice is
    // cancelled entirely.
    std::erase(presentedLocalNotifications_, notification);
    std::erase(scheduledLocalNotifications_, notification);
}

void Application::cancelAllLocalNotifications() {
    presentedLocalNotifications_.clear();
    scheduledLocalNotifications_.clear();
}

void Application::registerUserNotificationSettings(const UserNotificationSettings& settings) {
    userNotificationSettings_ = settings;
    // The delegate hears of the settings on a later turn of the main run loop, not inside this
    // call; the settings are captured by value and this by pointer, so the application must
    // outlive the posted task.
    fnd::RunLoop::main().post([this, settings] {
        if (delegate_) delegate_->applicationDidRegisterUserNotificationSettings(*this, settings);
    });
}

void Application::registerForRemoteNotifications() {
    // The token is captured when registration is asked for, but the registered flag is set only
    // when the task runs, even with no delegate; with a token the delegate receives it, otherwise
    // it receives the error.
    fnd::RunLoop::main().post([this, token = deviceToken_] {
        registeredForRemoteNotifications_ = token.has_value();
        if (!delegate_) return;
        if (token) {
            delegate_->applicationDidRegisterForRemoteNotificationsWithDeviceToken(*this, *token);
            return;
        }
        delegate_->applicationDidFailToRegisterForRemoteNotificationsWithError(
            *this, fnd::Error{"NSCocoaErrorDomain", 3010,
                              "remote notifications are not supported here", ""});
    });
}

}  // namespace platform::ui
