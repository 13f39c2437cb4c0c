#pragma once
// Stands in for the platform's image picker over the photo library: the images saved to the
// photo album (PhotoLibrary) are its photos, one row each ("Photo 1", ...) in a list that
// scrolls, below a "Cancel" button. The list is made without reading a photo; a tapped one is
// read on a worker and handed to the delegate as the original image once read (there is no
// editing here, so no edited image). A file too large to be a picture is not read: an alert
// says so instead. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/LatestWork.h"
#include "platform/services/PickerTable.h"
#include "platform/uikit/PictureFile.h"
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
    // A tapped photo is being read.
    bool readingPhoto() const { return photoRead_.isRunning(); }

  private:
    void photoRead(const ui::PictureRead& read);

    ImagePickerControllerDelegate* delegate_;
    std::vector<std::string> photoPaths_;
    PickerTable list_;
    fnd::LatestWork photoRead_;
};

}  // namespace platform::services
