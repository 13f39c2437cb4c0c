/*
 * Reads pictures in two guarded steps. The file's size from its attributes is checked against
 * kLargestPictureFileBytes before any decoding, and a decoded image is then scaled down to fit the
 * requested box.
 */
#include "platform/uikit/PictureFile.h"

#include "platform/foundation/FileManager.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageContext.h"
#include "platform/uikit/Localization.h"

namespace platform::ui {

PictureRead readPictureFile(const std::string& path) {
    const auto attributes = fnd::FileManager::attributesOfItemAtPath(path);
    // When the attributes cannot be read, the size check is skipped and decoding decides.
    if (attributes && std::uint64_t(attributes->size) > kLargestPictureFileBytes)
        return PictureRefusal::TooLarge;
    auto image = Image::imageWithContentsOfFile(path);
    if (!image) return PictureRefusal::Unreadable;
    return image;
}

PictureRead readPictureFittingSize(const std::string& path, Size box) {
    auto read = readPictureFile(path);
    const auto* image = std::get_if<std::shared_ptr<Image>>(&read);
    if (!image) return read;
    auto fitted = imageFittingSize(*image, box);
    // A scaling that yields no image counts as unreadable.
    if (!fitted) return PictureRefusal::Unreadable;
    return fitted;
}

std::string pictureRefusalMessage(PictureRefusal refusal) {
    return localizedString(refusal == PictureRefusal::TooLarge
                               ? "This file is too large to be a picture."
                               : "The picture cannot be read.");
}

}  // namespace platform::ui
