/*
 * Recognises encoded images by their leading bytes and decodes the formats other than PNG and JPEG
 * into RGBA bitmaps. readImageHeader tries PNG, JPEG, GIF or BMP, TIFF and WebP in that order. It
 * takes the pixel size from the header alone and refuses a size that is not positive.
 * decodeImagePixels reads the header again to pick a decoder: stb_image for GIF and BMP, libtiff
 * for TIFF, libwebp for WebP. Each decoder refuses a size over maximumPixels before it allocates,
 * and PNG and JPEG get nothing. libtiff reads the bytes in memory through the MemoryFile
 * callbacks.
 */
#include "platform/uikit/ImageFormats.h"

#include <tiffio.h>
#include <webp/decode.h>

#include <algorithm>
#include <cstring>
#include <memory>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_GIF
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#include <stb/stb_image.h>

namespace platform::ui {

namespace {

using Bytes = std::span<const std::uint8_t>;

// Reads four bytes at `at` as a big-endian number; callers check first that the bytes are there.
std::uint32_t bigEndian32(Bytes b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) |
           (std::uint32_t{b[at + 2]} << 8) | std::uint32_t{b[at + 3]};
}

// False, rather than a read past the end, when fewer than `at` plus the magic's length bytes
// exist.
bool startsWith(Bytes b, std::string_view magic, std::size_t at = 0) {
    return b.size() >= at + magic.size() &&
           std::memcmp(b.data() + at, magic.data(), magic.size()) == 0;
}

std::optional<Size> pngSize(Bytes b) {
    // The first chunk's length and type follow the eight-byte signature, so the width sits at
    // bytes 16 to 19 and the height at 20 to 23; 24 bytes hold both.
    if (b.size() < 24 || !startsWith(b, "\x89PNG\r\n\x1a\n")) return std::nullopt;
    return Size{double(bigEndian32(b, 16)), double(bigEndian32(b, 20))};
}

// Walks the JPEG markers to the first start-of-frame, which holds the pixel size.
std::optional<Size> jpegSize(Bytes b) {
    // The start-of-image marker must come first; segment markers follow from offset 2.
    if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return std::nullopt;
    std::size_t at = 2;
    // Keeps bytes at+1 through at+8 readable, enough for a marker's header and a frame's size
    // fields.
    while (at + 9 < b.size()) {
        if (b[at] != 0xFF) return std::nullopt;
        const std::uint8_t marker = b[at + 1];
        // The big-endian segment length counts its own two bytes but not the marker's two, hence
        // the step of 2 + length.
        const std::size_t length = (std::size_t{b[at + 2]} << 8) | b[at + 3];
        const bool startOfFrame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame)
            return Size{double((b[at + 7] << 8) | b[at + 8]), double((b[at + 5] << 8) | b[at + 6])};
        // A length of 0 still moves at least 2 bytes, so the loop always ends.
        at += 2 + length;
    }
    return std::nullopt;
}

bool isTiff(Bytes b) {
    // Both TIFF byte orders are accepted; the explicit length keeps the NUL byte in the
    // comparison.
    return startsWith(b, std::string_view("II*\0", 4)) ||
           startsWith(b, std::string_view("MM\0*", 4));
}

bool isWebP(Bytes b) {
    // A RIFF container whose form type, after the four-byte chunk size, is WEBP.
    return startsWith(b, "RIFF") && startsWith(b, "WEBP", 8);
}

// libtiff reads from a file; these let it read the bytes in memory instead.
struct MemoryFile {
    Bytes bytes;
    toff_t at = 0;
};

tsize_t memoryRead(thandle_t handle, tdata_t buffer, tsize_t size) {
    auto& file = *static_cast<MemoryFile*>(handle);
    // A read at or past the end gives 0 bytes, which libtiff takes as the end of data.
    if (size < 0 || file.at >= file.bytes.size()) return 0;
    // Example: with 100 bytes, at at 90 and 20 asked for, 10 are copied.
    const auto count = std::min<toff_t>(toff_t(size), file.bytes.size() - file.at);
    std::memcpy(buffer, file.bytes.data() + file.at, count);
    file.at += count;
    return tsize_t(count);
}
tsize_t memoryWrite(thandle_t, tdata_t, tsize_t) {
    return 0;
}
toff_t memorySeek(thandle_t handle, toff_t offset, int whence) {
    auto& file = *static_cast<MemoryFile*>(handle);
    // SEEK_SET and any other whence count from 0; a position past the end is kept, and memoryRead
    // then reads nothing.
    const toff_t base = whence == SEEK_CUR ? file.at : whence == SEEK_END ? file.bytes.size() : 0;
    file.at = base + offset;
    return file.at;
}
int memoryClose(thandle_t) {
    return 0;
}
toff_t memorySize(thandle_t handle) {
    return static_cast<MemoryFile*>(handle)->bytes.size();
}
int memoryMap(thandle_t, tdata_t*, toff_t*) {
    return 0;
}
void memoryUnmap(thandle_t, tdata_t, toff_t) {}

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

// Damaged files are answered as such; libtiff's own messages go nowhere.
void tiffQuiet(const char*, const char*, va_list) {}

std::unique_ptr<TIFF, TiffCloser> openTiff(MemoryFile& file) {
    TIFFSetErrorHandler(tiffQuiet);
    TIFFSetWarningHandler(tiffQuiet);
    // Mode "rm" opens read-only without mapping, so memoryWrite and memoryMap only answer that
    // they did nothing. `file` must outlive the returned handle, as it does in both callers.
    return std::unique_ptr<TIFF, TiffCloser>(TIFFClientOpen("image", "rm", &file, memoryRead,
                                                            memoryWrite, memorySeek, memoryClose,
                                                            memorySize, memoryMap, memoryUnmap));
}

std::optional<Size> tiffSize(Bytes b) {
    MemoryFile file{b};
    const auto tiff = openTiff(file);
    std::uint32_t width = 0, height = 0;
    // A TIFF that lacks either tag gives no size.
    if (!tiff || !TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) ||
        !TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height))
        return std::nullopt;
    return Size{double(width), double(height)};
}

// Divides rather than multiplies, so width times height cannot overflow. Example: 10000 by 6000
// against 50,000,000 compares 6000 with 5000 and is refused.
bool fits(std::uint64_t width, std::uint64_t height, std::uint64_t maximumPixels) {
    return width > 0 && height > 0 && width <= maximumPixels && height <= maximumPixels / width;
}

std::optional<RGBABitmap> decodeTiff(Bytes b, std::uint64_t maximumPixels) {
    MemoryFile file{b};
    const auto tiff = openTiff(file);
    std::uint32_t width = 0, height = 0;
    if (!tiff || !TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) ||
        !TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height) ||
        !fits(width, height, maximumPixels))
        return std::nullopt;
    RGBABitmap bitmap{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
    // ABGR in native order, which on a little-endian machine is R, G, B, A in memory.
    if (!TIFFReadRGBAImageOriented(tiff.get(), width, height,
                                   reinterpret_cast<std::uint32_t*>(bitmap.rgba.data()),
                                   ORIENTATION_TOPLEFT, 0))
        return std::nullopt;
    return bitmap;
}

std::optional<RGBABitmap> decodeWebP(Bytes b, std::uint64_t maximumPixels) {
    int width = 0, height = 0;
    if (!WebPGetInfo(b.data(), b.size(), &width, &height) || !fits(width, height, maximumPixels))
        return std::nullopt;
    RGBABitmap bitmap{std::size_t(width), std::size_t(height),
                      std::vector<std::uint8_t>(std::size_t(width) * std::size_t(height) * 4)};
    // Rows land width*4 bytes apart with no padding, matching the bitmap's layout.
    if (!WebPDecodeRGBAInto(b.data(), b.size(), bitmap.rgba.data(), bitmap.rgba.size(), width * 4))
        return std::nullopt;
    return bitmap;
}

std::optional<RGBABitmap> decodeWithStb(Bytes b, std::uint64_t maximumPixels) {
    int width = 0, height = 0, channels = 0;
    // stb takes an int length; longer input is read only up to INT32_MAX bytes.
    const int length = int(std::min<std::size_t>(b.size(), INT32_MAX));
    // Reads only the header, so the size is checked before any pixels are allocated.
    if (!stbi_info_from_memory(b.data(), length, &width, &height, &channels) ||
        !fits(width, height, maximumPixels))
        return std::nullopt;
    const std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(b.data(), length, &width, &height, &channels, 4), stbi_image_free);
    if (!pixels) return std::nullopt;
    const std::size_t count = std::size_t(width) * std::size_t(height) * 4;
    return RGBABitmap{std::size_t(width), std::size_t(height),
                      std::vector<std::uint8_t>(pixels.get(), pixels.get() + count)};
}

}  // namespace

std::optional<ImageHeader> readImageHeader(Bytes bytes) {
    std::optional<ImageHeader> header;
    if (const auto size = pngSize(bytes)) {
        header = ImageHeader{ImageFormat::PNG, *size};
    } else if (const auto size = jpegSize(bytes)) {
        header = ImageHeader{ImageFormat::JPEG, *size};
    } else if (startsWith(bytes, "GIF87a") || startsWith(bytes, "GIF89a") ||
               startsWith(bytes, "BM")) {
        int width = 0, height = 0, channels = 0;
        // GIF and BMP sizes come from stb's header reader; a header it cannot read leaves no
        // header.
        if (stbi_info_from_memory(bytes.data(), int(std::min<std::size_t>(bytes.size(), INT32_MAX)),
                                  &width, &height, &channels))
            header = ImageHeader{bytes[0] == 'G' ? ImageFormat::GIF : ImageFormat::BMP,
                                 Size{double(width), double(height)}};
    } else if (isTiff(bytes)) {
        if (const auto size = tiffSize(bytes)) header = ImageHeader{ImageFormat::TIFF, *size};
    } else if (isWebP(bytes)) {
        int width = 0, height = 0;
        if (WebPGetInfo(bytes.data(), bytes.size(), &width, &height))
            header = ImageHeader{ImageFormat::WebP, Size{double(width), double(height)}};
    }
    // Holds for every format: a recognised header claiming a zero width, as a PNG can, is no
    // image.
    if (header && (header->size.width <= 0 || header->size.height <= 0)) return std::nullopt;
    return header;
}

std::optional<RGBABitmap> decodeImagePixels(Bytes bytes, std::uint64_t maximumPixels) {
    const auto header = readImageHeader(bytes);
    if (!header) return std::nullopt;
    switch (header->format) {
        case ImageFormat::GIF:
        case ImageFormat::BMP:
            return decodeWithStb(bytes, maximumPixels);
        case ImageFormat::TIFF:
            return decodeTiff(bytes, maximumPixels);
        case ImageFormat::WebP:
            return decodeWebP(bytes, maximumPixels);
        // PNG and JPEG have their own decoders, so here they yield nothing.
        case ImageFormat::PNG:
        case ImageFormat::JPEG:
            break;
    }
    return std::nullopt;
}

const char* albumExtensionOfFormat(ImageFormat format) {
    switch (format) {
        case ImageFormat::PNG:
            return "PNG";
        case ImageFormat::JPEG:
            return "JPG";
        case ImageFormat::GIF:
            return "GIF";
        case ImageFormat::BMP:
            return "BMP";
        case ImageFormat::TIFF:
            return "TIF";
        case ImageFormat::WebP:
            return "WEBP";
    }
    // Reached only for a value outside the enumeration.
    return "PNG";
}

}  // namespace platform::ui
