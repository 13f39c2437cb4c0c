#pragma once
// Stands in for the platform's stretchable image: an image with a left cap and a top cap (in
// pixels) that keep their size when the image is drawn larger; the column just right of the
// left cap and the row just below the top cap are what stretches. Nothing is drawn here, so the
// caps are only kept.

#include <memory>

#include "platform/uikit/Image.h"

namespace platform::ui {

class StretchableImage : public Image {
  public:
    StretchableImage(const Image& image, long leftCapWidth, long topCapHeight)
        : Image(image), leftCapWidth_(leftCapWidth), topCapHeight_(topCapHeight) {}

    // nullptr for no image.
    static std::shared_ptr<StretchableImage> stretchableImageWithLeftCapWidthTopCapHeight(
        const std::shared_ptr<Image>& image, long leftCapWidth, long topCapHeight) {
        if (!image) return nullptr;
        return std::make_shared<StretchableImage>(*image, leftCapWidth, topCapHeight);
    }

    long leftCapWidth() const { return leftCapWidth_; }
    long topCapHeight() const { return topCapHeight_; }

  private:
    long leftCapWidth_;
    long topCapHeight_;
};

}  // namespace platform::ui
