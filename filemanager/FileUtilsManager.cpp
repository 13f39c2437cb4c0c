/*
 * Starts the Files screen's batch operations and runs moves directly. Copy, extract and compress
 * snapshot the selection, shown folder and pending password with takeJobInput() and hand the
 * snapshot to a FileJob started by startJob(). startJob() tracks only the newest job's thread and
 * cancels the one before. Moving runs on the calling thread and rewrites itemsArray_ itself.
 * Extraction may first pass through a password alert, whose delegate callback resumes it from
 * selectFileItemIndex_.
 */
#include "filemanager/FileUtilsManager.h"

#include "core/util/FoundationAdditions.h"
#include "filemanager/FileAlerts.h"
#include "filemanager/FileJob.h"
#include "filemanager/FileJobSteps.h"
#include "filemanager/FileNotificationNames.h"
#include "filemanager/FileRecords.h"
#include "filemanager/FileTypeGroups.h"
#include "filemanager/archives/Orvelin.h"
#include "filemanager/archives/ZipArchiveReader.h"
#include "media/audio/AudioPlayerViewController.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/uikit/Localization.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

namespace {

// Moves a record's file or folder into `destinationFolder`, never over an item there; the
// reason when it stays where it is.
std::optional<std::string> moveRecord(const FileRecord& record,
                                      const std::string& destinationFolder) {
    const auto folder = folderOf(record);
    const std::string from =
        folder ? folder->getRealFolderPath() : fileOf(record)->getRealFilePath();
    // A folder is refused before anything moves when the destination is the folder itself, or when
    // isPathInside holds for the two paths.
    if (folder && (fnd::standardizingPath(from) == fnd::standardizingPath(destinationFolder) ||
                   fnd::isPathInside(from, destinationFolder))) {
        const std::string reason = ui::localizedString("a folder cannot go into itself");
        fnd::logLine(fnd::formatString("Unable to move file: %@", {reason}));
        return reason;
    }
    fnd::Error error;
    // The item keeps its name in the destination.
    if (fnd::FileManager::moveItemAtPath(from, destinationFolder + "/" + nameOf(record), &error))
        return std::nullopt;
    fnd::logLine(fnd::formatString("Unable to move file: %@", {error.localizedDescription}));
    // The log keeps the system's description; the caller gets the shorter user text from
    // reasonOf().
    return reasonOf(error);
}

}  // namespace

FileUtilsManager& FileUtilsManager::sharedInstance() {
    // Kept to the end of the process: workers still running may reach it.
    static FileUtilsManager* const instance = new FileUtilsManager();
    return *instance;
}

// Clears the shared instance's state and drops any delayed calls it scheduled on the main run
// loop.
void FileUtilsManager::resetForTesting() {
    parentFilesNavigationController_.reset();
    parentFilesViewController_.reset();
    itemsArray_.clear();
    selectFileItemIndex_ = -1;
    workThread_.reset();
    compressedFilePasswordString_.reset();
    passwordAlert_.reset();
    platform::fnd::RunLoop::main().cancelPreviousPerformRequests(this);
}

FileUtilsManager::JobInput FileUtilsManager::takeJobInput() {
    JobInput input;
    for (const FileRecord& record : itemsArray_)
        if (isSelected(record)) input.selection.push_back(record);
    input.screen = parentFilesViewController_;
    if (const auto screen = parentFilesViewController_.lock())
        if (const auto folder = screen->currentFolderItem())
            input.shownFolderPath = folder->folderPath().value_or("");
    // A moved-from optional stays engaged, so it is reset to leave no password behind for the next
    // job.
    input.password = std::move(compressedFilePasswordString_);
    compressedFilePasswordString_.reset();
    return input;
}

void FileUtilsManager::startJob(const std::string& title, std::function<void(FileJob&)> body,
                                std::function<void()> onCancel) {
    // Only one job is tracked. Starting one sets the previous worker's cancel flag, which that
    // worker sees at its next check.
    if (workThread_) {
        workThread_->cancel();
        workThread_.reset();
    }
    auto job = std::make_shared<FileJob>(
        title, &processingJobs_, [this, onCancel = std::move(onCancel)](FileJob& cancelled) {
            // workThread_ is cleared only while it still belongs to the cancelled job, so
            // cancelling an older job leaves a newer one tracked.
            if (workThread_ == cancelled.thread()) workThread_.reset();
            if (onCancel) onCancel();
        });
    // thread() is set by start(), so it is read only afterwards.
    job->start(std::move(body));
    workThread_ = job->thread();
}

// --- Copy and move ---

void FileUtilsManager::copySelectedItemsToFolder(std::shared_ptr<FolderItem> destination) {
    if (!destination) return;
    // The input is taken now, on the caller's thread, so later selection changes do not reach the
    // job; the capture keeps destination alive.
    startJob("Copying", [input = takeJobInput(), destination](FileJob& job) {
        _copySelectedItemsToFolder(job, input, *destination);
    });
}

std::vector<ui::IndexPath> FileUtilsManager::moveSelectedItemsToFolder(
    const std::shared_ptr<FolderItem>& destination,
    std::vector<std::shared_ptr<FileItem>>& audioItemsArray, bool hasBackToFolderCell) {
    std::vector<ui::IndexPath> moved;
    if (!destination) return moved;
    const auto shown = parentFilesViewController_.lock();
    const auto shownFolder = shown ? shown->currentFolderItem() : nullptr;
    const std::string shownPath = shownFolder ? shownFolder->folderPath().value_or("") : "";
    const std::string destinationPath = destination->folderPath().value_or("");
    const std::string destinationFolder = documentsPathOf(destinationPath);

    std::shared_ptr<FolderItem> destinationRow;
    // Only a child of the shown folder can be a row here. Its row is found by name so its item
    // count can be updated later.
    if (destination->getParentFolderPath() == shownPath)
        for (const FileRecord& record : itemsArray_)
            if (const auto* folder = std::get_if<std::shared_ptr<FolderItem>>(&record);
                folder && (*folder)->name() == destination->name()) {
                destinationRow = *folder;
                break;
            }

    const auto playing = audioPlayerViewController();
    const auto playlist = playing ? playing->playlistFileItem() : nullptr;
    std::vector<std::shared_ptr<FileItem>> audioPlaylists;
    std::vector<std::shared_ptr<FileItem>> videoPlaylists;
    std::vector<std::string> failed;
    std::vector<FileRecord> remaining;
    // Rows count from 1 when a back cell heads the table. With that cell and A (selected), B, C
    // (selected) both moved, the result holds rows 1 and 3.
    std::size_t row = hasBackToFolderCell ? 1 : 0;
    for (const FileRecord& record : itemsArray_) {
        const std::size_t recordRow = row++;
        if (!isSelected(record)) {
            remaining.push_back(record);
            continue;
        }
        const auto* file = std::get_if<std::shared_ptr<FileItem>>(&record);
        // The playlist being played stays where it is, with an alert for each such item.
        if (file && (*file)->type() == kAudioPlaylistType && playlist &&
            (*file)->getFilePath() == playlist->getFilePath()) {
            showFileAlert("Error",
                          ui::localizedString("Cannot move playlist while it is being played."));
            remaining.push_back(record);
            continue;
        }
        if (const auto reason = moveRecord(record, destinationFolder)) {
            failed.push_back(nameOf(record) + ": " + *reason);
            remaining.push_back(record);
            continue;
        }
        moved.push_back(ui::IndexPath::indexPathForRowInSection(recordRow, 0));
        if (!file) continue;
        if ((*file)->type() == kAudioPlaylistType) audioPlaylists.push_back(*file);
        if ((*file)->type() == kVideoPlaylistType) videoPlaylists.push_back(*file);
        // Moved files also leave the caller's audio list.
        std::erase(audioItemsArray, *file);
    }
    // Unselected, refused and failed records stay, in their order.
    itemsArray_ = std::move(remaining);

    // Playlists are passed on after the loop, once their files have moved.
    FileManager::moveItemsFromAudioPlaylistToPath(audioPlaylists, destinationPath);
    FileManager::moveItemsFromVideoPlaylistToPath(videoPlaylists, destinationPath);
    // A destination shown as a row gets its count from the folder's contents on disk; otherwise
    // its listing is told to reload.
    if (destinationRow)
        destinationRow->setSubItemsCount(static_cast<std::int32_t>(
            fnd::FileManager::contentsOfDirectoryAtPath(destinationFolder).size()));
    else
        postNotificationOnMainThreadName(kRefreshFilesViewControllerNotification, destinationPath);
    // The parent of the shown folder is told to reload in every case.
    postNotificationOnMainThreadName(kRefreshFilesViewControllerNotification,
                                     shownFolder ? shownFolder->getParentFolderPath() : "");
    if (!failed.empty()) {
        std::string list;
        // One "name: reason" line per failure.
        for (const auto& line : failed) list += (list.empty() ? "" : "\n") + line;
        showFileAlert("Error",
                      fnd::formatString("%@:\n%@",
                                        {ui::localizedString("These items were not moved"), list}));
    }
    return moved;
}

// --- Archives ---

void FileUtilsManager::extractFileItem(const std::shared_ptr<FileItem>& item) {
    if (!item) return;
    if (item->type() == kTypeZip) {
        // A zip that cannot be read counts as unprotected and goes straight to extraction.
        if (isZipFilePasswordProtected(*item)) return showArchivePasswordInputAlert();
    } else if (item->type() == kTypeRar) {
        const int protection = isRARFilePasswordProtected(*item);
        // 1 is read as protected and -1 as corrupt; any other answer extracts without a password.
        if (protection == 1) return showArchivePasswordInputAlert();
        if (protection == -1)
            return showFileAlert("Error", ui::localizedString("This archive is corrupt."));
    } else {
        // Types other than zip and rar are ignored.
        return;
    }
    // Clears any stored password so none reaches an archive that needs none.
    compressedFilePasswordString_.reset();
    startExtraction(item);
}

void FileUtilsManager::startExtraction(const std::shared_ptr<FileItem>& item) {
    // The worker gets a new FileItem filled by replaceDataByDataFromItem, not the listing's row
    // object.
    auto archive = std::make_shared<FileItem>();
    archive->replaceDataByDataFromItem(*item);
    const bool zip = archive->type() == kTypeZip;
    startJob("Extracting", [input = takeJobInput(), archive, zip](FileJob& job) mutable {
        if (zip)
            extractZIPFileItem(job, input, *archive);
        else
            extractRARFileItem(job, input, *archive);
    });
}

bool FileUtilsManager::isZipFilePasswordProtected(const FileItem& item) {
    const auto reader = ZipArchiveReader::open(item.getRealFilePath());
    // A zip that cannot be opened or listed counts as unprotected.
    if (!reader) return false;
    const auto entries = reader->listEntries();
    if (!entries) return false;
    return std::any_of(entries->begin(), entries->end(),
                       [](const ZipEntryInfo& entry) { return entry.encrypted; });
}

int FileUtilsManager::isRARFilePasswordProtected(const FileItem& item) {
    Orvelin reader;
    reader.unrarOpenFile(item.getRealFilePath());
    // The reader's answer is passed on as it is; extractFileItem gives it meaning.
    return reader.isRARPasswordProtected();
}

void FileUtilsManager::showArchivePasswordInputAlert() {
    passwordAlert_ = std::make_shared<ui::AlertView>(
        ui::localizedString("Password"), "", this, ui::localizedString("Cancel"),
        std::vector<std::string>{ui::localizedString("Ok")});
    // The tag is how the delegate callback tells this alert from others.
    passwordAlert_->setTag(kArchivePasswordAlertTag);
    // Secure: what is typed is not shown.
    passwordAlert_->setAlertViewStyle(ui::AlertViewStyle::SecureTextInput);
    passwordAlert_->textFieldAtIndex(0)->setPlaceholder(
        ui::localizedString("Enter password for archive"));
    passwordAlert_->show();
}

void FileUtilsManager::alertViewDidDismissWithButtonIndex(ui::AlertView& alert, long buttonIndex) {
    // Negative indices and alerts with other tags are ignored.
    if (buttonIndex < 0 || alert.tag() != kArchivePasswordAlertTag) return;
    const auto field = alert.textFieldAtIndex(0);
    std::string password = field ? field->text() : std::string();
    // The field is emptied once read, and the held alert is released when it is this one.
    if (field) field->setText("");
    if (&alert == passwordAlert_.get()) passwordAlert_.reset();
    // The button is matched by its localized title; anything but "Ok" drops the password.
    if (alert.buttonTitleAtIndex(buttonIndex) != ui::localizedString("Ok")) return;
    extractArchiveWithPassword(std::move(password));
}

void FileUtilsManager::extractArchiveWithPassword(std::string password) {
    compressedFilePasswordString_ = std::move(password);
    // The archive comes from selectFileItemIndex_, not from the item that raised the prompt, so
    // that index must still point at it when the user answers.
    const FileRecord* record = getObjectAtIndex(itemsArray_, selectFileItemIndex_);
    const auto* file = record ? std::get_if<std::shared_ptr<FileItem>>(record) : nullptr;
    // With no record there, or one that is not a zip or rar, the stored password is dropped and
    // nothing starts.
    if (!file || ((*file)->type() != kTypeZip && (*file)->type() != kTypeRar)) {
        compressedFilePasswordString_.reset();
        return;
    }
    // takeJobInput() inside startExtraction moves the password into the job and clears it here.
    startExtraction(*file);
}

void FileUtilsManager::addToZip(std::string archiveName) {
    // The selection and archive name are fixed at the time of the call.
    startJob("Compressing", [input = takeJobInput(), archiveName](FileJob& job) {
        compressToZipFile(job, input, archiveName);
    });
}

}  // namespace corvanella
