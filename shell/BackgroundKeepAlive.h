#pragma once
// Keeps the application working for the background time the platform grants while a download,
// a file job, a ringtone encoding or the Wi-Fi server is running. On entering the background it
// opens one background task when work is running; a pass once a second ends the task as soon as
// no work needs it or at most 1.0 s of background time is left, and once per stay, below 30.0 s
// left, reminds the user to come back ("Log Back In") when that setting is on and the server is
// not running. The task is ended exactly once, by whichever of the pass, the platform's expiry
// and the return to the foreground comes first.
//
//   per stay: no task (nothing running) → task open, passing once a second
//             → task closed (work done, time nearly used up, expiry, or foreground)
//
// Threads: the passes are timer calls on the main run loop, so they run on the main thread with
// the expiry handler's work and the foreground entry; the busy flags they read are written on
// other threads by their owners. The task and the two flags are atomic, as other threads read
// them.

#include <atomic>
#include <functional>
#include <memory>

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Application.h"

namespace corvanella {

class BackgroundKeepAlive {
  public:
    static constexpr double kPassInterval = 1.0;
    // At most this much background time left closes the task.
    static constexpr double kLeastRemainingTime = 1.0;
    // Below this much time left, the reminder is due.
    static constexpr double kReminderRemainingTime = 30.0;

    // `requiresBackgroundSupport` answers whether work is running; `isWifiServerRunning` whether
    // the sharing server runs.
    BackgroundKeepAlive(std::function<bool()> requiresBackgroundSupport,
                        std::function<bool()> isWifiServerRunning);
    ~BackgroundKeepAlive();
    BackgroundKeepAlive(const BackgroundKeepAlive&) = delete;
    BackgroundKeepAlive& operator=(const BackgroundKeepAlive&) = delete;

    // The reminder the user gets.
    static platform::ui::LocalNotification resumeLocalNotification();

    platform::ui::BackgroundTaskIdentifier backgroundTask() const { return backgroundTask_; }
    bool backgroundTimerExpiredFlag() const { return backgroundTimerExpiredFlag_; }
    bool didSendResumeLocalNotificationFlag() const { return didSendResumeLocalNotificationFlag_; }
    void setDidSendResumeLocalNotificationFlag(bool flag) {
        didSendResumeLocalNotificationFlag_ = flag;
    }

    // Main thread.
    void applicationDidEnterBackground(platform::ui::Application& application);
    // Ends an open task and clears the reminder mark; answers whether the task had been ended
    // while in the background (the caller then stops the Wi-Fi server).
    bool applicationWillEnterForeground(platform::ui::Application& application);

  private:
    void pass(platform::ui::Application& application);
    // The task is ended while in the background: the next foreground entry stops the server.
    void expire(platform::ui::Application& application);

    std::function<bool()> requiresBackgroundSupport_;
    std::function<bool()> isWifiServerRunning_;
    std::atomic<platform::ui::BackgroundTaskIdentifier> backgroundTask_{
        platform::ui::kBackgroundTaskInvalid};
    std::atomic<bool> backgroundTimerExpiredFlag_{false};
    std::atomic<bool> didSendResumeLocalNotificationFlag_{false};
    std::shared_ptr<platform::fnd::Timer> passTimer_;
    // Lets a queued expiry handler find out that this object is gone.
    std::shared_ptr<BackgroundKeepAlive*> self_;
};

}  // namespace corvanella
