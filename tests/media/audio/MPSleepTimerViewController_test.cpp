// The sleep timer's count-down, its buttons and what its delegate hears.

#include "media/audio/MPSleepTimerViewController.h"

#include <gtest/gtest.h>

#include "platform/uikit/Button.h"
#include "platform/uikit/DatePicker.h"
#include "platform/uikit/Label.h"
#include "tests/support/VirtualTime.h"

namespace corvanella {
namespace {

namespace ui = platform::ui;

// A delegate that records, in order, the countdown string the controller shows at each tick, and
// counts time-up and stop calls. It stamps the virtual clock's reading at time-up, so `time` must
// point at the clock before the timer can end; the fixture's constructor sets it.
struct Heard : MPSleepTimerViewControllerDelegate {
    std::vector<std::string> labels;
    int timesUp = 0;
    int stopped = 0;
    double timesUpAt = -1;
    test::VirtualTime* time = nullptr;
    void oneSecondPassedForMPSleepTimerViewController(MPSleepTimerViewController& t) override {
        // Reads the string at the moment of the tick, so `labels` is the exact sequence a user
        // would see, including the final "00:00".
        labels.push_back(t.getCountDownString());
    }
    void timesUpForMPSleepTimerViewController(MPSleepTimerViewController&) override {
        ++timesUp;
        timesUpAt = time->now();
    }
    void timerStoppedForMPSleepTimerViewController(MPSleepTimerViewController&) override {
        ++stopped;
    }
};

class SleepTimerTest : public ::testing::Test {
  protected:
    // The clock is wired in and the delegate set before the view loads, and `view()` is called so
    // the picker, label and buttons exist before any case touches them.
    SleepTimerTest() {
        heard.time = &time;
        timer->setDelegate(&heard);
        timer->view();
    }
    // Does what a user does: turns the picker to `seconds`, then taps Start.
    void start(double seconds) {
        timer->datePicker()->simulateTurnToCountDownDuration(seconds);
        timer->startButton()->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
    }
    // The idle layout: picker and Start visible, while label, Pause and Stop are hidden. Every
    // part must match, so a half-reset screen fails.
    bool pickerShown() const {
        return !timer->datePicker()->hidden() && timer->timerLabel()->hidden() &&
               !timer->startButton()->hidden() && timer->pauseButton()->hidden() &&
               timer->stopButton()->hidden();
    }

    // Members are destroyed in reverse order, so `timer`, which holds a pointer to `heard`, goes
    // before `heard`, and `heard`, which points at `time`, goes before the clock.
    test::VirtualTime time;
    Heard heard;
    std::shared_ptr<MPSleepTimerViewController> timer =
        std::make_shared<MPSleepTimerViewController>();
};

TEST_F(SleepTimerTest, StartsWithThePickerAndShowsHoursOnlyWhileAnHourIsLeft) {
    EXPECT_TRUE(pickerShown());
    EXPECT_FALSE(timer->active());
    start(90 * 60);
    EXPECT_TRUE(timer->active());
    EXPECT_EQ(timer->getCountDownString(), "01:30:00");
    EXPECT_TRUE(timer->datePicker()->hidden());
    EXPECT_FALSE(timer->pauseButton()->hidden());
    EXPECT_EQ(timer->pauseButton()->currentTitle(), "Pause");
    // 90 minutes is 5400 s. After 1799 s, 3601 s are left, which is "01:00:01". Two more seconds
    // leave 3599 s, and the hours field is dropped: "59:59".
    time.runFor(30 * 60 - 1);
    EXPECT_EQ(timer->getCountDownString(), "01:00:01");
    time.runFor(2);
    EXPECT_EQ(timer->getCountDownString(), "59:59");
}

TEST_F(SleepTimerTest, ADurationEndsThatManySecondsAfterTheStartRightAfterZero) {
    start(60);
    EXPECT_EQ(heard.labels.front(), "01:00");
    // At 59.9 s the count has not reached zero. Running 0.2 s more crosses 60, and time-up must be
    // stamped at exactly 60, not at 60.1.
    time.runFor(59.9);
    EXPECT_EQ(heard.timesUp, 0);
    time.runFor(0.2);
    EXPECT_EQ(heard.timesUp, 1);
    EXPECT_DOUBLE_EQ(heard.timesUpAt, 60);
    ASSERT_GE(heard.labels.size(), 2u);
    EXPECT_EQ(heard.labels.back(), "00:00");
    EXPECT_EQ(heard.stopped, 1);
    EXPECT_TRUE(pickerShown());
    EXPECT_FALSE(timer->active());
    time.runFor(5);
    // Ticks for 60, 59, … 0 give 61 labels. Five more seconds add none, so the finished timer no
    // longer ticks.
    EXPECT_EQ(heard.labels.size(), 61u);  // the timer is gone
}

TEST_F(SleepTimerTest, PauseResumesAndStopResets) {
    start(120);
    // 120 s minus 10 s leaves 110 s, shown as "01:50". The 30 s spent paused must not count.
    time.runFor(10);
    timer->pauseButton()->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
    EXPECT_FALSE(timer->active());
    EXPECT_EQ(timer->pauseButton()->currentTitle(), "Resume");
    const std::string shown = timer->getCountDownString();
    time.runFor(30);
    EXPECT_EQ(timer->getCountDownString(), shown);
    timer->pauseButton()->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
    EXPECT_TRUE(timer->active());
    EXPECT_EQ(timer->pauseButton()->currentTitle(), "Pause");
    time.runFor(1);
    // One second after resuming, 109 s are left. The paused interval was skipped.
    EXPECT_EQ(timer->getCountDownString(), "01:49");

    timer->pauseButton()->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
    timer->stopButton()->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
    EXPECT_TRUE(pickerShown());
    // Only the Stop tap reports a stop; the Pause before it does not.
    EXPECT_EQ(heard.stopped, 1);
    start(120);
    EXPECT_EQ(timer->pauseButton()->currentTitle(), "Pause");
    // A fresh start after Stop shows the full duration with the Pause title again, so no paused
    // state carries over.
    EXPECT_EQ(timer->getCountDownString(), "02:00");
}

}  // namespace
}  // namespace corvanella
