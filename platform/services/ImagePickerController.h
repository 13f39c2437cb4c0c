#pragma once
// Stands in for the platform's image picker over the photo library: the images saved to the
// photo album (PhotoLibrary) are its photos, one row each ("Photo 1", ...) in a list that
// scrolls, below a "Cancel" button. A tap on a photo hands it to the delegate as the original
// image; there is no editing here, so no edited image. Main thread only.

#include <memory>
#include <vector>

#include "platform/services/PickerTable.h"
#include "platform/uikit/ViewController.h"

namespace platform::ui {
class Image;
}

namespace platform::services {

class ImagePickerController;

struct PickedMedia {
    std::shared_ptr<ui::Image> originalImage;
    std::shared_ptr<ui::Image> editedImage;
};

class ImagePickerControllerDelegate {
  public:
    virtual ~ImagePickerControllerDelegate() = default;
    virtual void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController&,
                                                                    const PickedMedia&) = 0;
    virtual void imagePickerControllerDidCancel(ImagePickerController&) = 0;
};

class ImagePickerController : public ui::ViewController {
  public:
    explicit ImagePickerController(ImagePickerControllerDelegate* delegate);

    void setDelegate(ImagePickerControllerDelegate* delegate) { delegate_ = delegate; }
    void loadView() override;

  private:
    ImagePickerControllerDelegate* delegate_;
    std::vector<std::shared_ptr<ui::Image>> images_;
    PickerTable list_;
};

}  // namespace platform::services
