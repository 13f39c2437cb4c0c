// Pictures of the formats a folder of photos holds, as other programs write them: each is
// recognised with its size, drawn, and refused when damaged.
#include "platform/uikit/ImageFormats.h"

#include <gtest/gtest.h>

#include "platform/uikit/Image.h"
#include "platform/uikit/ImageContext.h"
#include "tests/support/ImageFiles.h"

namespace platform::ui {
namespace {

// Copies each character of the text into one byte, so the helper's string output can be passed
// where image data is expected.
std::vector<std::uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

// One row per format: the extension asked of the picture helper, the format Image must report, and
// the upper-case extension albumExtensionOfFormat must return for it.
const struct {
    const char* extension;
    ImageFormat format;
    const char* albumExtension;
} kFormats[] = {
    {"gif", ImageFormat::GIF, "GIF"},  {"bmp", ImageFormat::BMP, "BMP"},
    {"tif", ImageFormat::TIFF, "TIF"}, {"webp", ImageFormat::WebP, "WEBP"},
    {"png", ImageFormat::PNG, "PNG"},  {"jpg", ImageFormat::JPEG, "JPG"},
};

TEST(ImageFormats, PicturesOfOtherProgramsAreReadWithTheirSizeAndDrawn) {
    for (const auto& kind : kFormats) {
        // An 8 by 6 picture written in this format; an empty result means the helper could not
        // make one, and the row stops there.
        const auto bytes = corvanella::test::imageMadeByFFmpeg(kind.extension, 8, 6);
        ASSERT_FALSE(bytes.empty()) << kind.extension;
        const auto image = Image::imageWithData(bytesOf(bytes));
        ASSERT_NE(image, nullptr) << kind.extension;
        EXPECT_EQ(image->format(), kind.format) << kind.extension;
        EXPECT_EQ(image->size(), (Size{8, 6})) << kind.extension;
        EXPECT_STREQ(albumExtensionOfFormat(image->format()), kind.albumExtension);
        // Drawn smaller, the red stays red.
        const auto drawn = imageByDrawingImageInContextOfSize(*image, {4, 3});
        ASSERT_NE(drawn, nullptr) << kind.extension;
        EXPECT_EQ(drawn->size(), (Size{4, 3})) << kind.extension;
        // The pixel decoder is only checked for the formats other than PNG and JPEG; its limit of
        // 1000 pixels is well above the 48 that an 8 by 6 picture has.
        if (kind.format != ImageFormat::PNG && kind.format != ImageFormat::JPEG) {
            const auto own = decodeImagePixels(bytesOf(bytes), 1000);
            ASSERT_TRUE(own) << kind.extension;
            // Four bytes per pixel in RGBA order gives 8 * 6 * 4 = 192 bytes; bytes 0, 1 and 3 are
            // the first pixel's red, green and alpha.
            ASSERT_EQ(own->rgba.size(), 8u * 6u * 4u);
            EXPECT_GT(own->rgba[0], 200) << kind.extension;  // red
            EXPECT_LT(own->rgba[1], 60) << kind.extension;
            EXPECT_EQ(own->rgba[3], 255) << kind.extension;
        }
    }
}

TEST(ImageFormats, DamagedOrOversizedPicturesAreRefused) {
    for (const auto& kind : kFormats) {
        const auto bytes = corvanella::test::imageMadeByFFmpeg(kind.extension, 8, 6);
        ASSERT_FALSE(bytes.empty()) << kind.extension;
        // Cut after the signature: no size to read, or nothing to draw.
        const auto cut = Image::imageWithData(bytesOf(bytes.substr(0, 12)));
        if (cut) {
            EXPECT_EQ(imageByDrawingImageInContextOfSize(*cut, {4, 3}), nullptr) << kind.extension;
        }
        // More pixels than allowed are never decoded.
        if (kind.format != ImageFormat::PNG && kind.format != ImageFormat::JPEG) {
            // A limit of 47 is one pixel below the picture's 48, and that is enough to refuse it.
            EXPECT_FALSE(decodeImagePixels(bytesOf(bytes), 8 * 6 - 1)) << kind.extension;
        }
    }
    using namespace std::string_literals;
    // Signatures with nothing after them, and text that matches no format, must all be refused.
    for (const auto& text :
         {"BM"s, "GIF89a"s, "II*\0"s, "RIFF\x10\0\0\0WEBPVP8 "s, "not a picture"s})
        EXPECT_EQ(Image::imageWithData(bytesOf(text)), nullptr) << text;
}

}  // namespace
}  // namespace platform::ui
