// Two jobs that hand the selected files to other stores: album art writes one picture into the
// tag of every selected MP3 (the songs keep their other tags), and add to Photos saves the
// selected images to the photo album, one save at a time. A picture is decoded within the bitmap
// limit before it is scaled, so an image that claims a huge size is refused, not drawn.
#include <condition_variable>
#include <cstdio>
#include <mutex>

#include "core/util/UtilitiesManager.h"
#include "filemanager/FileJob.h"
#include "filemanager/FileJobSteps.h"
#include "filemanager/FileRecords.h"
#include "filemanager/FileTypeGroups.h"
#include "filemanager/FileUtilsManager.h"
#include "platform/services/PhotoLibrary.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageContext.h"
#include "platform/uikit/Localization.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace svc = platform::services;
namespace ui = platform::ui;

namespace {

// Songs are picked by this type value alone; other types are left out of album art.
constexpr std::int32_t kMP3Type = 7;
// A waiting worker wakes at least this often, so a cancel is seen while a save is still running.
constexpr auto kSavePoll = std::chrono::milliseconds(100);

// Keeps the selection's order; a record whose file does not resolve, or whose type `wanted`
// rejects, is skipped.
std::vector<std::shared_ptr<FileItem>> selectedFiles(const std::vector<FileRecord>& selection,
                                                     bool (*wanted)(std::int32_t)) {
    std::vector<std::shared_ptr<FileItem>> files;
    for (const auto& record : selection)
        if (auto file = fileOf(record); file && wanted(file->type())) files.push_back(file);
    return files;
}

// The one save in hand; its completion comes on the main thread.
struct PendingSave {
    // Guards busy and error, which the save's completion sets from another thread.
    std::mutex mutex;
    std::condition_variable reported;
    bool busy = false;  // photosLibraryWritingIsBusyFlag
    // The result of the last completed save; reset before each new one.
    std::optional<fnd::Error> error;
};

}  // namespace

void FileUtilsManager::addAlbumArtToFiles(std::shared_ptr<ui::Image> image) {
    // The job input is taken now, on the calling thread, so later changes to the selection do not
    // reach the job.
    startJob("Adding Artwork", [this, input = takeJobInput(), image](FileJob& job) {
        addAlbumArtToFilesThread(job, input, image);
    });
}

void FileUtilsManager::addAlbumArtToFilesThread(FileJob& job, const JobInput& input,
                                                const std::shared_ptr<ui::Image>& image) {
    job.begin();
    // Published so that mp3UtilsManagerDidMakeProgress moves this dialog's current bar during each
    // tag write.
    setGlobalFilesProgressAlertView(job.dialog());
    // Scaled to fit within kAlbumArtSide on each side; when it cannot be scaled, jpeg stays empty.
    const auto scaled =
        UtilitiesManager::scaleImageMaxWidthMaxHeight(image, kAlbumArtSide, kAlbumArtSide);
    const auto jpeg = scaled ? ui::jpegRepresentation(*scaled, 1.0) : std::vector<std::uint8_t>{};
    const auto songs =
        selectedFiles(input.selection, [](std::int32_t type) { return type == kMP3Type; });
    job.endListing();
    // Without a usable picture nothing can be written; with no songs selected the loop does
    // nothing and the job simply ends.
    if (jpeg.empty() && !songs.empty()) {
        setGlobalFilesProgressAlertView(nullptr);
        job.showErrorAlert(ui::localizedString("Error"),
                           ui::localizedString("The picture cannot be read."));
        return job.end();
    }
    auto& tags = MP3UtilsManager::sharedInstance();
    // Makes this manager the receiver of the tag writer's progress reports.
    tags.setDelegate(this);
    for (std::size_t i = 0; i < songs.size(); ++i) {
        if (job.isCancelled()) break;
        job.dialog()->setCurrentStatusProgress(0);
        job.dialog()->setCurrentStatusLabelText(songs[i]->name());
        // Only the picture is passed, with no tag dictionary.
        if (!tags.changeAndSaveID3TagAlbumArtId3DictionaryFilePath(jpeg, std::nullopt,
                                                                   songs[i]->getRealFilePath()))
            job.recordFailure(songs[i]->name(), ui::localizedString("The song was not changed."));
        job.dialog()->setCurrentStatusProgress(1.0);
        // With 4 songs, the second one done sets the total bar to 2 / 4 = 0.5.
        job.dialog()->setTotalStatusProgress(double(i + 1) / double(songs.size()));
    }
    // Cleared on every way out of the loop, cancel included, so later progress reports reach no
    // dialog.
    setGlobalFilesProgressAlertView(nullptr);
    job.end();
}

void FileUtilsManager::addToPhotos() {
    startJob("Adding to Photos Library",
             [input = takeJobInput()](FileJob& job) { _addToPhotosThread(job, input); });
}

void FileUtilsManager::_addToPhotosThread(FileJob& job, const JobInput& input) {
    job.begin();
    const auto images = selectedFiles(input.selection, isImageType);
    job.endListing();
    if (images.empty()) {
        job.showAlert(ui::localizedString("Info"),
                      ui::localizedString("Please first select some photos."));
        return job.end();
    }
    // Shared with each completion callback, so the state outlives a worker that stops waiting
    // after a cancel.
    const auto save = std::make_shared<PendingSave>();
    for (std::size_t i = 0; i < images.size(); ++i) {
        if (job.isCancelled()) break;
        job.dialog()->setCurrentStatusLabelText(images[i]->name());
        const auto image = ui::Image::imageWithContentsOfFile(images[i]->getRealFilePath());
        if (image) {
            {
                // Marked busy before the save starts, so the wait below cannot miss the
                // completion.
                std::lock_guard lock(save->mutex);
                save->busy = true;
                save->error.reset();
            }
            svc::PhotoLibrary::saveImage(image, [save](const std::optional<fnd::Error>& error) {
                std::puts(error ? "Photo Adding Failed" : "Photo Added Successsfully");
                std::lock_guard lock(save->mutex);
                save->busy = false;
                save->error = error;
                save->reported.notify_all();
            });
        }
        job.dialog()->setCurrentStatusProgress(1.0);
        job.dialog()->setTotalStatusProgress(double(i + 1) / double(images.size()));
        // Waits until the completion clears busy or the job is cancelled; wait_for polls so that a
        // cancel ends the wait.
        std::unique_lock lock(save->mutex);
        while (save->busy && !job.isCancelled()) save->reported.wait_for(lock, kSavePoll);
        // An image that could not be read, or a save that completed with an error, is recorded; a
        // save still running at cancel is not.
        if (!image)
            job.recordFailure(images[i]->name(),
                              ui::localizedString("The picture could not be read."));
        else if (!save->busy && save->error)
            job.recordFailure(images[i]->name(), reasonOf(*save->error));
    }
    job.end();
}

}  // namespace corvanella
