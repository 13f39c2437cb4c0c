#pragma once
// Stands in for the platform's stretchable image: an image with a left cap and a top cap (in
// pixels) that keep their size when the image is drawn larger; the column just right of the
// left cap and the row just below the top cap are what stretches. Nothing is drawn here, so the
// caps are only kept.

#include <memory>
#include <string>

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

    // The resource image `name` stretched from its middle: caps of half its width and half its
    // height (whole pixels); nullptr when the application ships no such image.
    static std::shared_ptr<StretchableImage> imageNamedStretchedFromTheMiddle(
        const std::string& name) {
        const auto image = imageNamed(name);
        if (!image) return nullptr;
        return stretchableImageWithLeftCapWidthTopCapHeight(
            image, static_cast<long>(image->size().width * 0.5),
            static_cast<long>(image->size().height * 0.5));
    }

    long leftCapWidth() const { return leftCapWidth_; }
    long topCapHeight() const { return topCapHeight_; }

  private:
    long leftCapWidth_;
    long topCapHeight_;
};

}  // namespace platform::ui
