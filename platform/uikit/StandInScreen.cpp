/*
 * Builds a white view sized to the main screen, with one label per line stacked kLineHeight apart
 * from kTop. The buttons share the width between the margins in one row kBottomMargin above the
 * bottom edge, and each runs its action on touch-up-inside. The labels are returned with the view
 * so their text can be changed later.
 */
#include "platform/uikit/StandInScreen.h"

#include "platform/uikit/Button.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/View.h"

namespace platform::ui {

namespace {

// Below the status and navigation bars.
constexpr double kTop = 70;
constexpr double kMargin = 20;
constexpr double kLineHeight = 30;
constexpr double kButtonHeight = 44;
// Above the tab bar a screen may show under.
constexpr double kBottomMargin = 60;

}  // namespace

StandInScreen makeStandInScreen(const std::vector<std::string>& lines,
                                std::vector<StandInButton> buttons) {
    const Rect bounds = Screen::mainScreen().bounds();
    StandInScreen screen{std::make_shared<View>(bounds), {}};
    const auto& view = screen.view;
    view->setBackgroundColor(Color::whiteColor());
    view->setAutoresizingMask(kViewAutoresizingFlexibleWidth | kViewAutoresizingFlexibleHeight);
    // The labels and the button row both span the bounds minus one margin on each side.
    const double width = bounds.width() - 2 * kMargin;
    double y = kTop;
    for (const auto& line : lines) {
        auto label = std::make_shared<Label>(Rect{{kMargin, y}, {width, kLineHeight}});
        label->setText(line);
        label->setAutoresizingMask(kViewAutoresizingFlexibleWidth);
        view->addSubview(label);
        screen.lines.push_back(std::move(label));
        y += kLineHeight;
    }
    // The buttons share one row along the bottom edge, which follows the view's height: however
    // many lines there are and however the device is held, a finger reaches them.
    const double buttonWidth = buttons.empty() ? width : width / double(buttons.size());
    double x = kMargin;
    for (auto& [title, action] : buttons) {
        auto button = std::make_shared<Button>(
            ButtonType::System, Rect{{x, bounds.height() - kBottomMargin - kButtonHeight},
                                     {buttonWidth, kButtonHeight}});
        button->setTitleForState(title, kControlStateNormal);
        // Flexible width and both side margins let the row stretch with the view, and the flexible
        // top margin keeps it at the bottom when the height changes.
        button->setAutoresizingMask(
            kViewAutoresizingFlexibleWidth | kViewAutoresizingFlexibleLeftMargin |
            kViewAutoresizingFlexibleRightMargin | kViewAutoresizingFlexibleTopMargin);
        // The action is moved into the handler lambda, and the control argument passed to the
        // handler is ignored.
        button->addTargetActionForControlEvents(
            button.get(), [action = std::move(action)](Control&) { action(); },
            kControlEventTouchUpInside);
        view->addSubview(button);
        x += buttonWidth;
    }
    return screen;
}

std::shared_ptr<View> makeStandInScreenView(const std::vector<std::string>& lines,
                                            std::vector<StandInButton> buttons) {
    // The labels vector is dropped, so the caller cannot retitle them.
    return makeStandInScreen(lines, std::move(buttons)).view;
}

}  // namespace platform::ui
