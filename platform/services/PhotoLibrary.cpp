#include "platform/services/PhotoLibrary.h"

#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Image.h"

namespace platform::services {

namespace {

struct Album {
    std::mutex mutex;
    std::vector<SavedPhoto> saved;
};

Album& album() {
    static Album* const instance = new Album();
    return *instance;
}

void finish(PhotoLibrary::Completion completion, std::optional<SavedPhoto> saved, int code) {
    std::optional<fnd::Error> error;
    if (saved) {
        std::lock_guard lock(album().mutex);
        album().saved.push_back(*saved);
    } else {
        error = fnd::Error::posix(code, std::strerror(code));
    }
    if (completion)
        fnd::RunLoop::main().post(
            [completion = std::move(completion), error] { completion(error); });
}

}  // namespace

void PhotoLibrary::saveImage(const std::shared_ptr<ui::Image>& image, Completion completion) {
    if (!image || image->data().empty()) return finish(std::move(completion), std::nullopt, EINVAL);
    finish(std::move(completion),
           SavedPhoto{SavedPhoto::Kind::Image, image->name(), image->data().size(), image}, 0);
}

void PhotoLibrary::saveVideoAtPath(const std::string& path, Completion completion) {
    const auto attributes = fnd::FileManager::attributesOfItemAtPath(path);
    if (!attributes || attributes->type != fnd::FileAttributes::Type::Regular)
        return finish(std::move(completion), std::nullopt, ENOENT);
    finish(std::move(completion),
           SavedPhoto{SavedPhoto::Kind::Video, path, static_cast<std::size_t>(attributes->size)},
           0);
}

std::vector<SavedPhoto> PhotoLibrary::savedPhotos() {
    std::lock_guard lock(album().mutex);
    return album().saved;
}

void PhotoLibrary::removeAllSavedPhotos() {
    std::lock_guard lock(album().mutex);
    album().saved.clear();
}

}  // namespace platform::services
