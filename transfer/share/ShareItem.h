#pragma once
// Stands for the sharing kit's share item until the sharing subsystem lands: what is shared (a
// text, an address, a title) with its share type and the custom values a sender reads.

#include <map>
#include <string>

namespace corvanella {

class ShareItem {
  public:
    static constexpr int kShareTypeTellFriend = 6;

    static ShareItem tellFriend(std::string text, std::string url, std::string title) {
        ShareItem item;
        item.shareType_ = kShareTypeTellFriend;
        item.text_ = std::move(text);
        item.url_ = std::move(url);
        item.title_ = std::move(title);
        return item;
    }

    int shareType() const { return shareType_; }
    const std::string& text() const { return text_; }
    const std::string& url() const { return url_; }
    const std::string& title() const { return title_; }
    // "" when the item has no such value.
    std::string customValueForKey(const std::string& key) const {
        const auto it = customValues_.find(key);
        return it == customValues_.end() ? std::string() : it->second;
    }
    void setCustomValueForKey(std::string value, std::string key) {
        customValues_[std::move(key)] = std::move(value);
    }

  private:
    int shareType_ = 0;
    std::string text_;
    std::string url_;
    std::string title_;
    std::map<std::string, std::string> customValues_;
};

}  // namespace corvanella
