#pragma once
// Stands in for the platform's image view: shows an image (or its highlighted image). Takes no
// touches unless told to.

#include <memory>

#include "platform/uikit/Image.h"
#include "platform/uikit/View.h"

namespace platform::ui {

class ImageView : public View {
  public:
    explicit ImageView(const Rect& frame = {});
    // As large as the image.
    explicit ImageView(std::shared_ptr<Image> image);

    const std::shared_ptr<Image>& image() const { return image_; }
    void setImage(std::shared_ptr<Image> image) { image_ = std::move(image); }
    const std::shared_ptr<Image>& highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(std::shared_ptr<Image> image) { highlightedImage_ = std::move(image); }
    bool highlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted) { highlighted_ = highlighted; }

    Size sizeThatFits(Size size) const override;

  private:
    std::shared_ptr<Image> image_;
    std::shared_ptr<Image> highlightedImage_;
    bool highlighted_ = false;
};

}  // namespace platform::ui
