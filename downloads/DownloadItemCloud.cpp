// The download engine's side of a cloud item: the cloud storage client's download operation
// fills the item's temporary file and reports through the item's cloud reports on the main
// thread.

#include "core/filestore/FileItem.h"
#include "downloads/DownloadFiles.h"
#include "downloads/DownloadItem.h"
#include "platform/cloud/CloudDownloadOperation.h"
#include "platform/cloud/CloudError.h"
#include "platform/cloud/CloudFileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace svc = platform::services;

void DownloadItem::startCloudTransfer(bool continuesFile) {
    // Each handler holds only a weak pointer, so an operation never keeps its item alive. Reports
    // for an item that is already destroyed are dropped.
    const std::weak_ptr<DownloadItem> weak = weak_from_this();
    const auto remote = fnd::URL::fromString(urlString_);
    const auto local = downloadFilePath(*fileItem_);
    // A URL that cannot be parsed, or a file outside Documents, fails without starting an
    // operation, and downloadOperation_ is left unchanged.
    if (!remote || !local) {
        // Reported from the run loop, as the client reports its failures.
        fnd::RunLoop::main().post([weak] {
            if (const auto item = weak.lock())
                item->cloudDownloadDidFail(svc::cloudClientError("The file cannot be addressed."));
        });
        return;
    }
    // The success handler logs the path and the metadata's name and size before reporting.
    downloadOperation_ = svc::CloudFileManager::sharedManager().downloadOperationFromURLToLocalPath(
        *remote, *local,
        [weak](const std::string& path, std::shared_ptr<svc::CloudItemMetadata> metadata) {
            fnd::logLine("success: " + path + "; metadata = " +
                         (metadata ? metadata->filename() + " (" +
                                         std::to_string(metadata->size()) + " bytes)"
                                   : std::string("none")));
            if (const auto item = weak.lock()) item->cloudDownloadDidFinish();
        },
        [weak](const fnd::Error& error) {
            if (const auto item = weak.lock()) item->cloudDownloadDidFail(error);
        });
    downloadOperation_->setDownloadProgressHandler(
        [weak](std::int64_t, std::int64_t totalRead, std::int64_t totalExpected) {
            if (const auto item = weak.lock())
                item->cloudDownloadDidProgress(totalRead, totalExpected);
        });
    // With true, the client continues after the bytes the local file already holds.
    downloadOperation_->setResumesFromLocalFile(continuesFile);
    svc::CloudFileManager::sharedManager().enqueueOperation(downloadOperation_);
}

void DownloadItem::cancelCloudTransfer() {
    // Absent or finished operations are left alone, so calling this twice is harmless.
    if (downloadOperation_ && !downloadOperation_->isFinished()) downloadOperation_->cancel();
}

}  // namespace corvanella
