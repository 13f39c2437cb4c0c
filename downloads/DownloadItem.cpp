/*
 * Holds one download's state and routes DownloadsManager's five operations to one of two
 * transports. A cloud item goes through the cloud client's operation, and any other item goes
 * through a URLCacheConnection. When a connection exists, its own calls are left to change the
 * status. Without one, the item moves its status itself, so that the queue, which counts slots
 * through isTransferUnderWay, sees the change. Cloud reports set the status first, then tell the
 * manager and the weak delegate, and end with showData, so listeners read the new state.
 */
#include "downloads/DownloadItem.h"

#include "core/filestore/FileItem.h"
#include "downloads/DownloadFiles.h"
#include "downloads/DownloadNotices.h"
#include "downloads/DownloadsManager.h"
#include "downloads/URLCacheConnection.h"
#include "platform/cloud/CloudDownloadOperation.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

namespace corvanella {

namespace fnd = platform::fnd;

// Paused, waiting and finished statuses hold no queue slot.
bool isTransferUnderWay(DownloadStatus status) {
    return status == DownloadStatus::Starting || status == DownloadStatus::Downloading ||
           status == DownloadStatus::Restarting || status == DownloadStatus::Resuming;
}

DownloadItem::DownloadItem() {
    // The constructor and a later reset thus share one set of defaults.
    resetAllValuesToDefault();
}

DownloadItem::~DownloadItem() {
    // An item removed from the list takes its cloud transfer with it.
    cancelCloudTransfer();
}

void DownloadItem::resetAllValuesToDefault() {
    connection_.reset();
    urlString_.clear();
    // A fresh empty record rather than null, because callers such as the info screen dereference
    // fileItem() without checking it.
    fileItem_ = std::make_shared<FileItem>();
    canResumeFlag_ = false;
    canNotOverRideFileNameFlag_ = false;
    madeTemporaryFile_ = false;
    // -1 marks the byte counts as unknown.
    currentBytes_ = -1;
    totalBytes_ = -1;
    progress_ = 0;
    downloadRate_ = 0;
    downloadStatus_ = DownloadStatus::New;
    musicDBSongIndex_ = -1;
    errorID_ = 0;
    downloadDelegate_.reset();
    startTimeInterval_ = 0;
    isCloudDownload_ = false;
}

// Copies the shared pointers, so both items share one connection and one file record.
// downloadOperation_ is not copied, so each item keeps its own cloud operation.
void DownloadItem::replaceDataByDataFromItem(const DownloadItem& other) {
    downloadDelegate_ = other.downloadDelegate_;
    connection_ = other.connection_;
    urlString_ = other.urlString_;
    fileItem_ = other.fileItem_;
    progress_ = other.progress_;
    downloadRate_ = other.downloadRate_;
    canResumeFlag_ = other.canResumeFlag_;
    canNotOverRideFileNameFlag_ = other.canNotOverRideFileNameFlag_;
    madeTemporaryFile_ = other.madeTemporaryFile_;
    currentBytes_ = other.currentBytes_;
    totalBytes_ = other.totalBytes_;
    downloadStatus_ = other.downloadStatus_;
    musicDBSongIndex_ = other.musicDBSongIndex_;
    errorID_ = other.errorID_;
    isCloudDownload_ = other.isCloudDownload_;
}

void DownloadItem::updateProgress() {
    // Divides in double so that large 64-bit counts keep their precision. For example, 250 of 1000
    // gives 0.25, while a total of -1 or 0 gives 0.
    progress_ = totalBytes_ > 0
                    ? static_cast<float>(static_cast<double>(currentBytes_) / totalBytes_)
                    : 0.0f;
}

// ---- The manager's operations ---------------------------------------------------------------

void DownloadItem::startDownload() {
    // Cancels before starting, so two operations never fill the same file. The transfer starts
    // over rather than continuing.
    if (isCloudDownload_) {
        cancelCloudTransfer();
        showData();
        startCloudTransfer(false);
        // Set after the start call: an address failure is posted to the run loop, so it arrives
        // later and overwrites Starting with Failed.
        downloadStatus_ = DownloadStatus::Starting;
        return;
    }
    // The old transfer ends as cancelled; its file stays as it is.
    if (connection_) connection_->stopDownload();
    startHTTPTransfer();
    downloadStatus_ = DownloadStatus::Starting;
}

void DownloadItem::resumeDownload() {
    if (isCloudDownload_) {
        // A transfer of this run goes on by itself; one that ended with the previous run
        // continues after the bytes its file holds.
        if (!downloadOperation_ || downloadOperation_->isFinished()) startCloudTransfer(true);
        downloadStatus_ = DownloadStatus::Resuming;
        return;
    }
    // A live connection resumes itself, and the status is left to it.
    if (connection_) {
        connection_->resumeDownload();
        return;
    }
    // As after a restart of the application: the new transfer asks for the rest of the file.
    downloadStatus_ = DownloadStatus::Resuming;
    startHTTPTransfer();
}

void DownloadItem::pauseDownload() {
    // Cloud items have no pause here, and their status stays as it is.
    if (!isCloudDownload_ && connection_) connection_->pauseDownload();
}

void DownloadItem::waitInQueue() {
    if (connection_) {
        connection_->waitInQueue();
        return;
    }
    // A transfer that had received bytes waits to resume, while any other waits to start. For
    // example, a Failed item becomes WaitingToStart.
    const bool hadData =
        downloadStatus_ == DownloadStatus::Downloading || downloadStatus_ == DownloadStatus::Paused;
    downloadStatus_ = hadData ? DownloadStatus::WaitingToResume : DownloadStatus::WaitingToStart;
}

void DownloadItem::stopDownload() {
    if (isCloudDownload_) {
        cancelCloudTransfer();
        // Dropping the finished operation lets a later resumeDownload start a new transfer that
        // continues the file.
        downloadOperation_.reset();
        downloadStatus_ = DownloadStatus::Cancelled;
        showData();
        return;
    }
    if (connection_) {
        connection_->stopDownload();
        return;
    }
    // Paused or waiting without a transfer of this run: cancelled all the same, so that the
    // queue does not start it later.
    if (downloadStatus_ == DownloadStatus::Paused ||
        downloadStatus_ == DownloadStatus::WaitingToStart ||
        downloadStatus_ == DownloadStatus::WaitingToResume) {
        downloadStatus_ = DownloadStatus::Cancelled;
        // The counts are reset along with the status, so the list shows nothing received.
        currentBytes_ = 0;
        progress_ = 0;
        showData();
    }
}

void DownloadItem::startHTTPTransfer() {
    // Replaces any previous connection. The new one is given a shared pointer to this item.
    connection_ = URLCacheConnection::initWithURLWithDownloadItem(urlString_, shared_from_this());
}

// ---- A cloud transfer's reports -------------------------------------------------------------

void DownloadItem::cloudDownloadDidFinish() {
    // Keeps the item alive while the manager and delegate handle it, even if they drop it from the
    // list.
    const auto self = shared_from_this();
    downloadStatus_ = DownloadStatus::Completed;
    DownloadsManager::sharedManager().downloadCompletedForDownloadItem(self);
    if (const auto delegate = downloadDelegate()) {
        // Cloud transfers have no URLCacheConnection, so none is passed.
        delegate->connectionDidFinishWithDownloadItem(nullptr, self);
    }
    showData();
}

void DownloadItem::cloudDownloadDidFail(const fnd::Error& error) {
    // A transfer the engine cancelled itself (stop, restart) reports nothing.
    if (error.domain == fnd::Error::kURLErrorDomain && error.code == fnd::Error::kURLErrorCancelled)
        return;
    // The reason is told, as for a transfer of the engine's own.
    fnd::logLine("error: " + error.localizedDescription + " " + error.localizedFailureReason);
    showDownloadFailureAlert(error);
    const auto self = shared_from_this();
    downloadStatus_ = DownloadStatus::Failed;
    DownloadsManager::sharedManager().downloadFailedForDownloadItem(self);
    if (const auto delegate = downloadDelegate()) {
        delegate->connectionDidFailWithDownloadItem(nullptr, self);
    }
    showData();
}

void DownloadItem::cloudDownloadDidProgress(std::int64_t totalBytesRead,
                                            std::int64_t totalBytesExpected) {
    const auto self = shared_from_this();
    const double now = fnd::RunLoop::main().now();
    // The first report of a transfer makes it Downloading, announces the file and starts the rate
    // clock. Later reports average over that span. For example, 3,000,000 bytes read 6 s after the
    // first report gives 500,000 bytes/s.
    if (downloadStatus_ == DownloadStatus::Downloading) {
        // The average since the transfer's first progress.
        const double elapsed = now - startTimeInterval_;
        downloadRate_ = elapsed > 0 ? static_cast<float>(totalBytesRead / elapsed) : 0.0f;
    } else {
        downloadStatus_ = DownloadStatus::Downloading;
        DownloadsManager::sharedManager().downloadStartedForDownloadItem(self);
        postFileAdded(*fileItem_);
        if (const auto delegate = downloadDelegate()) {
            delegate->connectionAcceptedDidReceiveResponseWithDownloadItem(nullptr, nullptr, self);
        }
        startTimeInterval_ = now;
    }
    currentBytes_ = totalBytesRead;
    // A total that is unknown (0 or less) keeps the previously known one.
    if (totalBytesExpected > 0) totalBytes_ = totalBytesExpected;
    updateProgress();
    showData();
}

void DownloadItem::showData() {
    // Does nothing once the weak delegate is gone.
    if (const auto delegate = downloadDelegate()) {
        delegate->connectionShowDataWithDownloadItem(nullptr, shared_from_this());
    }
}

}  // namespace corvanella
