#pragma once
// Stands in for the platform's alert: a title, a message, buttons and, by style, one or two
// text fields. show() puts it on screen (its fields in a window of their own, so that they can
// take the keyboard) and in the process-wide list of shown alerts; the last one shown is the
// visible one. A tapped button sends clickedButtonAtIndex, willDismiss and didDismiss to the
// delegate, and calls the closures; dismissWithClickedButtonIndexAnimated sends only the two
// dismiss calls, with any index, -1 included (closed without a choice). Everything happens at once.
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/ButtonList.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/View.h"
#include "platform/uikit/Window.h"

namespace platform::ui {

class AlertView;

enum class AlertViewStyle {
    Default = 0,
    SecureTextInput = 1,
    PlainTextInput = 2,
    LoginAndPasswordInput = 3,
};

class AlertViewDelegate {
  public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(AlertView&, long) {}
    virtual void willPresentAlertView(AlertView&) {}
    virtual void didPresentAlertView(AlertView&) {}
    virtual void alertViewWillDismissWithButtonIndex(AlertView&, long) {}
    virtual void alertViewDidDismissWithButtonIndex(AlertView&, long) {}
    // While it answers NO, the first other button takes no taps.
    virtual bool alertViewShouldEnableFirstOtherButton(AlertView&) { return true; }
};

class AlertView : public View, public ButtonList {
  public:
    using Handler = std::function<void(AlertView&, long buttonIndex)>;

    AlertView(std::string title, std::string message, AlertViewDelegate* delegate = nullptr,
              std::optional<std::string> cancelButtonTitle = std::nullopt,
              std::vector<std::string> otherButtonTitles = {});
    ~AlertView() override;

    // The alerts on screen, oldest first.
    static std::vector<std::shared_ptr<AlertView>> shownAlerts();
    static std::shared_ptr<AlertView> visibleAlert();

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    const std::string& message() const { return message_; }
    void setMessage(std::string message) { message_ = std::move(message); }
    AlertViewDelegate* delegate() const { return delegate_; }
    void setDelegate(AlertViewDelegate* delegate) { delegate_ = delegate; }
    // Called with the clicked button's index, and with the index the alert is dismissed with.
    void setClickedButtonHandler(Handler handler) { clickedHandler_ = std::move(handler); }
    void setDidDismissHandler(Handler handler) { didDismissHandler_ = std::move(handler); }

    AlertViewStyle alertViewStyle() const { return alertViewStyle_; }
    void setAlertViewStyle(AlertViewStyle style);
    // nullptr outside the style's fields.
    std::shared_ptr<TextField> textFieldAtIndex(std::size_t index) const;

    bool visible() const { return window_ != nullptr; }
    void show();
    void dismissWithClickedButtonIndexAnimated(long buttonIndex, bool animated);

    // A finger on a button; answers whether the tap was taken.
    bool simulateButtonTap(long buttonIndex);

  private:
    std::string title_;
    std::string message_;
    AlertViewDelegate* delegate_;
    AlertViewStyle alertViewStyle_ = AlertViewStyle::Default;
    std::vector<std::shared_ptr<TextField>> textFields_;
    std::shared_ptr<Window> window_;
    Handler clickedHandler_;
    Handler didDismissHandler_;
};

}  // namespace platform::ui
