/*
 * Keeps a process-wide list of shown sheets, which also keeps each sheet alive until it is
 * dismissed; the last entry is the visible one. Showing from any origin goes through present. A
 * button tap runs the clicked callbacks and then dismisses with the same index, which reports
 * will-dismiss, removes the sheet, and then reports did-dismiss and calls the handler.
 */
#include "platform/uikit/ActionSheet.h"

#include <algorithm>

#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/TabBar.h"
#include "platform/uikit/Toolbar.h"

namespace platform::ui {

namespace {

std::vector<std::shared_ptr<ActionSheet>>& shownList() {
    static std::vector<std::shared_ptr<ActionSheet>> sheets;
    return sheets;
}

}  // namespace

ActionSheet::ActionSheet(std::string title, ActionSheetDelegate* delegate,
                         std::optional<std::string> cancelButtonTitle,
                         std::optional<std::string> destructiveButtonTitle,
                         std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), delegate_(delegate) {
    // Buttons are added destructive first, then the others, then cancel: "Delete", ["Copy"],
    // "Cancel" get indices 0, 1 and 2.
    if (destructiveButtonTitle)
        setDestructiveButtonIndex(addButtonWithTitle(std::move(*destructiveButtonTitle)));
    for (auto& other : otherButtonTitles) addButtonWithTitle(std::move(other));
    if (cancelButtonTitle) setCancelButtonIndex(addButtonWithTitle(std::move(*cancelButtonTitle)));
}

std::vector<std::shared_ptr<ActionSheet>> ActionSheet::shownSheets() {
    return shownList();
}

std::shared_ptr<ActionSheet> ActionSheet::visibleSheet() {
    const auto& sheets = shownList();
    return sheets.empty() ? nullptr : sheets.back();
}

void ActionSheet::present(Origin origin) {
    // A sheet already shown is not shown again from another origin.
    if (origin_) return;
    if (delegate_) delegate_->willPresentActionSheet(*this);
    origin_ = std::move(origin);
    // Needs the sheet to be owned by a shared_ptr; the list entry keeps it alive.
    shownList().push_back(std::static_pointer_cast<ActionSheet>(shared_from_this()));
    if (delegate_) delegate_->didPresentActionSheet(*this);
}

void ActionSheet::showInView(const std::shared_ptr<View>& view) {
    present({Origin::Kind::View, view, {}, {}});
}

void ActionSheet::showFromRectInViewAnimated(const Rect& rect, const std::shared_ptr<View>& view,
                                             bool) {
    present({Origin::Kind::Rect, view, rect, {}});
}

void ActionSheet::showFromBarButtonItemAnimated(const std::shared_ptr<BarButtonItem>& item, bool) {
    present({Origin::Kind::BarButtonItem, {}, {}, item});
}

void ActionSheet::showFromToolbar(const std::shared_ptr<Toolbar>& toolbar) {
    present({Origin::Kind::Toolbar, toolbar, {}, {}});
}

void ActionSheet::showFromTabBar(const std::shared_ptr<TabBar>& tabBar) {
    present({Origin::Kind::TabBar, tabBar, {}, {}});
}

void ActionSheet::dismissWithClickedButtonIndexAnimated(long buttonIndex, bool) {
    if (!origin_) return;
    // Held because erasing the list entry may drop the last other reference while delegate calls
    // still follow.
    const auto self = std::static_pointer_cast<ActionSheet>(shared_from_this());
    if (delegate_) delegate_->actionSheetWillDismissWithButtonIndex(*this, buttonIndex);
    std::erase(shownList(), self);
    // Cleared before did-dismiss, so that callback sees the sheet as not shown and may present it
    // again.
    origin_.reset();
    if (delegate_) delegate_->actionSheetDidDismissWithButtonIndex(*this, buttonIndex);
    if (didDismissHandler_) didDismissHandler_(*this, buttonIndex);
}

bool ActionSheet::simulateButtonTap(long buttonIndex) {
    // Fails with no callbacks when the sheet is not shown or the index is not one of its buttons.
    if (!origin_ || !ButtonList::contains(buttonIndex)) return false;
    const auto self = std::static_pointer_cast<ActionSheet>(shared_from_this());
    if (delegate_) delegate_->actionSheetClickedButtonAtIndex(*this, buttonIndex);
    if (clickedHandler_) clickedHandler_(*this, buttonIndex);
    dismissWithClickedButtonIndexAnimated(buttonIndex, true);
    return true;
}

std::shared_ptr<Image> ActionSheet::buttonImageAtIndex(long buttonIndex) const {
    const auto found = buttonImages_.find(buttonIndex);
    return found == buttonImages_.end() ? nullptr : found->second;
}

void ActionSheet::setButtonImageAtIndex(long buttonIndex, std::shared_ptr<Image> image) {
    // A null image removes the entry, so the map holds only buttons that have images.
    if (image)
        buttonImages_[buttonIndex] = std::move(image);
    else
        buttonImages_.erase(buttonIndex);
}

}  // namespace platform::ui
