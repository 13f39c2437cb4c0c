#include "platform/uikit/ImageContext.h"

#include <png.h>
// jpeglib.h needs the standard types declared first.
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace platform::ui {

namespace {

using Bitmap = RGBABitmap;

bool fitsLimit(std::uint64_t width, std::uint64_t height) {
    return width > 0 && height > 0 && width <= kMaximumBitmapPixels &&
           height <= kMaximumBitmapPixels / width;
}

class PngImage {
  public:
    PngImage() { image_.version = PNG_IMAGE_VERSION; }
    ~PngImage() { png_image_free(&image_); }
    PngImage(const PngImage&) = delete;
    PngImage& operator=(const PngImage&) = delete;
    png_image* get() { return &image_; }

  private:
    png_image image_{};
};

bool decodePng(const std::vector<std::uint8_t>& bytes, Bitmap& bitmap) {
    PngImage png;
    if (!png_image_begin_read_from_memory(png.get(), bytes.data(), bytes.size())) return false;
    if (!fitsLimit(png.get()->width, png.get()->height)) return false;
    png.get()->format = PNG_FORMAT_RGBA;
    bitmap.width = png.get()->width;
    bitmap.height = png.get()->height;
    bitmap.rgba.resize(PNG_IMAGE_SIZE(*png.get()));
    return png_image_finish_read(png.get(), nullptr, bitmap.rgba.data(), 0, nullptr) != 0;
}

struct JpegErrorManager {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void jpegErrorExit(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->jump, 1);
}

void jpegQuiet(j_common_ptr) {}

// libjpeg reports errors by a jump back here; no object with a destructor lives in this frame,
// so the jump skips nothing that needs cleaning up.
bool decodeJpeg(const std::vector<std::uint8_t>& bytes, Bitmap& bitmap) {
    jpeg_decompress_struct info{};
    JpegErrorManager errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpegErrorExit;
    errors.manager.output_message = jpegQuiet;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    if (!fitsLimit(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    bitmap.width = info.output_width;
    bitmap.height = info.output_height;
    bitmap.rgba.resize(bitmap.width * bitmap.height * 4);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = bitmap.rgba.data() + std::size_t{info.output_scanline} * bitmap.width * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

std::optional<Bitmap> decode(const Image& image) {
    Bitmap bitmap;
    if (decodePng(image.data(), bitmap) || decodeJpeg(image.data(), bitmap)) return bitmap;
    return decodeImagePixels(image.data(), kMaximumBitmapPixels);
}

// Which source pixels one new pixel covers along an axis, and by how much.
struct Span {
    std::size_t first = 0;
    std::vector<double> weights;  // summing to 1
};

std::vector<Span> spans(std::size_t from, std::size_t to) {
    std::vector<Span> result(to);
    const double step = double(from) / double(to);
    for (std::size_t i = 0; i < to; ++i) {
        const double begin = double(i) * step;
        const double end = std::min(double(from), begin + step);
        Span& span = result[i];
        span.first = std::size_t(begin);
        for (std::size_t s = span.first; s < from && double(s) < end; ++s)
            span.weights.push_back((std::min(end, double(s + 1)) - std::max(begin, double(s))) /
                                   step);
    }
    return result;
}

// Averaged with premultiplied alpha, so transparent pixels lend no colour.
Bitmap scale(const Bitmap& source, std::size_t width, std::size_t height) {
    Bitmap result{width, height, std::vector<std::uint8_t>(width * height * 4)};
    const auto columns = spans(source.width, width);
    const auto rows = spans(source.height, height);
    std::vector<double> line(source.width * 4);
    for (std::size_t y = 0; y < height; ++y) {
        std::fill(line.begin(), line.end(), 0.0);
        const Span& row = rows[y];
        for (std::size_t k = 0; k < row.weights.size(); ++k) {
            const std::uint8_t* pixel = source.rgba.data() + (row.first + k) * source.width * 4;
            for (std::size_t x = 0; x < source.width; ++x, pixel += 4) {
                const double alpha = pixel[3] / 255.0 * row.weights[k];
                line[x * 4 + 0] += pixel[0] * alpha;
                line[x * 4 + 1] += pixel[1] * alpha;
                line[x * 4 + 2] += pixel[2] * alpha;
                line[x * 4 + 3] += alpha;
            }
        }
        std::uint8_t* out = result.rgba.data() + y * width * 4;
        for (std::size_t x = 0; x < width; ++x, out += 4) {
            double sum[4] = {0, 0, 0, 0};
            const Span& column = columns[x];
            for (std::size_t k = 0; k < column.weights.size(); ++k)
                for (int c = 0; c < 4; ++c)
                    sum[c] += line[(column.first + k) * 4 + c] * column.weights[k];
            const double alpha = sum[3];
            for (int c = 0; c < 3; ++c)
                out[c] = alpha > 0
                             ? std::uint8_t(std::lround(std::clamp(sum[c] / alpha, 0.0, 255.0)))
                             : 0;
            out[3] = std::uint8_t(std::lround(std::clamp(alpha * 255.0, 0.0, 255.0)));
        }
    }
    return result;
}

// `flags`: libpng's simplified-API flags, PNG_IMAGE_FLAG_FAST to trade size for speed.
std::vector<std::uint8_t> encodePixels(std::size_t width, std::size_t height, std::uint32_t format,
                                       const std::uint8_t* pixels, std::uint32_t flags = 0) {
    PngImage png;
    png.get()->width = png_uint_32(width);
    png.get()->height = png_uint_32(height);
    png.get()->format = format;
    png.get()->flags = flags;
    // Written once into room for the largest outcome: asking libpng for the size first
    // compresses the whole image twice. Only the pages written are ever touched.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(*png.get());
    const auto room = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    if (!png_image_write_to_memory(png.get(), room.get(), &size, 0, pixels, 0, nullptr)) return {};
    return std::vector<std::uint8_t>(room.get(), room.get() + size);
}

std::vector<std::uint8_t> encodePng(const Bitmap& bitmap) {
    return encodePixels(bitmap.width, bitmap.height, PNG_FORMAT_RGBA, bitmap.rgba.data());
}

// libjpeg reports errors by a jump back here, as in decodeJpeg.
bool encodeJpeg(const Bitmap& bitmap, int quality, std::vector<std::uint8_t>& bytes) {
    jpeg_compress_struct info{};
    JpegErrorManager errors{};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpegErrorExit;
    errors.manager.output_message = jpegQuiet;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(bitmap.width);
    info.image_height = JDIMENSION(bitmap.height);
    info.input_components = 4;
    info.in_color_space = JCS_EXT_RGBA;  // the alpha channel is dropped: JPEG has none
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<std::uint8_t*>(bitmap.rgba.data()) +
                       std::size_t{info.next_scanline} * bitmap.width * 4;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    bytes.assign(buffer, buffer + size);
    std::free(buffer);
    return true;
}

// A size a hair above a whole number is that number, not the next one.
std::uint64_t wholePixels(double value) {
    return value > 0 ? std::uint64_t(std::ceil(value - 1e-6)) : 0;
}

}  // namespace

std::shared_ptr<Image> imageByDrawingImageInContextOfSize(const Image& image, Size size) {
    const std::uint64_t width = wholePixels(size.width);
    const std::uint64_t height = wholePixels(size.height);
    if (!fitsLimit(width, height)) return nullptr;
    const auto source = decode(image);
    if (!source) return nullptr;
    return Image::imageWithData(encodePng(scale(*source, width, height)));
}

std::shared_ptr<Image> imageByCenteringImageOnBlackSquare(const Image& image) {
    const auto source = decode(image);
    if (!source) return nullptr;
    const std::size_t side = std::max(source->width, source->height);
    if (!fitsLimit(side, side)) return nullptr;
    Bitmap square{side, side, std::vector<std::uint8_t>(side * side * 4, 0)};
    for (std::size_t i = 3; i < square.rgba.size(); i += 4) square.rgba[i] = 0xFF;
    const std::size_t left = (side - source->width) / 2;
    const std::size_t top = (side - source->height) / 2;
    // Drawn over black: a transparent pixel shows the black beneath it.
    for (std::size_t row = 0; row < source->height; ++row)
        for (std::size_t x = 0; x < source->width; ++x) {
            const std::uint8_t* in = &source->rgba[(row * source->width + x) * 4];
            std::uint8_t* out = &square.rgba[((top + row) * side + left + x) * 4];
            for (int c = 0; c < 3; ++c) out[c] = std::uint8_t(in[c] * in[3] / 255);
        }
    return Image::imageWithData(encodePng(square));
}

std::vector<std::uint8_t> pngRepresentationOfPixels(std::size_t width, std::size_t height,
                                                    std::span<const std::uint8_t> rgb) {
    if (width == 0 || height == 0 || width * height > kMaximumBitmapPixels ||
        rgb.size() != width * height * 3)
        return {};
    // A movie's frame is large and written while the person waits: speed over size.
    return encodePixels(width, height, PNG_FORMAT_RGB, rgb.data(), PNG_IMAGE_FLAG_FAST);
}

std::vector<std::uint8_t> jpegRepresentation(const Image& image, double quality) {
    const auto source = decode(image);
    if (!source) return {};
    const int libjpegQuality = int(std::lround(std::clamp(quality, 0.0, 1.0) * 100));
    std::vector<std::uint8_t> bytes;
    if (!encodeJpeg(*source, std::max(libjpegQuality, 1), bytes)) return {};
    return bytes;
}

}  // namespace platform::ui
