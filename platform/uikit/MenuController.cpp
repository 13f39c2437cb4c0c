#include "platform/uikit/MenuController.h"

#include <algorithm>

namespace platform::ui {

MenuController& MenuController::sharedMenuController() {
    static MenuController menu;
    return menu;
}

bool MenuController::simulateItemTap(const std::string& title) {
    if (!menuVisible_) return false;
    const auto it = std::find_if(menuItems_.begin(), menuItems_.end(),
                                 [&](const MenuItem& item) { return item.title == title; });
    if (it == menuItems_.end()) return false;
    const auto action = it->action;
    menuVisible_ = false;
    if (action) action();
    return true;
}

}  // namespace platform::ui
