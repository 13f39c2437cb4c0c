#include "platform/services/ImagePickerController.h"

#include "platform/foundation/Strings.h"
#include "platform/services/PhotoLibrary.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/Screen.h"

namespace platform::services {

ImagePickerController::ImagePickerController(ImagePickerControllerDelegate* delegate)
    : ViewController("ImagePickerController"), delegate_(delegate) {
    setTitle(ui::localizedString("Photos"));
}

void ImagePickerController::loadView() {
    const auto root = std::make_shared<ui::View>(ui::Screen::mainScreen().bounds());
    setView(root);
    const auto cancel =
        std::make_shared<ui::Button>(ui::ButtonType::System, ui::Rect{{250, 20}, {60, 44}});
    cancel->setTitleForState(ui::localizedString("Cancel"), ui::kControlStateNormal);
    cancel->addTargetActionForControlEvents(
        this,
        [this](ui::Control&) {
            if (delegate_) delegate_->imagePickerControllerDidCancel(*this);
        },
        ui::kControlEventTouchUpInside);
    root->addSubview(cancel);
    std::size_t number = 0;
    for (const auto& photo : PhotoLibrary::savedPhotos()) {
        if (photo.kind != SavedPhoto::Kind::Image || !photo.image) continue;
        ++number;
        const auto button = std::make_shared<ui::Button>(
            ui::ButtonType::System, ui::Rect{{10, 64 + 44 * double(number - 1)}, {300, 44}});
        button->setTitleForState(fnd::formatString("Photo %lu", {number}), ui::kControlStateNormal);
        button->addTargetActionForControlEvents(
            this,
            [this, image = photo.image](ui::Control&) {
                if (delegate_)
                    delegate_->imagePickerControllerDidFinishPickingMediaWithInfo(*this,
                                                                                  {image, nullptr});
            },
            ui::kControlEventTouchUpInside);
        root->addSubview(button);
    }
}

}  // namespace platform::services
