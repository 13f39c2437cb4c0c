/*
 * Builds images from bytes, files and application resources. imageWithContentsOfFile reads a file
 * and hands its bytes to imageWithData, which keeps them only when readImageHeader recognises a
 * format with a positive size. imageNamed looks the name up in the main bundle and loads the file
 * it finds. Every imageNamed result, nullptr included, is cached by name for the life of the
 * process, all under one mutex.
 */
#include "platform/uikit/Image.h"

#include <map>
#include <mutex>
#include <optional>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileHandle.h"
#include "platform/foundation/FileManager.h"
#include "platform/uikit/ImageFormats.h"

namespace platform::ui {

std::shared_ptr<Image> Image::imageWithData(std::vector<std::uint8_t> bytes) {
    const auto header = readImageHeader(bytes);
    if (!header) return nullptr;
    auto image = std::make_shared<Image>();
    image->data_ = std::move(bytes);
    image->format_ = header->format;
    image->size_ = header->size;
    return image;
}

std::shared_ptr<Image> Image::imageWithContentsOfFile(const std::string& path) {
    const auto attributes = fnd::FileManager::attributesOfItemAtPath(path);
    // A file whose attributes cannot be read is not refused here; contentsOfRegularFile decides
    // instead.
    if (attributes && std::uint64_t(attributes->size) > kLargestPictureFileBytes) return nullptr;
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
    // A leading dot is part of the name: "icon.jpg" looks for "icon" of type "jpg", while
    // ".hidden" looks for ".hidden" of type "png".
    const bool hasExtension = dot != std::string::npos && dot > 0;
    const auto path = fnd::Bundle::mainBundle().pathForResource(
        hasExtension ? name.substr(0, dot) : name, hasExtension ? name.substr(dot + 1) : "png");
    std::shared_ptr<Image> image = path ? imageWithContentsOfFile(*path) : nullptr;
    if (image) image->name_ = name;
    cache[name] = image;
    return image;
}

}  // namespace platform::ui
