/*
 * Keeps one shared edit menu and decides, each time it is asked, which items it offers: Copy
 * first, then the custom items, kept only while a responder can handle their action. A tap looks
 * the title up among those offered items, hides the menu and sends the action.
 */
#include "platform/uikit/MenuController.h"

#include <algorithm>

#include "platform/uikit/View.h"
#include "platform/uikit/Window.h"

namespace platform::ui {

MenuController& MenuController::sharedMenuController() {
    // A function-local static, created on first use and kept for the rest of the program.
    static MenuController menu;
    return menu;
}

Responder* MenuController::targetFor(const MenuItem& item) {
    // The view is held weakly, so once it is gone the menu has no target and offers nothing.
    const auto view = targetView_.lock();
    auto* window = view ? view->window() : nullptr;
    if (!menuVisible_ || !window) return nullptr;
    const auto first = window->firstResponder();
    // Without a first responder, the search for a handler starts at the menu's own view.
    Responder& start = first ? *first : static_cast<Responder&>(*view);
    return start.targetForActionWithSender(item.action, this);
}

std::vector<MenuItem> MenuController::shownItems() {
    std::vector<MenuItem> offered{{"Copy", kCopyAction}};
    offered.insert(offered.end(), menuItems_.begin(), menuItems_.end());
    // Items with no handler are dropped, so a hidden menu offers an empty list.
    std::erase_if(offered, [this](const MenuItem& item) { return !targetFor(item); });
    return offered;
}

bool MenuController::simulateItemTap(const std::string& title) {
    const auto offered = shownItems();
    const auto it = std::find_if(offered.begin(), offered.end(),
                                 [&](const MenuItem& item) { return item.title == title; });
    if (it == offered.end()) return false;
    // The target has to be found before the menu is hidden, because targetFor answers nullptr once
    // menuVisible_ is false.
    auto* target = targetFor(*it);
    menuVisible_ = false;
    if (target) target->performActionWithSender(it->action, this);
    return true;
}

}  // namespace platform::ui
