#include "platform/services/ImagePickerController.h"

#include "platform/foundation/Strings.h"
#include "platform/services/PhotoLibrary.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/Screen.h"

namespace platform::services {

ImagePickerController::ImagePickerController(ImagePickerControllerDelegate* delegate)
    : ViewController("ImagePickerController"),
      delegate_(delegate),
      list_(
          [](std::size_t index) {
              return PickerTable::Row{fnd::formatString("Photo %lu", {index + 1}), false, nullptr};
          },
          [this](std::size_t index) {
              if (delegate_)
                  delegate_->imagePickerControllerDidFinishPickingMediaWithInfo(
                      *this, {images_[index], nullptr});
          }) {
    setTitle(ui::localizedString("Photos"));
}

void ImagePickerController::loadView() {
    const auto root = std::make_shared<ui::View>(ui::Screen::mainScreen().bounds());
    setView(root);
    const auto cancel = std::make_shared<ui::Button>(
        ui::ButtonType::System, ui::Rect{{root->bounds().width() - 70, 20}, {60, 44}});
    cancel->setTitleForState(ui::localizedString("Cancel"), ui::kControlStateNormal);
    cancel->addTargetActionForControlEvents(
        this,
        [this](ui::Control&) {
            if (delegate_) delegate_->imagePickerControllerDidCancel(*this);
        },
        ui::kControlEventTouchUpInside);
    root->addSubview(cancel);
    images_.clear();
    for (const auto& photo : PhotoLibrary::savedPhotos())
        if (photo.kind == SavedPhoto::Kind::Image && photo.image) images_.push_back(photo.image);
    list_.addTo(*root, 64);
    list_.setCount(images_.size());
}

}  // namespace platform::services
