/*
 * Shared worker-side steps of the batch jobs. They build a selection's entry list and byte total,
 * and push a file through a caller-supplied chunk step while both bars advance. They also create a
 * free output folder for an archive, and provide small helpers for Files screen refreshes, alert
 * text, password wiping and error reasons. listSelectionEntries and streamFile poll the job's
 * cancel flag. createExtractionFolder and refreshFilesScreen reach the screen only through a weak
 * pointer on the main run loop, so a screen that is gone is skipped.
 */
#include "filemanager/FileJobSteps.h"

#include <string.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/filestore/RecordPaths.h"
#include "core/util/FoundationAdditions.h"
#include "filemanager/FileJob.h"
#include "filemanager/FileNotificationNames.h"
#include "filemanager/FileUtilsManager.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/uikit/Localization.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

namespace {

// A name taken by someone else between the choice and the creation is chosen again this often.
constexpr int kFolderNameAttempts = 8;

}  // namespace

std::string documentsPathOf(const std::string& relative) {
    // An empty relative path gives the Documents folder followed by "/".
    return FileManager::getDocumentsFolderPath() + "/" + relative;
}

SelectionEntries listSelectionEntries(FileJob& job, const std::vector<FileRecord>& selection,
                                      const std::string& shownFolderPath) {
    SelectionEntries entries;
    const std::string shownFolder = documentsPathOf(shownFolderPath);
    for (const FileRecord& record : selection) {
        // On cancel, the entries gathered so far are returned as they are.
        if (job.isCancelled()) break;
        if (const auto* folder = std::get_if<std::shared_ptr<FolderItem>>(&record)) {
            const std::string name = (*folder)->name().value_or("");
            // The folder's own entry goes ahead of its contents, so a consumer meets a folder
            // before anything inside it.
            entries.paths.push_back(name + "/");
            const auto inside = FileManager::getFilePathsForFolderParentFolderPathTotalSize(
                name, (*folder)->getRealParentFolderPath(), entries.totalSize);
            entries.paths.insert(entries.paths.end(), inside.begin(), inside.end());
        } else {
            const auto& file = std::get<std::shared_ptr<FileItem>>(record);
            entries.paths.push_back(file->name());
            // A file whose attributes cannot be read stays listed but adds 0 bytes.
            if (const auto attributes =
                    fnd::FileManager::attributesOfItemAtPath(shownFolder + "/" + file->name()))
                entries.totalSize += attributes->size;
        }
    }
    return entries;
}

StreamResult streamFile(FileJob& job, std::int64_t size, std::int64_t& jobDone,
                        std::int64_t jobTotal, const ChunkStep& step) {
    std::int64_t fileDone = 0;
    for (;;) {
        // Tested before every chunk, so a cancel takes effect between chunks; a chunk already
        // moved stays counted.
        if (job.isCancelled()) return StreamResult::Cancelled;
        const auto moved = step();
        if (const auto* failure = std::get_if<StreamResult>(&moved)) return *failure;
        const auto count = static_cast<std::int64_t>(std::get<std::size_t>(moved));
        // A 1 MiB file in kFileChunk pieces moves 524288 bytes (bar 0.5), then 524288 (bar 1.0),
        // then gets 0 and returns Done.
        if (count == 0) return StreamResult::Done;
        fileDone += count;
        // jobDone is the caller's running total, so it keeps counting across files.
        jobDone += count;
        job.showProgress(fileDone, size, jobDone, jobTotal);
    }
}

std::optional<std::string> createExtractionFolder(const FileItem& archive, bool replaceDots,
                                                  const std::weak_ptr<FileJobsScreen>& screen,
                                                  const std::string& shownFolderPath,
                                                  fnd::Error* error) {
    const std::string archiveFolder = archive.getRealFolderPath();
    std::string base = fnd::stringByDeletingPathExtension(archive.name());
    // With replaceDots, "a.b.zip" becomes the base "a_b".
    if (replaceDots) std::replace(base.begin(), base.end(), '.', '_');
    std::optional<std::string> created;
    // Each attempt asks for a free name again; the loop stops at the first folder created.
    for (int attempt = 0; attempt < kFolderNameAttempts && !created; ++attempt) {
        const std::string path =
            archiveFolder + "/" + FileManager::getValidFolderNameForFolderPath(base, archiveFolder);
        fnd::Error failure;
        if (fnd::FileManager::createDirectoryAtPath(path, false, &failure))
            created = path;
        else if (failure.code != EEXIST || attempt + 1 == kFolderNameAttempts) {
            if (error) *error = failure;
            return std::nullopt;
        }
    }
    // Reached only after success; waiting means the count and notice are in place when the path is
    // returned.
    fnd::RunLoop::main().postAndWait([&] {
        if (const auto shown = screen.lock())
            if (const auto folder = shown->currentFolderItem())
                folder->setSubItemsCount(folder->subItemsCount() + 1);
        postNotificationOnMainThreadName(kRefreshFilesViewControllerNotification,
                                         recordpaths::parentOf(shownFolderPath));
    });
    return created;
}

void refreshFilesScreen(const std::weak_ptr<FileJobsScreen>& screen) {
    // This does not wait, so the weak pointer is captured by value and locked on the main thread;
    // a screen gone by then is skipped.
    fnd::RunLoop::main().post([screen] {
        if (const auto shown = screen.lock()) shown->refreshFileManager();
    });
}

void postRefreshFilesViewController(const std::string& folderPath) {
    postNotificationOnMainThreadName(kRefreshFilesViewControllerNotification, folderPath);
}

std::string uncompressErrorMessage(bool passwordHint) {
    const std::string error =
        ui::localizedString("An Error occurred while uncompressing this archive.");
    if (!passwordHint) return error;
    // The hint follows on its own line, in parentheses.
    return fnd::formatString(
        "%@\n (%@)",
        {error, ui::localizedString("Hint: May be the password you entered was invalid")});
}

void wipeSecret(std::optional<std::string>& secret) {
    // explicit_bzero overwrites the bytes in a way that is not optimized away; an empty optional
    // is simply reset.
    if (secret) ::explicit_bzero(secret->data(), secret->size());
    secret.reset();
}

std::string reasonOf(const fnd::Error& error) {
    switch (error.code) {
        case EEXIST:
            return ui::localizedString("an item of that name is already there");
        case ENOSPC:
            return ui::localizedString("the disk is full");
        case EXDEV:
        // Both codes give the same reason.
        case ELOOP:
            return ui::localizedString("the name leads outside the folder");
        // Unlisted codes use strerror for POSIX errors and the error's own description otherwise.
        default:
            return error.domain == fnd::Error::kPOSIXErrorDomain
                       ? std::string(std::strerror(static_cast<int>(error.code)))
                       : error.localizedDescription;
    }
}

}  // namespace corvanella
