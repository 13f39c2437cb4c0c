#pragma once
// Stands in for the platform's date picker in its count-down mode, the one the system uses: a
// duration of whole minutes, from 1 minute to 23 hours 59 minutes, rounded down to the minute.
// Turning the wheels sends value-changed; setting the duration from code sends nothing.

#include "platform/uikit/Control.h"

namespace platform::ui {

enum class DatePickerMode { Time = 0, Date = 1, DateAndTime = 2, CountDownTimer = 3 };

class DatePicker : public Control {
  public:
    static constexpr double kMinimumCountDown = 60;
    static constexpr double kMaximumCountDown = 23 * 3600 + 59 * 60;

    explicit DatePicker(const Rect& frame = {}) : Control(frame) {}

    DatePickerMode datePickerMode() const { return mode_; }
    void setDatePickerMode(DatePickerMode mode) { mode_ = mode; }
    // Seconds.
    double countDownDuration() const { return countDownDuration_; }
    void setCountDownDuration(double seconds);

    // The finger turns the wheels to `seconds`.
    bool simulateTurnToCountDownDuration(double seconds);

  private:
    DatePickerMode mode_ = DatePickerMode::CountDownTimer;
    double countDownDuration_ = kMinimumCountDown;
};

}  // namespace platform::ui
