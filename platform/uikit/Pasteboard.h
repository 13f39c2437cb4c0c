#pragma once
// Stands in for the platform's general pasteboard: the last string or image copied. Copying
// one drops the other, as copying does.

#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/Image.h"

namespace platform::ui {

class Pasteboard {
  public:
    static Pasteboard& generalPasteboard();

    const std::optional<std::string>& string() const { return string_; }
    void setString(std::optional<std::string> text) {
        string_ = std::move(text);
        image_.reset();
    }
    const std::shared_ptr<Image>& image() const { return image_; }
    void setImage(std::shared_ptr<Image> image) {
        image_ = std::move(image);
        string_.reset();
    }

  private:
    Pasteboard() = default;
    std::optional<std::string> string_;
    std::shared_ptr<Image> image_;
};

}  // namespace platform::ui
