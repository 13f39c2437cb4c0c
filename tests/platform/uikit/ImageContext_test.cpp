#include "platform/uikit/ImageContext.h"

#include <gtest/gtest.h>
#include <png.h>
// jpeglib.h needs the standard types declared first.
#include <jpeglib.h>

#include <array>
#include <cstdio>
#include <functional>

namespace platform::ui {
namespace {

using Pixel = std::array<std::uint8_t, 4>;

std::vector<std::uint8_t> pngBytes(unsigned width, unsigned height,
                                   const std::function<Pixel(unsigned, unsigned)>& pixel) {
    std::vector<std::uint8_t> rgba;
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
            for (const auto channel : pixel(x, y)) rgba.push_back(channel);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
    std::vector<std::uint8_t> bytes(size);
    png_image_write_to_memory(&image, bytes.data(), &size, 0, rgba.data(), 0, nullptr);
    bytes.resize(size);
    return bytes;
}

std::vector<std::uint8_t> jpegBytes(unsigned width, unsigned height, Pixel colour) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<std::uint8_t> row;
    for (unsigned x = 0; x < width; ++x) row.insert(row.end(), colour.begin(), colour.begin() + 3);
    while (info.next_scanline < height) {
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<std::uint8_t> bytes(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    free(buffer);
    return bytes;
}

std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

struct Decoded {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<std::uint8_t> rgba;
    Pixel at(unsigned x, unsigned y) const {
        const auto* p = rgba.data() + (std::size_t{y} * width + x) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
};

Decoded decodePng(const Image& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    EXPECT_TRUE(png_image_begin_read_from_memory(&png, image.data().data(), image.data().size()));
    png.format = PNG_FORMAT_RGBA;
    Decoded decoded{png.width, png.height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(png))};
    EXPECT_TRUE(png_image_finish_read(&png, nullptr, decoded.rgba.data(), 0, nullptr));
    return decoded;
}

void expectNear(Pixel actual, Pixel expected, int tolerance = 2) {
    for (std::size_t c = 0; c < 4; ++c)
        EXPECT_NEAR(actual[c], expected[c], tolerance) << "channel " << c;
}

TEST(ImageContext, DrawingScalesThePixelsIntoANewPng) {
    // Left half red, right half blue.
    const auto source = Image::imageWithData(pngBytes(100, 50, [](unsigned x, unsigned) {
        return x < 50 ? Pixel{255, 0, 0, 255} : Pixel{0, 0, 255, 255};
    }));
    const auto scaled = imageByDrawingImageInContextOfSize(*source, {30, 15});
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->size(), (Size{30, 15}));
    const auto pixels = decodePng(*scaled);
    expectNear(pixels.at(0, 7), {255, 0, 0, 255});
    expectNear(pixels.at(14, 14), {255, 0, 0, 255});
    expectNear(pixels.at(15, 0), {0, 0, 255, 255});
    expectNear(pixels.at(29, 7), {0, 0, 255, 255});
}

TEST(ImageContext, AColumnThatCoversTwoColoursAveragesThem) {
    const auto source = Image::imageWithData(pngBytes(2, 1, [](unsigned x, unsigned) {
        return x == 0 ? Pixel{200, 0, 0, 255} : Pixel{0, 0, 100, 255};
    }));
    const auto pixels = decodePng(*imageByDrawingImageInContextOfSize(*source, {1, 1}));
    expectNear(pixels.at(0, 0), {100, 0, 50, 255});
}

TEST(ImageContext, TransparentPixelsLendNoColour) {
    const auto source = Image::imageWithData(pngBytes(2, 2, [](unsigned x, unsigned) {
        return x == 0 ? Pixel{255, 0, 0, 0} : Pixel{0, 0, 255, 255};
    }));
    const auto pixels = decodePng(*imageByDrawingImageInContextOfSize(*source, {1, 1}));
    expectNear(pixels.at(0, 0), {0, 0, 255, 128}, 1);
}

TEST(ImageContext, AJpegIsDecodedAndCanGrow) {
    const auto source = Image::imageWithData(jpegBytes(16, 8, {40, 160, 90, 255}));
    ASSERT_TRUE(source);
    const auto scaled = imageByDrawingImageInContextOfSize(*source, {40, 20});
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->size(), (Size{40, 20}));
    expectNear(decodePng(*scaled).at(20, 10), {40, 160, 90, 255}, 4);
}

TEST(ImageContext, FractionsOfAPixelRoundUp) {
    const auto source = Image::imageWithData(pngBytes(10, 10, [](unsigned, unsigned) {
        return Pixel{1, 2, 3, 255};
    }));
    EXPECT_EQ(imageByDrawingImageInContextOfSize(*source, {99.9, 3.0000000001})->size(),
              (Size{100, 3}));
    EXPECT_EQ(imageByDrawingImageInContextOfSize(*source, {0, 10}), nullptr);
}

TEST(ImageContext, BrokenOrHugeImagesGiveNothing) {
    auto bytes = pngBytes(8, 8, [](unsigned, unsigned) { return Pixel{9, 9, 9, 255}; });
    // The header is intact, the pixel data is not.
    std::vector<std::uint8_t> truncated(bytes.begin(), bytes.begin() + 40);
    const auto broken = Image::imageWithData(truncated);
    ASSERT_TRUE(broken);
    EXPECT_EQ(imageByDrawingImageInContextOfSize(*broken, {4, 4}), nullptr);

    // A header claiming 100000 × 100000 pixels (with a correct checksum) is refused before
    // anything is decoded.
    bytes[16] = 0, bytes[17] = 1, bytes[18] = 0x86, bytes[19] = 0xA0;
    bytes[20] = 0, bytes[21] = 1, bytes[22] = 0x86, bytes[23] = 0xA0;
    const std::uint32_t crc = crc32(bytes.data() + 12, 17);
    for (int i = 0; i < 4; ++i) bytes[29 + i] = std::uint8_t(crc >> (24 - 8 * i));
    const auto huge = Image::imageWithData(bytes);
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->size(), (Size{100000, 100000}));
    EXPECT_EQ(imageByDrawingImageInContextOfSize(*huge, {4, 4}), nullptr);

    const auto source = Image::imageWithData(pngBytes(8, 8, [](unsigned, unsigned) {
        return Pixel{9, 9, 9, 255};
    }));
    EXPECT_EQ(imageByDrawingImageInContextOfSize(*source, {100000, 100000}), nullptr);
}

// Pixels that compress (a gradient), that do not (noise, where the PNG is larger than the
// pixels) and a single pixel all come back exactly.
TEST(ImageContext, PixelsEncodedAsPngComeBackExactly) {
    struct Case {
        const char* name;
        std::size_t width, height;
        std::function<std::uint8_t(std::size_t)> byte;
    };
    std::uint32_t seed = 12345;
    const auto noise = [&seed](std::size_t) {
        seed = seed * 1664525 + 1013904223;
        return std::uint8_t(seed >> 24);
    };
    for (const Case& c :
         {Case{"gradient", 320, 180, [](std::size_t i) { return std::uint8_t(i / 7); }},
          Case{"noise", 257, 131, noise},
          Case{"one pixel", 1, 1, [](std::size_t i) { return std::uint8_t(i * 90); }}}) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> rgb(c.width * c.height * 3);
        for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = c.byte(i);
        const auto image = Image::imageWithData(pngRepresentationOfPixels(c.width, c.height, rgb));
        ASSERT_TRUE(image);
        png_image png{};
        png.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(
            png_image_begin_read_from_memory(&png, image->data().data(), image->data().size()));
        png.format = PNG_FORMAT_RGB;
        std::vector<std::uint8_t> back(PNG_IMAGE_SIZE(png));
        ASSERT_TRUE(png_image_finish_read(&png, nullptr, back.data(), 0, nullptr));
        EXPECT_EQ(png.width, c.width);
        EXPECT_EQ(png.height, c.height);
        EXPECT_TRUE(back == rgb);
    }
}

TEST(ImageContext, PixelsThatDoNotFillTheSizeGiveNoPng) {
    const std::vector<std::uint8_t> rgb(4 * 3 * 3);
    EXPECT_FALSE(pngRepresentationOfPixels(4, 3, rgb).empty());
    EXPECT_TRUE(pngRepresentationOfPixels(4, 4, rgb).empty());
    EXPECT_TRUE(pngRepresentationOfPixels(0, 3, rgb).empty());
}

}  // namespace
}  // namespace platform::ui
