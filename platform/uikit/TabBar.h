#pragma once
// Stands in for the platform's tab bar: a row of tab items, one of them selected.

#include <memory>
#include <vector>

#include "platform/uikit/Bar.h"
#include "platform/uikit/TabBarItem.h"

namespace platform::ui {

constexpr double kTabBarHeight = 49;

class TabBar : public Bar {
  public:
    using Bar::Bar;

    // The items shown, in order (on a phone with more than five tabs: four and "More").
    const std::vector<std::shared_ptr<TabBarItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<TabBarItem>> items) { items_ = std::move(items); }
    const std::shared_ptr<TabBarItem>& selectedItem() const { return selectedItem_; }
    void setSelectedItem(std::shared_ptr<TabBarItem> item) { selectedItem_ = std::move(item); }

  private:
    std::vector<std::shared_ptr<TabBarItem>> items_;
    std::shared_ptr<TabBarItem> selectedItem_;
};

}  // namespace platform::ui
