/*
 * Answers which share types a sender class accepts and holds the fixed table of eight known sender
 * classes, found by name with a linear search. share is the one entry point for sending: it checks
 * that the item carries what its type needs and only then calls the subclass's send.
 */
#include "transfer/share/Sharer.h"

#include <algorithm>

#include "transfer/share/FacebookSharer.h"
#include "transfer/share/ServiceSharers.h"
#include "transfer/share/TwitterSharer.h"

namespace corvanella {

bool SharerClass::canShareType(int shareType) const {
    switch (shareType) {
        case ShareItem::kShareTypeURL:
        // Tell-a-friend carries a link, so it is accepted by senders that take URLs.
        case ShareItem::kShareTypeTellFriend:
            return canShareURL;
        case ShareItem::kShareTypeText:
            return canShareText;
        case ShareItem::kShareTypeImage:
            return canShareImage;
        case ShareItem::kShareTypeFile:
            return canShareFile;
        case ShareItem::kShareTypeUserInfo:
            return canGetUserInfo;
        default:
            return false;
    }
}

const std::vector<SharerClass>& Sharer::knownSharers() {
    // The table is built on the first call. Its order is the order of the "More..." sheet, and a
    // name missing from it counts as unknown and is pruned from the favourites.
    static const std::vector<SharerClass> sharers = {
        MailSharer::sharerClassDescription(),          TextMessageSharer::sharerClassDescription(),
        CopySharer::sharerClassDescription(),          PrintSharer::sharerClassDescription(),
        SystemBrowserSharer::sharerClassDescription(), PhotoAlbumSharer::sharerClassDescription(),
        TwitterSharer::sharerClassDescription(),       FacebookSharer::sharerClassDescription(),
    };
    return sharers;
}

const SharerClass* Sharer::sharerClassNamed(const std::string& name) {
    const auto& sharers = knownSharers();
    const auto it = std::find_if(sharers.begin(), sharers.end(),
                                 [&](const SharerClass& sharer) { return sharer.name == name; });
    // The returned pointer points into the static table, which never changes, so it stays valid
    // for the rest of the process.
    return it == sharers.end() ? nullptr : &*it;
}

bool Sharer::isItemValid(const ShareItem& item) const {
    switch (item.shareType()) {
        case ShareItem::kShareTypeURL:
            return !item.url().empty();
        case ShareItem::kShareTypeText:
            return !item.text().empty();
        case ShareItem::kShareTypeImage:
            return item.image() != nullptr;
        case ShareItem::kShareTypeFile:
            return !item.data().empty();
        case ShareItem::kShareTypeUserInfo:
            // User information needs nothing from the item; it depends only on the sender class.
            return sharerClass().canGetUserInfo;
        case ShareItem::kShareTypeTellFriend:
            return !item.text().empty() && !item.url().empty() && !item.title().empty();
        default:
            return false;
    }
}

bool Sharer::share(ShareItem item) {
    if (!isItemValid(item)) return false;
    // true means only that send was called; a sender such as Twitter returns from send before its
    // asynchronous work finishes.
    send(item);
    return true;
}

}  // namespace corvanella
