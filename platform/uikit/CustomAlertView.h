#pragma once
// Stands in for a custom alert view: a modal dialog that shows a caller-supplied content view
// above a row of buttons (kButtonHeight high, side by side, equally wide). show() puts the
// dialog, centred, in a window of its own over the screen, which the process-wide list of shown
// dialogs keeps alive until close(). A tapped button calls the button handler with
// the dialog and the button's index; the handler closes the dialog when it should go (without
// a handler a tap closes it). Nothing moves with the device, so the motion-effect switch is
// only kept. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/Button.h"
#include "platform/uikit/View.h"
#include "platform/uikit/Window.h"

namespace platform::ui {

class CustomAlertView : public View {
  public:
    using ButtonHandler = std::function<void(CustomAlertView&, long buttonIndex)>;
    static constexpr double kButtonHeight = 50;

    CustomAlertView();
    ~CustomAlertView() override;

    // The dialogs on screen, oldest first.
    static std::vector<std::shared_ptr<CustomAlertView>> shownDialogs();

    const std::shared_ptr<View>& contentView() const { return contentView_; }
    void setContentView(std::shared_ptr<View> view) { contentView_ = std::move(view); }
    const std::vector<std::string>& buttonTitles() const { return buttonTitles_; }
    void setButtonTitles(std::vector<std::string> titles) { buttonTitles_ = std::move(titles); }
    void setOnButtonTouchUpInside(ButtonHandler handler) { buttonHandler_ = std::move(handler); }
    bool useMotionEffects() const { return useMotionEffects_; }
    void setUseMotionEffects(bool use) { useMotionEffects_ = use; }

    bool visible() const { return !window_.expired(); }
    virtual void show();
    virtual void close();

    // The buttons as shown, in the order of their titles; empty while the dialog is not shown.
    const std::vector<std::shared_ptr<Button>>& buttons() const { return buttons_; }
    // A finger on a button; answers whether the tap was taken.
    bool simulateButtonTap(long buttonIndex);

  private:
    void layOut();
    void buttonTapped(long buttonIndex);

    std::shared_ptr<View> contentView_;
    std::vector<std::string> buttonTitles_;
    ButtonHandler buttonHandler_;
    bool useMotionEffects_ = true;
    std::vector<std::shared_ptr<Button>> buttons_;
    std::weak_ptr<Window> window_;
};

}  // namespace platform::ui
