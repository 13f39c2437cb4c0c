#pragma once
// Stands in for the platform's text-selection menu: the custom items the screens add and
// whether the menu shows, pointing at a rectangle of a view. A tap on an item closes the menu
// and runs the item's action.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/Geometry.h"

namespace platform::ui {

class View;

struct MenuItem {
    std::string title;
    std::function<void()> action;
};

class MenuController {
  public:
    static MenuController& sharedMenuController();

    const std::vector<MenuItem>& menuItems() const { return menuItems_; }
    void setMenuItems(std::vector<MenuItem> items) { menuItems_ = std::move(items); }
    void setTargetRectInView(const Rect& rect, const std::shared_ptr<View>& view) {
        targetRect_ = rect;
        targetView_ = view;
    }
    const Rect& targetRect() const { return targetRect_; }
    const std::weak_ptr<View>& targetView() const { return targetView_; }
    bool menuVisible() const { return menuVisible_; }
    void setMenuVisible(bool visible) { menuVisible_ = visible; }
    void setMenuVisibleAnimated(bool visible, bool) { menuVisible_ = visible; }

    // Answers whether a shown item of that title ran.
    bool simulateItemTap(const std::string& title);

  private:
    MenuController() = default;
    std::vector<MenuItem> menuItems_;
    Rect targetRect_;
    std::weak_ptr<View> targetView_;
    bool menuVisible_ = false;
};

}  // namespace platform::ui
