/*
 * Factory functions that set the share type through the constructor and fill in only the fields
 * that type uses. Every other field stays empty, and Sharer::isItemValid checks only the fields of
 * the item's type.
 */
#include "transfer/share/ShareItem.h"

namespace corvanella {

ShareItem ShareItem::tellFriend(std::string text, std::string url, std::string title) {
    // Sharer::isItemValid accepts a tell-a-friend item only when the text, the URL and the title
    // are all non-empty.
    ShareItem item(kShareTypeTellFriend);
    item.text_ = std::move(text);
    item.url_ = std::move(url);
    item.title_ = std::move(title);
    return item;
}

ShareItem ShareItem::itemWithURL(std::string url, std::string title) {
    ShareItem item(kShareTypeURL);
    item.url_ = std::move(url);
    item.title_ = std::move(title);
    return item;
}

ShareItem ShareItem::itemWithText(std::string text) {
    ShareItem item(kShareTypeText);
    item.text_ = std::move(text);
    return item;
}

ShareItem ShareItem::itemWithImage(std::shared_ptr<platform::ui::Image> image, std::string title) {
    ShareItem item(kShareTypeImage);
    item.image_ = std::move(image);
    item.title_ = std::move(title);
    return item;
}

// Validity checks only the data; the file name, the MIME type and the title are carried along
// without being checked.
ShareItem ShareItem::itemWithFile(platform::fnd::Value::Data data, std::string fileName,
                                  std::string mimeType, std::string title) {
    ShareItem item(kShareTypeFile);
    item.data_ = std::move(data);
    item.fileName_ = std::move(fileName);
    item.mimeType_ = std::move(mimeType);
    item.title_ = std::move(title);
    return item;
}

}  // namespace corvanella
