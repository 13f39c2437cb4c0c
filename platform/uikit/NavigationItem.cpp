/*
 * Implements the single-item bar button accessors on top of the left and right item lists. The
 * getters answer the front of a list, and the setters replace the whole list with at most that one
 * item.
 */
#include "platform/uikit/NavigationItem.h"

namespace platform::ui {

namespace {

void replaceFirst(NavigationItem::Items& items, std::shared_ptr<BarButtonItem> item) {
    items.clear();
    // A null item leaves the list empty, so the getter then answers nullptr.
    if (item) items.push_back(std::move(item));
}

}  // namespace

std::shared_ptr<BarButtonItem> NavigationItem::leftBarButtonItem() const {
    return left_.empty() ? nullptr : left_.front();
}

void NavigationItem::setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item) {
    replaceFirst(left_, std::move(item));
}

std::shared_ptr<BarButtonItem> NavigationItem::rightBarButtonItem() const {
    return right_.empty() ? nullptr : right_.front();
}

void NavigationItem::setRightBarButtonItem(std::shared_ptr<BarButtonItem> item) {
    replaceFirst(right_, std::move(item));
}

}  // namespace platform::ui
