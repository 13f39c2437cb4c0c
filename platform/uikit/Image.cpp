#include "platform/uikit/Image.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileHandle.h"

namespace platform::ui {

namespace {

std::uint32_t bigEndian32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) |
           (std::uint32_t{b[at + 2]} << 8) | std::uint32_t{b[at + 3]};
}

std::optional<Size> pngSize(const std::vector<std::uint8_t>& b) {
    static const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (b.size() < 24 || !std::equal(std::begin(signature), std::end(signature), b.begin()))
        return std::nullopt;
    return Size{double(bigEndian32(b, 16)), double(bigEndian32(b, 20))};
}

// Walks the JPEG markers to the first start-of-frame, which holds the pixel size.
std::optional<Size> jpegSize(const std::vector<std::uint8_t>& b) {
    if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return std::nullopt;
    std::size_t at = 2;
    while (at + 9 < b.size()) {
        if (b[at] != 0xFF) return std::nullopt;
        const std::uint8_t marker = b[at + 1];
        const std::size_t length = (std::size_t{b[at + 2]} << 8) | b[at + 3];
        const bool startOfFrame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame)
            return Size{double((b[at + 7] << 8) | b[at + 8]), double((b[at + 5] << 8) | b[at + 6])};
        at += 2 + length;
    }
    return std::nullopt;
}

}  // namespace

std::shared_ptr<Image> Image::imageWithData(std::vector<std::uint8_t> bytes) {
    auto size = pngSize(bytes);
    if (!size) size = jpegSize(bytes);
    if (!size) return nullptr;
    auto image = std::make_shared<Image>();
    image->data_ = std::move(bytes);
    image->size_ = *size;
    return image;
}

std::shared_ptr<Image> Image::imageWithContentsOfFile(const std::string& path) {
    const auto contents = fnd::contentsOfRegularFile(path);
    if (!contents) return nullptr;
    return imageWithData(std::vector<std::uint8_t>(contents->begin(), contents->end()));
}

std::shared_ptr<Image> Image::imageNamed(const std::string& name) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<Image>> cache;
    std::lock_guard lock(mutex);
    if (const auto it = cache.find(name); it != cache.end()) return it->second;
    const auto dot = name.rfind('.');
    const bool hasExtension = dot != std::string::npos && dot > 0;
    const auto path = fnd::Bundle::mainBundle().pathForResource(
        hasExtension ? name.substr(0, dot) : name, hasExtension ? name.substr(dot + 1) : "png");
    std::shared_ptr<Image> image = path ? imageWithContentsOfFile(*path) : nullptr;
    if (image) image->name_ = name;
    cache[name] = image;
    return image;
}

}  // namespace platform::ui
