// Snapshots: the picture at the playing time saved to the photo library or as a PNG under
// Documents/Movie Snapshots/<movie name>/, one worker thread per tap. A number is taken under
// the player's lock and the file is written without ever replacing one already there, so two
// workers, or a person's own file of that name, never lose a picture.

#include <cerrno>

#include "core/filestore/FileItem.h"
#include "core/filestore/FileManager.h"
#include "core/names/SettingsKeys.h"
#include "media/video/VLCRMoviePlayerController.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/PendingWork.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/services/PhotoLibrary.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Localization.h"

namespace corvanella {

namespace {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

constexpr const char* kSnapshotsFolder = "Movie Snapshots";
constexpr const char* kFolderAdded = "FolderAdded";
constexpr const char* kFolderEdited = "FolderEdited";
constexpr const char* kFileAdded = "FileAdded";
// Numbers tried before a folder full of taken names counts as unwritable.
constexpr int kMostNumbersTried = 1'000'000;

void post(const char* name, std::initializer_list<std::string> paths) {
    fnd::Value::Array array;
    for (const auto& path : paths) array.emplace_back(path);
    fnd::NotificationCenter::defaultCenter().postNotificationName(name,
                                                                  fnd::Value(std::move(array)));
}

// The alert of a failed snapshot, shown on the main thread.
void showFailure(const std::string& reason) {
    fnd::RunLoop::main().post([reason] {
        std::make_shared<ui::AlertView>(
            ui::localizedString("Error"),
            fnd::formatString("%@\n%@", {ui::localizedString("An error occurred"), reason}),
            nullptr, ui::localizedString("Ok"))
            ->show();
    });
}

}  // namespace

void VLCRMoviePlayerController::snapShotButtonTapped() {
    restartHideTimer();
    if (!moviePlayer_) return;
    const double seconds = moviePlayer_->currentPlaybackTime();
    // The run loop's clock waits for the worker, which reports through notifications and
    // alerts that other screens take to the main thread.
    auto work = std::make_shared<fnd::PendingWork>();
    // Workers that ended are joined here, so taps over a long film do not pile up threads.
    std::erase_if(snapShotWorkers_, [](SnapShotWorker& worker) {
        if (!*worker.finished) return false;
        worker.thread.join();
        return true;
    });
    auto finished = std::make_shared<std::atomic<bool>>(false);
    snapShotWorkers_.push_back({std::thread([this, seconds, work, finished, player = moviePlayer_,
                                             item = curPlayingFileItem_] {
                                    takeSnapShotAtTimeInterval(player, item, seconds);
                                    work->end();
                                    *finished = true;
                                }),
                                finished});
}

// On the snapshot's own worker thread, with the movie and the item of the moment of the tap
// (the main thread may be waiting for the worker to end).
void VLCRMoviePlayerController::takeSnapShotAtTimeInterval(
    const std::shared_ptr<platform::media::MoviePlayerController>& player,
    const std::shared_ptr<FileItem>& item, double seconds) {
    const auto mode = fnd::UserDefaults::standardUserDefaults().integerForKey(kSnapshotsKey);
    if (!player || !item || (mode != 0 && mode != 1)) return;

    fnd::Error error;
    const auto image = player->thumbnailImageAtTimeTimeOption(
        seconds, platform::media::MovieTimeOption::Exact, &error);
    if (!image) {
        showFailure(error.localizedFailureReason);
        return;
    }
    if (mode == 1) {
        platform::services::PhotoLibrary::saveImage(
            image, [](const std::optional<fnd::Error>& failure) {
                fnd::logLine(failure ? "Photo Adding Failed" : "Photo Added Successsfully");
            });
        return;
    }

    const auto documents = FileManager::getDocumentsFolderPath();
    const auto name = fnd::stringByDeletingPathExtension(item->name());
    const auto movieFolder = fnd::stringByAppendingPathComponent(kSnapshotsFolder, name);
    const auto snapshots = fnd::stringByAppendingPathComponent(documents, kSnapshotsFolder);
    if (!fnd::FileManager::fileExistsAtPath(snapshots)) {
        fnd::FileManager::createDirectoryAtPath(snapshots, false);
        post(kFolderAdded, {"", kSnapshotsFolder});
    }
    const auto movieFolderPath = fnd::stringByAppendingPathComponent(documents, movieFolder);
    if (!fnd::FileManager::fileExistsAtPath(movieFolderPath)) {
        fnd::FileManager::createDirectoryAtPath(movieFolderPath, false);
        post(kFolderAdded, {kSnapshotsFolder, movieFolder});
        post(kFolderEdited, {"", kSnapshotsFolder, kSnapshotsFolder});
    }
    const auto& png = image->data();
    for (int tries = 0; tries < kMostNumbersTried; ++tries) {
        std::string path;
        {
            std::lock_guard lock(snapShotMutex_);
            do {
                ++snapShotIndex_;
                path = fnd::formatString("%@/Snapshot%d.png", {movieFolder, snapShotIndex_});
            } while (fnd::FileManager::fileExistsAtPath(
                fnd::stringByAppendingPathComponent(documents, path)));
        }
        const auto failure =
            fnd::writeFileAtomically(fnd::stringByAppendingPathComponent(documents, path), png,
                                     0644, fnd::ExistingFile::Keep);
        if (failure && failure->code == EEXIST) continue;  // taken since the look
        if (failure) {
            // A full disk or a folder that cannot be written: no file, so no file to announce.
            showFailure(failure->localizedDescription);
            return;
        }
        post(kFileAdded, {kSnapshotsFolder, movieFolder, path});
        return;
    }
}

}  // namespace corvanella
