#pragma once
// A small count badge: a badge image with a centred label that widens with its text and never
// gets narrower than the width it had when the first text was set. No text hides it.
// Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/View.h"

namespace platform::ui {
class ImageView;
class Label;
}  // namespace platform::ui

namespace corvanella {

class BadgeIconView : public platform::ui::View {
    struct PrivateTag {};

  public:
    static constexpr const char* kBadgeImageName = "UIButtonBarBadge.png";

    // Made in code: set up at once.
    static std::shared_ptr<BadgeIconView> makeWithFrame(const platform::ui::Rect& frame);
    // Loaded from an interface file, whose outlets are connected after loading: set up 0.1 s
    // later.
    static std::shared_ptr<BadgeIconView> makeFromInterfaceFile(
        std::shared_ptr<platform::ui::ImageView> backgroundImageView,
        std::shared_ptr<platform::ui::Label> label, const platform::ui::Rect& frame);
    BadgeIconView(PrivateTag, std::shared_ptr<platform::ui::ImageView> backgroundImageView,
                  std::shared_ptr<platform::ui::Label> label, const platform::ui::Rect& frame);
    ~BadgeIconView() override;

    const std::shared_ptr<platform::ui::ImageView>& backgroundImageView() const {
        return backgroundImageView_;
    }
    const std::shared_ptr<platform::ui::Label>& label() const { return label_; }
    double origWidth() const { return origWidth_; }

    void setBadgeText(const std::optional<std::string>& text);

  private:
    void initialize();

    std::shared_ptr<platform::ui::ImageView> backgroundImageView_;
    std::shared_ptr<platform::ui::Label> label_;
    double origWidth_ = 0;
    bool originalWidthKept_ = false;
};

}  // namespace corvanella
