#pragma once
// The audio player's sleep timer: a small sheet where the user picks a count-down duration,
// starts it, pauses or resumes it and stops it. Each second it tells its delegate (the player)
// what is left; when the time is up it tells the delegate, which pauses playback, and stops
// itself. It counts on while the sheet is closed, for as long as the process runs; nothing is
// saved.
//
//   idle (picker shown) → start → counting ⇄ paused → stop or time-up → idle
//
// Main thread only; the count-down is a main-loop timer.

#include <memory>
#include <string>

#include "platform/uikit/ViewController.h"

namespace platform::fnd {
class Timer;
}

namespace platform::ui {
class Button;
class DatePicker;
class ImageView;
class Label;
}  // namespace platform::ui

namespace corvanella {

class MPSleepTimerViewController;

// Every call is optional.
class MPSleepTimerViewControllerDelegate {
  public:
    virtual ~MPSleepTimerViewControllerDelegate() = default;
    virtual void oneSecondPassedForMPSleepTimerViewController(MPSleepTimerViewController&) {}
    virtual void timesUpForMPSleepTimerViewController(MPSleepTimerViewController&) {}
    virtual void timerStoppedForMPSleepTimerViewController(MPSleepTimerViewController&) {}
};

class MPSleepTimerViewController : public platform::ui::ViewController {
  public:
    MPSleepTimerViewController();
    ~MPSleepTimerViewController() override;

    // The timer label's text.
    std::string getCountDownString() const;
    bool active() const { return active_; }
    MPSleepTimerViewControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(MPSleepTimerViewControllerDelegate* delegate) { delegate_ = delegate; }

    void startButtonTapped();
    void pauseButtonTapped();
    void stopButtonTapped();
    void doneBarButtonTapped();

    void loadView() override;
    void viewDidLoad() override;
    bool shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation) const override {
        return true;
    }

    const std::shared_ptr<platform::ui::DatePicker>& datePicker() const { return datePicker_; }
    const std::shared_ptr<platform::ui::Label>& timerLabel() const { return timerLabel_; }
    const std::shared_ptr<platform::ui::Button>& startButton() const { return startButton_; }
    const std::shared_ptr<platform::ui::Button>& pauseButton() const { return pauseButton_; }
    const std::shared_ptr<platform::ui::Button>& stopButton() const { return stopButton_; }

  private:
    void oneSecondPassed();
    void startTimer();
    void dropTimer();

    std::shared_ptr<platform::ui::DatePicker> datePicker_;
    std::shared_ptr<platform::ui::ImageView> bgImageView_;
    std::shared_ptr<platform::ui::Label> timerLabel_;
    std::shared_ptr<platform::ui::Button> startButton_;
    std::shared_ptr<platform::ui::Button> pauseButton_;
    std::shared_ptr<platform::ui::Button> stopButton_;
    std::shared_ptr<platform::ui::Button> doneButton_;
    std::shared_ptr<platform::fnd::Timer> timer_;
    double countDownSeconds_ = 0;
    bool active_ = false;
    MPSleepTimerViewControllerDelegate* delegate_ = nullptr;
};

}  // namespace corvanella
