/*
 * Runs one download's HTTP transfer into a temporary file inside Documents, on the main run loop,
 * while a DownloadBody writes the body on the network thread. sendRequest builds the request,
 * adding a Range header when resuming from the bytes on disk. From the status code and
 * Content-Range, takeResponse then continues the partial file, starts it over, completes it, or
 * creates a new temporary file; startBody hands that file's handle to the body. The main thread
 * counts stored bytes, updates the rate and status, and notifies the delegate and
 * DownloadsManager. Each path ends in finish, askForTheRest or fail. takeBodyBack must run before
 * any write, drop or close, so that bytes the body buffered come back to the main thread and the
 * counts match the file.
 */
#include "downloads/URLCacheConnection.h"

#include <cerrno>
#include <charconv>
#include <utility>

#include "core/filestore/FileItem.h"
#include "core/filestore/FileManager.h"
#include "downloads/DownloadBody.h"
#include "downloads/DownloadFiles.h"
#include "downloads/DownloadItem.h"
#include "downloads/DownloadNotices.h"
#include "downloads/DownloadsManager.h"
#include "platform/foundation/FileHandle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/Localization.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

namespace {

// A Content-Range value: "bytes 100-199/1000", "bytes */1000" (416), "bytes 0-99/*".
struct ContentRange {
    // The first byte of the span; it is absent when the span is "*".
    std::optional<std::int64_t> first;
    // The full length; it is absent when it is "*".
    std::optional<std::int64_t> total;
};

std::optional<std::int64_t> parseCount(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be digits: "12a", "" and "-5" all give nullopt.
    if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

std::optional<ContentRange> parseContentRange(const std::optional<std::string>& header) {
    if (!header) return std::nullopt;
    std::string_view text = *header;
    constexpr std::string_view unit = "bytes ";
    if (!text.starts_with(unit)) return std::nullopt;
    text.remove_prefix(unit.size());
    const auto slash = text.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view span = text.substr(0, slash);
    const std::string_view total = text.substr(slash + 1);
    ContentRange range;
    if (total != "*") {
        range.total = parseCount(total);
        if (!range.total) return std::nullopt;
    }
    if (span != "*") {
        const auto dash = span.find('-');
        if (dash == std::string_view::npos) return std::nullopt;
        range.first = parseCount(span.substr(0, dash));
        if (!range.first || !parseCount(span.substr(dash + 1))) return std::nullopt;
    }
    return range;
}

bool isSuccessStatus(long code) {
    return code >= 200 && code < 300;
}

fnd::Error statusError(long code) {
    return {fnd::Error::kURLErrorDomain,
            fnd::Error::kURLErrorBadServerResponse,
            fnd::formatString("The server answered with status %ld.", {code}),
            {}};
}

fnd::Error folderOutsideDocumentsError() {
    return fnd::Error::posix(EACCES, "The download's folder lies outside the Documents folder.");
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return fnd::lowercaseString(a) == fnd::lowercaseString(b);
}

// The name a new file gets from the record and the response, before it is made unique.
std::string nameForNewFile(const DownloadItem& item, const fnd::URLResponse& response) {
    const std::string recordName = nameWithoutTemporaryDownloadExtension(item.fileItem()->name());
    const std::string suggested = response.suggestedFilename();
    std::string name = suggested;
    // For example, a typed "song" with a server name "track.mp3" becomes "song.mp3". A typed
    // "song.MP3" stays as it is, because the extensions match when case is ignored.
    if (item.canNotOverRideFileNameFlag() && !recordName.empty()) {
        // The typed name wins; only the server's extension is taken, and never twice.
        const std::string extension = fnd::pathExtension(suggested);
        name = extension.empty() || equalsIgnoringCase(fnd::pathExtension(recordName), extension)
                   ? recordName
                   : recordName + "." + extension;
    }
    // The literal "null" is treated like no suggestion, so the record's own name is used, with
    // percent escapes undone when possible.
    if (name.empty() || fnd::lowercaseString(name) == "null")
        name = fnd::stringByReplacingPercentEscapes(recordName).value_or(recordName);
    const std::string contentType =
        fnd::lowercaseString(response.valueForHTTPHeaderField("Content-Type").value_or(""));
    // For example, "index.php" served as "text/html; charset=utf-8" becomes "index.html".
    if (fnd::lowercaseString(fnd::pathExtension(name)) != "html" &&
        contentType.find("text/html") != std::string::npos)
        name = fnd::stringByDeletingPathExtension(name) + ".html";
    return name;
}

// The temporary file a transfer of this download made before, when it is still there.
std::optional<std::string> ownTemporaryFile(const DownloadItem& item) {
    const FileItem& file = *item.fileItem();
    if (!item.madeTemporaryFile() || !hasTemporaryDownloadExtension(file.name()))
        return std::nullopt;
    const auto path = downloadFilePath(file);
    // A zero-byte file still counts, because only a missing or non-regular file gives nullopt.
    if (!path || !regularFileSize(*path)) return std::nullopt;
    return path;
}

std::string missingFileMessage() {
    return ui::localizedString("Cannot find download file.") + "\n" +
           ui::localizedString(
               "(Hint: The download file may have been deleted, moved or renamed in the \"Files\" "
               "tab )");
}

}  // namespace

// ---- Making and sending --------------------------------------------------------------------

std::shared_ptr<URLCacheConnection> URLCacheConnection::initWithURLWithDownloadItem(
    const std::string& url, const std::shared_ptr<DownloadItem>& item) {
    // The delegate comes from the item. stopDownloading sends the request, so an item whose status
    // is already Resuming continues from its bytes on disk.
    auto transfer = std::make_shared<URLCacheConnection>(PrivateTag{});
    transfer->delegate_ = item->downloadDelegate();
    transfer->downloadItem_ = item;
    transfer->stopDownloading(url);
    transfer->showData(*item);
    return transfer;
}

std::shared_ptr<URLCacheConnection> URLCacheConnection::initWithRequestDelegateWithDownloadItem(
    fnd::URLRequest request, std::weak_ptr<URLCacheConnectionDelegate> delegate,
    const std::shared_ptr<DownloadItem>& item) {
    auto transfer = std::make_shared<URLCacheConnection>(PrivateTag{});
    transfer->delegate_ = std::move(delegate);
    transfer->downloadItem_ = item;
    // Starting is set before the request goes out, so the row never shows an older status while
    // the response is awaited.
    if (item) item->setDownloadStatusValue(DownloadStatus::Starting);
    request.setValueForHTTPHeaderField("", "Referer");
    transfer->startDownloadWithRequest(std::move(request));
    return transfer;
}

// The rate timer stops first, so its closure no longer reaches this transfer.
URLCacheConnection::~URLCacheConnection() {
    stopRateTimer();
    // The file is its item's: the network thread writes no more into it.
    if (body_) body_->close();
    body_.reset();
    // The platform connection calls back into this object until it is cancelled.
    cancelRequest();
}

void URLCacheConnection::stopDownloading(const std::string& url) {
    // The User-Agent from the user defaults is added only when it is set and non-empty.
    fnd::URLRequest request(url, kRequestTimeout);
    const auto userAgent = fnd::UserDefaults::standardUserDefaults().stringForKey("UserAgent");
    if (userAgent && !userAgent->empty())
        request.setValueForHTTPHeaderField(*userAgent, "User-Agent");
    sendRequest(std::move(request));
}

void URLCacheConnection::startDownloadWithRequest(fnd::URLRequest request) {
    sendRequest(std::move(request));
}

// Any previous connection is cancelled first, and the per-request counters are reset, so that
// takeResponse judges only this request.
void URLCacheConnection::sendRequest(fnd::URLRequest request) {
    cancelRequest();
    bytesOfThisRequest_ = 0;
    requestedOffset_ = 0;
    hasPartialFile_ = false;
    if (const auto item = downloadItem_.lock();
        item && item->downloadStatus() == DownloadStatus::Resuming) {
        // Continue from the bytes really on disk, and only a temporary file of this download;
        // without one, the download starts again from the first byte.
        FileItem& file = *item->fileItem();
        const auto path = downloadFilePath(file);
        const auto size = path && hasTemporaryDownloadExtension(file.name())
                              ? regularFileSize(*path)
                              : std::nullopt;
        // Without a usable temporary file, the handle is closed and the request asks for the whole
        // file.
        if (!size) closeFile(*item);
        // A partial file that exists but is empty gives offset 0 with hasPartialFile_ set, so a
        // 2xx answer starts that file over instead of creating another one.
        hasPartialFile_ = size.has_value();
        requestedOffset_ = size.value_or(0);
        item->setCurrentBytes(requestedOffset_);
        item->updateProgress();
    }
    // For example, 5000 bytes on disk give "Range: bytes=5000-", and the item already shows 5000
    // bytes.
    if (requestedOffset_ > 0)
        request.setValueForHTTPHeaderField(fnd::formatString("bytes=%lld-", {requestedOffset_}),
                                           "Range");
    connection_ = fnd::URLConnection::start(std::move(request), this);
}

// ---- Response --------------------------------------------------------------------------------

void URLCacheConnection::connectionDidReceiveResponse(fnd::URLConnection& connection,
                                                      const fnd::URLResponse& response) {
    // Holding a strong reference keeps this object alive even if a delegate or manager call drops
    // its last other owner.
    const auto self = shared_from_this();
    try {
        if (const auto delegate = delegate_.lock();
            delegate && !delegate->URLCacheConnectionConnectionDidReceiveResponse(*this, connection,
                                                                                  response)) {
            // A delegate's refusal ends the request without marking the item failed.
            cancelRequest();
            return;
        }
        // Read after the delegate: the browser's probe ties its item to this transfer there.
        const auto item = downloadItem_.lock();
        if (!item) {
            cancelRequest();
            return;
        }
        if (!takeResponse(*item, response)) return;

        stopRateTimer();
        // The timer captures a weak reference, so it does not keep the transfer alive; it ticks
        // once a second.
        downloadRateTimer_ =
            fnd::RunLoop::main().scheduleTimer(1.0, true, [weak = weak_from_this()](fnd::Timer&) {
                if (const auto transfer = weak.lock()) transfer->calculateDownloadRate();
            });
        item->setDownloadStatusValue(DownloadStatus::Downloading);
        DownloadsManager& manager = DownloadsManager::sharedManager();
        manager.refreshDownloadTabBadges();
        // Downloads started together answer together: their list is written once for them.
        manager.savePlistsToDiskSoon();
        restartRateWindow();
        // The first data of this response computes the rate at once instead of waiting for the
        // timer.
        canCheckFlag_ = true;
        startBody(*item);
    } catch (const std::exception& exception) {
        reportException(exception);
    }
}

// Answers whether the body is to be received.
bool URLCacheConnection::takeResponse(DownloadItem& item, const fnd::URLResponse& response) {
    dropReceivedData();
    const auto acceptRanges = response.valueForHTTPHeaderField("Accept-Ranges");
    // A missing Accept-Ranges header counts as resumable; only "none", in any case, forbids it.
    item.setCanResumeFlag(!acceptRanges || !equalsIgnoringCase(*acceptRanges, "none"));
    const long code = response.statusCode();
    const auto range = parseContentRange(response.valueForHTTPHeaderField("Content-Range"));

    if (requestedOffset_ > 0) {
        if (code == 206 && range && range->first == requestedOffset_)
            return continuePartialFile(item, response);
        if (code == 416 && range && !range->first && range->total == requestedOffset_) {
            // The file on disk is already whole.
            cancelRequest();
            item.setTotalBytes(requestedOffset_);
            finish(item);
            return false;
        }
        if (isSuccessStatus(code) && code != 206) return startPartialFileOver(item, response);
        fail(item, statusError(code));
        return false;
    }

    item.setCurrentBytes(0);
    item.setProgress(0);
    // On a fresh request, a 206 must begin at byte 0, or the file would start in the middle.
    if (!isSuccessStatus(code) || (code == 206 && (!range || range->first != 0))) {
        item.setTotalBytes(-1);
        fail(item, statusError(code));
        return false;
    }
    // The total of a Content-Range is preferred over Content-Length. A negative value is treated
    // as unknown by finish.
    item.setTotalBytes(range && range->total ? *range->total : response.expectedContentLength());
    return hasPartialFile_ ? startPartialFileOver(item, response) : createNewFile(item, response);
}

bool URLCacheConnection::createNewFile(DownloadItem& item, const fnd::URLResponse& response) {
    FileItem& file = *item.fileItem();
    // A download started again (stopped or failed before) fills its own temporary file from the
    // start, under its name, instead of leaving it behind beside a new one.
    const auto ownFile = ownTemporaryFile(item);
    fnd::Error error;
    std::shared_ptr<fnd::FileHandle> handle;
    if (ownFile) {
        closeFile(item);
        handle = fnd::FileHandle::fileHandleForUpdatingAtPath(*ownFile, &error);
        // A failed truncation drops the handle, so the code below reports this error.
        if (const auto failure = handle ? handle->truncateFileAtOffset(0) : std::nullopt) {
            error = *failure;
            handle.reset();
        }
    } else {
        const std::string name = downloadFileName(nameForNewFile(item, response));
        file.setType(FileManager::getFileTypeForExtension(fnd::pathExtension(name)));
        const auto folder = downloadFolderPath(file);
        if (!folder) {
            fail(item, folderOutsideDocumentsError());
            return false;
        }
        // The temporary extension is added before the name is made unique in the folder, so the
        // record's name carries it from the start.
        file.setName(FileManager::getValidDownloadFileNameForFileNamePath(
            name + "." + std::string(kTemporaryDownloadExtension), *folder));
        // An empty file needs no atomic write (nor its sync): it is only created, never
        // replacing one.
        handle = fnd::FileHandle::fileHandleForUpdatingNewFileAtPath(*folder + "/" + file.name(),
                                                                     &error);
    }
    if (!handle) {
        fail(item, error);
        return false;
    }
    file.setFileHandle(std::move(handle));
    item.setMadeTemporaryFile(true);

    // A strong reference to the item is kept for the delegate and the manager.
    const auto itemRef = item.shared_from_this();
    showData(item);
    if (const auto delegate = delegate_.lock()) {
        delegate->connectionAcceptedDidReceiveResponseWithDownloadItem(this, &response, itemRef);
    }
    DownloadsManager::sharedManager().downloadStartedForDownloadItem(itemRef);
    // A reused file is announced as modified, and a new one as added.
    if (ownFile) {
        postFileModified(file, file.name());
    } else {
        postFileAdded(file);
    }
    return true;
}

bool URLCacheConnection::continuePartialFile(DownloadItem& item, const fnd::URLResponse& response) {
    FileItem& file = *item.fileItem();
    const auto path = downloadFilePath(file);
    const auto size = path ? regularFileSize(*path) : std::nullopt;
    // Fewer bytes on disk than were asked past means the file changed since the request went out.
    if (!size || *size < requestedOffset_) {
        failBecauseFileIsMissing();
        return false;
    }
    fnd::Error error;
    // A handle closed earlier, for example by stopDownload, is opened again here.
    if (!file.fileHandle())
        file.setFileHandle(fnd::FileHandle::fileHandleForUpdatingAtPath(*path, &error));
    // Never past the bytes on disk: truncating further would add zeros.
    const auto failure = file.fileHandle()
                             ? file.fileHandle()->truncateFileAtOffset(requestedOffset_)
                             : std::optional<fnd::Error>(error);
    if (failure) {
        fail(item, *failure);
        return false;
    }
    const auto range = parseContentRange(response.valueForHTTPHeaderField("Content-Range"));
    // range is present here, because takeResponse calls this only after checking it. For "bytes
    // 5000-9999/10000", the total becomes 10000.
    if (range->total) item.setTotalBytes(*range->total);
    item.setCurrentBytes(requestedOffset_);
    item.updateProgress();
    return true;
}

bool URLCacheConnection::startPartialFileOver(DownloadItem& item,
                                              const fnd::URLResponse& response) {
    FileItem& file = *item.fileItem();
    const auto path = downloadFilePath(file);
    if (!path) {
        fail(item, folderOutsideDocumentsError());
        return false;
    }
    // A file that no longer exists is created under the same name and announced as added. An
    // existing one is reused and cut to zero.
    const bool existed = regularFileSize(*path).has_value();
    fnd::Error error;
    if (!existed) {
        closeFile(item);
        file.setFileHandle(fnd::FileHandle::fileHandleForUpdatingNewFileAtPath(*path, &error));
    }
    if (!file.fileHandle())
        file.setFileHandle(fnd::FileHandle::fileHandleForUpdatingAtPath(*path, &error));
    const auto failure = file.fileHandle() ? file.fileHandle()->truncateFileAtOffset(0)
                                           : std::optional<fnd::Error>(error);
    if (failure) {
        fail(item, *failure);
        return false;
    }
    item.setCurrentBytes(0);
    item.setProgress(0);
    // The server is sending the whole file, so its Content-Length is the total.
    item.setTotalBytes(response.expectedContentLength());
    item.setMadeTemporaryFile(true);
    if (!existed) postFileAdded(file);
    return true;
}

// ---- Data --------------------------------------------------------------------------------------

// From here on the body goes into the file on the network thread.
void URLCacheConnection::startBody(DownloadItem& item) {
    FileItem& file = *item.fileItem();
    const auto path = downloadFilePath(file);
    // Without a connection, handle or path, no body is attached, and the data arrives through
    // connectionDidReceiveData instead.
    if (!connection_ || !file.fileHandle() || !path) return;
    body_ = std::make_shared<DownloadBody>(file.fileHandle(), *path, kWriteThreshold);
    connection_->setBodySink(body_);
}

// Data that comes without a body (no file was made for the response) has nowhere to go.
void URLCacheConnection::connectionDidReceiveData(fnd::URLConnection&,
                                                  std::span<const std::uint8_t> data) {
    const auto self = shared_from_this();
    const auto item = downloadItem_.lock();
    if (!item) {
        cancelRequest();
        return;
    }
    try {
        const auto length = static_cast<std::int64_t>(data.size());
        countReceived(*item, length);
        computeRateAtFirstData(length);
        // The bytes are counted, and then the download ends as if its file were missing.
        failBecauseFileIsMissing();
    } catch (const std::exception& exception) {
        reportException(exception);
    }
}

void URLCacheConnection::connectionDidStoreData(fnd::URLConnection&,
                                                const fnd::URLBodyProgress& progress) {
    const auto self = shared_from_this();
    const auto item = downloadItem_.lock();
    if (!item) {
        cancelRequest();
        return;
    }
    try {
        takeStoredData(*item, progress);
    } catch (const std::exception& exception) {
        reportException(exception);
    }
}

void URLCacheConnection::takeStoredData(DownloadItem& item, const fnd::URLBodyProgress& progress) {
    countReceived(item, progress.length);
    computeRateAtFirstData(progress.length);
    // held is the number of bytes the body buffers that are not yet written.
    receivedDataLength_ = progress.held;
    if (progress.failure) {
        // A store failure caused by the file going missing takes the missing-file path; any other
        // failure takes fail with its error.
        if (takeBodyBack()) {
            failBecauseFileIsMissing();
        } else {
            fail(item, *progress.failure);
        }
        return;
    }
    FileItem& file = *item.fileItem();
    if (progress.stores > 0) {
        // Resume reads the bytes on disk: the list need not follow every buffer.
        DownloadsManager::sharedManager().savePlistsToDiskWhileBytesFlow();
        // One file-modified notice is posted for each write the body reported.
        for (int write = 0; write < progress.stores; ++write) postFileModified(file, file.name());
    }
    item.setDownloadStatusValue(DownloadStatus::Downloading);
    showData(item);
}

void URLCacheConnection::countReceived(DownloadItem& item, std::int64_t length) {
    // Empty chunks change nothing.
    if (length == 0) return;
    bytesOfThisRequest_ += length;
    // currentDataLenght_ feeds the rate window, while bytesOfThisRequest_ tells askForTheRest
    // whether this request brought anything.
    currentDataLenght_ += length;
    item.setCurrentBytes(item.currentBytes() + length);
    item.updateProgress();
}

void URLCacheConnection::computeRateAtFirstData(std::int64_t length) {
    // This runs once per response, because connectionDidReceiveResponse sets canCheckFlag_. The
    // window then starts from this first chunk alone.
    if (!canCheckFlag_) return;
    canCheckFlag_ = false;
    currentDataLenght_ = length;
    calculateDownloadRate();
}

// ---- End ---------------------------------------------------------------------------------------

void URLCacheConnection::connectionDidFinishLoading(fnd::URLConnection&) {
    const auto self = shared_from_this();
    const auto item = downloadItem_.lock();
    if (!item) return;
    try {
        finish(*item);
    } catch (const std::exception& exception) {
        reportException(exception);
    }
}

void URLCacheConnection::finish(DownloadItem& item) {
    // Only a transfer with an open file checks the disk and completeness. A 416 on an already
    // closed file completes directly.
    if (item.fileItem()->fileHandle()) {
        // The last bytes would go into a file that is no longer there.
        const auto path = downloadFilePath(*item.fileItem());
        if (!path || !regularFileSize(*path)) {
            failBecauseFileIsMissing();
            return;
        }
        // Leftover buffered bytes are written before the counts are compared.
        if (auto failure = writeReceivedData(item)) {
            fail(item, *failure);
            return;
        }
        // A body may end short of the file the server announced (a 206 for a part of it):
        // only the whole file completes.
        if (item.totalBytes() >= 0 && item.currentBytes() != item.totalBytes()) {
            askForTheRest(item);
            return;
        }
        closeFile(item);
    }
    dropReceivedData();
    stopRateTimer();
    // A body of unknown length is whole now.
    if (item.totalBytes() < 0) item.setTotalBytes(item.currentBytes());
    item.updateProgress();
    item.setDownloadStatusValue(DownloadStatus::Completed);
    const auto itemRef = item.shared_from_this();
    if (const auto delegate = delegate_.lock())
        delegate->connectionDidFinishWithDownloadItem(this, itemRef);
    DownloadsManager::sharedManager().downloadCompletedForDownloadItem(itemRef);
    showData(item);
}

// The body ended before the file is whole: the rest is asked for from the bytes on disk, as
// long as each answer brings some; otherwise the transfer fails and keeps what it has.
void URLCacheConnection::askForTheRest(DownloadItem& item) {
    // For example, with a total of 10000 and 6000 bytes on hand, a request that brought bytes asks
    // again with "bytes=6000-". A request that brought nothing fails with "The server sent 6000 of
    // 10000 bytes.", so an empty answer cannot loop forever.
    if (item.currentBytes() < item.totalBytes() && bytesOfThisRequest_ > 0 &&
        item.canResumeFlag()) {
        item.setDownloadStatusValue(DownloadStatus::Resuming);
        stopDownloading(item.urlString());
        showData(item);
        return;
    }
    fail(item, {fnd::Error::kURLErrorDomain,
                fnd::Error::kURLErrorNetworkConnectionLost,
                fnd::formatString("The server sent %lld of %lld bytes.",
                                  {static_cast<long long>(item.currentBytes()),
                                   static_cast<long long>(item.totalBytes())}),
                {}});
}

void URLCacheConnection::connectionDidFailWithError(fnd::URLConnection&, const fnd::Error& error) {
    const auto self = shared_from_this();
    const auto item = downloadItem_.lock();
    if (!item) return;
    try {
        fail(*item, error);
    } catch (const std::exception& exception) {
        reportException(exception);
    }
}

// The request ends in failure; the counts, the partial file and its handle stay, so that a
// later resume asks for the rest.
void URLCacheConnection::fail(DownloadItem& item, const fnd::Error& error) {
    // The request is cancelled before writing, because cancelRequest takes the body back and its
    // buffered bytes are then written to the kept file.
    stopRateTimer();
    cancelRequest();
    showDownloadFailureAlert(error);
    if (auto failure = writeReceivedData(item))
        fnd::logLine("Unable to write download data: " + failure->localizedDescription);
    dropReceivedData();
    item.setDownloadStatusValue(DownloadStatus::Failed);
    const auto itemRef = item.shared_from_this();
    if (const auto delegate = delegate_.lock())
        delegate->connectionDidFailWithDownloadItem(this, itemRef);
    DownloadsManager& manager = DownloadsManager::sharedManager();
    manager.downloadFailedForDownloadItem(itemRef);
    showData(item);
    // The list is saved at once, not later, so the failed status survives a quit.
    saveDownloadList();
    manager.refreshDownloadTabBadges();
    notifyUserOfErrorIfInBackground();
}

// stopDownload marks the item Cancelled, zeroes its counts and closes the file. The item is then
// reported and marked as Failed, and stopDownloadBecauseOfError saves that status.
void URLCacheConnection::failBecauseFileIsMissing() {
    const auto item = downloadItem_.lock();
    if (!item) return;
    stopDownload();
    if (const auto delegate = delegate_.lock())
        delegate->connectionDidFailWithDownloadItem(this, item);
    DownloadsManager& manager = DownloadsManager::sharedManager();
    manager.downloadFailedForDownloadItem(item);
    item->setDownloadStatusValue(DownloadStatus::Failed);
    showData(*item);
    manager.refreshDownloadTabBadges();
    showDownloadErrorAlert(missingFileMessage());
    stopDownloadBecauseOfError();
}

// ---- The user's and the queue's requests ------------------------------------------------------

void URLCacheConnection::resumeDownload() {
    const auto item = downloadItem_.lock();
    if (!item) return;
    stopRateTimer();
    // Status Resuming makes sendRequest continue from the temporary file's size.
    item->setDownloadStatusValue(DownloadStatus::Resuming);
    stopDownloading(item->urlString());
    showData(*item);
}

void URLCacheConnection::pauseDownload() {
    const auto item = downloadItem_.lock();
    if (!item) return;
    try {
        stopRateTimer();
        item->setDownloadStatusValue(DownloadStatus::Paused);
        cancelRequest();
        // The handle stays open, after the last byte written.
        if (auto failure = writeReceivedData(*item))
            fnd::logLine("Unable to write download data: " + failure->localizedDescription);
        dropReceivedData();
        showData(*item);
    } catch (const std::exception& exception) {
        reportException(exception);
    }
}

void URLCacheConnection::waitInQueue() {
    const auto item = downloadItem_.lock();
    // Only a transfer with a live connection goes into the queue.
    if (!item || !connection_) return;
    const DownloadStatus was = item->downloadStatus();
    pauseDownload();
    const bool hadData = was == DownloadStatus::Downloading || was == DownloadStatus::Paused;
    // pauseDownload set Paused; this replaces it. Whether the item had already received data
    // decides whether it resumes or starts again later.
    item->setDownloadStatusValue(hadData ? DownloadStatus::WaitingToResume
                                         : DownloadStatus::WaitingToStart);
    showData(*item);
}

// The partial file stays in the store.
void URLCacheConnection::stopDownload() {
    const auto item = downloadItem_.lock();
    if (!item) return;
    try {
        stopRateTimer();
        item->setDownloadStatusValue(DownloadStatus::Cancelled);
        cancelRequest();
        // The counts go to zero, but the partial file stays on disk.
        item->setProgress(0);
        item->setCurrentBytes(0);
        if (auto failure = writeReceivedData(*item))
            fnd::logLine("Unable to write download data: " + failure->localizedDescription);
        dropReceivedData();
        closeFile(*item);
        showData(*item);
    } catch (const std::exception& exception) {
        reportException(exception);
    }
}

void URLCacheConnection::stopDownloadBecauseOfError() {
    const auto item = downloadItem_.lock();
    if (!item) return;
    stopRateTimer();
    item->setDownloadStatusValue(DownloadStatus::Failed);
    cancelRequest();
    item->setProgress(0);
    item->setCurrentBytes(0);
    dropReceivedData();
    closeFile(*item);
    showData(*item);
    saveDownloadList();
    DownloadsManager::sharedManager().refreshDownloadTabBadges();
    notifyUserOfErrorIfInBackground();
}

void URLCacheConnection::notifyUserOfErrorIfInBackground() {
    const auto item = downloadItem_.lock();
    // A notice is posted only while the app is in the background and the user's setting for it is
    // on.
    if (!item || !isApplicationInBackground() ||
        !fnd::UserDefaults::standardUserDefaults().boolForKey("kDownloadErroNotfKey"))
        return;
    presentDownloadNotification(ui::localizedString("Error Occured while downloading ") + "\"" +
                                    item->fileItem()->name() + "\"",
                                {{"Error", ""}});
}

// ---- Rate --------------------------------------------------------------------------------------

void URLCacheConnection::calculateDownloadRate() {
    const auto item = downloadItem_.lock();
    if (!item) return;
    // For example, 3,000,000 bytes over 2.0 seconds give 1,500,000 bytes per second. An elapsed
    // time below kLeastRateInterval shows 0, so a tiny divisor cannot give a huge rate.
    const double elapsed = fnd::RunLoop::main().now() - startingTimeInterval_;
    item->setDownloadRate(
        elapsed >= kLeastRateInterval ? static_cast<float>(currentDataLenght_ / elapsed) : 0.0f);
    showData(*item);
    // The rate is the average over a window of up to 900 ticks.
    if (refresKBSIndex_++ == kRateWindowTicks - 1) restartRateWindow();
}

void URLCacheConnection::restartRateWindow() {
    currentDataLenght_ = 0;
    refresKBSIndex_ = 0;
    startingTimeInterval_ = fnd::RunLoop::main().now();
}

void URLCacheConnection::stopRateTimer() {
    if (downloadRateTimer_) downloadRateTimer_->invalidate();
    downloadRateTimer_.reset();
}

// ---- Small steps -------------------------------------------------------------------------------

void URLCacheConnection::cancelRequest() {
    // After the cancel, takeBodyBack reclaims what the body buffered, so no network-thread write
    // follows.
    if (connection_) connection_->cancel();
    connection_.reset();
    takeBodyBack();
}

// What the body buffered waits here to be written or dropped; the bytes it took that the main
// loop has not heard of yet are counted, so that the counts match the file.
bool URLCacheConnection::takeBodyBack() {
    if (!body_) return false;
    auto rest = body_->close();
    body_.reset();
    receivedData_ = std::move(rest.buffered);
    receivedDataLength_ = static_cast<std::int64_t>(receivedData_.size());
    // For example, if the body took 8192 bytes and the main thread has counted 4096, the remaining
    // 4096 are counted now.
    if (const auto item = downloadItem_.lock())
        countReceived(*item, rest.taken - bytesOfThisRequest_);
    return rest.fileWentMissing;
}

std::optional<fnd::Error> URLCacheConnection::writeReceivedData(DownloadItem& item) {
    takeBodyBack();
    // The buffer is emptied before writing, so a failed write is never repeated with the same
    // bytes.
    const auto data = std::exchange(receivedData_, {});
    receivedDataLength_ = 0;
    const auto& handle = item.fileItem()->fileHandle();
    if (!handle || data.empty()) return std::nullopt;
    return handle->writeData(data);
}

void URLCacheConnection::dropReceivedData() {
    takeBodyBack();
    receivedData_.clear();
    receivedDataLength_ = 0;
}

void URLCacheConnection::closeFile(DownloadItem& item) {
    FileItem& file = *item.fileItem();
    // The body is taken back first, so the network thread no longer writes through the handle
    // being closed.
    takeBodyBack();
    if (!file.fileHandle()) return;
    if (auto failure = file.fileHandle()->closeFile())
        fnd::logLine("Unable to close download file: " + failure->localizedDescription);
    file.setFileHandle(nullptr);
}

void URLCacheConnection::showData(DownloadItem& item) {
    if (const auto delegate = delegate_.lock())
        delegate->connectionShowDataWithDownloadItem(this, item.shared_from_this());
}

void URLCacheConnection::saveDownloadList() {
    DownloadsManager& manager = DownloadsManager::sharedManager();
    // The flag is set before saving; savePlistsToDisk is then called at once.
    manager.setCanSavePlistFlag(true);
    manager.savePlistsToDisk();
}

// Any exception from a callback ends the download as Failed, after an alert that shows the
// exception's text.
void URLCacheConnection::reportException(const std::exception& exception) {
    showDownloadErrorAlert(
        fnd::formatString("%@:\n%@", {ui::localizedString("An error occurred"), exception.what()}));
    stopDownloadBecauseOfError();
}

}  // namespace corvanella
