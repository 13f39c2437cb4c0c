#pragma once
// Stands in for the platform's window: the top of a view hierarchy. Its root view controller's
// view fills it, and it keeps the first responder among its views. A window starts hidden;
// makeKeyAndVisible shows it, makes it the application's key window and lets the root view
// controller appear.

#include <memory>

#include "platform/uikit/View.h"

namespace platform::ui {

class ViewController;

class Window : public View {
  public:
    Window();  // as large as the main screen
    explicit Window(const Rect& frame);
    ~Window() override;

    const std::shared_ptr<ViewController>& rootViewController() const {
        return rootViewController_;
    }
    // On a visible window the old root disappears and the new one appears.
    void setRootViewController(std::shared_ptr<ViewController> controller);
    void makeKeyAndVisible();
    void makeKeyWindow();
    bool keyWindow() const;

    std::shared_ptr<Responder> firstResponder() const { return firstResponder_.lock(); }
    // Kept by Responder::becomeFirstResponder and resignFirstResponder.
    void setFirstResponder(std::weak_ptr<Responder> responder) {
        firstResponder_ = std::move(responder);
    }

  private:
    std::shared_ptr<ViewController> rootViewController_;
    std::weak_ptr<Responder> firstResponder_;
};

}  // namespace platform::ui
