#pragma once
// Stands in for the platform's tab bar controller: controllers side by side, one selected and
// shown above the tab bar. Setting the selection from code tells the delegate nothing; a
// finger's tap on a tab asks shouldSelect and reports didSelect, and a tap on the selected
// tab of a navigation controller pops it to its root.
//
// On a phone with more than five controllers the bar shows the first four and a "More" tab;
// the rest are listed in the More navigation controller (a table of their titles), which shows
// the chosen one pushed above the list. The tab bar hides while the shown navigation stack
// holds a controller that hides the bottom bar when pushed.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/uikit/TabBar.h"
#include "platform/uikit/ViewController.h"

namespace platform::ui {

class NavigationController;
class TabBarController;

class TabBarControllerDelegate {
  public:
    virtual ~TabBarControllerDelegate() = default;
    virtual bool tabBarControllerShouldSelectViewController(TabBarController&, ViewController&) {
        return true;
    }
    virtual void tabBarControllerDidSelectViewController(TabBarController&, ViewController&) {}
};

class TabBarController : public ViewController {
  public:
    using Controllers = std::vector<std::shared_ptr<ViewController>>;
    static constexpr std::size_t kNotFound = SIZE_MAX;

    TabBarController();
    ~TabBarController() override;

    const Controllers& viewControllers() const { return controllers_; }
    void setViewControllers(Controllers controllers) {
        setViewControllersAnimated(std::move(controllers), false);
    }
    void setViewControllersAnimated(Controllers controllers, bool animated);
    // kNotFound while the More list itself is selected.
    std::size_t selectedIndex() const { return selectedIndex_; }
    void setSelectedIndex(std::size_t index);
    // The selected controller, or the More navigation controller while its list is selected.
    std::shared_ptr<ViewController> selectedViewController() const;
    void setSelectedViewController(const std::shared_ptr<ViewController>& controller);
    TabBarControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(TabBarControllerDelegate* delegate) { delegate_ = delegate; }

    const std::shared_ptr<TabBar>& tabBar() const { return tabBar_; }
    const std::shared_ptr<NavigationController>& moreNavigationController();

    // A finger on the tab bar's item at `index`; answers whether a tab was selected.
    bool simulateTabTap(std::size_t index);

    // Shows or hides the tab bar for the navigation stack on screen.
    void updateTabBarHidden();

    void loadView() override;
    std::vector<std::shared_ptr<ViewController>> childViewControllersForAppearance() const override;

  private:
    bool hasMoreTab() const;
    std::shared_ptr<ViewController> shownChild() const;
    void select(std::size_t index, bool moreList,
                const std::shared_ptr<ViewController>& previouslyShown);
    void showChild(const std::shared_ptr<ViewController>& previouslyShown);
    void showMoreList(const std::shared_ptr<ViewController>& above);
    void refreshTabBarItems();
    void placeShownChild();

    Controllers controllers_;
    std::size_t selectedIndex_ = kNotFound;
    bool moreListSelected_ = false;
    std::shared_ptr<TabBar> tabBar_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<NavigationController> moreNavigationController_;
    std::shared_ptr<TabBarItem> moreItem_;
    TabBarControllerDelegate* delegate_ = nullptr;
};

}  // namespace platform::ui
