#pragma once
// A sender of the sharing kit: one service (mail, a text message, the pasteboard, printing,
// the system browser, the photo album, Twitter, Facebook) that sends one item. The kit knows
// its senders by class name, with what each can share, whether it can share at all on this
// device, and its button title; a sender is made for one item and lives until it has sent it.
//
// Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "transfer/share/ShareItem.h"

namespace corvanella {

class Sharer;

// What the kit knows of one sender class.
struct SharerClass {
    std::string name;   // "MailSharer", ...
    std::string title;  // its button
    bool canShareURL = false;
    bool canShareText = false;
    bool canShareImage = false;
    bool canShareFile = false;
    bool canGetUserInfo = false;
    std::function<bool()> canShare;  // at all, on this device
    std::function<std::shared_ptr<Sharer>()> make;

    // The senders' type test: 1 and 6 a URL, 2 text, 3 an image, 4 a file, 5 user information.
    bool canShareType(int shareType) const;
};

class Sharer : public std::enable_shared_from_this<Sharer> {
  public:
    virtual ~Sharer() = default;

    // The kit's table of known senders, in a fixed order.
    static const std::vector<SharerClass>& knownSharers();
    static const SharerClass* sharerClassNamed(const std::string& name);

    virtual const SharerClass& sharerClass() const = 0;
    // Whether the item carries what its type needs: 1 a URL, 2 a text, 3 an image, 4 data,
    // 5 a sender that can get user information, 6 a text, a URL and a title.
    virtual bool isItemValid(const ShareItem& item) const;
    // Sends a valid item (an invalid one sends nothing); answers whether it went.
    bool share(ShareItem item);

  protected:
    virtual void send(const ShareItem& item) = 0;
};

}  // namespace corvanella
