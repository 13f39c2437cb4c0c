// How the Files screen follows changes that others announce. Each handler reads what it needs
// of the file system on the thread that posts, then changes rows on the main thread without
// making the poster wait; no notice starts a thread. Notices that only a file's contents
// changed come in bursts (a download announces every buffer it writes): they are gathered per
// folder and the main loop re-reads each such file once per batch (ContentChangeBatches.h).
// Rows are looked up by name when the main-thread part runs, so an update that arrives after
// its row was renamed finds nothing and only redraws. Payload paths that do not lie below
// Documents, and names that are not one path component, are ignored.
#include "core/names/NotificationNames.h"
#include "core/names/SettingsKeys.h"
#include "filemanager/FileNotificationNames.h"
#include "filemanager/FileTypeGroups.h"
#include "filemanager/FilesViewController.h"
#include "filemanager/FolderListing.h"
#include "media/audio/AudioPlayerViewController.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TableView.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

namespace {

// The strings of an array payload of exactly `count` elements.
std::optional<std::vector<std::string>> strings(const fnd::Value& object, std::size_t count) {
    // Nothing is returned unless the payload is an array of exactly count elements; a single
    // element that is not a string rejects the whole payload.
    const auto* array = object.array();
    if (!array || array->size() != count) return std::nullopt;
    std::vector<std::string> values;
    for (const auto& value : *array) {
        if (!value.isString()) return std::nullopt;
        values.push_back(*value.string());
    }
    return values;
}

bool isName(const std::string& name) {
    // A name counts only if safePathComponent leaves it unchanged; anything it would alter is
    // rejected.
    return fnd::safePathComponent(name) == name;
}

// Counts the entries of a folder given relative to Documents.
std::int32_t entriesIn(const std::string& relativePath) {
    return static_cast<std::int32_t>(
        fnd::FileManager::numberOfEntriesAtPath(folderlisting::absolutePath(relativePath)));
}

// Replaces the first registry entry `from` by `to` in place, keeping the registry's order.
void renameRegistryEntry(const std::string& registry, const std::string& from,
                         const std::string& to) {
    // A registry that cannot be read as an array is left alone. Only the first matching string
    // changes, and the file is rewritten once; when nothing matches, nothing is written.
    auto entries = fnd::readArrayFromFile(registry);
    if (!entries) return;
    for (auto& entry : *entries) {
        if (entry.isString() && *entry.string() == from) {
            entry = fnd::Value(to);
            fnd::writePropertyListToFile(registry, fnd::Value(std::move(*entries)));
            return;
        }
    }
}

}  // namespace

// A rename or a content change carried to the main thread; for a content change, the old and new
// names are equal.
struct FilesViewController::FileChange {
    std::string folder;
    std::string oldName;
    std::string newName;
    std::shared_ptr<FileItem> reread;  // the file under its new name, as the disk has it now
};

void FilesViewController::observeNotifications() {
    auto& center = fnd::NotificationCenter::defaultCenter();
    // Every handler holds the screen only weakly, so the notification center never keeps it alive.
    const std::weak_ptr<FilesViewController> weak = self();
    using Handler = std::function<void(FilesViewController&, const fnd::Notification&)>;
    // The main-thread handlers: they act on the screen only, and not once it is torn down.
    const auto onMain = [&](const char* name, Handler handler) {
        // The deallocation flag is checked when the posted block runs, not when the notice
        // arrives.
        center.addObserver(this, name, [weak, handler](const fnd::Notification& notification) {
            fnd::RunLoop::main().post([weak, handler, notification] {
                const auto screen = weak.lock();
                if (screen && !screen->instanceHasBeenMarkedForDeallocationFlag_)
                    handler(*screen, notification);
            });
        });
    };
    // The row handlers read the disk first, where the notification arrives.
    const auto onPostingThread =
        [&](const char* name, void (FilesViewController::*handler)(const fnd::Notification&)) {
            // These run synchronously on the poster's thread; each handler posts its own
            // main-thread part.
            center.addObserver(this, name, [weak, handler](const fnd::Notification& notification) {
                if (const auto screen = weak.lock()) ((*screen).*handler)(notification);
            });
        };
    // The five row notices do their disk reads where they arrive; the rest act on the main thread
    // only.
    onPostingThread(kFileAddedNotification, &FilesViewController::fileAddedNotification);
    onPostingThread(kFileDeletedNotification, &FilesViewController::fileDeletedNotification);
    onPostingThread(kFileModifiedNotification, &FilesViewController::fileModifiedNotification);
    onPostingThread(kFolderAddedNotification, &FilesViewController::folderAddedNotification);
    onPostingThread(kFolderEditedNotification, &FilesViewController::folderEditedNotification);
    onMain(kRefreshFilesViewControllerNotification,
           &FilesViewController::refreshFileManagerExternal);
    onMain(kRefreshFilesTabelNotification, &FilesViewController::refreshFilesTable);
    onMain(
        kSortFilesViewControllerNotification,
        [](FilesViewController& screen, const fnd::Notification&) { screen.sortFilesExternal(); });
    onMain(kRevealItemNotification, &FilesViewController::revealItemViaNotification);
    onMain(kAppWillEnterBackgroundNotification,
           [](FilesViewController& screen, const fnd::Notification&) {
               screen.appWillEnterBackground();
           });
}

// ---- Files and folders -----------------------------------------------------------------------

// Any thread. [parent of the folder, folder, file path]; a bare file name lies in the folder.
void FilesViewController::fileAddedNotification(const fnd::Notification& notification) {
    const auto values = strings(notification.object, 3);
    if (!values) return;
    const std::string& parent = (*values)[0];
    const std::string& folder = (*values)[1];
    const std::string& path = (*values)[2];
    const std::string name = fnd::lastPathComponent(path);
    const bool bare = path.find('/') == std::string::npos;
    // A bare name counts as lying in the folder; otherwise the path's directory must equal the
    // folder. With folder "Music", the paths "a.mp3" and "Music/a.mp3" pass, and "Other/a.mp3" is
    // ignored.
    if (!folderlisting::isDocumentsRelativePath(parent) ||
        !folderlisting::isDocumentsRelativePath(folder) || !isName(name) ||
        (!bare && fnd::stringByDeletingLastPathComponent(path) != folder))
        return;
    // The folder's open batch of content changes is closed before this add's main-thread part is
    // posted.
    contentChanges_.close(folder);
    // The file and the folder's entry count are read here, off the main thread.
    auto file = folderlisting::readFileItem(folder, name);
    const std::int32_t count = entriesIn(folder);
    fnd::RunLoop::main().post([weak = weak_from_this(), parent, folder, path, file, count] {
        if (const auto screen = std::static_pointer_cast<FilesViewController>(weak.lock()))
            screen->applyFileAdded(parent, folder, path, file, count);
    });
}

void FilesViewController::applyFileAdded(const std::string& parent, const std::string& folder,
                                         const std::string& path,
                                         const std::shared_ptr<FileItem>& file,
                                         std::int32_t subfolderCount) {
    const std::string shown = folderShown();
    bool inSubfolder = false;
    // When the parent is the folder shown, the add lies in a subfolder unless the folder equals
    // the parent; otherwise the folder itself must be the one shown. With "Music" shown, the
    // payload ["Music", "Music/Live", ...] only updates the Live row's count.
    if (parent == shown)
        inSubfolder = folder != parent;
    else if (folder != shown)
        return;
    if (!itemsArray_->empty() && nameOf(itemsArray_->back()) == fnd::lastPathComponent(path))
        return;
    if (inSubfolder) {
        const std::string subfolder = fnd::lastPathComponent(folder);
        for (const auto& record : *itemsArray_) {
            if (const auto row = folderOf(record); row && row->name() == subfolder) {
                // The count comes from entriesIn, taken on the posting thread.
                row->setSubItemsCount(subfolderCount);
                break;
            }
        }
        return reloadOrMark();
    }
    // The file is appended at the end whatever the sort, and so is its place in the audio list.
    file->setFolderPath(shown);
    itemsArray_->push_back(file);
    if (mainTableView_) mainTableView_->reloadData();
    if (!isAudioType(file->type())) return;
    audioItemsArray_.push_back(file);
    const auto& player = audioPlayerViewController_;
    if (!player || player->currFolderPath() != shown) return;
    // A shuffling player that queues this folder gets just the new file; otherwise it gets the
    // whole audio list.
    if (player->shuffleMode())
        player->mediaFileItemAdded(file);
    else
        player->mediaFileItemsArrayModified(audioItemsArray_);
}

// Any thread. [folder, name]
void FilesViewController::fileDeletedNotification(const fnd::Notification& notification) {
    // The payload is [folder, name]; the name must be one component.
    const auto values = strings(notification.object, 2);
    if (!values || !folderlisting::isDocumentsRelativePath((*values)[0]) || !isName((*values)[1]))
        return;
    contentChanges_.close((*values)[0]);
    fnd::RunLoop::main().post(
        [weak = weak_from_this(), folder = (*values)[0], name = (*values)[1]] {
            const auto screen = std::static_pointer_cast<FilesViewController>(weak.lock());
            if (!screen || folder != screen->folderShown()) return;
            auto& rows = *screen->itemsArray_;
            // Only file rows match, so a folder with the same name is untouched; the first match
            // is removed.
            const auto row = std::find_if(rows.begin(), rows.end(), [&](const FileRecord& r) {
                return fileOf(r) && nameOf(r) == name;
            });
            if (row == rows.end()) return;
            rows.erase(row);
            screen->reloadOrMark();
        });
}

// Any thread. [folder, old name, new name]
void FilesViewController::fileModifiedNotification(const fnd::Notification& notification) {
    const auto values = strings(notification.object, 3);
    if (!values || !folderlisting::isDocumentsRelativePath((*values)[0]) || !isName((*values)[1]) ||
        !isName((*values)[2]))
        return;
    const std::string& folder = (*values)[0];
    const std::string& oldName = (*values)[1];
    const std::string& newName = (*values)[2];
    // Equal names mean only the contents changed. A notice that gets no batch back from
    // contentChanges_.add posts nothing, so a burst of notices leads to few main-thread passes.
    if (oldName == newName) {
        if (const auto batch = contentChanges_.add(folder, newName))
            fnd::RunLoop::main().post([weak = weak_from_this(), batch] {
                if (const auto screen = std::static_pointer_cast<FilesViewController>(weak.lock()))
                    screen->applyContentChanges(batch);
            });
        return;
    }
    contentChanges_.close(folder);
    // The renamed file is read under its new name here, off the main thread.
    FileChange change{folder, oldName, newName, folderlisting::readFileItem(folder, newName)};
    fnd::RunLoop::main().post([weak = weak_from_this(), change] {
        if (const auto screen = std::static_pointer_cast<FilesViewController>(weak.lock()))
            screen->applyFileModified(change);
    });
}

// Main thread: the files of the batch as the disk has them now.
void FilesViewController::applyContentChanges(
    const std::shared_ptr<ContentChangeBatches::Batch>& batch) {
    // Each name taken from the batch is re-read on the main thread now, once per name, however
    // many notices it had.
    for (const auto& name : contentChanges_.take(batch))
        applyFileModified(
            {batch->folder, name, name, folderlisting::readFileItem(batch->folder, name)});
}

void FilesViewController::applyFileModified(const FileChange& change) {
    if (change.folder != folderShown()) return;
    const auto found =
        std::find_if(itemsArray_->begin(), itemsArray_->end(),
                     [&](const FileRecord& r) { return fileOf(r) && nameOf(r) == change.oldName; });
    // When no file row has the old name, nothing is updated and only reloadOrMark runs.
    if (found == itemsArray_->end()) return reloadOrMark();
    const auto row = fileOf(*found);
    const bool renamed = change.newName != change.oldName;
    const std::int32_t oldType = row->type();
    // Fields are copied into the existing row, so the same object stays in the audio list and the
    // player's queue.
    row->setName(change.newName);
    row->setIsBeingDownloadedFlag(change.reread->isBeingDownloadedFlag());
    row->setType(change.reread->type());
    row->setSize(change.reread->size());
    row->setDateCreated(change.reread->dateCreated());
    row->setDateModified(change.reread->dateModified());

    bool audioListChanged = false;
    if (renamed && (oldType == kAudioPlaylistType || oldType == kVideoPlaylistType)) {
        // A renamed playlist's registry entry changes from its old path to its new file path,
        // keeping its place in the registry.
        renameRegistryEntry(
            oldType == kAudioPlaylistType ? FileManager::getAudioPlayListDBPath()
                                          : FileManager::getVideoPlayListDBPath(),
            folderlisting::joinedPath(row->folderPath().value_or(""), change.oldName),
            row->getFilePath());
    } else if (oldType != row->type()) {
        // When a rename changes a file's type, the row leaves the audio list if its old type was
        // audio, and is appended if its new type is audio.
        if (isAudioType(oldType)) audioListChanged |= std::erase(audioItemsArray_, row) > 0;
        if (isAudioType(row->type())) {
            audioItemsArray_.push_back(row);
            audioListChanged = true;
        }
    }
    reloadOrMark();
    const auto& player = audioPlayerViewController_;
    // The player is told only when its queue comes from this folder and a name or the audio list
    // changed.
    if ((renamed || audioListChanged) && player && player->currFolderPath() == folderShown()) {
        fnd::logLine("Checking File Modified...");
        player->mediaFileItemModified();
    }
}

// Any thread. [parent folder, path of the new folder]
void FilesViewController::folderAddedNotification(const fnd::Notification& notification) {
    const auto values = strings(notification.object, 2);
    if (!values) return;
    const std::string parent = (*values)[0];
    const std::string path = (*values)[1];
    const std::string name = fnd::lastPathComponent(path);
    // The path must be exactly the parent joined with the name: ["Music", "Music/Live"] passes,
    // and ["Music", "Other/Live"] is ignored.
    if (!folderlisting::isDocumentsRelativePath(parent) || !isName(name) ||
        folderlisting::joinedPath(parent, name) != path)
        return;
    // The attributes are read off the main thread; when there are none, the row's dates are left
    // unset.
    const auto attributes =
        fnd::FileManager::attributesOfItemAtPath(folderlisting::absolutePath(path));
    fnd::RunLoop::main().post([weak = weak_from_this(), parent, name, attributes] {
        const auto screen = std::static_pointer_cast<FilesViewController>(weak.lock());
        if (!screen || parent != screen->folderShown()) return;
        auto folder = std::make_shared<FolderItem>();
        folder->setName(name);
        folder->setFolderPath(folderlisting::joinedPath(parent, name));
        // A new folder is counted as empty.
        folder->setSubItemsCount(0);
        if (attributes) {
            folder->setDateCreated(attributes->creationDate);
            folder->setDateModified(attributes->modificationDate);
        }
        screen->itemsArray_->push_back(folder);
        const auto& shown = screen->currentFolderItem_;
        // The folder shown gains one entry, and the parent's listing is told to redraw so its row
        // shows the new count.
        shown->setSubItemsCount(shown->subItemsCount() + 1);
        fnd::NotificationCenter::defaultCenter().postNotificationName(
            kRefreshFilesTabelNotification, fnd::Value(shown->getParentFolderPath()));
        if (screen->mainTableView_) screen->mainTableView_->reloadData();
    });
}

// Any thread. [parent folder, old name, new name]
void FilesViewController::folderEditedNotification(const fnd::Notification& notification) {
    const auto values = strings(notification.object, 3);
    if (!values || !folderlisting::isDocumentsRelativePath((*values)[0]) || !isName((*values)[1]) ||
        !isName((*values)[2]))
        return;
    // The entries are counted under the new name, on the posting thread.
    const std::int32_t count = entriesIn(folderlisting::joinedPath((*values)[0], (*values)[2]));
    fnd::RunLoop::main().post([weak = weak_from_this(), values = *values, count] {
        if (const auto screen = std::static_pointer_cast<FilesViewController>(weak.lock()))
            screen->applyFolderEdited(values[0], values[1], values[2], count);
    });
}

void FilesViewController::applyFolderEdited(const std::string& parent, const std::string& oldName,
                                            const std::string& newName, std::int32_t count) {
    if (parent != folderShown()) return;
    for (const auto& record : *itemsArray_) {
        const auto row = folderOf(record);
        // The first folder row with the old name is renamed, and its count is replaced.
        if (!row || row->name() != oldName) continue;
        row->setName(newName);
        row->setFolderPath(folderlisting::joinedPath(parent, newName));
        row->setSubItemsCount(count);
        break;
    }
    reloadOrMark();
}

// ---- Whole folder, table, sort, reveal, background -------------------------------------------

void FilesViewController::refreshFileManagerExternal(const fnd::Notification& notification) {
    // A null payload refreshes whatever folder is shown; a string payload refreshes only the
    // folder it names.
    if (notification.object.isNull() ||
        (notification.object.isString() && *notification.object.string() == folderShown()))
        refreshFileManager();
}

void FilesViewController::refreshFilesTable(const fnd::Notification& notification) {
    // Redraws only, when the payload names the folder shown; the rows are not read again.
    if (notification.object.isString() && *notification.object.string() == folderShown() &&
        mainTableView_)
        mainTableView_->reloadData();
}

void FilesViewController::sortFilesExternal() {
    refreshFileManager();
}

void FilesViewController::revealItemViaNotification(const fnd::Notification& notification) {
    // A payload that recordFromValue cannot turn into a record is ignored.
    if (const auto record = recordFromValue(notification.object))
        revealItemShouldPopOut(*record, true);
}

void FilesViewController::appWillEnterBackground() {
    ui::NavigationController* navigation = navigationController();
    // Alerts are released only when this screen is on top of its navigation stack.
    if (navigation && navigation->topViewController().get() == this) releaseAllAlerts();
}

}  // namespace corvanella
