/*
 * Builds image views that ignore touches and, given an image, take its size both as their frame
 * and as their fitting size.
 */
#include "platform/uikit/ImageView.h"

namespace platform::ui {

ImageView::ImageView(const Rect& frame) : View(frame) {
    setUserInteractionEnabled(false);
}

ImageView::ImageView(std::shared_ptr<Image> image)
    : ImageView(Rect{{0, 0}, image ? image->size() : Size{}}) {
    image_ = std::move(image);
}

Size ImageView::sizeThatFits(Size size) const {
    return image_ ? image_->size() : size;
}

}  // namespace platform::ui
