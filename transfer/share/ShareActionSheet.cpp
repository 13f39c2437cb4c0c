/*
 * Builds the share sheet for one item. The constructor installs the program's configurator first,
 * then adds one button per favourite sender that can share on this device, an optional "More..."
 * button and Cancel, recording each sender name in sharers_ in button order. A tap is mapped back
 * by index to a sender name, and a new sender is made to send the stored item. "More..." opens a
 * second sheet listing every known sender for the item's type; that sheet carries its own copy of
 * the names and the item.
 */
#include "transfer/share/ShareActionSheet.h"

#include <mutex>

#include "platform/uikit/Localization.h"
#include "transfer/share/CorvanellaPlusShareConfigurator.h"
#include "transfer/share/ShareConfiguration.h"
#include "transfer/share/Sharer.h"

namespace corvanella {

namespace ui = platform::ui;
using ui::localizedString;

ShareActionSheet::ShareActionSheet(ShareItem item)
    : ActionSheet(item.shareType() == ShareItem::kShareTypeTellFriend
                      ? localizedString("Tell a Friend")
                      : localizedString("Share")),
      item_(std::move(item)) {
    // This must run before favoriteSharersForType, so that the favourites key prefix and the
    // default lists come from the installed configurator and not from DefaultShareConfigurator.
    initSelf();
    for (const auto& name : ShareCenter::favoriteSharersForType(item_.shareType())) {
        const SharerClass* sharer = Sharer::sharerClassNamed(name);
        // A skipped name gets neither a button nor a sharers_ entry, so sharers_[i] stays the
        // title of the i-th sender button.
        if (!sharer || !sharer->canShare()) continue;
        addButtonWithTitle(sharer->title);
        sharers_.push_back(name);
    }
    // When the setting is not true, moreButtonIndex_ stays -1, and buttonTapped never matches it
    // because negative indices return first.
    if (ShareConfiguration::sharedInstance()
            .configurationValueWithObject("showActionSheetMoreButton")
            .boolValue())
        moreButtonIndex_ = addButtonWithTitle(localizedString("More..."));
    setCancelButtonIndex(addButtonWithTitle(localizedString("Cancel")));
    setClickedButtonHandler([this](ui::ActionSheet&, long index) { buttonTapped(index); });
}

std::shared_ptr<ShareActionSheet> ShareActionSheet::actionSheetForType(int shareType) {
    return std::make_shared<ShareActionSheet>(ShareItem(shareType));
}

std::shared_ptr<ShareActionSheet> ShareActionSheet::actionSheetForItem(ShareItem item) {
    const int type = item.shareType();
    // The favourites are chosen by type alone, so the sheet is built with an empty item of that
    // type and the full item then replaces it.
    auto sheet = actionSheetForType(type);
    sheet->setItem(std::move(item));
    return sheet;
}

void ShareActionSheet::initSelf() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        ShareConfiguration::sharedInstance().setConfigurator(
            std::make_shared<CorvanellaPlusShareConfigurator>());
    });
}

void ShareActionSheet::buttonTapped(long index) {
    // Cancel and "More..." are added after the sender buttons, so their indices are at least
    // sharers_.size(); they must be tested before the range check below rejects those indices.
    if (index < 0 || index == cancelButtonIndex()) return;
    if (index == moreButtonIndex_) return showMoreSharers();
    if (index >= static_cast<long>(sharers_.size())) return;
    // Each tap makes a new sender. share's result is ignored, so an item missing what its type
    // needs sends nothing and shows nothing.
    if (const SharerClass* sharer = Sharer::sharerClassNamed(sharers_[index]))
        sharer->make()->share(item_);
}

// Every sender that can take the item's type, beyond the favourites.
void ShareActionSheet::showMoreSharers() {
    auto list = std::make_shared<ui::ActionSheet>(title(), nullptr);
    std::vector<std::string> names;
    for (const SharerClass& sharer : Sharer::knownSharers()) {
        if (!sharer.canShareType(item_.shareType()) || !sharer.canShare()) continue;
        list->addButtonWithTitle(sharer.title);
        names.push_back(sharer.name);
    }
    list->setCancelButtonIndex(list->addButtonWithTitle(localizedString("Cancel")));
    // The handler holds a copy of the names and of the item, so it does not read this sheet when
    // the list is tapped.
    list->setClickedButtonHandler([names, item = item_](ui::ActionSheet& shown, long index) {
        if (index < 0 || index == shown.cancelButtonIndex() ||
            index >= static_cast<long>(names.size()))
            return;
        if (const SharerClass* sharer = Sharer::sharerClassNamed(names[index]))
            sharer->make()->share(item);
    });
    const auto from = origin();
    // The list is shown only when the origin still has a live view; otherwise it is built and
    // dropped.
    if (const auto view = from ? from->view.lock() : nullptr) list->showInView(view);
}

}  // namespace corvanella
