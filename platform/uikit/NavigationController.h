#pragma once
// Stands in for the platform's navigation controller: a stack of controllers, the top one shown
// below a navigation bar (with a back button to the one below) and above an optional toolbar
// that shows the top controller's toolbar items. When the stack is on screen, a change sends
// the delegate willShowViewController, moves the old top out and the new one in, and sends
// didShowViewController when the transition ends; the stack's own appearance tells the delegate
// about its top controller the same way.
//
// Pushing a controller that is already in a stack or container raises std::invalid_argument, as
// the platform raises; the screens catch it.

#include <memory>
#include <vector>

#include "platform/uikit/NavigationBar.h"
#include "platform/uikit/Toolbar.h"
#include "platform/uikit/ViewController.h"

namespace platform::ui {

class NavigationController;

class NavigationControllerDelegate {
  public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void navigationControllerWillShowViewControllerAnimated(NavigationController&,
                                                                    ViewController&, bool) {}
    virtual void navigationControllerDidShowViewControllerAnimated(NavigationController&,
                                                                   ViewController&, bool) {}
};

class NavigationController : public ViewController {
  public:
    using Controllers = std::vector<std::shared_ptr<ViewController>>;

    explicit NavigationController(std::shared_ptr<ViewController> root = nullptr);
    ~NavigationController() override;

    const Controllers& viewControllers() const { return stack_; }
    void setViewControllers(Controllers controllers) {
        setViewControllersAnimated(std::move(controllers), false);
    }
    void setViewControllersAnimated(Controllers controllers, bool animated);
    void pushViewControllerAnimated(std::shared_ptr<ViewController> controller, bool animated);
    // The root is never popped: these answer nothing / an empty list then.
    std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
    Controllers popToRootViewControllerAnimated(bool animated);
    Controllers popToViewControllerAnimated(const ViewController* controller, bool animated);
    std::shared_ptr<ViewController> topViewController() const;
    // The top controller, or what it presents.
    std::shared_ptr<ViewController> visibleViewController() const;

    const std::shared_ptr<NavigationBar>& navigationBar() const { return navigationBar_; }
    bool navigationBarHidden() const { return navigationBar_->hidden(); }
    void setNavigationBarHidden(bool hidden) { setNavigationBarHiddenAnimated(hidden, false); }
    void setNavigationBarHiddenAnimated(bool hidden, bool animated);
    const std::shared_ptr<Toolbar>& toolbar() const { return toolbar_; }
    bool toolbarHidden() const { return toolbar_->hidden(); }
    void setToolbarHidden(bool hidden) { setToolbarHiddenAnimated(hidden, false); }
    void setToolbarHiddenAnimated(bool hidden, bool animated);

    NavigationControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(NavigationControllerDelegate* delegate) { delegate_ = delegate; }

    // A finger on the back button: pops with animation unless the top hides its back button.
    bool simulateBackButtonTap();

    void loadView() override;
    std::vector<std::shared_ptr<ViewController>> childViewControllersForAppearance() const override;

  protected:
    void appearanceTransitionWillBegin(bool appearing, bool animated) override;
    void appearanceTransitionDidEnd(bool appeared, bool animated) override;

  private:
    void changeStack(Controllers stack, bool animated);
    void showTop();
    Rect contentFrame() const;

    Controllers stack_;
    std::shared_ptr<NavigationBar> navigationBar_;
    std::shared_ptr<Toolbar> toolbar_;
    NavigationControllerDelegate* delegate_ = nullptr;
};

}  // namespace platform::ui
