// Opening a file by its type code: images in the photo browser, audio in the application's
// player, videos in the platform's movie player or the application's own, PDF files in the PDF
// viewer (asking for a password when the file has one), archives through their sheet,
// playlists in the playlist screen, and everything else in the document viewer. Also the files
// that other applications hand over, the playing of a playlist, and new empty playlists.
#include "core/names/NotificationNames.h"
#include "core/names/SettingsKeys.h"
#include "core/settings/SettingsManager.h"
#include "core/util/AlertAdditions.h"
#include "core/views/ProgressIOSAlertView.h"
#include "core/views/VLActivityIndicator.h"
#include "filemanager/FileAlerts.h"
#include "filemanager/FileNotificationNames.h"
#include "filemanager/FileTypeGroups.h"
#include "filemanager/FileUtilsManager.h"
#include "filemanager/FilesViewController.h"
#include "filemanager/FolderListing.h"
#include "filemanager/viewers/DocViewerViewController.h"
#include "media/audio/AudioPlayerViewController.h"
#include "media/audio/GlobalMusicPlayer.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/MoviePlayerViewController.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TabBarController.h"
#include "platform/uikit/TableView.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;
namespace services = platform::services;

namespace {

// Folder name joined under the Documents root by `folderlisting::absolutePath`; handed-over files
// must lie directly in it, and non-archive ones stay listed there.
constexpr const char* kInboxFolder = "Inbox";
// Tag passed to `gotoTabBarItemWithTabBarController` when a handed-over file arrives, so the files
// tab is shown before the file is listed.
constexpr long kFilesTabTag = 2;
// Seconds between `loadMusic` and the deferred `playAudio` when a playlist starts.
constexpr double kPlayDelay = 0.25;

// Seconds per photo for each slideshow setting; other values leave it unset.
std::optional<double> slideshowStep(std::int64_t setting) {
    switch (setting) {
        case 0:
            return 4.0;
        case 1:
            return 2.0;
        case 2:
            return 1.0;
        default:
            return std::nullopt;
    }
}

// Wraps each file record in a `Value` for notification payloads; the order of `files` is kept, and
// an empty list gives an empty array.
fnd::Value::Array recordValues(const std::vector<std::shared_ptr<FileItem>>& files) {
    fnd::Value::Array values;
    for (const auto& file : files) values.emplace_back(file);
    return values;
}

// A free name in Documents for a handed-over archive: its name without extension made free as a
// folder name would be ("Music" → "Music (1)"), and free with its extension as well.
std::string freeArchiveName(const std::string& name) {
    // Names are tested directly under Documents, whatever folder is shown, because handed-over
    // archives are moved to the Documents root.
    const std::string documents = FileManager::getDocumentsFolderPath();
    const std::string stem = fnd::stringByDeletingPathExtension(name);
    const std::string extension = fnd::pathExtension(name);
    // Trace for "Music.zip": n = 0 tests "Music" and "Music.zip"; if either exists, n = 1 tests
    // "Music (1)" and "Music (1).zip", and so on. The loop stops only at a free pair. A name
    // without an extension tests the same path twice.
    for (int n = 0;; ++n) {
        const std::string candidate = n == 0 ? stem : fnd::formatString("%@ (%d)", {stem, n});
        const std::string full = extension.empty() ? candidate : candidate + "." + extension;
        if (!fnd::FileManager::fileExistsAtPath(documents + "/" + candidate) &&
            !fnd::FileManager::fileExistsAtPath(documents + "/" + full))
            return full;
    }
}

}  // namespace

// ---- By type ---------------------------------------------------------------------------------

void FilesViewController::executeFileItem(const std::shared_ptr<FileItem>& item) {
    // Non-audio items first make the audio player leave its parent's view; audio keeps it so
    // `openAudio` can reuse it.
    if (!item) return;
    const std::int32_t type = item->type();
    if (!isAudioType(type) && audioPlayerViewController_)
        audioPlayerViewController_->parentWillRemoveAudioPlayerFromView();
    // An image or archive with a remote URL was handed over by another application and is copied
    // into Documents first. The copy calls `executeFileItem` again after clearing the URL, so the
    // second pass opens it.
    if (isImageType(type))
        return item->remoteFileURL() ? copyFileItemFromOtherApp(item) : openImage(item);
    if (isAudioType(type)) return openAudio(item);
    if (isVideoType(type)) return openVideo(item);
    // PDF is matched by its exact type code; any type no branch claims falls through to the
    // document viewer.
    if (type == kPDFType) return openPDF(item);
    if (isArchiveType(type))
        return item->remoteFileURL() ? copyFileItemFromOtherApp(item)
                                     : showExtractMenuForFileItem(item);
    if (isPlaylistType(type)) return showPlaylistViewControllerForFileItem(item);
    loadFileItemInDocumentsViewController(item);
}

void FilesViewController::openImage(const std::shared_ptr<FileItem>& item) {
    // The browser pages through every image in the current listing, not just the tapped one, so
    // the list is rebuilt on each opening.
    photosArray_.clear();
    std::size_t start = 0;
    bool startFound = false;
    for (const auto& record : *itemsArray_) {
        const auto file = fileOf(record);
        if (!file || !isImageType(file->type())) continue;
        if (file == item) startFound = true;
        // `start` counts the images listed before the tapped one. With images A, B and C and B
        // tapped: A gives start 1, then B sets `startFound`, so start stays 1.
        if (!startFound) ++start;
        photosArray_.push_back(
            {file->getRealFilePath(), fnd::stringByDeletingPathExtension(file->name())});
    }
    // If the tapped item is not in the listing, the browser starts at the first photo.
    if (!startFound) start = 0;
    auto browser = std::make_shared<FilesPhotoBrowser>(this);
    auto& settings = browser->settings();
    settings.displayActionButton = true;
    settings.displayNavArrows = true;
    settings.displaySelectionButtons = false;
    settings.zoomPhotosToFill = true;
    settings.alwaysShowControls = false;
    settings.enableGrid = true;
    settings.startOnGrid = false;
    settings.wantsFullScreenLayout = true;
    if (const auto step =
            slideshowStep(fnd::UserDefaults::standardUserDefaults().integerForKey(kSlideSpeedKey)))
        browser->setSlideshowInterval(*step);
    // With no images listed, `photosArray_` is empty and the index is left unset.
    if (start < photosArray_.size()) browser->setCurrentPhotoIndex(start);
    pushViewControllerAnimated(browser, true);
    // The global music bar is hidden while the full-screen browser is shown.
    if (const auto bar = FileUtilsManager::sharedInstance().globalMusicPlayer())
        bar->setHidden(true);
}

std::size_t FilesViewController::numberOfPhotosInPhotoBrowser(ui::PhotoBrowser&) {
    return photosArray_.size();
}

std::optional<ui::BrowserPhoto> FilesViewController::photoBrowserPhotoAtIndex(ui::PhotoBrowser&,
                                                                              std::size_t index) {
    if (index >= photosArray_.size()) return std::nullopt;
    return photosArray_[index];
}

bool FilesViewController::photoBrowserDeletePhotoAtIndex(FilesPhotoBrowser&, std::size_t index) {
    // An out-of-range index or a failed deletion returns false, so the browser keeps the photo.
    if (index >= photosArray_.size()) return false;
    const std::string path = photosArray_[index].filePath;
    // The record is found by real file path, because browser photos carry only the path and a
    // title, not the record.
    const auto record =
        std::find_if(itemsArray_->begin(), itemsArray_->end(), [&](const FileRecord& candidate) {
            const auto file = fileOf(candidate);
            return file && file->getRealFilePath() == path;
        });
    if (record == itemsArray_->end() || !FileManager::deleteFileItem(*record)) {
        showFileAlert(ui::localizedString("Error"),
                      ui::localizedString("The photo could not be deleted."));
        return false;
    }
    // The photo is removed from the browser's list only after the file is deleted. The listing is
    // marked for a full refresh instead of being edited here.
    photosArray_.erase(photosArray_.begin() + std::ptrdiff_t(index));
    shouldRefreshAllFilesFlag_ = true;
    return true;
}

void FilesViewController::openAudio(const std::shared_ptr<FileItem>& item) {
    const auto& player = audioPlayerViewController_;
    if (!player) return;
    player->view();
    const std::string shown = folderShown();
    // A player with no folder, or with another folder, is paused and given this folder's audio as
    // its queue. Opening audio again in the same folder keeps the current queue.
    if (!player->currFolderPath() || *player->currFolderPath() != shown) {
        player->pauseAudio();
        player->setCurrFolderPath(shown);
        player->mediaFileItemsArrayModified(audioItemsArray_);
    }
    // Clears any playlist, so the player plays the folder queue rather than a playlist.
    player->setPlaylistFileItem(nullptr);
    const auto& queue = player->mediaFileItemsArray();
    // The queue is searched by name, since its records may not be the same objects as the
    // listing's.
    auto position = std::find_if(queue.begin(), queue.end(), [&](const auto& queued) {
        return queued->name() == item->name();
    });
    std::int32_t index;
    if (position != queue.end()) {
        index = static_cast<std::int32_t>(position - queue.begin());
    } else {
        const auto listed = std::find(audioItemsArray_.begin(), audioItemsArray_.end(), item);
        index = static_cast<std::int32_t>(listed - audioItemsArray_.begin());
    }
    player->setCurPlayingFileItemIndex(index);
    player->loadMusic();
    pushViewControllerAnimated(player, true);
}

void FilesViewController::openVideo(const std::shared_ptr<FileItem>& item) {
    if (audioPlayerViewController_) audioPlayerViewController_->pauseAudio();
    // Any movie-player setting other than 1 presents the platform player for this single file.
    // Setting 1 instead posts the item and every listed video to the application's own player.
    if (fnd::UserDefaults::standardUserDefaults().integerForKey(kMoviePlayerKey) != 1) {
        auto movie =
            std::make_shared<platform::media::MoviePlayerViewController>(item->getRealFilePath());
        movie->setShouldAutoplay(true);
        presentViewControllerAnimatedCompletion(movie, true);
        return;
    }
    std::vector<std::shared_ptr<FileItem>> videos;
    for (const auto& record : *itemsArray_)
        if (const auto file = fileOf(record); file && isVideoType(file->type()))
            videos.push_back(file);
    fnd::NotificationCenter::defaultCenter().postNotificationName(
        kPlayMovieNotification, fnd::Value::Array{fnd::Value(item), recordValues(videos)});
}

namespace {

void showWrongPDFPasswordAlert() {
    std::make_shared<ui::AlertView>("Error", "The document could not be opened with that password.",
                                    nullptr, ui::localizedString("Ok"))
        ->show();
}

}  // namespace

void FilesViewController::readPDFOffMainThread(std::function<PDFStep()> work) {
    // Each reading takes a new generation number. A result whose number is no longer current is
    // dropped on the main thread, and the indicator stays up for the newer reading.
    const std::uint64_t generation = ++pdfReadingGeneration_;
    const std::weak_ptr<FilesViewController> weak = self();
    VLActivityIndicator::currentIndicator()->displayActivity(ui::localizedString("Opening..."));
    fnd::Thread::detach(
        [weak, generation, work = std::move(work)] {
            PDFStep step = work();
            fnd::RunLoop::main().post([weak, generation, step = std::move(step)] {
                // If the screen is gone, the indicator is still hidden but the step is not run.
                const auto screen = weak.lock();
                // A newer reading keeps the notice until it has its own answer.
                if (screen && screen->pdfReadingGeneration_ != generation) return;
                VLActivityIndicator::currentIndicator()->hide();
                if (screen) step(*screen);
            });
        },
        "PDF reading");
}

void FilesViewController::openPDF(const std::shared_ptr<FileItem>& item) {
    // The path is read on the calling thread. The password check, which may touch the file, runs
    // on the worker.
    readPDFOffMainThread([item, path = item->getRealFilePath()]() -> PDFStep {
        if (!services::PDFDocument::isPasswordProtectedAtPath(path))
            return [item](FilesViewController& screen) {
                screen.loadFileItemInPDFViewControllerWithPassword(item, std::nullopt);
            };
        // For a protected file, the step shows a password alert on the main thread. The alert
        // holds only a weak reference to the screen.
        return [item, path](FilesViewController& screen) {
            const std::weak_ptr<FilesViewController> weak = screen.self();
            passwordAlertViewWithTitle(
                "Password Required", "A password is required to open this document", "Cacnel",
                {"Ok"},
                [weak, item, path](ui::AlertView& alert, long) {
                    const auto field = alert.textFieldAtIndex(0);
                    const std::string password = field ? field->text() : std::string();
                    const auto screen = weak.lock();
                    if (!screen) return;
                    // An empty password is refused without a reading and shows the same alert as a
                    // wrong one.
                    if (password.empty()) return showWrongPDFPasswordAlert();
                    // A second reading checks the password off the main thread. On success a third
                    // reading, in `loadFileItemInPDFViewControllerWithPassword`, builds the
                    // document.
                    screen->readPDFOffMainThread([item, path, password]() -> PDFStep {
                        if (!services::PDFDocument::passwordOpensDocumentAtPath(path, password))
                            return [](FilesViewController&) { showWrongPDFPasswordAlert(); };
                        return [item, password](FilesViewController& screen) {
                            screen.loadFileItemInPDFViewControllerWithPassword(item, password);
                        };
                    });
                },
                [](ui::AlertView&) {});
        };
    });
}

void FilesViewController::loadFileItemInPDFViewControllerWithPassword(
    const std::shared_ptr<FileItem>& item, const std::optional<std::string>& password) {
    readPDFOffMainThread([path = item->getRealFilePath(), password]() -> PDFStep {
        auto document = services::PDFDocument::documentWithFilePathPassword(path, password);
        // If the document cannot be built, an empty step runs; it only hides the indicator, and
        // nothing is pushed.
        if (!document) return [](FilesViewController&) {};
        return [document = std::move(document)](FilesViewController& screen) {
            auto viewer = std::make_shared<services::PDFViewController>(document);
            // The screen becomes the viewer's delegate, so `dismissPDFViewController` pops the
            // viewer.
            viewer->setDelegate(&screen);
            // The music bar is hidden only off tablets, and the navigation bar is hidden before
            // the viewer is pushed.
            if (!screen.isTablet())
                if (const auto bar = FileUtilsManager::sharedInstance().globalMusicPlayer())
                    bar->setHidden(true);
            if (ui::NavigationController* navigation = screen.navigationController())
                navigation->setNavigationBarHiddenAnimated(true, true);
            screen.pushViewControllerAnimated(viewer, true);
        };
    });
}

void FilesViewController::dismissPDFViewController(services::PDFViewController&) {
    if (ui::NavigationController* navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

void FilesViewController::loadFileItemInDocumentsViewController(
    const std::shared_ptr<FileItem>& item) {
    auto viewer = std::make_shared<DocViewerViewController>();
    // The viewer's view is loaded before its tab bar controller and item are set and before
    // `reload` runs.
    viewer->view();
    viewer->setTabBarController(tabBarController_);
    viewer->setFileItem(item);
    viewer->reload();
    pushViewControllerAnimated(viewer, true);
}

// ---- Playlists -------------------------------------------------------------------------------

void FilesViewController::showPlaylistViewControllerForFileItem(
    const std::shared_ptr<FileItem>& playlist) {
    auto screen = std::make_shared<PlaylistItemsViewController>();
    // The same screen is both the playlist screen's delegate and its files controller. The screen
    // is pushed only after the playlist is loaded.
    screen->setDelegate(this);
    screen->setFilesViewController(this);
    screen->loadPlaylist(playlist);
    pushViewControllerAnimated(screen, true);
}

void FilesViewController::loadPlaylistWithIndex(const std::shared_ptr<FileItem>& playlist,
                                                std::int32_t index) {
    if (!playlist) return;
    // Audio playlists go to the audio player. Every other playlist type is read as a list of video
    // paths.
    if (playlist->type() == kAudioPlaylistType) {
        const auto& player = audioPlayerViewController_;
        if (!player) return;
        player->view();
        // If the player refuses the playlist, nothing is pushed and nothing plays.
        if (!player->loadPlaylist(playlist)) return;
        // An index of -1 means shuffle play. Any other index turns shuffle off and starts at that
        // entry.
        if (index == -1) {
            player->setShuffleMode(true);
        } else {
            player->setShuffleMode(false);
            player->setCurPlayingFileItemIndex(index);
        }
        player->loadMusic();
        // Playback is deferred by `kPlayDelay` after `loadMusic`, and the block holds its own
        // reference to the player.
        fnd::RunLoop::main().performAfterDelay(this, "playAudio", kPlayDelay,
                                               [player] { player->playAudio(); });
        pushViewControllerAnimated(player, true);
        return;
    }
    // Stores "1" under the movie-player key, the value `openVideo` compares against, so later
    // videos also go to the application's own player.
    fnd::UserDefaults::standardUserDefaults().setObjectForKey("1", kMoviePlayerKey);
    std::vector<std::shared_ptr<FileItem>> entries;
    // The playlist file is a property-list array of paths. Entries that are not strings, or not
    // relative to Documents, are skipped. For example, "Movies/clip.mp4" gives name "clip.mp4",
    // folder "Movies", and the type for "mp4".
    if (const auto paths = fnd::readArrayFromFile(playlist->getRealFilePath())) {
        for (const auto& path : *paths) {
            if (!path.isString() || !folderlisting::isDocumentsRelativePath(*path.string()))
                continue;
            auto entry = std::make_shared<FileItem>();
            entry->setName(fnd::lastPathComponent(*path.string()));
            entry->setType(FileManager::getFileTypeForExtension(fnd::pathExtension(entry->name())));
            entry->setFolderPath(fnd::stringByDeletingLastPathComponent(*path.string()));
            entries.push_back(std::move(entry));
        }
    }
    if (entries.empty()) return showFileAlert("Info", "The playlist doesn't contain any items.");
    if (audioPlayerViewController_) audioPlayerViewController_->pauseAudio();
    // An index out of range, including -1, starts at the first entry. With 3 entries, index 5
    // starts at entries[0].
    const auto start = index >= 0 && static_cast<std::size_t>(index) < entries.size()
                           ? entries[static_cast<std::size_t>(index)]
                           : entries.front();
    // The payload is the starting item, every entry, and the playlist itself as a third element.
    fnd::NotificationCenter::defaultCenter().postNotificationName(
        kPlayMovieNotification,
        fnd::Value::Array{fnd::Value(start), recordValues(entries), fnd::Value(playlist)});
}

void FilesViewController::createPlaylistWithPlaylistType(const std::string& name,
                                                         std::int32_t type) {
    // Type 0 gives an ".aplst" file and any other type a ".vplst" file. A name that fails
    // `safeFileName`, or that starts with a dot, is refused.
    const auto safeName =
        FileManager::safeFileName(fnd::formatString(type == 0 ? "%@.aplst" : "%@.vplst", {name}));
    if (!safeName || safeName->front() == '.')
        return showFileAlert("Error", "Please enter a valid file name");
    const std::string folder = folderShown();
    const std::string relative = folderlisting::joinedPath(folder, *safeName);
    const std::string path = folderlisting::absolutePath(relative);
    // An existing file of that name is never overwritten.
    if (fnd::FileManager::fileExistsAtPath(path))
        return showFileAlert("Error", "Playlist already exists, please choose another name");
    if (fnd::writePropertyListToFile(path, fnd::Value(fnd::Value::Array{})))
        return showFileAlert("Error", "An error occurred");
    // The notification carries an empty first element, the shown folder, and the new playlist's
    // path relative to Documents.
    fnd::NotificationCenter::defaultCenter().postNotificationName(
        kFileAddedNotification, fnd::Value::Array{"", folder, relative});
}

// ---- Files handed over by other applications -------------------------------------------------

void FilesViewController::executeFileAtURL(const fnd::URL& url) {
    const std::string inbox = folderlisting::absolutePath(kInboxFolder);
    // Only file URLs are taken in. The name must pass `safeFileName`, and the file's standardized
    // parent must equal the Inbox itself, so "Inbox/sub/a.zip" is ignored.
    const std::optional<std::string> path =
        url.isFileURL() ? std::optional<std::string>(url.path()) : std::nullopt;
    const auto name =
        path ? FileManager::safeFileName(fnd::lastPathComponent(*path)) : std::nullopt;
    // Only files that arrived in the Inbox itself are taken in.
    if (!name || !fnd::isPathInside(inbox, *path) ||
        fnd::stringByDeletingLastPathComponent(fnd::standardizingPath(*path)) !=
            fnd::standardizingPath(inbox))
        return;
    if (const auto tabs = tabBarController())
        SettingsManager::sharedManager().gotoTabBarItemWithTabBarController(kFilesTabTag, *tabs);

    auto item = std::make_shared<FileItem>();
    item->setRemoteFileURL(*path);
    item->setName(*name);
    item->setType(FileManager::getFileTypeForExtension(fnd::pathExtension(*name)));
    item->setFolderPath(folderShown());
    // The record is appended to the shown listing at once, and its index is selected. For audio,
    // the selection is then replaced by its index in `audioItemsArray_`.
    itemsArray_->push_back(item);
    selectFileItemIndex_ = static_cast<std::int32_t>(itemsArray_->size() - 1);
    if (mainTableView_) mainTableView_->reloadData();
    if (isAudioType(item->type())) {
        audioItemsArray_.push_back(item);
        selectFileItemIndex_ = static_cast<std::int32_t>(audioItemsArray_.size() - 1);
    }
    // A handed-over video first closes any movie that is playing.
    if (isVideoType(item->type()))
        fnd::NotificationCenter::defaultCenter().postNotificationName(kCloseMovieNotification);

    std::string folder = kInboxFolder;
    // Archives are moved to the Documents root under a free name, and the root is shown. Other
    // files stay in the Inbox, which is shown. If the move fails, the record keeps its old name.
    if (isArchiveType(item->type())) {
        folder.clear();
        const std::string freeName = freeArchiveName(*name);
        if (fnd::FileManager::moveItemAtPath(*path, folderlisting::absolutePath(freeName)))
            item->setName(freeName);
    }
    currentFolderItem_ = folderlisting::folderItemForPath(folder);
    if (isEditModeFlag_) editBarButtonTapped();
    // The flag and name let the refresh find the handed-over file among the reloaded records.
    checkForForiegnFileFlag_ = true;
    foreignFileName_ = item->name();
    refreshFileManager();
}

void FilesViewController::copyFileItemFromOtherApp(const std::shared_ptr<FileItem>& item) {
    // The copy runs on a detached thread. It holds the item strongly but the screen only weakly,
    // so a closed screen is not kept alive.
    fnd::Thread::detach([weak = std::weak_ptr<FilesViewController>(self()), item] {
        _copyFileItemFromOtherApp(weak, item);
    });
}

// On its own worker: the copy into Documents, then the reveal or the opening on the main thread.
// The record then names the copy, which lies in Documents whatever folder was shown.
void FilesViewController::_copyFileItemFromOtherApp(const std::weak_ptr<FilesViewController>& weak,
                                                    const std::shared_ptr<FileItem>& item) {
    const auto dialog = ProgressIOSAlertView::create();
    dialog->setButtonTitles({"Cancel"});
    // Cancel only closes the dialog; the copy goes on.
    dialog->setOnButtonTouchUpInside([](ui::CustomAlertView& alert, long) { alert.close(); });
    dialog->setUseMotionEffects(true);
    dialog->setTitle("Copying");
    dialog->showProcessingMsg();
    dialog->show();

    const std::string source = item->remoteFileURL().value_or("");
    const std::string target = folderlisting::absolutePath(item->name());
    const bool copied = fnd::FileManager::copyItemAtPath(source, target);
    const auto attributes =
        copied ? fnd::FileManager::attributesOfItemAtPath(target) : std::nullopt;
    // Playlists record their entry count as their size, other files their byte size. A failed copy
    // leaves the size at 0, and it is not stored.
    const std::int64_t size = !attributes ? 0
                              : isPlaylistType(item->type())
                                  ? folderlisting::playlistEntryCount(target)
                                  : attributes->size;
    // `postAndWait` blocks the worker until the main-thread block has run, so capturing its locals
    // by reference stays valid.
    fnd::RunLoop::main().postAndWait([&] {
        // The remote URL is cleared even when the copy fails. The later `executeFileItem` call
        // therefore opens the record instead of starting another copy.
        item->setRemoteFileURL(std::nullopt);
        if (copied) {
            item->setSize(size);
            item->setFolderPath("");
        }
        if (const auto screen = weak.lock(); screen && screen->mainTableView_)
            screen->mainTableView_->reloadData();
    });
    fnd::RunLoop::main().postAndWait([&] {
        const auto screen = weak.lock();
        if (!screen) return;
        // Copied archives are revealed and highlighted in the listing instead of opened. Every
        // other type is opened by type through `executeFileItem`.
        if (isArchiveType(item->type())) {
            screen->canExecuteHightlightItemFlag_ = true;
            fnd::NotificationCenter::defaultCenter().postNotificationName(kRevealItemNotification,
                                                                          fnd::Value(item));
        } else {
            screen->executeFileItem(item);
        }
    });
    // The dialog is dismissed only after both main-thread steps have finished.
    dialog->dismiss();
}

}  // namespace corvanella
