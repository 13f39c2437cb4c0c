#pragma once
// The encoded image formats the platform's image object reads: which one some bytes hold and
// the pixel size they claim (from the header alone), and their pixels (PNG and JPEG are decoded
// by the drawing context itself; the others here: GIF's first frame and BMP with stb_image,
// TIFF with libtiff, WebP with libwebp). Any thread.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/uikit/Geometry.h"

namespace platform::ui {

enum class ImageFormat { PNG, JPEG, GIF, BMP, TIFF, WebP };

struct ImageHeader {
    ImageFormat format;
    Size size;
};

// 8-bit RGBA, rows top to bottom.
struct RGBABitmap {
    std::size_t width = 0;
    std::size_t height = 0;
    std::vector<std::uint8_t> rgba;
};

// None when the bytes are no image of a format above, or claim no pixels.
std::optional<ImageHeader> readImageHeader(std::span<const std::uint8_t> bytes);

// The pixels of a GIF, BMP, TIFF or WebP image; none for other formats, damaged bytes, or more
// than `maximumPixels` pixels.
std::optional<RGBABitmap> decodeImagePixels(std::span<const std::uint8_t> bytes,
                                            std::uint64_t maximumPixels);

// The file extension the photo album gives an image of the format ("JPG", "PNG", ...).
const char* albumExtensionOfFormat(ImageFormat format);

}  // namespace platform::ui
