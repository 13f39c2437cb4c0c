/*
 * Turns download items into the dictionaries of the download list and back. downloadListEntry
 * builds one entry per item. readDownloadList reads the stored array, builds each item with
 * itemFromEntry and lets statusOfEntry choose the status it comes back with, so no transfer is
 * recorded as running after a restart. Entries that are not dictionaries are skipped, and so are
 * unfinished ones without an address.
 */
#include "downloads/DownloadList.h"

#include "core/filestore/FileItem.h"
#include "core/filestore/FileManager.h"
#include "downloads/DownloadFiles.h"
#include "downloads/DownloadItem.h"
#include "platform/foundation/StoredList.h"

namespace corvanella {

namespace fnd = platform::fnd;

namespace {

// An entry without a status says nothing about a transfer: it is shown as failed, with its file
// kept, and waits for the user rather than being resumed at launch.
DownloadStatus statusOfEntry(const fnd::Value& entry, float progress) {
    // Progress decides first: an entry at 1 or more is Completed, whatever status it stored.
    if (progress >= 1) return DownloadStatus::Completed;
    const fnd::Value& stored = entry["downloadStatus"];
    if (!stored.isNumber()) return DownloadStatus::Failed;
    const auto status = static_cast<DownloadStatus>(stored.integerValue());
    // Any status that isTransferUnderWay accepts becomes Paused, because the transfer it describes
    // ended with the last run; every other status is kept as stored.
    return isTransferUnderWay(status) ? DownloadStatus::Paused : status;
}

std::shared_ptr<DownloadItem> itemFromEntry(const fnd::Value& entry) {
    auto item = std::make_shared<DownloadItem>();
    FileItem& file = *item->fileItem();
    file.setName(entry["fileName"].stringValue());
    // The list is the engine's own record: a temporary name in it is one a transfer made.
    item->setMadeTemporaryFile(hasTemporaryDownloadExtension(file.name()));
    // The folder is set only when the entry holds a string under folderPath; otherwise it is left
    // unset here.
    if (const auto* folder = entry["folderPath"].string()) file.setFolderPath(*folder);
    file.setType(static_cast<std::int32_t>(entry["fileType"].integerValue()));
    item->setCanResumeFlag(entry["canResumeFlag"].boolValue());
    item->setUrlString(entry["urlString"].stringValue());
    item->setCurrentBytes(entry["currentBytes"].integerValue());
    item->setTotalBytes(entry["totalBytes"].integerValue());
    item->setProgress(static_cast<float>(entry["progress"].doubleValue()));
    item->setErrorID(static_cast<std::int16_t>(entry["errorID"].integerValue()));
    item->setIsCloudDownloadaValue(entry["isCloudDownload"].boolValue());

    // The status is set last because it depends on the progress read just above.
    item->setDownloadStatusValue(statusOfEntry(entry, item->progress()));
    return item;
}

}  // namespace

std::string downloadListPath() {
    return FileManager::getSettingsFolderPath() + "/downloads.plist";
}

fnd::Value::Dictionary downloadListEntry(const DownloadItem& item) {
    const FileItem& file = *item.fileItem();
    // Only Downloading is rewritten here. Other under-way statuses are stored as they are and
    // become Paused when statusOfEntry reads them back.
    const DownloadStatus status = item.downloadStatus() == DownloadStatus::Downloading
                                      ? DownloadStatus::Paused
                                      : item.downloadStatus();
    fnd::Value::Dictionary entry{
        {"fileName", file.name()},
        {"fileType", file.type()},
        {"canResumeFlag", item.canResumeFlag()},
        {"urlString", item.urlString()},
        {"currentBytes", static_cast<long long>(item.currentBytes())},
        {"totalBytes", static_cast<long long>(item.totalBytes())},
        {"progress", static_cast<double>(item.progress())},
        {"downloadStatus", static_cast<int>(status)},
        {"errorID", static_cast<int>(item.errorID())},
        {"isCloudDownload", item.isCloudDownload()},
    };
    // folderPath is written only when the file has one, and reading back leaves the folder unset
    // when the key is absent.
    if (file.folderPath()) entry.emplace("folderPath", *file.folderPath());
    return entry;
}

std::optional<std::vector<std::shared_ptr<DownloadItem>>> readDownloadList(
    const std::string& path) {
    const auto array = fnd::readStoredArray(path);
    if (!array) return std::nullopt;
    std::vector<std::shared_ptr<DownloadItem>> items;
    for (const fnd::Value& entry : *array) {
        // A non-dictionary entry is skipped instead of failing the whole list.
        if (!entry.isDictionary()) continue;
        auto item = itemFromEntry(entry);
        // Without an address nothing can be fetched; a finished download needs none.
        if (item->urlString().empty() && item->downloadStatus() != DownloadStatus::Completed)
            continue;
        items.push_back(std::move(item));
    }
    return items;
}

}  // namespace corvanella
