#pragma once
// Stands in for the platform's image object: encoded image bytes (PNG, JPEG, GIF, BMP, TIFF or
// WebP) with their format and pixel size. Images
// loaded by name come from the application's resources and are cached for the process.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/Geometry.h"
#include "platform/uikit/ImageFormats.h"

namespace platform::ui {

// No decoded image may hold more pixels than this (images come from outside; a few bytes of
// PNG can claim a huge size).
inline constexpr std::uint64_t kMaximumBitmapPixels = 50'000'000;
// Twice the bytes of the largest bitmap (four a pixel) and room for what a file carries beside
// its pixels: no file of a picture that can be shown is larger.
inline constexpr std::uint64_t kLargestPictureFileBytes = 2 * 4 * kMaximumBitmapPixels + (1 << 20);

class Image {
  public:
    Image() = default;
    Image(const Image&) = default;
    Image& operator=(const Image&) = default;
    // Kinds of image (a stretchable one) are told apart at run time.
    virtual ~Image() = default;

    // The resource `name` (with its extension, or a PNG when it has none); nullptr when the
    // application ships no such image.
    static std::shared_ptr<Image> imageNamed(const std::string& name);
    // nullptr for a file larger than kLargestPictureFileBytes, which is not read.
    static std::shared_ptr<Image> imageWithContentsOfFile(const std::string& path);
    // nullptr when the bytes are no image of a format above.
    static std::shared_ptr<Image> imageWithData(std::vector<std::uint8_t> bytes);

    const std::string& name() const { return name_; }  // empty unless loaded by name
    // What the image tells a person who cannot see it (an image-only button is read by it).
    const std::string& accessibilityLabel() const { return accessibilityLabel_; }
    void setAccessibilityLabel(std::string label) { accessibilityLabel_ = std::move(label); }
    const std::vector<std::uint8_t>& data() const { return data_; }
    Size size() const { return size_; }
    ImageFormat format() const { return format_; }

  private:
    std::string name_;
    std::string accessibilityLabel_;
    std::vector<std::uint8_t> data_;
    ImageFormat format_ = ImageFormat::PNG;
    Size size_;
};

}  // namespace platform::ui
