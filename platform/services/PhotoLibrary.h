#pragma once
// Stands in for the device's photo album: a folder "Photos" under the home. Saving an image
// writes its encoded bytes (JPEG or PNG, as they are) there, saving a video copies the file;
// each new item takes the next free "IMG_nnnn" name, so the album lists in the order of saving,
// and nothing in the album is ever replaced. The album's files are the library's assets that
// the photo picker offers for import. A save's completion is called on the main thread after
// the call returns, with an error when the image holds nothing or the file cannot be written.
// Any thread.

#include <cstdint>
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

// An item of the album; its picture, which may be large, is not read.
struct SavedPhoto {
    enum class Kind { Image, Video };
    Kind kind;
    std::string source;  // the album file's path
    std::size_t bytes = 0;
};

// One item of the library as the picker hands it over. The album's items have everything; an
// item of another library may lack a type, a representation or its representation's name.
struct PhotoAsset {
    std::string url;  // "assets-library://asset/asset.EXT?id=ID&ext=EXT"
    // The default representation's file name, none when the representation does not tell it.
    std::optional<std::string> fileName;
    std::string path;  // where the default representation's bytes are read; "" without one
    std::string type;  // "ALAssetTypePhoto" or "ALAssetTypeVideo"; "" when unknown
};

class PhotoLibrary {
  public:
    using Completion = std::function<void(const std::optional<fnd::Error>&)>;

    static std::string albumFolderPath();

    static void saveImage(const std::shared_ptr<ui::Image>& image, Completion completion);
    static void saveVideoAtPath(const std::string& path, Completion completion);

    // In the order of saving.
    static std::vector<SavedPhoto> savedPhotos();
    static std::vector<PhotoAsset> assets();
    static void removeAllSavedPhotos();
};

}  // namespace platform::services
