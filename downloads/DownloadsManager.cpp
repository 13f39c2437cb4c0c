/*
 * Keeps the ordered list of download items and drives each of them from the main thread. New items
 * are appended, and refreshDownloadQueue walks the list in order, starting or resuming waiting
 * items until the limit's slots are taken. Transfers report back through the downloadStarted,
 * downloadCompleted and downloadFailed methods, which rename the finished file, tell the user and
 * refill the queue. canSavePlistFlag_ marks the list as changed: savePlistsToDisk writes only
 * while it is set, and two schedulers batch those saves on the main run loop. Saved pages and
 * images enter the list directly as completed items.
 */
#include "downloads/DownloadsManager.h"

#include <cerrno>

#include "core/filestore/FileItem.h"
#include "core/filestore/FileManager.h"
#include "core/filestore/FreeNameWrite.h"
#include "core/settings/SettingsManager.h"
#include "core/util/UtilitiesManager.h"
#include "core/views/VLActivityIndicator.h"
#include "downloads/DownloadFiles.h"
#include "downloads/DownloadItem.h"
#include "downloads/DownloadList.h"
#include "downloads/DownloadNotices.h"
#include "downloads/DownloadsViewController.h"
#include "downloads/MP3Title.h"
#include "downloads/URLCacheConnection.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageContext.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TabBarItem.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

namespace {

constexpr std::int32_t kMP3FileType = 7;
constexpr const char* kDataEncodedImageName = "Data Encoded Image";
constexpr double kNoticeSeconds = 2.0;
constexpr double kSavedFileNoticeDelay = 0.5;
constexpr const char* kSaveWhileBytesFlow = "savePlistsToDiskWhileBytesFlow";
constexpr const char* kSaveSoon = "savePlistsToDiskSoon";

std::int64_t simultaneousDownloadsLimit() {
    const std::int64_t limit =
        fnd::UserDefaults::standardUserDefaults().integerForKey("kSimDownloadsKey");
    // A value of zero or below gives 99999.
    return limit > 0 ? limit : 99999;
}

bool userDefault(const char* key) {
    return fnd::UserDefaults::standardUserDefaults().boolForKey(key);
}

std::string fixedAddress(const std::string& url) {
    // When the address cannot be repaired, the original string is used unchanged.
    return UtilitiesManager::fixAndEscapeURLByReplacingRFC3875PercentEscapes(url).value_or(url);
}

}  // namespace

DownloadsManager& DownloadsManager::sharedManager() {
    // Never destroyed: its transfers must not be torn down after the network thread at exit.
    static DownloadsManager* const manager = [] {
        auto* made = new DownloadsManager;
        fnd::RunLoop& loop = fnd::RunLoop::main();
        if (loop.isMainThread()) {
            made->setup();
        } else {
            // Off the main thread, set-up is posted, so the caller gets the manager before its
            // list is read and its downloads are resumed.
            loop.post([made] { made->setup(); });
        }
        return made;
    }();
    return *manager;
}

void DownloadsManager::setup() {
    fnd::NotificationCenter::defaultCenter().addObserver(
        this, "UpdateSimDownloads", [this](const fnd::Notification&) { refreshDownloadQueue(); });
    downloadItemsArray_.clear();
    loadPlistsFromDisk();
    // Resuming needs the Paused items that loadPlistsFromDisk has just put in the list, so this
    // order is required.
    resumeAllDownloads();
}

// ---- The list file ---------------------------------------------------------------------------

void DownloadsManager::savePlistsToDisk() {
    if (!canSavePlistFlag_) return;
    // The flag is cleared before writing, so later calls with no change in between write nothing.
    canSavePlistFlag_ = false;
    fnd::Value::Array entries;
    entries.reserve(downloadItemsArray_.size());
    for (const ItemRef& item : downloadItemsArray_) entries.emplace_back(downloadListEntry(*item));
    const auto error =
        fnd::writePropertyListToFile(downloadListPath(), fnd::Value(std::move(entries)));
    if (error) {
        fnd::logLine("Unable to write the download list: " + error->localizedDescription);
        // The next save tries again; the old file stays meanwhile.
        canSavePlistFlag_ = true;
    }
    saveFailureNotice_.written(error);
}

void DownloadsManager::savePlistsToDiskWhileBytesFlow() {
    canSavePlistFlag_ = true;
    auto& loop = fnd::RunLoop::main();
    // At most one delayed save with this key is pending. Further bytes only mark the list as
    // changed, and the pending save writes everything at once.
    if (loop.hasPendingPerformRequest(this, kSaveWhileBytesFlow)) return;
    loop.performAfterDelay(this, kSaveWhileBytesFlow, kProgressSaveInterval,
                           [this] { savePlistsToDisk(); });
}

void DownloadsManager::savePlistsToDiskSoon() {
    canSavePlistFlag_ = true;
    auto& loop = fnd::RunLoop::main();
    if (loop.hasPendingPerformRequest(this, kSaveSoon)) return;
    // A zero delay still runs later on the run loop, after the work already queued, so several
    // status changes share one write.
    loop.performAfterDelay(this, kSaveSoon, 0, [this] { savePlistsToDisk(); });
}

void DownloadsManager::loadPlistsFromDisk() {
    // An unreadable or missing file leaves the list as it was; at launch that is the empty list
    // setup cleared.
    if (auto items = readDownloadList(downloadListPath())) downloadItemsArray_ = std::move(*items);
}

// ---- Adding ------------------------------------------------------------------------------------

void DownloadsManager::addDownLoadItem(const ItemRef& item) {
    // The item is appended at the end, so it is served after every item already listed.
    downloadItemsArray_.push_back(item);
    refreshDownloadQueue();
    refreshDownloadTabBadges();
    fnd::NotificationCenter::defaultCenter().postNotificationName("RefreshDownloadsViewController");
}

void DownloadsManager::addDownLoadItemToQueue(const ItemRef& item) {
    addDownLoadItem(item);
}

void DownloadsManager::startDownLoadForDownloadItem(const ItemRef& item) {
    item->setUrlString(fixedAddress(item->urlString()));
    // While no Downloads screen is set this delegate is empty; setDownloadsViewController fills it
    // in later.
    item->setDownloadDelegate(screenDelegate());
    item->setDownloadStatusValue(DownloadStatus::WaitingToStart);
    addDownLoadItemToQueue(item);
}

void DownloadsManager::startCloudDownLoadForDownloadItem(const ItemRef& item) {
    item->setDownloadDelegate(screenDelegate());
    item->setIsCloudDownloadaValue(true);
    item->setDownloadStatusValue(DownloadStatus::WaitingToStart);
    addDownLoadItemToQueue(item);
}

void DownloadsManager::stopDownloading(const std::string& url) {
    const auto item = std::make_shared<DownloadItem>();
    item->setUrlString(fixedAddress(url));
    item->fileItem()->setName(fnd::lastPathComponent(item->urlString()));
    item->fileItem()->setFolderPath("");
    item->setDownloadDelegate(screenDelegate());
    item->setDownloadStatusValue(DownloadStatus::WaitingToStart);
    addDownLoadItemToQueue(item);
}

void DownloadsManager::removeDownloadItem(const ItemRef& item) {
    // Removes every entry holding this same pointer. The transfer, the queue and the list file are
    // not touched here.
    std::erase(downloadItemsArray_, item);
}

void DownloadsManager::removeAllDownloadItems() {
    downloadItemsArray_.clear();
}

// ---- Single downloads ----------------------------------------------------------------------

void DownloadsManager::restartDownloadForDownloadItem(const ItemRef& item) {
    item->setDownloadStatusValue(DownloadStatus::WaitingToStart);
    refreshDownloadQueue();
}

void DownloadsManager::resumeDownloadForDownloadItem(const ItemRef& item) {
    item->setDownloadStatusValue(DownloadStatus::WaitingToResume);
    refreshDownloadQueue();
}

void DownloadsManager::pauseDownloadForDownloadItem(const ItemRef& item) {
    item->pauseDownload();
    refreshDownloadQueue();
}

void DownloadsManager::stopDownloadForDownloadItem(const ItemRef& item) {
    item->stopDownload();
    refreshDownloadQueue();
}

void DownloadsManager::pauseAllDownloads() {
    canSavePlistFlag_ = true;
    // Works on a copy of the list, as refreshDownloadQueue does, so that changes made to the list
    // while pausing do not disturb the loop.
    for (const ItemRef& item : std::vector(downloadItemsArray_)) item->pauseDownload();
}

void DownloadsManager::stopAllDownloads() {
    canSavePlistFlag_ = true;
    for (const ItemRef& item : std::vector(downloadItemsArray_)) item->stopDownload();
}

void DownloadsManager::pauseAllActiveDownloads() {
    canSavePlistFlag_ = true;
    for (const ItemRef& item : std::vector(downloadItemsArray_)) {
        // Only items receiving data are paused; waiting or already paused items keep their status
        // for the saved list.
        if (item->downloadStatus() == DownloadStatus::Downloading) item->pauseDownload();
    }
}

// ---- Queue -------------------------------------------------------------------------------------

void DownloadsManager::resumeAllDownloads() {
    const std::int64_t limit = simultaneousDownloadsLimit();
    std::int64_t resumed = 0;
    for (const ItemRef& item : std::vector(downloadItemsArray_)) {
        // Only Paused items are handled here. After loading, this includes every unfinished
        // transfer that was under way when the list was saved.
        if (item->downloadStatus() != DownloadStatus::Paused) continue;
        canSavePlistFlag_ = true;
        if (resumed < limit) {
            item->setDownloadDelegate(screenDelegate());
            item->resumeDownload();
            ++resumed;
        } else {
            // Past the limit an item is marked WaitingToResume, so a later refreshDownloadQueue
            // resumes it when a slot frees. With a limit of 2 and three paused items, the first
            // two resume and the third waits.
            item->waitInQueue();
            item->setDownloadStatusValue(DownloadStatus::WaitingToResume);
        }
    }
    refreshDownloadTabBadges();
}

void DownloadsManager::refreshDownloadQueue() {
    canSavePlistFlag_ = true;
    const std::int64_t limit = simultaneousDownloadsLimit();
    std::int64_t taken = 0;
    // A copy: starting an item tells its delegate, which may change the list.
    for (const ItemRef& item : std::vector(downloadItemsArray_)) {
        const DownloadStatus status = item->downloadStatus();
        // Once the limit is reached, transfers further down are sent back to wait and waiting
        // items stay as they are. With a limit of 2 and three transfers under way, the first two
        // keep their slots and the third is made to wait.
        if (taken >= limit) {
            if (isTransferUnderWay(status)) item->waitInQueue();
            continue;
        }
        if (isTransferUnderWay(status)) {
            // A transfer already under way counts against the limit without being touched.
            ++taken;
        } else if (status == DownloadStatus::WaitingToStart) {
            item->setDownloadDelegate(screenDelegate());
            item->startDownload();
            ++taken;
        } else if (status == DownloadStatus::WaitingToResume) {
            item->setDownloadDelegate(screenDelegate());
            item->resumeDownload();
            ++taken;
        }
    }
    refreshDownloadTabBadges();
}

int DownloadsManager::refreshDownloadTabBadges() {
    int downloading = 0;
    int active = 0;
    // The tab badge counts every transfer under way and is cleared at zero. The icon badge and
    // isDownloadingInProgress count only items receiving data.
    for (const ItemRef& item : downloadItemsArray_) {
        const DownloadStatus status = item->downloadStatus();
        if (status == DownloadStatus::Downloading) ++downloading;
        if (isTransferUnderWay(status)) ++active;
    }
    if (downloadsViewController_) {
        if (ui::NavigationController* navigation =
                downloadsViewController_->navigationController()) {
            navigation->tabBarItem()->setBadgeValue(
                active > 0 ? std::optional(fnd::formatString("%d", {active})) : std::nullopt);
        }
    }
    ui::Application::sharedApplication().setApplicationIconBadgeNumber(downloading);
    isDownloadingInProgress_.store(downloading > 0);
    return downloading;
}

void DownloadsManager::setDownloadsViewController(
    std::shared_ptr<DownloadsViewController> controller) {
    downloadsViewController_ = std::move(controller);
    // A null controller is stored and nothing else changes; items keep the delegates they had.
    if (!downloadsViewController_) return;
    const auto screen = screenDelegate();
    for (const ItemRef& item : downloadItemsArray_) {
        if (!item->downloadDelegate()) item->setDownloadDelegate(screen);
        // Only missing delegates are filled in, so a delegate set elsewhere is never replaced.
        if (const auto& transfer = item->connection(); transfer && !transfer->delegate())
            transfer->setDelegate(screen);
    }
}

std::weak_ptr<URLCacheConnectionDelegate> DownloadsManager::screenDelegate() const {
    // This is empty while no controller is set; the cast relies on DownloadsViewController being a
    // URLCacheConnectionDelegate.
    return std::static_pointer_cast<URLCacheConnectionDelegate>(downloadsViewController_);
}

// ---- What transfers report -------------------------------------------------------------------

void DownloadsManager::downloadStartedForDownloadItem(const ItemRef& item) {
    // The started notice is shown only when the kDownloadNotKey setting is on.
    if (!userDefault("kDownloadNotKey")) return;
    const FileItem& file = *item->fileItem();
    showActivityNotice("Started", fnd::stringByDeletingPathExtension(file.name()), file.type(), 0);
}

void DownloadsManager::downloadCompletedForDownloadItem(const ItemRef& item) {
    // The file is renamed first, so the saved list and the completion notice carry the final name.
    finishWithFinalName(*item);
    // Downloads that end together are written to the list once.
    savePlistsToDiskSoon();
    refreshDownloadTabBadges();
    if (userDefault("kDownloadNotKey")) tellUserOfCompletion(*item);
    // Refreshing last lets the slot this download freed go to the next waiting item.
    refreshDownloadQueue();
}

void DownloadsManager::downloadFailedForDownloadItem(const ItemRef&) {
    refreshDownloadQueue();
}

// The temporary extension goes (and an MP3 may take its title as its name): a file of the final
// name that appeared meanwhile is never replaced, the download keeps its temporary name then.
void DownloadsManager::finishWithFinalName(DownloadItem& item) {
    FileItem& file = *item.fileItem();
    const auto folder = downloadFolderPath(file);
    const auto path = downloadFilePath(file);
    if (!folder || !path) return;
    std::string title;
    if (file.type() == kMP3FileType && userDefault("kAutoRenameKey")) {
        // The title is read only for MP3 files with the kAutoRenameKey setting on. An empty title
        // falls back to the plain final name.
        if (const auto tag = readMP3Title(*path)) title = fileNameFromMP3Title(*tag);
    }
    // A name that already lacks the temporary extension is left as it is, title or not.
    if (!hasTemporaryDownloadExtension(file.name())) return;
    const std::string finalName =
        title.empty() ? downloadFileName(nameWithoutTemporaryDownloadExtension(file.name()))
                      : FileManager::getValidFileNameForFileNamePath(title + ".mp3", *folder);
    const auto target = FileManager::pathInFolder(*folder, finalName);
    fnd::Error error;
    // On any failure the file keeps its temporary name and the item is not changed.
    if (!target || !fnd::FileManager::moveItemAtPath(*path, *target, &error)) {
        fnd::logLine("Unable to rename file: " + error.localizedDescription);
        return;
    }
    const std::string oldName = file.name();
    file.setName(finalName);
    postFileModified(file, oldName);
}

void DownloadsManager::tellUserOfCompletion(const DownloadItem& item) {
    const FileItem& file = *item.fileItem();
    // In the foreground the activity indicator shows the notice at once; a local notification is
    // used only in the background.
    if (!isApplicationInBackground()) {
        showActivityNotice("Completed", file.name(), file.type(), 0);
        return;
    }
    // Remote option 8 keeps completion notices out of the notification centre.
    if (SettingsManager::logevent(8)) return;
    presentDownloadNotification(
        ui::localizedString("Download completed for ") + "\"" + file.name() + "\"",
        {{"name", file.name()}, {"folderPath", file.folderPath().value_or("")}});
}

// The activity indicator shows the message with the name and the icon of the file's type for
// 2 s, `delay` from now.
void DownloadsManager::showActivityNotice(const std::string& message, const std::string& name,
                                          std::int32_t fileType, double delay) {
    const auto indicator = VLActivityIndicator::currentIndicator();
    // The indicator is filled in at once even when showing is delayed; the lambda keeps it alive
    // until then.
    indicator->setCenterMessage(ui::localizedString(message));
    indicator->setSubMessage(name);
    indicator->setFileIconImage(FileManager::sharedInstance().getIconImageForFileType(fileType));
    const auto show = [indicator] {
        indicator->show();
        indicator->hideAfterDelay(kNoticeSeconds);
    };
    if (delay <= 0) {
        show();
    } else {
        fnd::RunLoop::main().performAfterDelay(this, "showActivityNotice", delay, show);
    }
}

// ---- Saved pages and images ----------------------------------------------------------------

void DownloadsManager::saveWebPageWithData(const std::string& url, const fnd::Value::Data& data) {
    const std::string address = fixedAddress(url);
    std::string base = downloadFileName(fnd::lastPathComponent(address));
    // Everything from the first '?' is cut, so 'page?id=3' becomes 'page'. A '?' at position 0 is
    // kept, which leaves the name non-empty.
    if (const auto query = base.find('?'); query != std::string::npos && query > 0)
        base.resize(query);
    const auto saved =
        writeFileUnderFreeName(FileManager::getDocumentsFolderPath(), base + ".webarchive",
                               std::span(data.data(), data.size()));
    if (const auto* error = std::get_if<fnd::Error>(&saved)) {
        showDownloadFailureAlert(*error);
        return;
    }
    const std::string& name = std::get<std::string>(saved);
    const auto item = std::make_shared<DownloadItem>();
    item->setUrlString(address);
    item->fileItem()->setName(name);
    // An empty folder path stands for the Documents folder the page was just written to.
    item->fileItem()->setFolderPath("");
    item->fileItem()->setType(FileManager::getFileTypeForExtension(fnd::pathExtension(name)));
    item->setDownloadDelegate(screenDelegate());
    addSavedFile(item);
}

void DownloadsManager::saveImageWithDownloadItem(const std::shared_ptr<ui::Image>& image,
                                                 const ItemRef& item) {
    FileItem& file = *item->fileItem();
    file.setName(downloadFileName(file.name()));
    // A name that is empty or the data-encoded placeholder becomes image.jpeg, which matches the
    // JPEG bytes written.
    if (file.name().empty() || file.name() == kDataEncodedImageName) file.setName("image.jpeg");
    const auto folder = downloadFolderPath(file);
    if (!folder) {
        showDownloadFailureAlert(fnd::Error::posix(EACCES, "The folder lies outside Documents."));
        return;
    }
    // A null image and an image that cannot be encoded both give empty bytes, and both lead to the
    // same EINVAL alert.
    const auto bytes = image ? ui::jpegRepresentation(*image, 1.0) : std::vector<std::uint8_t>();
    if (bytes.empty()) {
        showDownloadFailureAlert(fnd::Error::posix(EINVAL, "The image cannot be stored as JPEG."));
        return;
    }
    const auto saved =
        writeFileUnderFreeName(*folder, file.name(), std::span(bytes.data(), bytes.size()));
    if (const auto* error = std::get_if<fnd::Error>(&saved)) {
        showDownloadFailureAlert(*error);
        return;
    }
    file.setName(std::get<std::string>(saved));
    file.setType(FileManager::getFileTypeForExtension(fnd::pathExtension(file.name())));
    addSavedFile(item);
}

void DownloadsManager::addSavedFile(const ItemRef& item) {
    std::int64_t size = 0;
    if (const auto path = downloadFilePath(*item->fileItem()))
        size = regularFileSize(*path).value_or(0);
    item->setCurrentBytes(size);
    item->setTotalBytes(size);
    item->updateProgress();
    item->setDownloadStatusValue(DownloadStatus::Completed);
    postFileAdded(*item->fileItem());
    showActivityNotice("Completed", item->fileItem()->name(), item->fileItem()->type(),
                       kSavedFileNoticeDelay);
    // The item is added as Completed, so the refreshDownloadQueue inside addDownLoadItem does not
    // start it.
    addDownLoadItem(item);
    // Set last, after addDownLoadItem, so the next save writes the new item; no save is scheduled
    // here.
    canSavePlistFlag_ = true;
}

}  // namespace corvanella
