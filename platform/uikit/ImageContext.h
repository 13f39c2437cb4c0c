#pragma once
// Stands in for drawing an image into an off-screen bitmap context and taking the context's
// image: the image's pixels (PNG or JPEG decoded with libpng and libjpeg, the other formats as
// ImageFormats.h says) fill a new bitmap of
// `size` pixels at scale 1 (fractions of a pixel round up), each new pixel the area average of
// the source pixels it covers, and the result is encoded as PNG. A PNG is made the new size row
// by row as it is decoded and a JPEG decoded at a fraction of its size, so that a large picture
// drawn small is never held whole. Any thread.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/uikit/Geometry.h"
#include "platform/uikit/Image.h"

namespace platform::ui {

// nullptr when the image cannot be decoded, the size is empty, or a bitmap would be too large.
std::shared_ptr<Image> imageByDrawingImageInContextOfSize(const Image& image, Size size);

// The image made small enough to fit inside `box` (pixels), its proportions kept; the image
// itself when it fits. A picture is never made larger. nullptr when it must be made smaller and
// cannot be decoded.
std::shared_ptr<Image> imageFittingSize(const std::shared_ptr<Image>& image, Size box);

// The image drawn at its own size in the middle of a black square whose side is its larger
// dimension (PNG); nullptr when it cannot be decoded or the square would be too large.
std::shared_ptr<Image> imageByCenteringImageOnBlackSquare(const Image& image);

// PNG bytes of 8-bit RGB pixels, rows top down without padding, written for speed (no row
// filters, light compression); empty when the pixels do not fill the size or the bitmap would
// be too large.
std::vector<std::uint8_t> pngRepresentationOfPixels(std::size_t width, std::size_t height,
                                                    std::span<const std::uint8_t> rgb);

// The image's JPEG representation; quality 0 to 1 maps to libjpeg's 1 to 100. Empty when the
// image cannot be decoded.
std::vector<std::uint8_t> jpegRepresentation(const Image& image, double quality);

}  // namespace platform::ui
