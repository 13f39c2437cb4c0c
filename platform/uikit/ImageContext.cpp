#include "platform/uikit/ImageContext.h"

#include <png.h>
// jpeglib.h needs the standard types declared first.
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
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

// Makes a picture another size from its rows given top down, each new pixel the area average of
// the source pixels it covers, averaged with premultiplied alpha so that transparent pixels lend
// no colour. Only the new rows a source row falls in are held meanwhile: a large source need
// never be held whole.
class RowScaler {
  public:
    RowScaler(std::size_t fromWidth, std::size_t fromHeight, std::size_t width, std::size_t height)
        : columns_(spans(fromWidth, width)),
          rows_(spans(fromHeight, height)),
          result_{width, height, std::vector<std::uint8_t>(width * height * 4)},
          line_(width * 4) {}

    // The source's next row, RGBA.
    void addRow(const std::uint8_t* rgba) {
        std::fill(line_.begin(), line_.end(), 0.0);
        for (std::size_t x = 0; x < columns_.size(); ++x) {
            const Span& column = columns_[x];
            for (std::size_t k = 0; k < column.weights.size(); ++k) {
                const std::uint8_t* pixel = rgba + (column.first + k) * 4;
                const double alpha = pixel[3] / 255.0 * column.weights[k];
                for (int c = 0; c < 3; ++c) line_[x * 4 + c] += pixel[c] * alpha;
                line_[x * 4 + 3] += alpha;
            }
        }
        for (std::size_t y = finished_; y < rows_.size() && rows_[y].first <= added_; ++y) {
            if (y - finished_ == open_.size()) open_.emplace_back(line_.size(), 0.0);
            const double weight = rows_[y].weights[added_ - rows_[y].first];
            auto& sums = open_[y - finished_];
            for (std::size_t i = 0; i < line_.size(); ++i) sums[i] += line_[i] * weight;
        }
        ++added_;
        while (finished_ < rows_.size() &&
               rows_[finished_].first + rows_[finished_].weights.size() <= added_) {
            finish(open_.front());
            open_.pop_front();
        }
    }

    Bitmap take() { return std::move(result_); }

  private:
    void finish(const std::vector<double>& sums) {
        std::uint8_t* out = result_.rgba.data() + finished_++ * result_.width * 4;
        for (std::size_t x = 0; x < result_.width; ++x, out += 4) {
            const double alpha = sums[x * 4 + 3];
            for (int c = 0; c < 3; ++c)
                out[c] =
                    alpha > 0
                        ? std::uint8_t(std::lround(std::clamp(sums[x * 4 + c] / alpha, 0.0, 255.0)))
                        : 0;
            out[3] = std::uint8_t(std::lround(std::clamp(alpha * 255.0, 0.0, 255.0)));
        }
    }

    std::vector<Span> columns_;
    std::vector<Span> rows_;
    Bitmap result_;
    std::vector<double> line_;              // the row being added, made as wide as the result
    std::deque<std::vector<double>> open_;  // the new rows from `finished_` on, still summing
    std::size_t added_ = 0;
    std::size_t finished_ = 0;
};

Bitmap scale(const Bitmap& source, std::size_t width, std::size_t height) {
    RowScaler scaler(source.width, source.height, width, height);
    for (std::size_t y = 0; y < source.height; ++y)
        scaler.addRow(source.rgba.data() + y * source.width * 4);
    return scaler.take();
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

// The bytes libpng reads, from memory.
struct PngSource {
    const std::vector<std::uint8_t>* bytes;
    std::size_t offset;
};

void readPngSource(png_structp png, png_bytep out, png_size_t length) {
    auto& source = *static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > source.bytes->size() - source.offset) png_error(png, "truncated");
    std::memcpy(out, source.bytes->data() + source.offset, length);
    source.offset += length;
}

[[noreturn]] void pngErrorExit(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void pngQuiet(png_structp, png_const_charp) {}

// The PNG made `width` x `height` (into `scaler`) row by row as it is decoded, so that a large
// picture is never held whole; false when it is no PNG, cannot be decoded or is interlaced (its
// rows come in passes). libpng reports errors by a jump back here; no object with a destructor
// lives in this frame.
bool decodePngScaled(const std::vector<std::uint8_t>& bytes, std::size_t width, std::size_t height,
                     std::optional<RowScaler>& scaler, std::vector<std::uint8_t>& row) {
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return false;
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngErrorExit, pngQuiet);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    PngSource source{&bytes, 0};
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, readPngSource);
    png_read_info(png, info);
    const png_uint_32 fromWidth = png_get_image_width(png, info);
    const png_uint_32 fromHeight = png_get_image_height(png, info);
    if (!fitsLimit(fromWidth, fromHeight) ||
        png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // Whatever the PNG's colours, 8-bit RGBA rows.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != std::size_t{fromWidth} * 4) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    row.resize(std::size_t{fromWidth} * 4);
    scaler.emplace(fromWidth, fromHeight, width, height);
    for (png_uint_32 y = 0; y < fromHeight; ++y) {
        png_read_row(png, row.data(), nullptr);
        scaler->addRow(row.data());
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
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
// so the jump skips nothing that needs cleaning up. A picture wanted at a fraction of its size
// (`wanted`, pixels; empty for its own size) is decoded at the smallest of libjpeg's scales,
// 1/2, 1/4 or 1/8, that still covers it.
bool decodeJpeg(const std::vector<std::uint8_t>& bytes, Bitmap& bitmap, Size wanted) {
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
    for (unsigned denominator = 8; denominator > 1; denominator /= 2)
        if (wanted.width > 0 && wanted.height > 0 &&
            double((info.image_width + denominator - 1) / denominator) >= wanted.width &&
            double((info.image_height + denominator - 1) / denominator) >= wanted.height) {
            info.scale_num = 1;
            info.scale_denom = denominator;
            break;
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

// `wanted`: the size the pixels are drawn at, when they are to be made smaller.
std::optional<Bitmap> decode(const Image& image, Size wanted = {}) {
    Bitmap bitmap;
    if (decodePng(image.data(), bitmap) || decodeJpeg(image.data(), bitmap, wanted)) return bitmap;
    return decodeImagePixels(image.data(), kMaximumBitmapPixels);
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
    std::optional<RowScaler> scaler;
    std::vector<std::uint8_t> row;
    if (decodePngScaled(image.data(), width, height, scaler, row))
        return Image::imageWithData(encodePng(scaler->take()));
    const auto source = decode(image, {double(width), double(height)});
    if (!source) return nullptr;
    return Image::imageWithData(encodePng(scale(*source, width, height)));
}

std::shared_ptr<Image> imageFittingSize(const std::shared_ptr<Image>& image, Size box) {
    if (!image) return nullptr;
    const Size size = image->size();
    if (size.width <= 0 || size.height <= 0 || box.width <= 0 || box.height <= 0) return nullptr;
    const double scale = std::min({box.width / size.width, box.height / size.height, 1.0});
    if (scale == 1.0) return image;
    return imageByDrawingImageInContextOfSize(*image,
                                              {std::max(1.0, std::floor(size.width * scale)),
                                               std::max(1.0, std::floor(size.height * scale))});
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
