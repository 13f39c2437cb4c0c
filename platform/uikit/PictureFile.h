#pragma once
// Pictures read from files that come from outside (whatever a person puts in the Documents
// folder or the photo album): a file larger than any picture can be (kLargestPictureFileBytes,
// Image.h) is refused without being read, and a picture is decoded no larger than it is shown.
// Reading and decoding take long: for workers, never the main thread.

#include <memory>
#include <string>
#include <variant>

#include "platform/uikit/Geometry.h"

namespace platform::ui {

class Image;

enum class PictureRefusal {
    TooLarge,    // the file is larger than a picture can be
    Unreadable,  // it cannot be read, or holds no picture
};

using PictureRead = std::variant<std::shared_ptr<Image>, PictureRefusal>;

// The picture the file holds, as stored.
PictureRead readPictureFile(const std::string& path);
// The same made small enough to fit inside `box` (pixels), never larger than it is stored.
PictureRead readPictureFittingSize(const std::string& path, Size box);

// What a person is told of a refusal.
std::string pictureRefusalMessage(PictureRefusal refusal);

}  // namespace platform::ui
