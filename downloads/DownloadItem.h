#pragma once
// One download: where it comes from, which file of the Documents store it fills, how far it got
// and in which state it is.
//
// Life of a download: a creator (the add-download dialog, the browser, the cloud folder list,
// the manager itself) makes a New record and hands it to DownloadsManager, which queues it
// (WaitingToStart) and starts it within the limit (Starting). The first answer of the server
// makes it Downloading; it ends Completed, Failed or Cancelled, or rests Paused, or waits in
// the queue to resume. The manager's list holds the only lasting reference; an item owns its
// transfer and its file record.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace platform::services {
class CloudDownloadOperation;
}

namespace corvanella {

class FileItem;
class URLCacheConnection;
class URLCacheConnectionDelegate;

// The numbers are kept in the download list file.
enum class DownloadStatus : int {
    Starting = 0,
    Downloading = 1,
    Restarting = 2,  // never set; a stored 2 counts as running
    Paused = 3,
    Resuming = 4,
    Cancelled = 5,
    Failed = 6,
    Completed = 7,
    WaitingToStart = 8,
    WaitingToResume = 9,
    New = 10,
};

// A transfer is under way (or asked for): the statuses that take a slot of the queue.
bool isTransferUnderWay(DownloadStatus status);

class DownloadItem : public platform::fnd::Object,
                     public std::enable_shared_from_this<DownloadItem> {
  public:
    DownloadItem();
    ~DownloadItem() override;

    void resetAllValuesToDefault();
    // Shares the other item's connection and file record; not the cloud start time.
    void replaceDataByDataFromItem(const DownloadItem& other);

    // The manager's five operations.
    void startDownload();
    void resumeDownload();
    void pauseDownload();
    void waitInQueue();
    void stopDownload();

    // What the cloud storage client's download operation reports for a cloud item.
    void cloudDownloadDidFinish();
    void cloudDownloadDidFail(const platform::fnd::Error& error);
    void cloudDownloadDidProgress(std::int64_t totalBytesRead, std::int64_t totalBytesExpected);

    const std::shared_ptr<URLCacheConnection>& connection() const { return connection_; }
    void setConnection(std::shared_ptr<URLCacheConnection> connection) {
        connection_ = std::move(connection);
    }
    const std::string& urlString() const { return urlString_; }
    void setUrlString(std::string url) { urlString_ = std::move(url); }
    const std::shared_ptr<FileItem>& fileItem() const { return fileItem_; }
    void setFileItem(std::shared_ptr<FileItem> item) { fileItem_ = std::move(item); }
    bool canResumeFlag() const { return canResumeFlag_; }
    void setCanResumeFlag(bool flag) { canResumeFlag_ = flag; }
    bool canNotOverRideFileNameFlag() const { return canNotOverRideFileNameFlag_; }
    void setCanNotOverRideFileNameFlag(bool flag) { canNotOverRideFileNameFlag_ = flag; }
    // The record's name is the temporary file a transfer of this download made (not a name its
    // creator gave, which may name a file of another): started again, the download fills it.
    // Not stored: a record read back from the list has it when its name is a temporary one.
    bool madeTemporaryFile() const { return madeTemporaryFile_; }
    void setMadeTemporaryFile(bool made) { madeTemporaryFile_ = made; }
    std::int64_t currentBytes() const { return currentBytes_; }
    void setCurrentBytes(std::int64_t bytes) { currentBytes_ = bytes; }
    std::int64_t totalBytes() const { return totalBytes_; }
    void setTotalBytes(std::int64_t bytes) { totalBytes_ = bytes; }
    float progress() const { return progress_; }
    void setProgress(float progress) { progress_ = progress; }
    float downloadRate() const { return downloadRate_; }
    void setDownloadRate(float rate) { downloadRate_ = rate; }
    DownloadStatus downloadStatus() const { return downloadStatus_; }
    void setDownloadStatusValue(DownloadStatus status) { downloadStatus_ = status; }
    int musicDBSongIndex() const { return musicDBSongIndex_; }
    void setMusicDBSongIndexValue(int index) { musicDBSongIndex_ = index; }
    std::int16_t errorID() const { return errorID_; }
    void setErrorID(std::int16_t id) { errorID_ = id; }
    std::shared_ptr<URLCacheConnectionDelegate> downloadDelegate() const {
        return downloadDelegate_.lock();
    }
    void setDownloadDelegate(std::weak_ptr<URLCacheConnectionDelegate> delegate) {
        downloadDelegate_ = std::move(delegate);
    }
    bool isCloudDownload() const { return isCloudDownload_; }
    void setIsCloudDownloadaValue(bool flag) { isCloudDownload_ = flag; }
    // The cloud storage client's running (or last) transfer of a cloud item.
    const std::shared_ptr<platform::services::CloudDownloadOperation>& downloadOperation() const {
        return downloadOperation_;
    }

    // currentBytes / totalBytes, 0 while the total is unknown.
    void updateProgress();

  private:
    void startHTTPTransfer();
    // The cloud client's transfer of urlString into the file; it continues the file's bytes
    // when `continuesFile`, else starts it over.
    void startCloudTransfer(bool continuesFile);
    void cancelCloudTransfer();
    void showData();

    std::shared_ptr<URLCacheConnection> connection_;
    std::string urlString_;
    std::shared_ptr<FileItem> fileItem_;
    bool canResumeFlag_ = false;
    bool canNotOverRideFileNameFlag_ = false;
    bool madeTemporaryFile_ = false;
    std::int64_t currentBytes_ = -1;
    std::int64_t totalBytes_ = -1;
    float progress_ = 0;
    float downloadRate_ = 0;
    DownloadStatus downloadStatus_ = DownloadStatus::New;
    int musicDBSongIndex_ = -1;
    std::int16_t errorID_ = 0;
    std::weak_ptr<URLCacheConnectionDelegate> downloadDelegate_;
    double startTimeInterval_ = 0;  // run-loop clock, start of a cloud transfer's rate
    bool isCloudDownload_ = false;
    std::shared_ptr<platform::services::CloudDownloadOperation> downloadOperation_;
};

}  // namespace corvanella
