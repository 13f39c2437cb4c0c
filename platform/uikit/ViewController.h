#pragma once
// Stands in for the platform's view controller: one screen. Its view is made on first use
// (loadView: the interface file named at construction when one is registered, else a plain view
// as large as the screen; then viewDidLoad). Containers (navigation and tab bar controllers)
// and modal presentation hold controllers and tell them when they appear and disappear:
//
//   disappeared → viewWillAppear → appearing → viewDidAppear → appeared
//   appeared → viewWillDisappear → disappearing → viewDidDisappear → disappeared
//
// A controller only moves along these arrows, so a repeated request does not repeat a call.
// Animated transitions send the "will" calls at once and the "did" calls (and the completion)
// kTransitionDuration later on the run loop's clock; transitions without animation do it all at
// once. The new state (stack, selection, presented controller) holds at once in both cases.
//
// Main thread only. Controllers are held by std::shared_ptr; back references (parent,
// presenting controller) are plain pointers that the owner clears.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/Geometry.h"
#include "platform/uikit/Orientation.h"
#include "platform/uikit/Responder.h"

namespace platform::ui {

class BarButtonItem;
class NavigationController;
class NavigationItem;
class TabBarController;
class TabBarItem;
class View;

constexpr double kTransitionDuration = 0.35;

enum class ModalPresentationStyle {
    FullScreen = 0,
    PageSheet = 1,
    FormSheet = 2,
    CurrentContext = 3
};

enum class AppearanceState { Disappeared, Appearing, Appeared, Disappearing };

class ViewController : public Responder {
  public:
    explicit ViewController(std::string nibName = {});
    ~ViewController() override;
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    const std::string& nibName() const { return nibName_; }

    // The view, loaded on first use.
    std::shared_ptr<View> view();
    bool isViewLoaded() const { return view_ != nullptr; }
    void setView(std::shared_ptr<View> view);
    // Makes the view: the interface file's factory, given this controller as owner, sets it;
    // without one (or when it set none) a plain view as large as the screen.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool) {}
    virtual void viewDidAppear(bool) {}
    virtual void viewWillDisappear(bool) {}
    virtual void viewDidDisappear(bool) {}
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    // Sent to every controller when the application receives a memory warning.
    virtual void didReceiveMemoryWarning() {}
    AppearanceState appearanceState() const { return appearanceState_; }

    // Setting the title also titles the navigation item and the tab item.
    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const std::shared_ptr<NavigationItem>& navigationItem();
    const std::vector<std::shared_ptr<BarButtonItem>>& toolbarItems() const {
        return toolbarItems_;
    }
    void setToolbarItems(std::vector<std::shared_ptr<BarButtonItem>> items);
    void setToolbarItemsAnimated(std::vector<std::shared_ptr<BarButtonItem>> items, bool) {
        setToolbarItems(std::move(items));
    }
    const std::shared_ptr<TabBarItem>& tabBarItem();
    void setTabBarItem(std::shared_ptr<TabBarItem> item) { tabBarItem_ = std::move(item); }
    bool hidesBottomBarWhenPushed() const { return hidesBottomBarWhenPushed_; }
    void setHidesBottomBarWhenPushed(bool hides) { hidesBottomBarWhenPushed_ = hides; }

    // Editing; the edit button item shows "Edit" or "Done" and toggles it.
    bool editing() const { return editing_; }
    void setEditing(bool editing) { setEditingAnimated(editing, false); }
    virtual void setEditingAnimated(bool editing, bool animated);
    const std::shared_ptr<BarButtonItem>& editButtonItem();

    // Containment.
    ViewController* parentViewController() const { return parent_; }
    NavigationController* navigationController() const;
    TabBarController* tabBarController() const;

    // Modal presentation. A controller inside a container presents from its outermost
    // container; a controller that already presents one refuses a second (nothing happens).
    // The form and page sheets cover part of a tablet's screen, so the presenting screen stays
    // visible there; on a phone every style covers the screen.
    ModalPresentationStyle modalPresentationStyle() const { return modalPresentationStyle_; }
    void setModalPresentationStyle(ModalPresentationStyle style) {
        modalPresentationStyle_ = style;
    }
    void presentViewControllerAnimatedCompletion(std::shared_ptr<ViewController> controller,
                                                 bool animated,
                                                 std::function<void()> completion = {});
    // Dismisses what this controller presents (with everything presented above it), or, when it
    // presents nothing, this controller itself.
    void dismissViewControllerAnimatedCompletion(bool animated,
                                                 std::function<void()> completion = {});
    std::shared_ptr<ViewController> presentedViewController() const;
    ViewController* presentingViewController() const;

    // The size the controller asks for inside a popover.
    Size preferredContentSize() const { return preferredContentSize_; }
    void setPreferredContentSize(Size size) { preferredContentSize_ = size; }

    // Rotation. interfaceOrientation is the status bar's.
    virtual bool shouldAutorotate() const { return true; }
    // All four on a tablet, all but upside down on a phone.
    virtual InterfaceOrientationMask supportedInterfaceOrientations() const;
    // The old rotation query; the platform's answer is YES for portrait only.
    virtual bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const {
        return orientation == InterfaceOrientation::Portrait;
    }
    InterfaceOrientation interfaceOrientation() const;
    virtual void willRotateToInterfaceOrientationDuration(InterfaceOrientation, double) {}
    virtual void didRotateFromInterfaceOrientation(InterfaceOrientation) {}

    // Appearance transitions, as containers drive them.
    void beginAppearanceTransition(bool isAppearing, bool animated);
    void endAppearanceTransition();

    Responder* nextResponder() const override;

    // The controllers whose appearance follows this one's: the top of a navigation stack, the
    // selected tab.
    virtual std::vector<std::shared_ptr<ViewController>> childViewControllersForAppearance() const {
        return {};
    }

    // Rotation reaches every controller on screen: this one, its shown children, what it presents.
    void forEachVisibleController(const std::function<void(ViewController&)>& visit);

  protected:
    Window* responderWindow() const override;
    // Around an appearance transition: before viewWillAppear (or viewWillDisappear), and after
    // this controller and its children have finished it.
    virtual void appearanceTransitionWillBegin(bool, bool) {}
    virtual void appearanceTransitionDidEnd(bool, bool) {}

    // Containers adopt and release their children.
    void adoptChild(ViewController& child) { child.parent_ = this; }
    static void releaseChild(ViewController& child) { child.parent_ = nullptr; }
    // Moves `leaving` out and `coming` in (either may be null) as this container's state asks:
    // a full transition when this controller is on screen, none when it is not.
    void transitionChildren(const std::shared_ptr<ViewController>& leaving,
                            const std::shared_ptr<ViewController>& coming, bool animated,
                            std::function<void()> completion = {});

  private:
    ViewController* presentationHost();
    const ViewController* presentationHost() const;

    std::string nibName_;
    std::shared_ptr<View> view_;
    AppearanceState appearanceState_ = AppearanceState::Disappeared;
    bool appearanceAnimated_ = false;
    std::string title_;
    std::shared_ptr<NavigationItem> navigationItem_;
    std::vector<std::shared_ptr<BarButtonItem>> toolbarItems_;
    std::shared_ptr<TabBarItem> tabBarItem_;
    bool hidesBottomBarWhenPushed_ = false;
    bool editing_ = false;
    std::shared_ptr<BarButtonItem> editButtonItem_;
    ViewController* parent_ = nullptr;
    ModalPresentationStyle modalPresentationStyle_ = ModalPresentationStyle::FullScreen;
    std::shared_ptr<ViewController> presented_;
    ViewController* presenting_ = nullptr;
    Size preferredContentSize_;
};

}  // namespace platform::ui
