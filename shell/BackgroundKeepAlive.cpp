/*
 * Keeps one background task open while work runs, and checks it once a second to end it. The task
 * lives in the atomic backgroundTask_, and three callers race to end it: the pass timer, the
 * platform's expiry handler (posted to the main run loop) and the foreground entry. Each of them
 * takes the task out with an atomic exchange, so exactly one caller ends it. self_ lets an expiry
 * handler that runs after this object is gone do nothing.
 */
#include "shell/BackgroundKeepAlive.h"

#include "core/names/SettingsKeys.h"
#include "platform/foundation/UserDefaults.h"

namespace corvanella {

namespace {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

}  // namespace

BackgroundKeepAlive::BackgroundKeepAlive(std::function<bool()> requiresBackgroundSupport,
                                         std::function<bool()> isWifiServerRunning)
    : requiresBackgroundSupport_(std::move(requiresBackgroundSupport)),
      isWifiServerRunning_(std::move(isWifiServerRunning)),
      self_(std::make_shared<BackgroundKeepAlive*>(this)) {}

// A posted expiry handler that runs after this finds a null pointer (or an expired weak one) and
// skips expire(). Invalidating the timer stops passes, whose closure holds a raw this.
BackgroundKeepAlive::~BackgroundKeepAlive() {
    *self_ = nullptr;
    if (passTimer_) passTimer_->invalidate();
}

ui::LocalNotification BackgroundKeepAlive::resumeLocalNotification() {
    ui::LocalNotification reminder;
    reminder.setAlertBody(
        "Due to Apple's restrictions an App cannot run in background for more than 10 minutes, so "
        "please log back in to reset the 10 min timer, so that your downloads etc can "
        "continue...");
    reminder.setAlertAction("Log Back In");
    reminder.setSoundName(ui::kLocalNotificationDefaultSoundName);
    return reminder;
}

void BackgroundKeepAlive::applicationDidEnterBackground(ui::Application& application) {
    // Cleared at each entry, so an expiry from an earlier stay is not reported at the next
    // foreground entry.
    backgroundTimerExpiredFlag_ = false;
    if (!requiresBackgroundSupport_()) return;
    std::weak_ptr<BackgroundKeepAlive*> weak = self_;
    // The platform may call the handler on any thread. Posting it makes expire() run on the main
    // thread, beside the passes.
    backgroundTask_ = application.beginBackgroundTaskWithExpirationHandler([weak, &application] {
        fnd::RunLoop::main().post([weak, &application] {
            if (const auto self = weak.lock(); self && *self) (*self)->expire(application);
        });
    });
    if (backgroundTask_ == ui::kBackgroundTaskInvalid) return;  // refused: no passes
    // A timer left from an earlier stay is replaced, so only one pass runs per second.
    if (passTimer_) passTimer_->invalidate();
    passTimer_ = fnd::RunLoop::main().scheduleTimer(
        kPassInterval, true, [this, &application](fnd::Timer&) { pass(application); });
}

void BackgroundKeepAlive::pass(ui::Application& application) {
    const double remaining = application.backgroundTimeRemaining();
    // For example, 0.8 s left (or no work running) ends the task. 25 s left, with the reminder not
    // yet sent and the setting on, sends the reminder. 45 s left does nothing.
    if (!requiresBackgroundSupport_() || remaining <= kLeastRemainingTime) {
        expire(application);
    } else if (remaining < kReminderRemainingTime && !didSendResumeLocalNotificationFlag_ &&
               fnd::UserDefaults::standardUserDefaults().boolForKey(kBackResumeKey)) {
        // The mark is set before the server check, so with the server running the reminder is
        // skipped for the rest of the stay, not retried.
        didSendResumeLocalNotificationFlag_ = true;
        if (!isWifiServerRunning_())
            application.presentLocalNotificationNow(resumeLocalNotification());
    }
    // Once any caller has ended the task (this pass or a posted expiry), the next pass stops the
    // timer.
    if (backgroundTask_ == ui::kBackgroundTaskInvalid && passTimer_) {
        passTimer_->invalidate();
        passTimer_.reset();
    }
}

void BackgroundKeepAlive::expire(ui::Application& application) {
    // The exchange makes ending idempotent: a second caller gets the invalid identifier and
    // returns.
    const auto task = backgroundTask_.exchange(ui::kBackgroundTaskInvalid);
    if (task == ui::kBackgroundTaskInvalid) return;
    backgroundTimerExpiredFlag_ = true;
    application.endBackgroundTask(task);
}

// Ending the task here leaves the expired flag alone, so the answer is true only when a pass or
// the expiry ended the task in the background.
bool BackgroundKeepAlive::applicationWillEnterForeground(ui::Application& application) {
    if (const auto task = backgroundTask_.exchange(ui::kBackgroundTaskInvalid);
        task != ui::kBackgroundTaskInvalid)
        application.endBackgroundTask(task);
    if (passTimer_) {
        passTimer_->invalidate();
        passTimer_.reset();
    }
    didSendResumeLocalNotificationFlag_ = false;
    return backgroundTimerExpiredFlag_;
}

}  // namespace corvanella
