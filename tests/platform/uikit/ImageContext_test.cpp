/*
 * Builds PNG and JPEG bytes in memory with libpng and libjpeg, wraps them as Images, then redraws
 * them at new sizes or fits them into boxes. Each result is decoded back to RGBA with libpng and
 * its pixels are compared within a small tolerance. Sources are split into halves or columns so
 * that each checked output pixel comes from one colour or a known mix. Further tests cover broken,
 * oversized and zero-sized input, which gives null, and a round trip of raw RGB through
 * pngRepresentationOfPixels.
 */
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

// Packs pixel(x, y) row by row into tightly packed RGBA and encodes it with libpng's simplified
// API.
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
    // The first call, with a null buffer, only asks libpng for the size needed. The second call
    // writes into a buffer of that size, and the resize trims it to the bytes actually written.
    png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
    std::vector<std::uint8_t> bytes(size);
    png_image_write_to_memory(&image, bytes.data(), &size, 0, rgba.data(), 0, nullptr);
    bytes.resize(size);
    return bytes;
}

// A PNG in one of the layouts other programs write: `channels` of 8 or 16 bits (gray, gray and
// alpha, RGB, RGBA), or a palette; plain or interlaced. Its left half is `left`, its right half
// `right` (gray layouts take the red channel; alpha is dropped where there is none).
struct PngLayout {
    const char* name;
    int colourType;
    int bitDepth;
    int interlace;
};

// libpng write callback that appends each piece of output to the vector passed as the I/O pointer.
void appendToVector(png_structp png, png_bytep data, png_size_t length) {
    auto& out = *static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out.insert(out.end(), data, data + length);
}

std::vector<std::uint8_t> pngOfLayout(const PngLayout& layout, unsigned width, unsigned height,
                                      Pixel left, Pixel right) {
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, appendToVector, nullptr);
    png_set_IHDR(png, info, width, height, layout.bitDepth, layout.colourType, layout.interlace,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    const bool palette = layout.colourType == PNG_COLOR_TYPE_PALETTE;
    if (palette) {
        // Palette entry 0 is the left colour and entry 1 the right; no transparency chunk is
        // written, so palette pixels are opaque.
        png_color colours[] = {{left[0], left[1], left[2]}, {right[0], right[1], right[2]}};
        png_set_PLTE(png, info, colours, 2);
    }
    png_write_info(png, info);
    // Palette rows hold one index per pixel; other layouts take the channel count of the colour
    // type from libpng.
    const int channels = palette ? 1 : png_get_channels(png, info);
    const bool gray = !(layout.colourType & PNG_COLOR_MASK_COLOR);
    const bool alpha = layout.colourType & PNG_COLOR_MASK_ALPHA;
    // 8-bit samples take 1 byte and 16-bit samples take 2.
    const int bytesPerSample = layout.bitDepth / 8;
    std::vector<std::uint8_t> row;
    for (unsigned x = 0; x < width; ++x) {
        const Pixel& pixel = x < width / 2 ? left : right;
        std::vector<std::uint8_t> samples;
        if (palette)
            samples = {std::uint8_t(x < width / 2 ? 0 : 1)};
        else if (gray)
            samples = {pixel[0]};
        else
            samples = {pixel[0], pixel[1], pixel[2]};
        if (alpha) samples.push_back(pixel[3]);
        EXPECT_EQ(int(samples.size()), channels);
        // Each byte of a 16-bit sample is the same value, so 200 becomes 0xC8C8. That equals 200 ×
        // 257 and scales back to exactly 200 at 8 bits.
        for (const auto sample : samples)
            for (int b = 0; b < bytesPerSample; ++b) row.push_back(sample);
    }
    // For Adam7 this lets png_write_image produce the interlace passes from full rows.
    png_set_interlace_handling(png);
    // Every row is identical, so all row pointers share one buffer.
    std::vector<png_bytep> rows(height, row.data());
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Encodes a solid-colour RGB JPEG at quality 95; the alpha of colour is not used.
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
    // Builds one scanline of the colour, which is written for every row.
    for (unsigned x = 0; x < width; ++x) row.insert(row.end(), colour.begin(), colour.begin() + 3);
    while (info.next_scanline < height) {
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    // The encoded bytes are copied out before the buffer filled by jpeg_mem_dest is freed.
    std::vector<std::uint8_t> bytes(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    free(buffer);
    return bytes;
}

// Bitwise CRC-32 as PNG chunks use it; a test needs it to rewrite a header checksum after editing
// the size.
std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is XORed in only then.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

struct Decoded {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<std::uint8_t> rgba;
    Pixel at(unsigned x, unsigned y) const {
        // Pixels are row-major at four bytes each; y is widened to size_t before the multiply.
        const auto* p = rgba.data() + (std::size_t{y} * width + x) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
};

// Decodes an Image's bytes as 8-bit RGBA whatever the encoded layout. It uses EXPECT rather than
// ASSERT because ASSERT works only in void functions.
Decoded decodePng(const Image& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    EXPECT_TRUE(png_image_begin_read_from_memory(&png, image.data().data(), image.data().size()));
    png.format = PNG_FORMAT_RGBA;
    // PNG_IMAGE_SIZE uses the format just set, so the buffer holds width × height × 4 bytes.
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
    // Going from 100 by 50 to 30 by 15, each output column covers 100/30 ≈ 3.33 source columns.
    // Column 14 therefore covers 46.7 to 50, all red, and column 15 starts at 50, all blue.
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
    // Both source pixels fall into the one output pixel: red is (200 + 0) / 2 = 100 and blue is (0
    // + 100) / 2 = 50.
    expectNear(pixels.at(0, 0), {100, 0, 50, 255});
}

TEST(ImageContext, TransparentPixelsLendNoColour) {
    const auto source = Image::imageWithData(pngBytes(2, 2, [](unsigned x, unsigned) {
        return x == 0 ? Pixel{255, 0, 0, 0} : Pixel{0, 0, 255, 255};
    }));
    const auto pixels = decodePng(*imageByDrawingImageInContextOfSize(*source, {1, 1}));
    // Alpha averages to (0 + 255) / 2 = 127.5, about 128. Colour is weighted by alpha, so the
    // transparent red adds nothing and blue stays 255.
    expectNear(pixels.at(0, 0), {0, 0, 255, 128}, 1);
}

TEST(ImageContext, AJpegIsDecodedAndCanGrow) {
    const auto source = Image::imageWithData(jpegBytes(16, 8, {40, 160, 90, 255}));
    ASSERT_TRUE(source);
    // The image grows 2.5 times; the tolerance of 4 allows for JPEG error.
    const auto scaled = imageByDrawingImageInContextOfSize(*source, {40, 20});
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->size(), (Size{40, 20}));
    expectNear(decodePng(*scaled).at(20, 10), {40, 160, 90, 255}, 4);
}

// Fitted into a box, a picture keeps its proportions and is never made larger; a large JPEG
// fitted small keeps its colours.
TEST(ImageContext, AFittedImageKeepsItsProportionsAndNeverGrows) {
    const auto wide = Image::imageWithData(pngBytes(1200, 800, [](unsigned, unsigned) {
        return Pixel{10, 20, 30, 255};
    }));
    // The scale is the smaller box ratio. For 300 by 300 it is min(300/1200, 300/800) = 0.25,
    // giving 300 by 200; for 6000 by 100 it is min(5, 0.125) = 0.125, giving 150 by 100.
    EXPECT_EQ(imageFittingSize(wide, {300, 300})->size(), (Size{300, 200}));
    EXPECT_EQ(imageFittingSize(wide, {6000, 100})->size(), (Size{150, 100}));
    // A box at least as large as the image returns the same Image pointer rather than a new one,
    // and a zero-width box gives null.
    EXPECT_EQ(imageFittingSize(wide, {1200, 800}), wide);
    EXPECT_EQ(imageFittingSize(wide, {5000, 5000}), wide);
    EXPECT_EQ(imageFittingSize(wide, {0, 10}), nullptr);

    const auto photo = Image::imageWithData(jpegBytes(4000, 3000, {40, 160, 90, 255}));
    ASSERT_TRUE(photo);
    const auto fitted = imageFittingSize(photo, {100, 100});
    ASSERT_TRUE(fitted);
    // 100/4000 = 0.025 gives 100 by 75, and (50, 37) is near its centre.
    EXPECT_EQ(fitted->size(), (Size{100, 75}));
    expectNear(decodePng(*fitted).at(50, 37), {40, 160, 90, 255}, 4);
}

// However a PNG lays its pixels out, a large one is made small with its colours.
TEST(ImageContext, EachLayoutOfPngIsMadeSmallWithItsColours) {
    const Pixel left{200, 40, 10, 255};
    const Pixel right{20, 90, 240, 128};
    for (const PngLayout& layout : {
             PngLayout{"gray", PNG_COLOR_TYPE_GRAY, 8, PNG_INTERLACE_NONE},
             PngLayout{"gray and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, PNG_INTERLACE_NONE},
             PngLayout{"rgb", PNG_COLOR_TYPE_RGB, 8, PNG_INTERLACE_NONE},
             PngLayout{"rgba", PNG_COLOR_TYPE_RGB_ALPHA, 8, PNG_INTERLACE_NONE},
             PngLayout{"rgba of 16 bits", PNG_COLOR_TYPE_RGB_ALPHA, 16, PNG_INTERLACE_NONE},
             PngLayout{"palette", PNG_COLOR_TYPE_PALETTE, 8, PNG_INTERLACE_NONE},
             PngLayout{"interlaced rgba", PNG_COLOR_TYPE_RGB_ALPHA, 8, PNG_INTERLACE_ADAM7},
         }) {
        const auto source = Image::imageWithData(pngOfLayout(layout, 1000, 600, left, right));
        ASSERT_TRUE(source) << layout.name;
        const auto fitted = imageFittingSize(source, {100, 100});
        ASSERT_TRUE(fitted) << layout.name;
        // Scaling 1000 by 600 by 0.1 gives 100 by 60; columns 10 and 90 lie well inside the left
        // and right halves.
        EXPECT_EQ(fitted->size(), (Size{100, 60})) << layout.name;
        const auto pixels = decodePng(*fitted);
        const bool gray = !(layout.colourType & PNG_COLOR_MASK_COLOR);
        const bool alpha = layout.colourType & PNG_COLOR_MASK_ALPHA;
        // Maps a source colour to what the layout can hold: gray layouts repeat the red channel in
        // all three, and layouts without alpha are opaque.
        const auto as = [&](Pixel pixel) {
            if (gray) pixel = {pixel[0], pixel[0], pixel[0], pixel[3]};
            if (!alpha) pixel[3] = 255;
            return pixel;
        };
        SCOPED_TRACE(layout.name);
        expectNear(pixels.at(10, 30), as(left));
        expectNear(pixels.at(90, 30), as(right));
    }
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
    // A huge output size is refused as well, even when drawn from a small valid source.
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
        // A linear congruential step from a fixed seed, so the noise is the same on every run;
        // only the top byte is used.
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
        // The output is decoded as 8-bit RGB and compared byte for byte with the input.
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
    // 36 bytes exactly fill 4 by 3 pixels of 3 bytes. 4 by 4 needs 48, so the result is empty, as
    // it is for a zero width.
    EXPECT_TRUE(pngRepresentationOfPixels(4, 4, rgb).empty());
    EXPECT_TRUE(pngRepresentationOfPixels(0, 3, rgb).empty());
}

}  // namespace
}  // namespace platform::ui
