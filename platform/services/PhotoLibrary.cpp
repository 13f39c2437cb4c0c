/*
 * Keeps the album as numbered files in one folder. Each save takes the saving lock, finds the
 * highest IMG_ number among the folder's visible entries, and commits a new file under the next
 * number, moving up when that name turns out to be taken. Images write their bytes; videos copy
 * from an open file handle in one-megabyte chunks. Either way the outcome reaches the completion
 * through a post to the main run loop. Listing reads the folder again in sorted name order, and
 * the asset list is built on that listing.
 */
#include "platform/services/PhotoLibrary.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <span>

#include "platform/foundation/ConfinedFolder.h"
#include "platform/foundation/FileHandle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/uikit/Image.h"

namespace platform::services {

namespace {

namespace fs = std::filesystem;

// Saves are numbered one after another: one at a time.
std::mutex& savingLock() {
    // Allocated once and never freed, so the lock stays usable even while statics are torn down at
    // exit.
    static auto* const lock = new std::mutex();
    return *lock;
}

bool isVideoName(const std::string& name) {
    std::string extension = fs::path(name).extension().string();
    // Lowercased so that ".MOV" and ".mov" both count as video.
    std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
    return extension == ".mov" || extension == ".mp4" || extension == ".m4v";
}

// The album's file names in the order of saving.
std::vector<std::string> albumNames() {
    std::vector<std::string> names;
    // Entries whose names start with a dot are not album items and are left out.
    for (auto& name : fnd::FileManager::contentsOfDirectoryAtPath(PhotoLibrary::albumFolderPath()))
        if (!name.starts_with(".")) names.push_back(std::move(name));
    // Name order is saving order while numbers keep four digits: IMG_0009 sorts before IMG_0010.
    std::sort(names.begin(), names.end());
    return names;
}

int nextNumber() {
    int highest = 0;
    // atoi reads the digits after "IMG_" and stops at the dot, so "IMG_0012.JPG" gives 12; with no
    // such file the next number is 1.
    for (const auto& name : albumNames())
        if (name.starts_with("IMG_")) highest = std::max(highest, std::atoi(name.c_str() + 4));
    return highest + 1;
}

// Writes `fill` into a new album file "IMG_nnnn.<extension>"; never replaces one.
std::optional<fnd::Error> addToAlbum(
    const std::string& extension,
    const std::function<std::optional<fnd::Error>(fnd::PendingFile&)>& fill) {
    // Held across numbering and commit so that two saves cannot pick the same number.
    std::lock_guard lock(savingLock());
    const std::string folder = PhotoLibrary::albumFolderPath();
    fnd::Error error;
    if (!fnd::FileManager::createDirectoryAtPath(folder, true, &error)) return error;
    const auto album = fnd::ConfinedFolder::open(folder, &error);
    if (!album) return error;
    for (int number = nextNumber();; ++number) {
        // Number 7 with extension "JPG" gives "IMG_0007.JPG".
        const std::string name = fnd::formatString("IMG_%04d.%@", {number, extension});
        auto file = album->createFile(name, &error);
        if (!file) return error;
        if (auto failed = fill(*file)) return failed;
        auto committed = file->commit();
        // A commit reporting EEXIST means the name appeared meanwhile, so the loop tries the next
        // number; success (no error) or any other error ends it.
        if (!committed || committed->code != EEXIST) return committed;
    }
}

void finish(PhotoLibrary::Completion completion, std::optional<fnd::Error> error) {
    // Posted rather than called, so the completion runs on the main thread after the save call
    // returns, early errors included.
    if (completion)
        fnd::RunLoop::main().post(
            [completion = std::move(completion), error] { completion(error); });
}

}  // namespace

std::string PhotoLibrary::albumFolderPath() {
    return fnd::homeDirectory() + "/Photos";
}

void PhotoLibrary::saveImage(const std::shared_ptr<ui::Image>& image, Completion completion) {
    if (!image || image->data().empty())
        return finish(std::move(completion), fnd::Error::posix(EINVAL, std::strerror(EINVAL)));
    finish(std::move(completion),
           addToAlbum(ui::albumExtensionOfFormat(image->format()), [&](fnd::PendingFile& file) {
               return file.write(std::span(image->data()));
           }));
}

void PhotoLibrary::saveVideoAtPath(const std::string& path, Completion completion) {
    fnd::Error error;
    const auto input = fnd::FileHandle::fileHandleForReadingAtPath(path, &error);
    const auto attributes = fnd::FileManager::attributesOfItemAtPath(path);
    // A missing, unreadable or non-regular path, such as a directory, ends the save with ENOENT
    // before the album is touched.
    if (!input || !attributes || attributes->type != fnd::FileAttributes::Type::Regular)
        return finish(std::move(completion), fnd::Error::posix(ENOENT, std::strerror(ENOENT)));
    std::string extension = fnd::pathExtension(path);
    // A path without an extension is saved as IMG_nnnn.MOV.
    if (extension.empty()) extension = "MOV";
    finish(std::move(completion),
           addToAlbum(extension, [&](fnd::PendingFile& file) -> std::optional<fnd::Error> {
               fnd::Error copyError;
               while (true) {
                   // Copies up to 1 << 20 = 1048576 bytes per call; a return of 0 means the input
                   // is exhausted.
                   const auto copied = file.copyFrom(*input, 1 << 20, &copyError);
                   if (!copied) return copyError;
                   if (*copied == 0) return std::nullopt;
               }
           }));
}

std::vector<SavedPhoto> PhotoLibrary::savedPhotos() {
    std::vector<SavedPhoto> files;
    const std::string folder = PhotoLibrary::albumFolderPath();
    for (const auto& name : albumNames()) {
        const std::string path = folder + "/" + name;
        const auto attributes = fnd::FileManager::attributesOfItemAtPath(path);
        // Entries that are not regular files, such as subfolders, are skipped.
        if (!attributes || attributes->type != fnd::FileAttributes::Type::Regular) continue;
        files.push_back({isVideoName(name) ? SavedPhoto::Kind::Video : SavedPhoto::Kind::Image,
                         path, std::size_t(attributes->size)});
    }
    return files;
}

std::vector<PhotoAsset> PhotoLibrary::assets() {
    std::vector<PhotoAsset> assets;
    for (const auto& photo : savedPhotos()) {
        const std::string name = fnd::lastPathComponent(photo.source);
        const std::string extension = fnd::pathExtension(name);
        // From "IMG_0003.JPG" this builds asset.JPG?id=IMG_0003&ext=JPG, with the album file as
        // where the bytes are read.
        assets.push_back(
            {fnd::formatString("assets-library://asset/asset.%@?id=%@&ext=%@",
                               {extension, fnd::stringByDeletingPathExtension(name), extension}),
             name, photo.source,
             photo.kind == SavedPhoto::Kind::Video ? "ALAssetTypeVideo" : "ALAssetTypePhoto"});
    }
    return assets;
}

void PhotoLibrary::removeAllSavedPhotos() {
    // Taking the saving lock keeps removal out of the middle of a save; errors such as a missing
    // folder are discarded instead of thrown.
    std::lock_guard lock(savingLock());
    std::error_code ignored;
    fs::remove_all(albumFolderPath(), ignored);
}

}  // namespace platform::services
