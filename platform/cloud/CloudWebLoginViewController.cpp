/*
 * Shows the web login screen. When its view loads it sets a localized title naming the service,
 * adds a Cancel button that runs the cancellation handler, and stacks two labels: a wrapped hint
 * at the top and, below it, the login address.
 */
#include "platform/cloud/CloudWebLoginViewController.h"

#include "platform/foundation/Strings.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/NavigationItem.h"

namespace platform::services {

namespace {

// Inset from every edge of the view and the gap between the two labels.
constexpr double kMargin = 20;
constexpr double kHintHeight = 60;

}  // namespace

CloudWebLoginViewController::CloudWebLoginViewController(std::string serviceName,
                                                         std::string loginAddress,
                                                         std::function<void()> cancelled)
    : serviceName_(std::move(serviceName)),
      loginAddress_(std::move(loginAddress)),
      cancelled_(std::move(cancelled)) {}

void CloudWebLoginViewController::viewDidLoad() {
    setTitle(fnd::formatString(ui::localizedString("Link %@"), {serviceName_}));
    navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::withSystemItem(
        ui::BarButtonSystemItem::Cancel, [this](ui::BarButtonItem&) {
            // The handler is moved out of cancelled_ and called only when it holds a target.
            if (const auto cancelled = std::move(cancelled_)) cancelled();
        }));
    const ui::Rect bounds = view()->bounds();
    // Leaves kMargin on both sides: a 320-point-wide view gives labels 280 wide.
    const double width = bounds.size.width - 2 * kMargin;
    auto hint = std::make_shared<ui::Label>(ui::Rect{{kMargin, kMargin}, {width, kHintHeight}});
    hint->setNumberOfLines(0);
    hint->setText(ui::localizedString(
        "Open this address in a web browser and allow access; this screen closes by itself."));
    view()->addSubview(hint);
    // Starts below the hint with one more margin, at y = 2 * 20 + 60 = 100, and takes half the
    // view's height.
    addressLabel_ = std::make_shared<ui::Label>(
        ui::Rect{{kMargin, 2 * kMargin + kHintHeight}, {width, bounds.size.height / 2}});
    addressLabel_->setNumberOfLines(0);
    // Breaks at any character, so a long address without spaces wraps instead of running off the
    // label.
    addressLabel_->setLineBreakMode(ui::LineBreakMode::CharWrap);
    addressLabel_->setText(loginAddress_);
    view()->addSubview(addressLabel_);
}

}  // namespace platform::services
