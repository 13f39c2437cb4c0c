/*
 * Holds a local notification's values as plain fields, with a defaulted equality that compares
 * every field, user info and fire date included, so two notifications match only when each value
 * does.
 */
#pragma once
// Stands in for the platform's local notification: what the lock screen or notification centre
// would show. Two notifications are the same when all their values are.

#include <optional>
#include <string>

#include "platform/foundation/Date.h"
#include "platform/foundation/Value.h"

namespace platform::ui {

// A sound name callers may store with setSoundName; soundName_ itself starts empty, not with this
// value.
inline constexpr const char* kLocalNotificationDefaultSoundName = "LocalNotificationDefaultSound";

class LocalNotification {
  public:
    const std::string& alertBody() const { return alertBody_; }
    void setAlertBody(std::string text) { alertBody_ = std::move(text); }
    const std::string& alertAction() const { return alertAction_; }
    void setAlertAction(std::string text) { alertAction_ = std::move(text); }
    bool hasAction() const { return hasAction_; }
    void setHasAction(bool v) { hasAction_ = v; }
    const std::string& soundName() const { return soundName_; }
    void setSoundName(std::string name) { soundName_ = std::move(name); }
    const fnd::Value::Dictionary& userInfo() const { return userInfo_; }
    void setUserInfo(fnd::Value::Dictionary info) { userInfo_ = std::move(info); }
    const std::optional<fnd::Date>& fireDate() const { return fireDate_; }
    void setFireDate(std::optional<fnd::Date> date) { fireDate_ = date; }
    long applicationIconBadgeNumber() const { return applicationIconBadgeNumber_; }
    void setApplicationIconBadgeNumber(long n) { applicationIconBadgeNumber_ = n; }

    // Member-wise comparison, so it needs == on fnd::Value::Dictionary and fnd::Date; adding a
    // field adds it to the comparison.
    bool operator==(const LocalNotification&) const = default;

  private:
    std::string alertBody_;
    std::string alertAction_;
    // Starts true while the text fields start empty and the badge number starts at 0.
    bool hasAction_ = true;
    std::string soundName_;
    fnd::Value::Dictionary userInfo_;
    // No value means no fire date has been set.
    std::optional<fnd::Date> fireDate_;
    long applicationIconBadgeNumber_ = 0;
};

}  // namespace platform::ui
