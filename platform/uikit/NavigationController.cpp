/*
 * Keeps the navigation stack and the bars. Every stack change goes through changeStack, which
 * validates the new list before touching anything, releases controllers that leave, adopts the
 * rest and syncs the bar items and the toolbar. When the top controller changes, it also shows the
 * new top's view and runs the child transition. A completion holding a weak reference then removes
 * the old view and tells the delegate the new top is shown. Views are laid out only once the
 * controller's own view is loaded; until then showTop does nothing, and loadView shows the top.
 */
#include "platform/uikit/NavigationController.h"

#include <algorithm>
#include <stdexcept>

#include "platform/uikit/Application.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/TabBarController.h"

namespace platform::ui {

namespace {

// Compares by pointer identity, not by value.
bool contains(const NavigationController::Controllers& list, const ViewController* c) {
    return std::any_of(list.begin(), list.end(), [&](const auto& e) { return e.get() == c; });
}

}  // namespace

NavigationController::NavigationController(std::shared_ptr<ViewController> root) {
    const double width = Screen::mainScreen().bounds().width();
    navigationBar_ =
        std::make_shared<NavigationBar>(Rect{{0, kStatusBarHeight}, {width, kNavigationBarHeight}});
    navigationBar_->setAutoresizingMask(kViewAutoresizingFlexibleWidth);
    // Placed at y 0 for now; loadView moves the toolbar to the bottom of the loaded view.
    toolbar_ = std::make_shared<Toolbar>(Rect{{0, 0}, {width, kToolbarHeight}});
    toolbar_->setAutoresizingMask(kViewAutoresizingFlexibleWidth |
                                  kViewAutoresizingFlexibleTopMargin);
    toolbar_->setHidden(true);
    // A null root leaves the stack empty.
    if (root) changeStack({std::move(root)}, false);
}

NavigationController::~NavigationController() {
    // Only controllers still parented to this one are released.
    for (const auto& c : stack_)
        if (c->parentViewController() == this) releaseChild(*c);
}

void NavigationController::setViewControllersAnimated(Controllers controllers, bool animated) {
    changeStack(std::move(controllers), animated);
}

void NavigationController::pushViewControllerAnimated(std::shared_ptr<ViewController> controller,
                                                      bool animated) {
    // Throws before the stack is changed.
    if (!controller) throw std::invalid_argument("a navigation controller cannot push nothing");
    // Works on a copy, so a throw from changeStack leaves stack_ untouched.
    auto stack = stack_;
    stack.push_back(std::move(controller));
    changeStack(std::move(stack), animated);
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated) {
    // With one controller or none there is nothing to pop, since the root stays.
    if (stack_.size() < 2) return nullptr;
    auto popped = stack_.back();
    changeStack(Controllers(stack_.begin(), stack_.end() - 1), animated);
    return popped;
}

NavigationController::Controllers NavigationController::popToRootViewControllerAnimated(
    bool animated) {
    if (stack_.empty()) return {};
    return popToViewControllerAnimated(stack_.front().get(), animated);
}

NavigationController::Controllers NavigationController::popToViewControllerAnimated(
    const ViewController* controller, bool animated) {
    const auto it = std::find_if(stack_.begin(), stack_.end(),
                                 [&](const auto& c) { return c.get() == controller; });
    // Nothing changes if the controller is not in the stack or is already the top.
    if (it == stack_.end() || it + 1 == stack_.end()) return {};
    // The popped controllers come back in stack order, lowest first.
    Controllers popped(it + 1, stack_.end());
    changeStack(Controllers(stack_.begin(), it + 1), animated);
    return popped;
}

std::shared_ptr<ViewController> NavigationController::topViewController() const {
    return stack_.empty() ? nullptr : stack_.back();
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
    // A presented controller wins over the top of the stack.
    if (auto presented = presentedViewController()) return presented;
    return topViewController();
}

void NavigationController::changeStack(Controllers stack, bool animated) {
    // Every check runs before any state changes, so a throw leaves stack_, the bars and the
    // children as they were.
    for (std::size_t i = 0; i < stack.size(); ++i) {
        const auto& c = stack[i];
        if (!c) throw std::invalid_argument("a navigation stack cannot hold nothing");
        // Searches only the earlier entries, so each repeat of a controller is caught at its
        // second occurrence.
        if (std::find(stack.begin(), stack.begin() + long(i), c) != stack.begin() + long(i))
            throw std::invalid_argument("a controller cannot be pushed more than once");
        if (c->parentViewController() && c->parentViewController() != this)
            throw std::invalid_argument("the controller already belongs to another container");
    }
    // Taken before stack_ is replaced, to tell whether the top changes.
    const auto oldTop = topViewController();
    for (const auto& c : stack_)
        if (!contains(stack, c.get())) releaseChild(*c);
    // adoptChild is called for every entry, including those that were already in the stack.
    for (const auto& c : stack) adoptChild(*c);
    stack_ = std::move(stack);

    std::vector<std::shared_ptr<NavigationItem>> items;
    // One item per controller with the top last, so the bar's backItem belongs to the controller
    // just below the top.
    for (const auto& c : stack_) items.push_back(c->navigationItem());
    navigationBar_->setItemsAnimated(std::move(items), animated);
    const auto newTop = topViewController();
    toolbar_->setItems(newTop ? newTop->toolbarItems()
                              : std::vector<std::shared_ptr<BarButtonItem>>{});
    // Runs even when the top is unchanged, so the tab bar reflects every stack change.
    if (auto* tabs = tabBarController()) tabs->updateTabBarHidden();
    // When only lower entries change, no view moves and the delegate hears nothing.
    if (newTop == oldTop) return;

    showTop();
    const bool onScreen = appearanceState() != AppearanceState::Disappeared;
    if (onScreen && newTop && delegate_)
        delegate_->navigationControllerWillShowViewControllerAnimated(*this, *newTop, animated);
    // The completion may run after this controller is destroyed, so it checks the weak reference
    // before touching this.
    auto weakSelf = weak_from_this();
    transitionChildren(oldTop, newTop, animated,
                       [this, weakSelf, oldTop, newTop, onScreen, animated] {
                           if (weakSelf.expired()) return;
                           // The old view is removed only if the old top is not the top again by
                           // then and its view is still inside this controller's view.
                           if (oldTop && oldTop != topViewController() && oldTop->isViewLoaded() &&
                               isViewLoaded() && oldTop->view()->superview() == view())
                               oldTop->view()->removeFromSuperview();
                           // A later stack change that replaced newTop suppresses this didShow
                           // message.
                           if (onScreen && newTop && delegate_ && newTop == topViewController())
                               delegate_->navigationControllerDidShowViewControllerAnimated(
                                   *this, *newTop, animated);
                       });
}

// Puts the top controller's view between the bars.
void NavigationController::showTop() {
    const auto top = topViewController();
    if (!isViewLoaded() || !top) return;
    const auto topView = top->view();
    topView->setFrame(contentFrame());
    topView->setAutoresizingMask(kViewAutoresizingFlexibleWidth | kViewAutoresizingFlexibleHeight);
    // Inserted below the navigation bar, and so also below the toolbar, which loadView adds after
    // the bar.
    view()->insertSubviewBelowSubview(topView, navigationBar_.get());
}

Rect NavigationController::contentFrame() const {
    const Rect bounds = const_cast<NavigationController*>(this)->view()->bounds();
    // If the bar's frame ends at y 64 and the toolbar is hidden, a 320×480 view gives a content
    // frame of {0, 64, 320, 416}.
    const double top = navigationBar_->hidden() ? 0 : navigationBar_->frame().maxY();
    const double bottom = toolbar_->hidden() ? bounds.height() : bounds.height() - kToolbarHeight;
    return {{0, top}, {bounds.width(), bottom - top}};
}

void NavigationController::setNavigationBarHiddenAnimated(bool hidden, bool) {
    navigationBar_->setHidden(hidden);
    // Only the top controller's view is re-laid out; lower views get their frame when they become
    // top.
    if (const auto top = topViewController(); top && isViewLoaded())
        top->view()->setFrame(contentFrame());
}

void NavigationController::setToolbarHiddenAnimated(bool hidden, bool) {
    toolbar_->setHidden(hidden);
    if (const auto top = topViewController(); top && isViewLoaded())
        top->view()->setFrame(contentFrame());
}

void NavigationController::appearanceTransitionWillBegin(bool appearing, bool animated) {
    // The delegate hears about the top controller only when the stack itself appears, not when it
    // disappears.
    if (const auto top = topViewController(); appearing && top && delegate_)
        delegate_->navigationControllerWillShowViewControllerAnimated(*this, *top, animated);
}

void NavigationController::appearanceTransitionDidEnd(bool appeared, bool animated) {
    if (const auto top = topViewController(); appeared && top && delegate_)
        delegate_->navigationControllerDidShowViewControllerAnimated(*this, *top, animated);
}

bool NavigationController::simulateBackButtonTap() {
    // Refused when there is only a root, the bar is hidden, or the top item hides its back button.
    if (stack_.size() < 2 || navigationBar_->hidden() ||
        stack_.back()->navigationItem()->hidesBackButton())
        return false;
    popViewControllerAnimated(true);
    return true;
}

void NavigationController::loadView() {
    auto view = std::make_shared<View>(Screen::mainScreen().bounds());
    const Rect bounds = view->bounds();
    navigationBar_->setFrame({{0, kStatusBarHeight}, {bounds.width(), kNavigationBarHeight}});
    toolbar_->setFrame({{0, bounds.height() - kToolbarHeight}, {bounds.width(), kToolbarHeight}});
    view->addSubview(navigationBar_);
    view->addSubview(toolbar_);
    setView(std::move(view));
    // Shows a top controller that was pushed before the view existed.
    showTop();
}

std::vector<std::shared_ptr<ViewController>>
NavigationController::childViewControllersForAppearance() const {
    // Only the top controller takes part in appearance callbacks.
    if (auto top = topViewController()) return {top};
    return {};
}

}  // namespace platform::ui
