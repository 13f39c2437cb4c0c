#pragma once
// What is shared through the sharing kit: an item of one share type with the values that type
// carries (an address, a text, a title, an image, a file's data with its name and MIME type)
// and custom values by key that single senders read. The kit's types are 1 URL, 2 text,
// 3 image, 4 file and 5 user information; the program adds 6, tell a friend: a recommendation
// of the application made of a text, the store link and a title.

#include <map>
#include <memory>
#include <string>

#include "platform/foundation/Value.h"

namespace platform::ui {
class Image;
}

namespace corvanella {

class ShareItem {
  public:
    static constexpr int kShareTypeURL = 1;
    static constexpr int kShareTypeText = 2;
    static constexpr int kShareTypeImage = 3;
    static constexpr int kShareTypeFile = 4;
    static constexpr int kShareTypeUserInfo = 5;
    static constexpr int kShareTypeTellFriend = 6;

    ShareItem() = default;
    explicit ShareItem(int shareType) : shareType_(shareType) {}

    static ShareItem tellFriend(std::string text, std::string url, std::string title);
    static ShareItem itemWithURL(std::string url, std::string title);
    static ShareItem itemWithText(std::string text);
    static ShareItem itemWithImage(std::shared_ptr<platform::ui::Image> image, std::string title);
    static ShareItem itemWithFile(platform::fnd::Value::Data data, std::string fileName,
                                  std::string mimeType, std::string title);

    int shareType() const { return shareType_; }
    void setShareType(int type) { shareType_ = type; }
    const std::string& url() const { return url_; }
    void setURL(std::string url) { url_ = std::move(url); }
    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    const std::shared_ptr<platform::ui::Image>& image() const { return image_; }
    void setImage(std::shared_ptr<platform::ui::Image> image) { image_ = std::move(image); }
    const platform::fnd::Value::Data& data() const { return data_; }
    void setData(platform::fnd::Value::Data data) { data_ = std::move(data); }
    const std::string& fileName() const { return fileName_; }
    void setFileName(std::string name) { fileName_ = std::move(name); }
    const std::string& mimeType() const { return mimeType_; }
    void setMimeType(std::string type) { mimeType_ = std::move(type); }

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
    std::string url_;
    std::string text_;
    std::string title_;
    std::shared_ptr<platform::ui::Image> image_;
    platform::fnd::Value::Data data_;
    std::string fileName_;
    std::string mimeType_;
    std::map<std::string, std::string> customValues_;
};

}  // namespace corvanella
