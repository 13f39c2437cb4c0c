/*
 * Runs a count-down sleep timer sheet: loadView builds the picker, label and four buttons, and
 * viewDidLoad styles them and sets the idle layout. Start reads the picker's duration and shows it
 * at once through oneSecondPassed. A repeating one-second main-loop timer then calls
 * oneSecondPassed, which reports each tick and, once the count drops below zero, reports time up
 * and stops. Pause and resume drop and recreate the timer, and stop restores the idle layout and
 * tells the delegate. The timer's callback holds this raw, so the destructor drops it.
 */
#include "media/audio/MPSleepTimerViewController.h"

#include "core/util/UtilitiesManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/DatePicker.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/StretchableImage.h"

namespace corvanella {

namespace {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

// Seconds between count-down ticks.
constexpr double kTick = 1.0;

// The image stretched from its middle.
std::shared_ptr<ui::Image> centreStretched(const std::string& name) {
    const auto image = ui::Image::imageNamed(name);
    // A missing image gives no background rather than stretching nothing.
    if (!image) return nullptr;
    // Caps of half the image's size leave its centre to stretch, e.g. a 20 × 40 image gets caps of
    // 10 and 20.
    return ui::StretchableImage::stretchableImageWithLeftCapWidthTopCapHeight(
        image, long(image->size().width / 2), long(image->size().height / 2));
}

std::shared_ptr<ui::Button> buttonTitled(const ui::Rect& frame, const std::string& title) {
    auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom, frame);
    button->setTitleForState(ui::localizedString(title), ui::kControlStateNormal);
    return button;
}

}  // namespace

MPSleepTimerViewController::MPSleepTimerViewController()
    : ViewController("MPSleepTimerViewController") {}

MPSleepTimerViewController::~MPSleepTimerViewController() {
    dropTimer();
}

std::string MPSleepTimerViewController::getCountDownString() const {
    // Empty until loadView has made the label.
    return timerLabel_ ? timerLabel_->text() : std::string();
}

// The interface file: the picker and the label share the middle, the buttons sit below.
void MPSleepTimerViewController::loadView() {
    const auto root = std::make_shared<ui::View>(ui::Screen::mainScreen().bounds());
    setView(root);
    const double width = root->bounds().width();
    bgImageView_ = std::make_shared<ui::ImageView>(root->bounds());
    datePicker_ = std::make_shared<ui::DatePicker>(ui::Rect{{0, 60}, {width, 216}});
    datePicker_->setDatePickerMode(ui::DatePickerMode::CountDownTimer);
    datePicker_->setAccessibilityLabel("Sleep after");
    timerLabel_ = std::make_shared<ui::Label>(ui::Rect{{0, 120}, {width, 60}});
    timerLabel_->setTextAlignment(ui::TextAlignment::Center);
    // Start spans the row; pause and stop split it with a 10-point gap. On a 320-point view, pause
    // runs from x 20 to 155 and stop from 165 to 300.
    startButton_ = buttonTitled({{20, 300}, {width - 40, 44}}, "Start");
    pauseButton_ = buttonTitled({{20, 300}, {width / 2 - 25, 44}}, "Pause");
    stopButton_ = buttonTitled({{width / 2 + 5, 300}, {width / 2 - 25, 44}}, "Stop");
    doneButton_ = buttonTitled({{width - 80, 10}, {70, 40}}, "Done");
    startButton_->addTargetActionForControlEvents(
        this, [this](ui::Control&) { startButtonTapped(); }, ui::kControlEventTouchUpInside);
    pauseButton_->addTargetActionForControlEvents(
        this, [this](ui::Control&) { pauseButtonTapped(); }, ui::kControlEventTouchUpInside);
    stopButton_->addTargetActionForControlEvents(
        this, [this](ui::Control&) { stopButtonTapped(); }, ui::kControlEventTouchUpInside);
    doneButton_->addTargetActionForControlEvents(
        this, [this](ui::Control&) { doneBarButtonTapped(); }, ui::kControlEventTouchUpInside);
    for (const auto& subview : std::initializer_list<std::shared_ptr<ui::View>>{
             bgImageView_, datePicker_, timerLabel_, startButton_, pauseButton_, stopButton_,
             doneButton_})
        root->addSubview(subview);
}

void MPSleepTimerViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    startButton_->setBackgroundImageForState(centreStretched("TimerStartButton.png"),
                                             ui::kControlStateNormal);
    pauseButton_->setBackgroundImageForState(centreStretched("TimerPauseButton.png"),
                                             ui::kControlStateNormal);
    stopButton_->setBackgroundImageForState(centreStretched("TimerStopButton.png"),
                                            ui::kControlStateNormal);
    datePicker_->setHidden(false);
    timerLabel_->setHidden(true);
    startButton_->setHidden(false);
    pauseButton_->setHidden(true);
    stopButton_->setHidden(true);
    // When UtilitiesManager reports isIOS_7, a light gray background replaces the background
    // image.
    if (UtilitiesManager::sharedInstance().isIOS_7()) {
        view()->setBackgroundColor(ui::Color::lightGrayColor());
        bgImageView_->setHidden(true);
    }
}

void MPSleepTimerViewController::startButtonTapped() {
    datePicker_->setHidden(true);
    timerLabel_->setHidden(false);
    startButton_->setHidden(true);
    pauseButton_->setHidden(false);
    stopButton_->setHidden(false);
    pauseButton_->setTitleForState(ui::localizedString("Pause"), ui::kControlStateNormal);
    // The picker's duration in seconds; calling oneSecondPassed at once makes the label show the
    // full time before the first tick.
    countDownSeconds_ = datePicker_->countDownDuration();
    oneSecondPassed();
    startTimer();
    active_ = true;
}

// The label shows the seconds left before this tick; the delegate hears of every tick, and of
// the end once the count has gone below zero.
void MPSleepTimerViewController::oneSecondPassed() {
    // Truncated to whole seconds: 3725 shows as 01:02:05, and 125, being under an hour, as 02:05.
    const auto left = std::int64_t(countDownSeconds_);
    timerLabel_->setText(
        left >= 3600 ? fnd::formatString("%02d:%02d:%02d", {left / 3600, left / 60 % 60, left % 60})
                     : fnd::formatString("%02d:%02d", {left / 60 % 60, left % 60}));
    // From 60 s, the start call shows 01:00 and leaves 59; the 60th tick shows 00:00 and leaves
    // -1, so time up comes about 60 s after start.
    countDownSeconds_ -= 1;
    if (delegate_) delegate_->oneSecondPassedForMPSleepTimerViewController(*this);
    if (countDownSeconds_ < 0) {
        if (delegate_) delegate_->timesUpForMPSleepTimerViewController(*this);
        stopButtonTapped();
    }
}

void MPSleepTimerViewController::pauseButtonTapped() {
    // Whether a timer exists decides between pause and resume.
    if (timer_) {
        dropTimer();
        pauseButton_->setTitleForState(ui::localizedString("Resume"), ui::kControlStateNormal);
        active_ = false;
        return;
    }
    // Resuming does not tick at once; the label next changes one tick later.
    startTimer();
    pauseButton_->setTitleForState(ui::localizedString("Pause"), ui::kControlStateNormal);
    active_ = true;
}

void MPSleepTimerViewController::stopButtonTapped() {
    datePicker_->setHidden(false);
    timerLabel_->setHidden(true);
    startButton_->setHidden(false);
    pauseButton_->setHidden(true);
    stopButton_->setHidden(true);
    // This also runs on time up, and dropping the timer here is what ends the count.
    dropTimer();
    active_ = false;
    if (delegate_) delegate_->timerStoppedForMPSleepTimerViewController(*this);
}

void MPSleepTimerViewController::doneBarButtonTapped() {
    // Only dismisses; the timer keeps running while this controller exists.
    dismissViewControllerAnimatedCompletion(true);
}

void MPSleepTimerViewController::startTimer() {
    // Drops any old timer so that only one ticks at a time.
    dropTimer();
    timer_ =
        fnd::RunLoop::main().scheduleTimer(kTick, true, [this](fnd::Timer&) { oneSecondPassed(); });
}

void MPSleepTimerViewController::dropTimer() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

}  // namespace corvanella
