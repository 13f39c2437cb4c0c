/*
 * Keeps at most one floating notice in a static holder. currentIndicator makes it, turns it
 * upright at once and listens for device orientation changes. show puts it in the key window and
 * fades it in. hideAfterDelay schedules hide under a named request that show and persist cancel,
 * so a fresh notice outlives a pending hide. hiddenAfterFadeOut clears the holder when a fade-out
 * ends with alpha still 0. displayActivity and displayCompleted set up the labels and spinner,
 * then either show or persist depending on whether the view is already in a window.
 */
#include "core/views/VLActivityIndicator.h"

#include <cmath>
#include <numbers>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/Window.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

namespace {

// The square is 160 a side. Labels are inset 12 from each edge, which makes them 136 wide, and the
// icon is 32 square.
constexpr double kSide = 160;
constexpr double kMargin = 12;
constexpr double kIconSide = 32;
// Durations in seconds for the fade-in, the fade-out, persist's return to full opacity and an
// animated turn.
constexpr double kFadeInDuration = 0.3;
constexpr double kFadeOutDuration = 0.4;
constexpr double kPersistDuration = 0.1;
constexpr double kRotationDuration = 0.3;
// Name under which the delayed hide is registered, so that show and persist can cancel it.
constexpr const char* kHideRequest = "hide";

std::shared_ptr<VLActivityIndicator>& currentHolder() {
    // Touched first, so that the center outlives the indicator, which leaves it when destroyed.
    static fnd::NotificationCenter& center = fnd::NotificationCenter::defaultCenter();
    static std::shared_ptr<VLActivityIndicator> indicator;
    (void)center;
    return indicator;
}

// Falls back to the screen's bounds when there is no key window.
ui::Rect keyWindowBounds() {
    const auto window = ui::Application::sharedApplication().keyWindow();
    return window ? window->bounds() : ui::Screen::mainScreen().bounds();
}

std::shared_ptr<ui::Label> makeMessageLabel(const ui::Rect& frame, double fontSize) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(ui::Font::boldSystemFontOfSize(fontSize));
    label->setTextColor(ui::Color::whiteColor());
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setShadowColor(ui::Color::darkGrayColor());
    label->setShadowOffset({1, 1});
    // Long text shrinks to fit the label's width instead of being cut off.
    label->setAdjustsFontSizeToFitWidth(true);
    label->setBackgroundColor(ui::Color::clearColor());
    return label;
}

// Gives the angle that makes the view upright for the status bar's orientation: a quarter turn
// each way for landscape, a half turn for upside down, and none for portrait.
double rotationFor(ui::InterfaceOrientation orientation) {
    switch (orientation) {
        case ui::InterfaceOrientation::LandscapeLeft:
            return -std::numbers::pi / 2;
        case ui::InterfaceOrientation::LandscapeRight:
            return std::numbers::pi / 2;
        case ui::InterfaceOrientation::PortraitUpsideDown:
            return std::numbers::pi;
        case ui::InterfaceOrientation::Portrait:
            break;
    }
    return 0;
}

}  // namespace

std::shared_ptr<VLActivityIndicator> VLActivityIndicator::currentIndicator() {
    auto& current = currentHolder();
    if (current) return current;
    // Created transparent and in no window; only show puts it on screen.
    current = std::make_shared<VLActivityIndicator>(Token{});
    // The first placement is unanimated, so the view never appears mid-turn.
    current->setProperRotation(false);
    const std::weak_ptr<VLActivityIndicator> weak = current;
    // The observer captures only a weak pointer, so it does not keep the indicator alive; the
    // destructor removes it.
    fnd::NotificationCenter::defaultCenter().addObserver(
        current.get(), ui::kDeviceOrientationDidChangeNotification, [weak](const auto&) {
            // The interface turns after the device has announced its new position.
            fnd::RunLoop::main().post([weak] {
                if (const auto indicator = weak.lock()) indicator->setProperRotation(true);
            });
        });
    return current;
}

VLActivityIndicator::VLActivityIndicator(Token) {
    const ui::Point center = keyWindowBounds().center();
    // Centred in the key window and rounded to whole points. For example, a 320 by 480 window
    // gives an origin of (80, 160).
    setFrame(
        {{std::round(center.x - kSide / 2), std::round(center.y - kSide / 2)}, {kSide, kSide}});
    setBackgroundColor(ui::Color::blackColor().colorWithAlphaComponent(0.5));
    setOpaque(false);
    layer().setCornerRadius(10);
    setUserInteractionEnabled(false);
    setAutoresizesSubviews(true);
    // Flexible margins on all four sides keep it centred when its window resizes.
    setAutoresizingMask(
        ui::kViewAutoresizingFlexibleLeftMargin | ui::kViewAutoresizingFlexibleRightMargin |
        ui::kViewAutoresizingFlexibleTopMargin | ui::kViewAutoresizingFlexibleBottomMargin);
    setAlpha(0);
}

VLActivityIndicator::~VLActivityIndicator() {
    fnd::NotificationCenter::defaultCenter().removeObserver(this);
}

void VLActivityIndicator::setCenterMessage(std::optional<std::string> message) {
    // A missing message removes the label and drops it, so the next message builds a fresh one.
    if (!message) {
        if (centerMessageLabel_) centerMessageLabel_->removeFromSuperview();
        centerMessageLabel_.reset();
        return;
    }
    if (!centerMessageLabel_)
        centerMessageLabel_ =
            makeMessageLabel({{kMargin, 0}, {bounds().width() - 2 * kMargin, 50}}, 24);
    addSubview(centerMessageLabel_);
    centerMessageLabel_->setText(std::move(*message));
}

void VLActivityIndicator::setSubMessage(std::optional<std::string> message) {
    if (!message) {
        if (subMessageLabel_) subMessageLabel_->removeFromSuperview();
        subMessageLabel_.reset();
        return;
    }
    if (!subMessageLabel_) {
        // The lower band: y 90 to 150, with up to six lines of 17-point text.
        subMessageLabel_ =
            makeMessageLabel({{kMargin, 90}, {bounds().width() - 2 * kMargin, 60}}, 17);
        subMessageLabel_->setNumberOfLines(6);
    }
    addSubview(subMessageLabel_);
    subMessageLabel_->setText(std::move(*message));
}

void VLActivityIndicator::setFileIconImage(std::shared_ptr<ui::Image> image) {
    if (!image) {
        if (fileIconImageView_) fileIconImageView_->removeFromSuperview();
        fileIconImageView_.reset();
        return;
    }
    if (!fileIconImageView_) {
        fileIconImageView_ = std::make_shared<ui::ImageView>(
            ui::Rect{{bounds().width() / 2 - kIconSide / 2, 45}, {kIconSide, kIconSide}});
        fileIconImageView_->setContentMode(ui::ViewContentMode::Center);
        fileIconImageView_->setBackgroundColor(ui::Color::clearColor());
    }
    addSubview(fileIconImageView_);
    fileIconImageView_->setImage(std::move(image));
}

void VLActivityIndicator::show() {
    // Added only when it is not already in that window.
    if (const auto window = ui::Application::sharedApplication().keyWindow();
        window && superview() != window)
        window->addSubview(std::static_pointer_cast<View>(shared_from_this()));
    // Cancelling here lets a new notice outlast a hide scheduled by an earlier displayCompleted.
    fnd::RunLoop::main().cancelPreviousPerformRequests(this, kHideRequest);
    View::animateWithDuration(kFadeInDuration, [this] { setAlpha(1); });
}

void VLActivityIndicator::hideAfterDelay(double seconds) {
    const std::weak_ptr<VLActivityIndicator> weak =
        std::static_pointer_cast<VLActivityIndicator>(shared_from_this());
    // Registered under this object and kHideRequest so that show and persist can cancel it. The
    // weak pointer lets the hide be skipped if the indicator is already gone.
    fnd::RunLoop::main().performAfterDelay(this, kHideRequest, seconds, [weak] {
        if (const auto indicator = weak.lock()) indicator->hide();
    });
}

void VLActivityIndicator::hide() {
    const std::weak_ptr<VLActivityIndicator> weak =
        std::static_pointer_cast<VLActivityIndicator>(shared_from_this());
    View::animateWithDuration(
        kFadeOutDuration, [this] { setAlpha(0); },
        [weak](bool) {
            if (const auto indicator = weak.lock()) indicator->hiddenAfterFadeOut();
        });
}

void VLActivityIndicator::hiddenAfterFadeOut() {
    // A show or persist during the fade sets alpha back to 1, so the indicator stays in its window
    // and in the holder.
    if (alpha() > 0) return;
    const auto self = shared_from_this();  // the window or the holder may hold the last reference
    removeFromSuperview();
    // Clears the holder only when it still holds this indicator.
    if (auto& current = currentHolder(); current.get() == this) current.reset();
}

void VLActivityIndicator::persist() {
    fnd::RunLoop::main().cancelPreviousPerformRequests(this, kHideRequest);
    // Starting from the current state takes over a running fade-out at its present alpha.
    View::animateWithDuration(kPersistDuration, 0, ui::kViewAnimationOptionBeginFromCurrentState,
                              [this] { setAlpha(1); });
}

void VLActivityIndicator::showSpinner() {
    if (!spinner_) {
        // Made once and centred in the square; it lasts until displayCompleted drops it.
        spinner_ =
            std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::WhiteLarge);
        const ui::Size size = spinner_->bounds().size;
        spinner_->setFrame({{std::round((bounds().width() - size.width) / 2),
                             std::round((bounds().height() - size.height) / 2)},
                            size});
    }
    addSubview(spinner_);
    spinner_->startAnimating();
}

void VLActivityIndicator::displayActivity(std::string message) {
    setSubMessage(std::move(message));
    showSpinner();
    // Drops any tick mark left by an earlier displayCompleted.
    setCenterMessage(std::nullopt);
    showOrPersist();
}

void VLActivityIndicator::displayCompleted(std::string message) {
    setCenterMessage("\u2713");
    setSubMessage(std::move(message));
    // Dropping the spinner means the next showSpinner builds a new one.
    if (spinner_) spinner_->removeFromSuperview();
    spinner_.reset();
    showOrPersist();
    // Uses the default 0.6 s hide; a show or persist before then cancels it.
    hideAfterDelay();
}

void VLActivityIndicator::showOrPersist() {
    // Being in a window means the indicator is on screen or fading out. persist then cancels the
    // pending hide and returns it to full opacity without adding it again.
    if (window())
        persist();
    else
        show();
}

void VLActivityIndicator::setProperRotation(bool animated) {
    const auto transform = ui::AffineTransform::makeRotation(
        rotationFor(ui::Application::sharedApplication().statusBarOrientation()));
    // Unanimated for the first placement; animated over 0.3 s for orientation changes.
    if (animated)
        View::animateWithDuration(kRotationDuration, [&] { setTransform(transform); });
    else
        setTransform(transform);
}

}  // namespace corvanella
