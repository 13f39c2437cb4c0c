// The Files screen's add-sheet entries that reach the device's libraries: the photo and music
// pickers that feed the imports, and the picture picker of album art. Main thread only.
#include <algorithm>

#include "filemanager/FileAlerts.h"
#include "filemanager/FileRecords.h"
#include "filemanager/FilesViewController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/services/ItemsPickerController.h"
#include "platform/services/MusicLibrary.h"
#include "platform/services/PhotoLibrary.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageContext.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/PopoverController.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace svc = platform::services;
namespace ui = platform::ui;

namespace {

// The most rows the photo picker lets the user choose at once.
constexpr std::size_t kMostPhotosPicked = 100;
// SIZE_MAX is the music picker's limit, so it refuses no number of picks.
constexpr std::size_t kAnyNumberOfSongs = SIZE_MAX;
// Seconds the album-art job waits on the main loop, counted from the picker's answer; the picker's
// close is started before the job runs.
constexpr double kAlbumArtDelay = 0.5;
// The file type value that marks an MP3 row; album art is only offered when a selected file row
// has it.
constexpr std::int32_t kMP3Type = 7;
// The longest side of a song's thumbnail; the picture is scaled so its larger dimension becomes
// this.
constexpr double kThumbnailSide = 40;

// A song without a title is known by its file.
std::string listedName(const svc::MediaItem& song) {
    return song.title.empty() ? song.fileName : song.title;
}

// Gives null when the song has no stored artwork or the data does not decode into an image.
std::shared_ptr<ui::Image> artworkThumbnail(const svc::MediaItem& song) {
    const auto stored = svc::MusicLibrary::artwork(song);
    const auto picture = stored.empty() ? nullptr : ui::Image::imageWithData(stored);
    if (!picture) return nullptr;
    const auto size = picture->size();
    // The larger side is floored at 1, so a zero-sized picture cannot divide by zero; a 400 by 300
    // picture gets scale 0.1 and becomes 40 by 30.
    const double scale = kThumbnailSide / std::max({size.width, size.height, 1.0});
    return ui::imageByDrawingImageInContextOfSize(*picture,
                                                  {size.width * scale, size.height * scale});
}

}  // namespace

// Used by both pickers' done and cancel handlers, and by the album-art picker off tablets.
void FilesViewController::closePicker() {
    dismissViewControllerAnimatedCompletion(true);
}

void FilesViewController::openPhotoLibraryPicker() {
    auto assets = svc::PhotoLibrary::assets();
    std::vector<std::string> names;
    // An asset without a file name is listed by its URL, so names and assets stay index for index.
    for (const auto& asset : assets) names.push_back(asset.fileName.value_or(asset.url));
    presentViewControllerAnimatedCompletion(
        std::make_shared<svc::ItemsPickerController>(
            ui::localizedString("Photos"), std::move(names), kMostPhotosPicked,
            [this, assets](svc::ItemsPickerController&, const std::vector<std::size_t>& picked) {
                std::vector<PhotoPickerEntry> entries;
                // The indexes point into the captured copy of the assets. Assets for which
                // photoPickerEntryForAsset gives nothing are skipped, so there may be fewer
                // entries than picks.
                for (const std::size_t index : picked)
                    if (auto entry = photoPickerEntryForAsset(assets[index]))
                        entries.push_back(std::move(*entry));
                // The picker closes first in every case; an empty pick only closes it.
                closePicker();
                if (!entries.empty())
                    jobsWithListing().importPhotosFromPhotosLibrary(std::move(entries));
            },
            [this](svc::ItemsPickerController&) { closePicker(); }),
        true);
}

// The songs' tags take long to read: a worker reads them and the picker lists them when they
// come. A row's picture is read from its song and made small on a worker when the row shows.
void FilesViewController::openMusicLibraryPicker() {
    // Shared by the done handler, the thumbnail factory and the worker's reply. The picker has no
    // rows until the reply stores the songs and names together, so every index it hands out is
    // inside this vector.
    auto songs = std::make_shared<std::vector<svc::MediaItem>>();
    auto picker = std::make_shared<svc::ItemsPickerController>(
        ui::localizedString("Select the Music to Import"), std::vector<std::string>{},
        kAnyNumberOfSongs,
        [this, songs](svc::ItemsPickerController&, const std::vector<std::size_t>& picked) {
            std::vector<svc::MediaItem> chosen;
            for (const std::size_t index : picked) chosen.push_back((*songs)[index]);
            closePicker();
            if (!chosen.empty()) jobsWithListing().importMediaFromIPodLibrary(chosen);
        },
        [this](svc::ItemsPickerController&) { closePicker(); },
        [songs](std::size_t index) {
            // Copies the song now and gives a job that makes its thumbnail when run.
            return [song = (*songs)[index]] { return artworkThumbnail(song); };
        });
    // The worker holds the picker only weakly, so a picker closed before the tags are read is not
    // kept alive, and the reply then does nothing.
    fnd::Thread::detach(
        [shown = std::weak_ptr(picker), songs] {
            auto read = svc::MusicLibrary::items();
            fnd::RunLoop::main().post([shown, songs, read = std::move(read)]() mutable {
                const auto picker = shown.lock();
                if (!picker) return;
                std::vector<std::string> names;
                for (const auto& song : read) names.push_back(listedName(song));
                *songs = std::move(read);
                picker->setItemNames(std::move(names));
            });
        },
        "MusicLibraryItems");
    presentViewControllerAnimatedCompletion(std::move(picker), true);
}

void FilesViewController::openAlbumArtPicker() {
    // Only a selected file row of the MP3 type counts; folder rows have no file and are skipped.
    const bool hasMP3 = std::any_of(itemsArray_->begin(), itemsArray_->end(), [](const auto& r) {
        const auto file = fileOf(r);
        return file && isSelected(r) && file->type() == kMP3Type;
    });
    if (!hasMP3) {
        showFileAlert(ui::localizedString("Info"),
                      ui::localizedString("Please first select some Mp3 file(s)."));
        return;
    }
    auto picker = std::make_shared<svc::ImagePickerController>(this);
    if (!isTablet()) {
        presentViewControllerAnimatedCompletion(std::move(picker), true);
        return;
    }
    // On tablets the picker opens in a popover from the add button, and any popover that is still
    // open is dismissed first, without animation, so only one is held.
    if (imagePickerPopoverController_) imagePickerPopoverController_->dismissPopoverAnimated(false);
    imagePickerPopoverController_ = std::make_shared<ui::PopoverController>(std::move(picker));
    imagePickerPopoverController_->presentPopoverFromBarButtonItemPermittedArrowDirectionsAnimated(
        addToButton_, ui::kPopoverArrowDirectionDown, true);
}

void FilesViewController::closeAlbumArtPicker() {
    if (!isTablet()) {
        closePicker();
        return;
    }
    if (imagePickerPopoverController_) imagePickerPopoverController_->dismissPopoverAnimated(true);
    // Dropping the popover makes the next open build a new one.
    imagePickerPopoverController_.reset();
}

void FilesViewController::imagePickerControllerDidFinishPickingMediaWithInfo(
    svc::ImagePickerController&, const svc::PickedMedia& media) {
    // The edited image is used when there is one, else the original.
    auto image = media.editedImage ? media.editedImage : media.originalImage;
    auto& jobs = jobsWithListing();
    // The job captures a reference to the shared manager's instance, which stays valid after this
    // call returns.
    fnd::RunLoop::main().performAfterDelay(this, "addAlbumArtToFiles", kAlbumArtDelay,
                                           [&jobs, image] { jobs.addAlbumArtToFiles(image); });
    closeAlbumArtPicker();
}

void FilesViewController::imagePickerControllerDidCancel(svc::ImagePickerController&) {
    closeAlbumArtPicker();
}

}  // namespace corvanella
