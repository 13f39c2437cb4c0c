#pragma once
// Stands in for the platform's toolbar: a row of bar button items.

#include <memory>
#include <vector>

#include "platform/uikit/Bar.h"
#include "platform/uikit/BarButtonItem.h"

namespace platform::ui {

constexpr double kToolbarHeight = 44;

class Toolbar : public Bar {
  public:
    using Bar::Bar;

    const std::vector<std::shared_ptr<BarButtonItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<BarButtonItem>> items) { items_ = std::move(items); }
    void setItemsAnimated(std::vector<std::shared_ptr<BarButtonItem>> items, bool) {
        setItems(std::move(items));
    }

  private:
    std::vector<std::shared_ptr<BarButtonItem>> items_;
};

}  // namespace platform::ui
