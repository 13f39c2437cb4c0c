#pragma once
// Stands in for the platform's bar item: what bar buttons and tab bar items share. Images are
// kept by resource name; an item shown by its image alone names itself through its
// accessibility label.

#include <string>

#include "platform/foundation/Value.h"

namespace platform::ui {

class BarItem : public fnd::Object {
  public:
    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    const std::string& imageName() const { return imageName_; }
    void setImageName(std::string name) { imageName_ = std::move(name); }
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    long tag() const { return tag_; }
    void setTag(long tag) { tag_ = tag; }
    const std::string& accessibilityLabel() const { return accessibilityLabel_; }
    void setAccessibilityLabel(std::string label) { accessibilityLabel_ = std::move(label); }

  private:
    std::string title_;
    std::string imageName_;
    bool enabled_ = true;
    long tag_ = 0;
    std::string accessibilityLabel_;
};

}  // namespace platform::ui
