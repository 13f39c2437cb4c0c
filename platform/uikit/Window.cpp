/*
 * Keeps a window's root view controller filling the window and sends that controller appearance
 * calls only while the window is shown. setRootViewController interleaves both transitions: the
 * begin calls, then the view swap, then the end calls. makeKeyAndVisible always makes the window
 * key, but lets the root appear only when it unhides the window.
 */
#include "platform/uikit/Window.h"

#include <utility>

#include "platform/uikit/Application.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/ViewController.h"

namespace platform::ui {

Window::Window() : Window(Screen::mainScreen().bounds()) {}

Window::Window(const Rect& frame) : View(frame) {
    // A window starts hidden, so no appearance calls are sent until makeKeyAndVisible.
    setHidden(true);
}

Window::~Window() = default;

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    // Setting the same controller, null included, sends no calls.
    if (controller == rootViewController_) return;
    const bool visible = !hidden();
    const auto old = std::exchange(rootViewController_, std::move(controller));
    if (old && visible) old->beginAppearanceTransition(false, false);
    if (rootViewController_) {
        const auto view = rootViewController_->view();
        view->setFrame(bounds());
        view->setAutoresizingMask(kViewAutoresizingFlexibleWidth | kViewAutoresizingFlexibleHeight);
        // The old root's will-disappear comes before the new root's will-appear, and both come
        // before the views are swapped.
        if (visible) rootViewController_->beginAppearanceTransition(true, false);
        addSubview(view);
    }
    // The old view is removed only if it was loaded, because calling view() would otherwise load
    // it.
    if (old && old->isViewLoaded()) old->view()->removeFromSuperview();
    if (old && visible) old->endAppearanceTransition();
    if (rootViewController_ && visible) rootViewController_->endAppearanceTransition();
}

void Window::makeKeyAndVisible() {
    makeKeyWindow();
    // A window already shown only becomes key, with no second appearance.
    if (!hidden()) return;
    setHidden(false);
    if (!rootViewController_) return;
    rootViewController_->beginAppearanceTransition(true, false);
    rootViewController_->endAppearanceTransition();
}

void Window::makeKeyWindow() {
    // The window must already be held by a std::shared_ptr.
    Application::sharedApplication().setKeyWindow(
        std::static_pointer_cast<Window>(shared_from_this()));
}

bool Window::keyWindow() const {
    return Application::sharedApplication().keyWindow().get() == this;
}

}  // namespace platform::ui
