#pragma once
// Stands in for the platform's tab bar item: a tab's title, image and tag, and the badge text
// shown on it (none, or a string; the empty string is a badge without text).

#include <optional>
#include <string>

#include "platform/uikit/BarItem.h"

namespace platform::ui {

class TabBarItem : public BarItem {
  public:
    TabBarItem() = default;
    TabBarItem(std::string title, std::string imageName, long tag) {
        setTitle(std::move(title));
        setImageName(std::move(imageName));
        setTag(tag);
    }

    const std::optional<std::string>& badgeValue() const { return badgeValue_; }
    void setBadgeValue(std::optional<std::string> value) { badgeValue_ = std::move(value); }

  private:
    std::optional<std::string> badgeValue_;
};

}  // namespace platform::ui
