#pragma once
// Stands in for the platform's edit menu, shown over a rectangle of a view (a selection). It
// offers the standard "Copy" and then the screens' custom items, each only while a responder
// along the chain from the first responder of the view's window (the view itself when its
// window has none) can perform the item's action; it asks again whenever it is looked at. A
// tap on an item closes the menu and sends the action to that responder, the menu as sender.
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/uikit/Geometry.h"

namespace platform::ui {

class Responder;
class View;

struct MenuItem {
    std::string title;
    std::string action;  // the action's name, as "copy:"
};

inline constexpr const char* kCopyAction = "copy:";

class MenuController : public fnd::Object {
  public:
    static MenuController& sharedMenuController();

    // The custom items.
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

    // What the menu offers now: nothing while it is hidden or its view is in no window.
    std::vector<MenuItem> shownItems();

    // Answers whether an offered item of that title was tapped.
    bool simulateItemTap(const std::string& title);

  private:
    MenuController() = default;
    Responder* targetFor(const MenuItem& item);

    std::vector<MenuItem> menuItems_;
    Rect targetRect_;
    std::weak_ptr<View> targetView_;
    bool menuVisible_ = false;
};

}  // namespace platform::ui
