/*
 * Lists the image-kind saved photos as numbered rows, reads a tapped one on a worker through
 * LatestWork, then hands the image to the delegate or shows the refusal in an alert. loadView
 * builds the Cancel button and the list and fills photoPaths_, which the tap handler indexes, so a
 * row can be tapped only once loadView has run.
 */
#include "platform/services/ImagePickerController.h"

#include "platform/foundation/Strings.h"
#include "platform/services/PhotoLibrary.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/Screen.h"

namespace platform::services {

ImagePickerController::ImagePickerController(ImagePickerControllerDelegate* delegate)
    : ViewController("ImagePickerController"),
      delegate_(delegate),
      list_(
          [](std::size_t index) {
              // Labels are 1-based: index 0 gives "Photo 1". Rows are never shown selected and
              // carry no picture.
              return PickerTable::Row{fnd::formatString("Photo %lu", {index + 1}), false, nullptr};
          },
          [this](std::size_t index) {
              // The path is captured by value, so the worker never reads photoPaths_, which a
              // later loadView clears.
              photoRead_.start([path = photoPaths_[index]] { return ui::readPictureFile(path); },
                               [this](const ui::PictureRead& read) { photoRead(read); },
                               "ImagePickerPhoto");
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
    // Cleared so that loading the view again does not repeat entries.
    photoPaths_.clear();
    for (const auto& photo : PhotoLibrary::savedPhotos())
        if (photo.kind == SavedPhoto::Kind::Image) photoPaths_.push_back(photo.source);
    // The list starts at 64, just below the button (20 + 44).
    list_.addTo(*root, 64);
    list_.setCount(photoPaths_.size());
}

void ImagePickerController::photoRead(const ui::PictureRead& read) {
    // A read is either an image or a refusal; the image goes out as the original with a null
    // edited image.
    if (const auto* image = std::get_if<std::shared_ptr<ui::Image>>(&read)) {
        if (delegate_)
            delegate_->imagePickerControllerDidFinishPickingMediaWithInfo(*this, {*image, nullptr});
        return;
    }
    std::make_shared<ui::AlertView>(ui::localizedString("Error"),
                                    ui::pictureRefusalMessage(std::get<ui::PictureRefusal>(read)),
                                    nullptr, ui::localizedString("Ok"))
        ->show();
}

}  // namespace platform::services
