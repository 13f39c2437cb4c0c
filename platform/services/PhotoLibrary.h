#pragma once
// Stands in for saving images and videos to the device's photo album. There is no album here:
// what is saved is recorded in a process-wide list that tests and the console read. The
// completion is called on the main thread after the call returns, with an error when the
// image holds nothing or the video file cannot be read.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"

namespace platform::ui {
class Image;
}

namespace platform::services {

struct SavedPhoto {
    enum class Kind { Image, Video };
    Kind kind;
    std::string source;  // the image's name or the video's path
    std::size_t bytes = 0;
    std::shared_ptr<ui::Image> image;  // a saved image itself, which the image picker offers
};

class PhotoLibrary {
  public:
    using Completion = std::function<void(const std::optional<fnd::Error>&)>;

    static void saveImage(const std::shared_ptr<ui::Image>& image, Completion completion);
    static void saveVideoAtPath(const std::string& path, Completion completion);

    static std::vector<SavedPhoto> savedPhotos();
    static void removeAllSavedPhotos();
};

}  // namespace platform::services
