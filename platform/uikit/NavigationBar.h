#pragma once
// Stands in for the platform's navigation bar: a stack of navigation items, the top one shown.

#include <memory>
#include <vector>

#include "platform/uikit/Bar.h"
#include "platform/uikit/NavigationItem.h"

namespace platform::ui {

constexpr double kNavigationBarHeight = 44;

class NavigationBar : public Bar {
  public:
    using Bar::Bar;

    const std::vector<std::shared_ptr<NavigationItem>>& items() const { return items_; }
    void setItemsAnimated(std::vector<std::shared_ptr<NavigationItem>> items, bool) {
        items_ = std::move(items);
    }
    std::shared_ptr<NavigationItem> topItem() const {
        return items_.empty() ? nullptr : items_.back();
    }
    // The item below the top one, whose title the back button shows.
    std::shared_ptr<NavigationItem> backItem() const {
        return items_.size() < 2 ? nullptr : items_[items_.size() - 2];
    }

  private:
    std::vector<std::shared_ptr<NavigationItem>> items_;
};

}  // namespace platform::ui
