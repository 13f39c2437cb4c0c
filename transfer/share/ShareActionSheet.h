#pragma once
// The sharing kit's share sheet: for one item, a button per favourite sender of the item's
// type that can share on this device, "More..." (every sender that can take the type), and
// Cancel. Titled "Tell a Friend" for the tell-a-friend type, "Share" otherwise. A tapped
// sender sends the item. Building a sheet installs the program's sharing configuration first
// (initSelf, once per process). Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/ActionSheet.h"
#include "transfer/share/ShareCenter.h"
#include "transfer/share/ShareItem.h"

namespace corvanella {

class ShareActionSheet : public platform::ui::ActionSheet {
  public:
    // The sheet for `item`'s type, with the item attached.
    explicit ShareActionSheet(ShareItem item);
    // The sheet for a type, with an empty item of that type attached.
    static std::shared_ptr<ShareActionSheet> actionSheetForType(int shareType);
    static std::shared_ptr<ShareActionSheet> actionSheetForItem(ShareItem item);

    // Installs the configurator once per process; later calls do nothing.
    static void initSelf();

    const ShareItem& item() const { return item_; }
    void setItem(ShareItem item) { item_ = std::move(item); }
    // The sender names behind the sender buttons, in button order.
    const std::vector<std::string>& sharers() const { return sharers_; }

  private:
    void buttonTapped(long index);
    void showMoreSharers();

    ShareItem item_;
    std::vector<std::string> sharers_;
    long moreButtonIndex_ = -1;
};

}  // namespace corvanella
