// The copy job: the selected files and folders of the folder shown, with everything inside the
// folders, into a destination folder. A selected item whose name is taken there gets a free
// name like it, so nothing there is replaced; folders are made before their contents, empty
// ones too. Each file is written in 512 KiB chunks under a temporary name and takes its name
// when complete: a cancelled or failed copy leaves no partial file.
#include <cerrno>
#include <map>

#include "core/filestore/RecordPaths.h"
#include "filemanager/FileJob.h"
#include "filemanager/FileJobSteps.h"
#include "filemanager/FileUtilsManager.h"
#include "platform/foundation/ConfinedFolder.h"
#include "platform/foundation/FileHandle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Strings.h"
#include "platform/uikit/Localization.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

namespace {

// Done and Failed let the entry loop move on to the next entry; Stop ends the whole loop, either
// on cancel or when the destination takes no more.
enum class Outcome { Done, Failed, Stop };

// The name each selected item takes in the destination.
std::map<std::string, std::string> destinationNames(const std::vector<FileRecord>& selection,
                                                    const std::string& destinationFolder) {
    // Keys are the selected items' own top-level names and values their free names in the
    // destination. They are computed once, against the destination as it is before anything is
    // written.
    std::map<std::string, std::string> names;
    for (const FileRecord& record : selection) {
        if (const auto* folder = std::get_if<std::shared_ptr<FolderItem>>(&record)) {
            const std::string name = (*folder)->name().value_or("");
            names[name] = FileManager::getValidFolderNameForFolderPath(name, destinationFolder);
        } else {
            const std::string& name = std::get<std::shared_ptr<FileItem>>(record)->name();
            names[name] = FileManager::getValidFileNameForFileNamePath(name, destinationFolder);
        }
    }
    return names;
}

// The errors of the writing side: the destination takes no more.
bool isWriteFailure(const fnd::Error& error) {
    // These codes mark write-side failures, which stop the job. Any other error from copyFrom
    // counts as a read failure, and only that file is skipped.
    return error.code == ENOSPC || error.code == EFBIG || error.code == EDQUOT ||
           error.code == EROFS;
}

// `path` with its first component given its destination name.
std::string renamed(const std::string& path, const std::map<std::string, std::string>& names) {
    // Only the first component is looked up. For example, with {"Photos" → "Photos 2"},
    // "Photos/a.jpg" becomes "Photos 2/a.jpg" and "Photos/" becomes "Photos 2/". A top name not in
    // the map keeps its own.
    const auto slash = path.find('/');
    const std::string top = path.substr(0, slash);
    const auto found = names.find(top);
    const std::string& name = found == names.end() ? top : found->second;
    return slash == std::string::npos ? name : name + path.substr(slash);
}

// Copies one file at a time into the confined destination. jobDone_ carries the bytes copied so
// far across all files, so streamFile can report progress against jobTotal_. writeError_ keeps the
// error that stopped the job.
class Copier {
  public:
    Copier(FileJob& job, fnd::ConfinedFolder& destination, std::int64_t jobTotal)
        : job_(job), destination_(destination), jobTotal_(jobTotal) {}

    Outcome copyFile(const std::string& source, const std::string& entry,
                     const std::string& target) {
        fnd::Error error;
        const auto input = fnd::FileHandle::fileHandleForReadingAtPath(source, &error);
        if (!input) return fail(entry, error);
        // When the attributes cannot be read, the file's expected size goes to streamFile as 0.
        const auto attributes = fnd::FileManager::attributesOfItemAtPath(source);
        auto output = destination_.createFile(target, &error);
        if (!output) return fail(entry, error);
        const auto streamed = streamFile(
            job_, attributes ? attributes->size : 0, jobDone_, jobTotal_,
            [&]() -> std::variant<std::size_t, StreamResult> {
                // Each call moves up to kFileChunk bytes and fills `error` on failure. The lambda
                // answers the byte count or a StreamResult.
                const auto copied = output->copyFrom(*input, kFileChunk, &error);
                if (copied) return *copied;
                return isWriteFailure(error) ? StreamResult::WriteFailed : StreamResult::ReadFailed;
            });
        switch (streamed) {
            case StreamResult::Cancelled:
                return Outcome::Stop;
            case StreamResult::ReadFailed:
                return fail(entry, error);
            // The entry is still named in the report, and the error is kept so copyEntries shows
            // one alert after the loop.
            case StreamResult::WriteFailed:
                // The destination takes no more: the job stops here.
                fail(entry, error);
                writeError_ = error;
                return Outcome::Stop;
            case StreamResult::Done:
                break;
        }
        // A file whose commit fails is reported as Failed, and the loop goes on with the next
        // entry.
        if (auto failure = output->commit()) return fail(entry, *failure);
        return Outcome::Done;
    }

    const std::optional<fnd::Error>& writeError() const { return writeError_; }

  private:
    Outcome fail(const std::string& entry, const fnd::Error& error) {
        job_.recordFailure(entry, reasonOf(error));
        return Outcome::Failed;
    }

    FileJob& job_;
    fnd::ConfinedFolder& destination_;
    const std::int64_t jobTotal_;
    std::int64_t jobDone_ = 0;
    std::optional<fnd::Error> writeError_;
};

void copyEntries(FileJob& job, const SelectionEntries& entries, const std::string& sourceFolder,
                 fnd::ConfinedFolder& target, const std::map<std::string, std::string>& names) {
    // The listing's totalSize is the byte total that every file's progress counts toward.
    Copier copier(job, target, entries.totalSize);
    for (const std::string& entry : entries.paths) {
        // Cancellation is tested before each entry, so a cancelled job stops between entries or
        // inside streamFile.
        if (job.isCancelled()) break;
        job.beginEntry(entry, 1.0);
        const std::string destinationEntry = renamed(entry, names);
        // Entries ending in "/" are folders. They are made under their renamed path; a failure is
        // recorded and the loop goes on.
        if (entry.ends_with('/')) {
            fnd::Error error;
            if (!target.createDirectory(destinationEntry, &error))
                job.recordFailure(entry, reasonOf(error));
            continue;
        }
        // Only Stop ends the loop; a Failed file just leaves its name in the report.
        if (copier.copyFile(sourceFolder + "/" + entry, entry, destinationEntry) == Outcome::Stop)
            break;
    }
    // This alert appears only when a write-side error stopped the job, not for read or commit
    // failures.
    if (const auto& error = copier.writeError())
        job.showErrorAlert(
            fnd::formatString(ui::localizedString("%@ Error"), {ui::localizedString("Copying")}),
            fnd::formatString("%@:\n%@",
                              {ui::localizedString("An error occurred"), reasonOf(*error)}));
}

}  // namespace

void FileUtilsManager::_copySelectedItemsToFolder(FileJob& job, const JobInput& input,
                                                  const FolderItem& destination) {
    job.begin();
    const std::string destinationPath = destination.folderPath().value_or("");
    const std::string destinationFolder = documentsPathOf(destinationPath);
    const SelectionEntries entries =
        listSelectionEntries(job, input.selection, input.shownFolderPath);
    // Names are derived after listing, from the selection's top-level items only.
    const auto names = destinationNames(input.selection, destinationFolder);
    job.endListing();

    fnd::Error error;
    // When the destination cannot be opened, nothing is copied, and the destination's own name is
    // the single failure.
    if (const auto target = fnd::ConfinedFolder::open(destinationFolder, &error))
        copyEntries(job, entries, documentsPathOf(input.shownFolderPath), *target, names);
    else
        job.recordFailure(destination.name().value_or(""), reasonOf(error));

    // Both the destination and the parent of the folder shown are re-listed, whatever the outcome,
    // before the job ends.
    postRefreshFilesViewController(destinationPath);
    postRefreshFilesViewController(recordpaths::parentOf(input.shownFolderPath));
    job.end();
}

}  // namespace corvanella
