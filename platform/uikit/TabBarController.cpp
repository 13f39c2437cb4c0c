/*
 * Keeps the tab controllers, a selected index and a flag for the More list itself, and from these
 * works out which child is on screen (shownChild). On a phone with more than five tabs, index 4
 * and up shows the More navigation controller with that child pushed above the list. Every
 * selection change goes through select, which rearranges the More stack and sets the bar's
 * selected item. showChild then moves the child view, makes the appearance calls and re-checks
 * whether the bar hides. The More controller is made lazily, and children move between this
 * controller and the More stack as they are pushed and popped.
 */
#include "platform/uikit/TabBarController.h"

#include <algorithm>
#include <stdexcept>

#include "platform/uikit/Device.h"
#include "platform/uikit/MoreListController.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/TabBarItem.h"

namespace platform::ui {

namespace {

// A phone's tab bar shows this many controllers before "More".
constexpr std::size_t kTabsBeforeMore = 4;
constexpr std::size_t kMostTabsWithoutMore = 5;

}  // namespace

// The bar starts at the bottom of the main screen and keeps that edge as the size changes;
// loadView places it again within its own view.
TabBarController::TabBarController() {
    const Rect screen = Screen::mainScreen().bounds();
    tabBar_ = std::make_shared<TabBar>(
        Rect{{0, screen.height() - kTabBarHeight}, {screen.width(), kTabBarHeight}});
    tabBar_->setAutoresizingMask(kViewAutoresizingFlexibleWidth |
                                 kViewAutoresizingFlexibleTopMargin);
    moreItem_ = std::make_shared<TabBarItem>("More", "", 0);
}

TabBarController::~TabBarController() {
    // Only children still parented here are released; one pushed on the More stack belongs to that
    // navigation controller.
    for (const auto& c : controllers_)
        if (c->parentViewController() == this) releaseChild(*c);
    if (moreNavigationController_) releaseChild(*moreNavigationController_);
}

bool TabBarController::hasMoreTab() const {
    // A phone with 6 controllers has a More tab; with 5, or on any other device, every controller
    // shows as a tab.
    return Device::currentDevice().userInterfaceIdiom() == UserInterfaceIdiom::Phone &&
           controllers_.size() > kMostTabsWithoutMore;
}

const std::shared_ptr<NavigationController>& TabBarController::moreNavigationController() {
    // Made on first use; its root lists the controllers from index 4 on.
    if (!moreNavigationController_) {
        moreNavigationController_ = std::make_shared<NavigationController>(
            std::make_shared<MoreListController>(*this, kTabsBeforeMore));
        moreNavigationController_->setTabBarItem(moreItem_);
        adoptChild(*moreNavigationController_);
    }
    return moreNavigationController_;
}

void TabBarController::setViewControllersAnimated(Controllers controllers, bool) {
    // All checks run before any state changes, so a throw leaves the tabs as they were. A
    // controller held by the More stack may be passed again.
    for (const auto& c : controllers) {
        if (!c) throw std::invalid_argument("a tab bar controller cannot hold nothing");
        if (c->parentViewController() && c->parentViewController() != this &&
            c->parentViewController() != moreNavigationController_.get())
            throw std::invalid_argument("the controller already belongs to another container");
    }
    // Taken before the change so that select or showChild can compare against it and run the
    // transition.
    const auto oldShown = shownChild();
    // Pops any pushed child off the More stack first, which adopts it back here, so the loop below
    // releases it with the rest.
    if (moreNavigationController_) showMoreList(nullptr);
    for (const auto& c : controllers_)
        if (c->parentViewController() == this) releaseChild(*c);
    controllers_ = std::move(controllers);
    for (const auto& c : controllers_) adoptChild(*c);
    refreshTabBarItems();
    // The More list stays selected only if there is still a More tab, and an index past the new
    // end falls back to the first tab.
    moreListSelected_ = moreListSelected_ && hasMoreTab();
    if (!moreListSelected_ && selectedIndex_ >= controllers_.size()) selectedIndex_ = 0;
    // With no controllers there is no selection, and showChild only moves the old child out.
    if (!controllers_.empty()) return select(selectedIndex_, moreListSelected_, oldShown);
    selectedIndex_ = kNotFound;
    showChild(oldShown);
}

std::shared_ptr<ViewController> TabBarController::shownChild() const {
    if (moreListSelected_) return moreNavigationController_;
    if (selectedIndex_ >= controllers_.size()) return nullptr;
    // Tabs 4 and up sit above the More list, so the More controller is what is on screen. With 7
    // tabs and index 5, shownChild is the More navigation controller while selectedViewController
    // is controllers_[5].
    if (hasMoreTab() && selectedIndex_ >= kTabsBeforeMore) return moreNavigationController_;
    return controllers_[selectedIndex_];
}

std::shared_ptr<ViewController> TabBarController::selectedViewController() const {
    if (moreListSelected_) return moreNavigationController_;
    return selectedIndex_ < controllers_.size() ? controllers_[selectedIndex_] : nullptr;
}

void TabBarController::setSelectedIndex(std::size_t index) {
    // Out-of-range indexes are ignored, and selecting from code never calls the delegate.
    if (index < controllers_.size()) select(index, false, shownChild());
}

void TabBarController::setSelectedViewController(
    const std::shared_ptr<ViewController>& controller) {
    // The More controller is selectable only while there is a More tab; a controller that is not
    // among the tabs is ignored.
    if (controller && controller == moreNavigationController_ && hasMoreTab())
        return select(kNotFound, true, shownChild());
    const auto it = std::find(controllers_.begin(), controllers_.end(), controller);
    if (it != controllers_.end())
        select(std::size_t(it - controllers_.begin()), false, shownChild());
}

void TabBarController::select(std::size_t index, bool moreList,
                              const std::shared_ptr<ViewController>& previouslyShown) {
    // Callers pass moreList only when there is a More tab, so index names a real tab whenever
    // moreListSelected_ ends up false.
    moreListSelected_ = moreList && hasMoreTab();
    selectedIndex_ = moreListSelected_ ? kNotFound : index;
    // With 7 tabs and index 5, inMoreList is true, so controllers_[5] is pushed above the list and
    // the bar selects the More item. Index 2 instead pops the More stack back to its list and
    // selects tab 2's own item.
    const bool inMoreList = hasMoreTab() && (moreListSelected_ || index >= kTabsBeforeMore);
    if (hasMoreTab())
        showMoreList(inMoreList && !moreListSelected_ ? controllers_[index] : nullptr);
    tabBar_->setSelectedItem(inMoreList ? moreItem_ : controllers_[index]->tabBarItem());
    showChild(previouslyShown);
}

// Moves the view and the appearance from the child shown before to the one shown now.
void TabBarController::showChild(const std::shared_ptr<ViewController>& previouslyShown) {
    const auto shown = shownChild();
    // The new child is placed before the appearance transition, and the old view is taken out only
    // if it still sits in the content view, where this controller put it.
    if (previouslyShown != shown) {
        placeShownChild();
        transitionChildren(previouslyShown, shown, false);
        if (previouslyShown && previouslyShown->isViewLoaded() && contentView_ &&
            previouslyShown->view()->superview() == contentView_)
            previouslyShown->view()->removeFromSuperview();
    }
    // Runs even when the shown child is unchanged, since the More stack's contents may have
    // changed.
    updateTabBarHidden();
}

// The More list, with `above` pushed on it (or the list alone).
void TabBarController::showMoreList(const std::shared_ptr<ViewController>& above) {
    const auto& navigation = moreNavigationController();
    const auto stack = navigation->viewControllers();
    // Nothing to do when the stack already shows exactly `above` over the list, or shows the list
    // alone and nothing is asked.
    if (stack.size() > 1 && stack.back() == above) return;
    if (stack.size() < 2 && !above) return;
    // The controller leaves the tabs before the navigation controller takes it as a child.
    if (above) releaseChild(*above);
    // The stack is rebuilt as the root list plus at most one controller.
    NavigationController::Controllers newStack{stack.front()};
    if (above) newStack.push_back(above);
    navigation->setViewControllersAnimated(std::move(newStack), false);
    // A controller that left the list belongs to the tabs again.
    for (std::size_t i = 1; i < stack.size(); ++i)
        if (!stack[i]->parentViewController()) adoptChild(*stack[i]);
}

void TabBarController::refreshTabBarItems() {
    std::vector<std::shared_ptr<TabBarItem>> items;
    // With a More tab the bar gets the first four items plus More; otherwise it gets every
    // controller's item.
    const std::size_t shown = hasMoreTab() ? kTabsBeforeMore : controllers_.size();
    for (std::size_t i = 0; i < shown; ++i) items.push_back(controllers_[i]->tabBarItem());
    if (hasMoreTab()) items.push_back(moreItem_);
    tabBar_->setItems(std::move(items));
}

bool TabBarController::simulateTabTap(std::size_t index) {
    const auto& items = tabBar_->items();
    if (tabBar_->hidden() || index >= items.size() || !items[index]->enabled()) return false;
    // Item 4 is the More item only when there is a More tab; otherwise index 4 is a fifth
    // controller.
    const bool more = hasMoreTab() && index == kTabsBeforeMore;
    const std::shared_ptr<ViewController> target =
        more ? moreNavigationController() : controllers_[index];
    if (delegate_ && !delegate_->tabBarControllerShouldSelectViewController(*this, *target))
        return false;
    // Tapping the tab already selected does not reselect it; if it is a navigation controller (the
    // More one included), it pops to its root.
    if (target == selectedViewController()) {
        if (auto navigation = std::dynamic_pointer_cast<NavigationController>(target))
            navigation->popToRootViewControllerAnimated(true);
    } else {
        select(index, more, shownChild());
    }
    // didSelect is reported for a reselect too.
    if (delegate_) delegate_->tabBarControllerDidSelectViewController(*this, *target);
    return true;
}

void TabBarController::updateTabBarHidden() {
    const auto navigation = std::dynamic_pointer_cast<NavigationController>(shownChild());
    // The bar hides while any controller in the shown stack hides the bottom bar, not just the top
    // one.
    const bool hide =
        navigation &&
        std::any_of(navigation->viewControllers().begin(), navigation->viewControllers().end(),
                    [](const auto& c) { return c->hidesBottomBarWhenPushed(); });
    // Only a change resizes the content view, which then fills the height or leaves room for the
    // bar: a height of 568 gives 568 or 519.
    if (hide == tabBar_->hidden()) return;
    tabBar_->setHidden(hide);
    if (!contentView_) return;
    const Rect bounds = view()->bounds();
    contentView_->setFrame(
        {{0, 0}, {bounds.width(), hide ? bounds.height() : bounds.height() - kTabBarHeight}});
}

void TabBarController::placeShownChild() {
    const auto shown = shownChild();
    // Nothing is placed before the view loads or while nothing is selected; loadView calls this
    // again.
    if (!contentView_ || !shown) return;
    const auto childView = shown->view();
    // The child view fills the content view and follows its size.
    childView->setFrame(contentView_->bounds());
    childView->setAutoresizingMask(kViewAutoresizingFlexibleWidth |
                                   kViewAutoresizingFlexibleHeight);
    contentView_->addSubview(childView);
}

void TabBarController::loadView() {
    auto view = std::make_shared<View>(Screen::mainScreen().bounds());
    const Rect bounds = view->bounds();
    const double contentHeight =
        tabBar_->hidden() ? bounds.height() : bounds.height() - kTabBarHeight;
    contentView_ = std::make_shared<View>(Rect{{0, 0}, {bounds.width(), contentHeight}});
    contentView_->setAutoresizingMask(kViewAutoresizingFlexibleWidth |
                                      kViewAutoresizingFlexibleHeight);
    // The bar's frame is set even while it is hidden, so showing it later needs no move.
    tabBar_->setFrame({{0, bounds.height() - kTabBarHeight}, {bounds.width(), kTabBarHeight}});
    view->addSubview(contentView_);
    // Added after the content so the bar lies above it.
    view->addSubview(tabBar_);
    setView(std::move(view));
    placeShownChild();
}

std::vector<std::shared_ptr<ViewController>> TabBarController::childViewControllersForAppearance()
    const {
    // Appearance calls go only to the child on screen, which may be the More navigation
    // controller.
    if (auto shown = shownChild()) return {shown};
    return {};
}

}  // namespace platform::ui
