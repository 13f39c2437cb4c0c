#pragma once
// The HTTP transfer of one download: a GET over the platform's URL connection (asking only for
// the missing bytes when it resumes) into "<name>.download" in the item's folder, written
// through a 512 KiB buffer, with the item's byte counts, progress and rate kept up to date.
//
// Life of a transfer: made by its item (start, or resume without one) or by the browser's probe
// and owned by the item. Request → response (the file is named and created, or the partial
// file reopened) → data (buffered, written in pieces just over 512 KiB; the download list is
// saved every few seconds while bytes flow) → finish (the manager renames the file) or failure.
// Pause, stop, wait and an error stop end the request early. A rate timer ticks every second while
// data flows.
//
// Resuming continues only what the server proves to continue: a 206 whose range starts at the
// bytes on disk is appended; a 200 starts the file over; a 416 for exactly the bytes on disk
// completes it; anything else fails and keeps the partial file. A partial file that vanished
// is downloaded again from the start. A transfer completes only when the bytes on disk are the
// total the server announced: a body that ends short (a 206 for a part of the file) is
// followed by a request for the rest, as long as each answer brings bytes. Writing stops at
// the disk's free-space reserve (DiskReserve.h): the transfer fails and keeps its partial file.
//
// Main thread only: requests are made there, so callbacks and timer ticks arrive there. The
// body goes into the file on the network thread (DownloadBody.h), so that its bytes never wait
// for the main loop; only counts, writes and failures come to the main thread. Before the main
// thread touches the file itself (pause, stop, failure, the end, a resume) it takes the body
// back, which waits for a write under way.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "downloads/DownloadBody.h"
#include "platform/foundation/URLConnection.h"
#include "platform/foundation/URLRequest.h"
#include "platform/foundation/URLResponse.h"

namespace platform::fnd {
class Timer;
}

namespace corvanella {

class DownloadItem;
class FileItem;
class URLCacheConnection;

// Told about one download. Every message is optional; a cloud transfer sends them with no
// connection.
class URLCacheConnectionDelegate {
  public:
    virtual ~URLCacheConnectionDelegate() = default;
    // First, on every response; false cancels the transfer. A delegate without an answer of its
    // own refuses (a transfer without any delegate goes on).
    virtual bool URLCacheConnectionConnectionDidReceiveResponse(URLCacheConnection&,
                                                                platform::fnd::URLConnection&,
                                                                const platform::fnd::URLResponse&) {
        return false;
    }
    // Anything shown about the item changed (counts, rate, status).
    virtual void connectionShowDataWithDownloadItem(URLCacheConnection*,
                                                    const std::shared_ptr<DownloadItem>&) {}
    // A new file was made for the item: its name and type are known.
    virtual void connectionAcceptedDidReceiveResponseWithDownloadItem(
        URLCacheConnection*, const platform::fnd::URLResponse*,
        const std::shared_ptr<DownloadItem>&) {}
    virtual void connectionDidFailWithDownloadItem(URLCacheConnection*,
                                                   const std::shared_ptr<DownloadItem>&) {}
    virtual void connectionDidFinishWithDownloadItem(URLCacheConnection*,
                                                     const std::shared_ptr<DownloadItem>&) {}
};

class URLCacheConnection : public std::enable_shared_from_this<URLCacheConnection>,
                           private platform::fnd::URLConnectionDelegate {
    struct PrivateTag {};

  public:
    // Bytes held before they are written to the file: a buffer of more than this is written.
    static constexpr std::size_t kWriteThreshold = 524288;
    static constexpr double kRequestTimeout = 60.0;
    // Timer ticks after which the rate's window starts again.
    static constexpr int kRateWindowTicks = 900;
    // A window shorter than this tells no rate: the first data, microseconds after the
    // response, would give a wild one.
    static constexpr double kLeastRateInterval = 0.5;

    // The transfer of `item`: its delegate is the item's, and the request goes out at once.
    static std::shared_ptr<URLCacheConnection> initWithURLWithDownloadItem(
        const std::string& url, const std::shared_ptr<DownloadItem>& item);
    // The browser's probe for a caught movie: `request` goes out with an empty "Referer"; with
    // no item, the delegate decides on the response (and may tie an item to the transfer).
    static std::shared_ptr<URLCacheConnection> initWithRequestDelegateWithDownloadItem(
        platform::fnd::URLRequest request, std::weak_ptr<URLCacheConnectionDelegate> delegate,
        const std::shared_ptr<DownloadItem>& item);

    explicit URLCacheConnection(PrivateTag) {}
    ~URLCacheConnection() override;
    URLCacheConnection(const URLCacheConnection&) = delete;
    URLCacheConnection& operator=(const URLCacheConnection&) = delete;

    // Despite its name, builds and sends the request for `url`.
    void stopDownloading(const std::string& url);
    void startDownloadWithRequest(platform::fnd::URLRequest request);

    void resumeDownload();
    void pauseDownload();
    void waitInQueue();
    void stopDownload();
    void stopDownloadBecauseOfError();
    void notifyUserOfErrorIfInBackground();
    void calculateDownloadRate();

    std::shared_ptr<URLCacheConnectionDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<URLCacheConnectionDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    std::shared_ptr<DownloadItem> downloadItem() const { return downloadItem_.lock(); }
    void setDownloadItem(std::weak_ptr<DownloadItem> item) { downloadItem_ = std::move(item); }
    // The running request; none after pause, stop, an error stop or a refused response.
    const std::shared_ptr<platform::fnd::URLConnection>& connection() const { return connection_; }
    // Bytes received and not yet written to the file, as last told.
    std::int64_t receivedDataLength() const { return receivedDataLength_; }

  private:
    // The platform connection's callbacks.
    void connectionDidReceiveResponse(platform::fnd::URLConnection&,
                                      const platform::fnd::URLResponse&) override;
    void connectionDidReceiveData(platform::fnd::URLConnection&,
                                  std::span<const std::uint8_t> data) override;
    void connectionDidStoreData(platform::fnd::URLConnection&,
                                const platform::fnd::URLBodyProgress& progress) override;
    void connectionDidFinishLoading(platform::fnd::URLConnection&) override;
    void connectionDidFailWithError(platform::fnd::URLConnection&,
                                    const platform::fnd::Error&) override;

    // The steps, in the order a transfer meets them.
    void sendRequest(platform::fnd::URLRequest request);
    bool takeResponse(DownloadItem& item, const platform::fnd::URLResponse& response);
    bool createNewFile(DownloadItem& item, const platform::fnd::URLResponse& response);
    bool continuePartialFile(DownloadItem& item, const platform::fnd::URLResponse& response);
    bool startPartialFileOver(DownloadItem& item, const platform::fnd::URLResponse& response);
    void startBody(DownloadItem& item);
    void takeStoredData(DownloadItem& item, const platform::fnd::URLBodyProgress& progress);
    void countReceived(DownloadItem& item, std::int64_t length);
    void computeRateAtFirstData(std::int64_t length);
    void finish(DownloadItem& item);
    void askForTheRest(DownloadItem& item);
    void fail(DownloadItem& item, const platform::fnd::Error& error);
    void failBecauseFileIsMissing();

    void cancelRequest();
    void stopRateTimer();
    void restartRateWindow();
    // Ends the body on the network thread: answers whether it found the file gone.
    bool takeBodyBack();
    // Writes what the body buffered.
    std::optional<platform::fnd::Error> writeReceivedData(DownloadItem& item);
    void dropReceivedData();
    void closeFile(DownloadItem& item);
    void showData(DownloadItem& item);
    void saveDownloadList();
    void reportException(const std::exception& exception);

    // The body while the request runs; what it buffered once taken back.
    std::shared_ptr<DownloadBody> body_;
    platform::fnd::Value::Data receivedData_;
    std::int64_t receivedDataLength_ = 0;
    std::shared_ptr<platform::fnd::URLConnection> connection_;
    std::weak_ptr<DownloadItem> downloadItem_;
    std::shared_ptr<platform::fnd::Timer> downloadRateTimer_;
    std::int64_t currentDataLenght_ = 0;
    bool canCheckFlag_ = false;
    int refresKBSIndex_ = 0;
    double startingTimeInterval_ = 0;  // run-loop clock
    std::weak_ptr<URLCacheConnectionDelegate> delegate_;

    // Set when the request goes out: the byte of the partial file it asks from (0 for the whole
    // body), and whether a partial file of this download exists to continue or start over.
    std::int64_t requestedOffset_ = 0;
    bool hasPartialFile_ = false;
    std::int64_t bytesOfThisRequest_ = 0;  // body bytes since the request went out
};

}  // namespace corvanella
