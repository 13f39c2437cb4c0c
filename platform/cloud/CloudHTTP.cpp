/*
 * Runs HTTP requests with libcurl on one background thread and hands each result back on the main
 * run loop. CloudHTTPTransfer::start() fills a Job, sets up its curl handle on the main thread and
 * passes it to CloudNetworkThread, which drives it through one multi handle. Curl's callbacks
 * stream the body from memory or a file slice, write the reply to memory or a file, gather headers
 * and throttle progress. When curl reports the transfer done, finish() posts the completion; that
 * post and cancel() both flip the job's cancelled flag, so only the first of them has effect and
 * the completion runs at most once.
 */
#include "platform/cloud/CloudHTTP.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/foundation/CurlError.h"
#include "platform/foundation/PendingWork.h"
#include "platform/foundation/RunLoop.h"

namespace platform::services {

namespace {

// 512 << 10 is 512 KiB, used for both curl's download and upload buffers.
constexpr long kBufferSize = 512 << 10;
constexpr long kMaxRedirects = 5;
// Progress is posted to the main thread at most once per 100 ms.
constexpr auto kProgressInterval = std::chrono::milliseconds(100);

struct EasyCleanup {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct SlistFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

class FileDescriptor {
  public:
    FileDescriptor() = default;
    ~FileDescriptor() { reset(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    // Closes any descriptor already held before taking the new one; with no argument it only
    // closes.
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    int get() const { return fd_; }

  private:
    int fd_ = -1;
};

bool headerNameIs(std::string_view a, std::string_view b) {
    return fnd::HTTPHeaderNameEquals(a, b);
}

}  // namespace

// Accepts plain digits only, at most 18 of them, so the value stays below 10^18 and cannot
// overflow; an empty string, a sign or a space gives nullopt.
std::optional<std::int64_t> parseDecimalCount(std::string_view text) {
    if (text.empty() || text.size() > 18) return std::nullopt;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::optional<ContentRange> parseContentRange(std::string_view value) {
    constexpr std::string_view prefix = "bytes ";
    if (value.substr(0, prefix.size()) != prefix) return std::nullopt;
    value.remove_prefix(prefix.size());
    const auto dash = value.find('-');
    const auto slash = value.find('/');
    if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash)
        return std::nullopt;
    const auto first = parseDecimalCount(value.substr(0, dash));
    const auto last = parseDecimalCount(value.substr(dash + 1, slash - dash - 1));
    const std::string_view totalText = value.substr(slash + 1);
    const auto total =
        totalText == "*" ? std::optional<std::int64_t>(-1) : parseDecimalCount(totalText);
    if (!first || !last || !total || *last < *first || (*total >= 0 && *last >= *total))
        return std::nullopt;
    return ContentRange{*first, *last, *total};
}

// Names compare through HTTPHeaderNameEquals; when a name repeats, the first value wins.
std::optional<std::string> CloudHTTPResponse::header(std::string_view name) const {
    for (const auto& [field, value] : headers)
        if (headerNameIs(field, name)) return value;
    return std::nullopt;
}

// ---- One transfer ---------------------------------------------------------------------------

// What one request needs while curl runs it (network thread) and what it hands back (main).
struct CloudHTTPTransfer::Job : std::enable_shared_from_this<Job> {
    CloudHTTPRequest request;
    Progress progress;      // main thread
    Completion completion;  // main thread

    // Null when curl_easy_init fails, which prepare() reports as an unknown error.
    std::unique_ptr<CURL, EasyCleanup> easy{curl_easy_init()};
    std::unique_ptr<curl_slist, SlistFree> headerList;
    // Read on both threads; whichever of cancel() and the posted end sets it first is the only one
    // that acts.
    std::atomic<bool> cancelled{false};
    fnd::PendingWork pending;  // until its end is posted or it is cancelled

    // Network thread while curl runs.
    FileDescriptor bodyFile;
    std::int64_t bodyLength = 0;
    std::int64_t bodyPosition = 0;
    FileDescriptor targetFile;
    // Set when the first body bytes arrive, or at finish() for an empty body, so the status is
    // read after the final reply's headers.
    bool sinkChosen = false;
    std::optional<fnd::Error> failure;  // a local failure that stopped curl
    CloudHTTPResponse response;

    // Progress, written on the network thread.
    std::atomic<std::int64_t> sent{0};
    std::atomic<std::int64_t> received{0};
    std::atomic<std::int64_t> expected{0};
    // Keeps at most one progress report queued on the main loop; the posted report clears it.
    std::atomic<bool> progressPending{false};
    std::chrono::steady_clock::time_point lastProgress{};

    // Main thread: answers the failure when the request cannot be sent.
    std::optional<fnd::Error> prepare();
    // Network thread.
    void finish(CURLcode result);

    bool chooseSink();
    size_t write(const char* data, size_t size);
    size_t read(char* buffer, size_t size);
    void headerLine(std::string_view line);
    void reportProgress(std::int64_t up, std::int64_t down, std::int64_t downTotal);

  private:
    // curl_slist_append returns the head, which is the old head once a list exists; release()
    // first keeps reset() from freeing the list it is about to hold again. A failed append drops
    // the header and leaves the list unchanged.
    void addHeader(const std::string& line) {
        curl_slist* list = curl_slist_append(headerList.get(), line.c_str());
        if (!list) return;
        (void)headerList.release();
        headerList.reset(list);
    }
};

namespace {

// Returning less than the size given stops curl with a write error, which is how write() aborts
// after recording its reason in failure.
size_t onWrite(char* data, size_t size, size_t count, void* user) {
    return static_cast<CloudHTTPTransfer::Job*>(user)->write(data, size * count);
}

size_t onRead(char* buffer, size_t size, size_t count, void* user) {
    return static_cast<CloudHTTPTransfer::Job*>(user)->read(buffer, size * count);
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    static_cast<CloudHTTPTransfer::Job*>(user)->headerLine(std::string_view(data, size * count));
    // Every header line is accepted, so header parsing never stops a transfer.
    return size * count;
}

// Curl rewinds the body when it sends the request again on a fresh connection.
int onSeek(void* user, curl_off_t offset, int origin) {
    auto& job = *static_cast<CloudHTTPTransfer::Job*>(user);
    // A request that may not send its body twice answers that it cannot seek, so curl cannot
    // rewind it for a resend.
    if (!job.request.mayResendBody) return CURL_SEEKFUNC_CANTSEEK;
    // Only absolute positions inside the body are accepted.
    if (origin != SEEK_SET || offset < 0 || offset > job.bodyLength) return CURL_SEEKFUNC_FAIL;
    job.bodyPosition = offset;
    return CURL_SEEKFUNC_OK;
}

int onProgress(void* user, curl_off_t downTotal, curl_off_t down, curl_off_t, curl_off_t up) {
    auto& job = *static_cast<CloudHTTPTransfer::Job*>(user);
    // A non-zero answer aborts the transfer, so a cancel is noticed on curl's next progress call
    // even when no data flows.
    if (job.cancelled) return 1;
    job.reportProgress(up, down, downTotal);
    return 0;
}

}  // namespace

// Runs on the main thread before the network thread sees the job; an error here means the request
// is never added, and start() posts it as the failure.
std::optional<fnd::Error> CloudHTTPTransfer::Job::prepare() {
    CURL* handle = easy.get();
    if (!handle) return fnd::urlErrorWithCode(fnd::Error::kURLErrorUnknown);
    curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
    // Only https is allowed, for the request and for every redirect, with the peer's certificate
    // and host name checked.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.caFile.empty()) curl_easy_setopt(handle, CURLOPT_CAINFO, request.caFile.c_str());
    // Keeps curl from using signals for its timeouts, as it must on a thread other than the main
    // one.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, kBufferSize);
    curl_easy_setopt(handle, CURLOPT_UPLOAD_BUFFERSIZE, kBufferSize);
    if (request.followRedirects) {
        curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(handle, CURLOPT_MAXREDIRS, kMaxRedirects);
    }
    // The timeout rounds up to whole seconds (2.3 gives 3, 3.0 stays 3) and is capped near 10^6;
    // it bounds the connect and aborts when less than 1 byte per second arrives for that long,
    // without limiting the whole transfer.
    if (request.timeoutInterval > 0) {
        const long seconds = static_cast<long>(std::min(request.timeoutInterval + 0.999, 1e6));
        curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, seconds);
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, seconds);
    }

    // A file body is opened now, so an unreadable file fails before anything is sent; its bytes
    // are read later with pread from slice.offset.
    if (request.bodyFromFile) {
        const auto& slice = *request.bodyFromFile;
        bodyFile.reset(::open(slice.path.c_str(), O_RDONLY | O_CLOEXEC));
        if (bodyFile.get() < 0) return fnd::Error::posix(errno, "The file to send cannot be read.");
        bodyLength = slice.length;
    } else {
        bodyLength = static_cast<std::int64_t>(request.body.size());
    }
    const std::string& method = request.method;
    // GET and POST use curl's own modes; other methods are sent as custom verbs, and PUT or any
    // method with a body is marked as an upload with a known size.
    if (method == "GET") {
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    } else if (method == "POST") {
        curl_easy_setopt(handle, CURLOPT_POST, 1L);
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(bodyLength));
    } else {
        if (method != "PUT") curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, method.c_str());
        if (method == "PUT" || bodyLength > 0) {
            curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
            curl_easy_setopt(handle, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(bodyLength));
        }
    }
    curl_easy_setopt(handle, CURLOPT_READFUNCTION, onRead);
    curl_easy_setopt(handle, CURLOPT_READDATA, this);
    curl_easy_setopt(handle, CURLOPT_SEEKFUNCTION, onSeek);
    curl_easy_setopt(handle, CURLOPT_SEEKDATA, this);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, onWrite);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, this);

    bool hasContentType = false;
    bool hasExpect = false;
    for (const auto& [name, value] : request.headers) {
        // A value holding CR, LF or NUL is skipped whole, so no value can add lines to the
        // request.
        if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) continue;
        hasContentType = hasContentType || headerNameIs(name, "Content-Type");
        hasExpect = hasExpect || headerNameIs(name, "Expect");
        // Curl sends "Name;" as a header with an empty value, while "Name:" with nothing after
        // removes a header curl would add itself.
        addHeader(value.empty() ? name + ";" : name + ": " + value);
    }
    // No form type for a POST that names none, and no wait for "100 Continue".
    if (!hasContentType) addHeader("Content-Type:");
    if (!hasExpect) addHeader("Expect:");
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headerList.get());
    return std::nullopt;
}

void CloudHTTPTransfer::Job::headerLine(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.substr(0, 5) == "HTTP/") {
        // A new reply: an interim one or a redirect came before.
        response.headers.clear();
        return;
    }
    const auto colon = line.find(':');
    // Blank lines and lines without a colon, such as the end of the headers, add nothing.
    if (line.empty() || colon == std::string_view::npos) return;
    const auto value = line.substr(colon + 1);
    // Leading spaces and tabs are trimmed: "Content-Range:  bytes 0-9/10" stores "bytes 0-9/10".
    const auto start = value.find_first_not_of(" \t");
    response.headers.emplace_back(
        std::string(line.substr(0, colon)),
        start == std::string_view::npos ? "" : std::string(value.substr(start)));
}

// Chooses where the body goes: memory, unless a file target is set and the status is 200 (the file
// is truncated and written from the start) or 206 (written from the requested offset). Any other
// status, such as an error page, stays in memory for the caller to read.
bool CloudHTTPTransfer::Job::chooseSink() {
    sinkChosen = true;
    long status = 0;
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status);
    response.statusCode = status;
    if (!request.downloadToFile || (status != 200 && status != 206)) return true;
    const auto& target = *request.downloadToFile;
    if (status == 200) {
        targetFile.reset(
            ::open(target.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        response.fileOffset = 0;
    } else {
        const auto field = response.header("Content-Range");
        const auto range = field ? parseContentRange(*field) : std::nullopt;
        // A 206 must begin exactly at the requested offset; bytes starting elsewhere would land in
        // the wrong place, so such a reply is refused as bad.
        if (!range || range->first != target.offset) {
            failure = fnd::urlErrorWithCode(fnd::Error::kURLErrorBadServerResponse);
            return false;
        }
        targetFile.reset(::open(target.path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
        struct stat info {};
        // The file must already hold the bytes before the range; what lies past it goes.
        if (targetFile.get() >= 0 &&
            (::fstat(targetFile.get(), &info) != 0 || info.st_size < target.offset ||
             ::ftruncate(targetFile.get(), target.offset) != 0 ||
             ::lseek(targetFile.get(), target.offset, SEEK_SET) < 0)) {
            // errno may be 0 when the only failure is a file shorter than the offset, which is
            // then reported as EINVAL.
            failure = fnd::Error::posix(errno ? errno : EINVAL,
                                        "The partial file no longer holds the bytes received.");
            return false;
        }
        response.fileOffset = target.offset;
    }
    // Reached with a negative descriptor only when open() failed, so errno still holds its cause.
    if (targetFile.get() < 0) {
        failure = fnd::Error::posix(errno, "The file cannot be written.");
        return false;
    }
    return true;
}

size_t CloudHTTPTransfer::Job::write(const char* data, size_t size) {
    if (cancelled) return 0;
    if (!sinkChosen && !chooseSink()) return 0;
    if (targetFile.get() < 0) {
        // A memory body past kLargestMemoryBody aborts as a bad reply rather than growing further.
        if (response.body.size() + size > kLargestMemoryBody) {
            failure = fnd::urlErrorWithCode(fnd::Error::kURLErrorBadServerResponse);
            return 0;
        }
        response.body.append(data, size);
        return size;
    }
    size_t done = 0;
    // write() may take fewer bytes than asked, so the loop goes on until the whole chunk is on
    // disk; EINTR retries, while 0 or any other error aborts.
    while (done < size) {
        const ssize_t written = ::write(targetFile.get(), data + done, size - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            failure = fnd::Error::posix(written < 0 ? errno : EIO, "The file cannot be written.");
            return 0;
        }
        done += static_cast<size_t>(written);
    }
    // Counts only the bytes written by this transfer, not those already in the file before
    // fileOffset.
    response.fileBytes += static_cast<std::int64_t>(size);
    return size;
}

size_t CloudHTTPTransfer::Job::read(char* buffer, size_t size) {
    if (cancelled) return CURL_READFUNC_ABORT;
    // Example: a body of 1000 at position 800 with curl asking for 512 gives 200; at the end 0 is
    // returned, which curl takes as the end of the body.
    const std::int64_t left = bodyLength - bodyPosition;
    const size_t wanted = static_cast<size_t>(std::min<std::int64_t>(left, size));
    if (wanted == 0) return 0;
    if (!request.bodyFromFile) {
        std::copy_n(request.body.data() + bodyPosition, wanted, buffer);
        bodyPosition += static_cast<std::int64_t>(wanted);
        return wanted;
    }
    ssize_t got;
    do {
        // pread leaves the descriptor's own position untouched, so a rewind by onSeek needs only
        // bodyPosition.
        got = ::pread(bodyFile.get(), buffer, wanted, request.bodyFromFile->offset + bodyPosition);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
        // The file shrank or broke under the transfer: never send a short body.
        failure = fnd::Error::posix(got < 0 ? errno : EIO, "The file to send cannot be read.");
        return CURL_READFUNC_ABORT;
    }
    bodyPosition += got;
    return static_cast<size_t>(got);
}

void CloudHTTPTransfer::Job::reportProgress(std::int64_t up, std::int64_t down,
                                            std::int64_t downTotal) {
    // The counts are stored on every call so a queued report reads the latest; a post is skipped
    // when the last one was under 100 ms ago or one is still queued.
    sent = up;
    received = down;
    expected = downTotal;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastProgress < kProgressInterval || progressPending.exchange(true)) return;
    lastProgress = now;
    fnd::RunLoop::main().post([job = shared_from_this()] {
        // Cleared before the handler runs, so a report arriving meanwhile can queue the next one.
        job->progressPending = false;
        if (!job->cancelled && job->progress)
            job->progress(job->sent, job->received, job->expected);
    });
}

void CloudHTTPTransfer::Job::finish(CURLcode result) {
    if (result == CURLE_OK && !sinkChosen) chooseSink();  // an empty body still makes its file
    // The files are closed on the network thread before the result is posted, so the completion
    // sees the file at its final size.
    targetFile.reset();
    bodyFile.reset();
    // A failure recorded by a callback takes precedence over curl's code, which then only reflects
    // the abort it caused.
    std::optional<fnd::Error> error = failure;
    if (!error && result != CURLE_OK) error = fnd::urlErrorForCurlResult(easy.get(), result);
    if (!error) {
        long status = 0;
        // Read from curl after a clean run, so the status is that of the final reply after any
        // redirects.
        curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status);
        response.statusCode = status;
    }
    fnd::RunLoop::main().post([job = shared_from_this(), error = std::move(error)] {
        // The exchange makes this post and cancel() exclusive: after a cancel() nothing is
        // reported, and once it is set here a later cancel() does nothing.
        if (job->cancelled.exchange(true)) return;
        // Moving the completion out and dropping progress releases their captures, and neither
        // handler can run again.
        const Completion completion = std::move(job->completion);
        job->progress = nullptr;
        if (!completion) return;
        if (error)
            completion(nullptr, &*error);
        else
            completion(&job->response, nullptr);
    });
    // Ended on the network thread, right after the result is queued for the main loop.
    pending.end();
}

// ---- The network thread ---------------------------------------------------------------------

namespace {

// Runs every transfer of the cloud client through one multi handle. Made on first use and
// kept to the end of the process.
class CloudNetworkThread {
  public:
    using JobRef = std::shared_ptr<CloudHTTPTransfer::Job>;

    // Never destroyed, since the detached thread keeps using it until the process ends.
    static CloudNetworkThread& shared() {
        static CloudNetworkThread* const thread = new CloudNetworkThread();
        return *thread;
    }

    void add(JobRef job) { command(true, std::move(job)); }
    void remove(JobRef job) { command(false, std::move(job)); }

  private:
    CloudNetworkThread() {
        fnd::RunLoop::main();  // made first, so that it is there whenever results arrive
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi_ = curl_multi_init();
        // The thread is detached and never joined; its loop has no exit.
        std::thread([this] { run(); }).detach();
    }

    // Commands queue under the mutex, and curl_multi_wakeup breaks the thread's poll so they apply
    // without waiting out the one-second timeout.
    void command(bool add, JobRef job) {
        {
            std::lock_guard lock(mutex_);
            commands_.emplace_back(add, std::move(job));
        }
        curl_multi_wakeup(multi_);
    }

    // Each round applies queued adds and removes in order, lets curl progress, reports finished
    // transfers, then waits up to one second for network activity or a wakeup.
    void run() {
        for (;;) {
            std::vector<std::pair<bool, JobRef>> commands;
            {
                std::lock_guard lock(mutex_);
                commands.swap(commands_);
            }
            for (auto& [add, job] : commands) apply(add, std::move(job));
            int running = 0;
            curl_multi_perform(multi_, &running);
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
                if (message->msg != CURLMSG_DONE) continue;
                const auto it = jobs_.find(message->easy_handle);
                // A handle removed by cancel() is no longer in jobs_, so a late done message for
                // it is ignored.
                if (it == jobs_.end()) continue;
                const JobRef job = it->second;
                const CURLcode result = message->data.result;
                // The handle leaves the multi handle and jobs_ before finish(); the local job
                // reference and the one finish()'s post holds keep the Job alive.
                curl_multi_remove_handle(multi_, job->easy.get());
                jobs_.erase(it);
                job->finish(result);
            }
            curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
        }
    }

    void apply(bool add, JobRef job) {
        CURL* easy = job->easy.get();
        const bool known = jobs_.count(easy) != 0;
        if (add) {
            // An add that arrives after cancel(), or for a job already running, is ignored; with
            // commands applied in order, a quick cancel leaves nothing running.
            if (job->cancelled || known) return;
            jobs_.emplace(easy, std::move(job));
            curl_multi_add_handle(multi_, easy);
        } else if (known) {
            curl_multi_remove_handle(multi_, easy);
            jobs_.erase(easy);
        }
    }

    std::mutex mutex_;
    std::vector<std::pair<bool, JobRef>> commands_;
    CURLM* multi_ = nullptr;
    std::map<CURL*, JobRef> jobs_;  // network thread
};

}  // namespace

// ---- CloudHTTPTransfer ----------------------------------------------------------------------

std::shared_ptr<CloudHTTPTransfer> CloudHTTPTransfer::start(CloudHTTPRequest request,
                                                            Progress progress,
                                                            Completion completion) {
    // Getting the network thread first makes the main run loop and curl's global state exist
    // before the Job's handle is made with curl_easy_init.
    auto& network = CloudNetworkThread::shared();
    auto job = std::make_shared<Job>();
    job->request = std::move(request);
    job->progress = std::move(progress);
    job->completion = std::move(completion);
    auto transfer = std::make_shared<CloudHTTPTransfer>(job);
    if (auto failure = job->prepare()) {
        // Reported from the main loop like any failure, never from inside start().
        fnd::RunLoop::main().post([job, failure = std::move(*failure)] {
            if (job->cancelled.exchange(true)) return;
            if (const Completion completion = std::move(job->completion))
                completion(nullptr, &failure);
        });
        // Ended at once, since the failure is already queued on the main loop.
        job->pending.end();
        return transfer;
    }
    network.add(std::move(job));
    return transfer;
}

CloudHTTPTransfer::~CloudHTTPTransfer() = default;

void CloudHTTPTransfer::cancel() {
    // Only the first of cancel() and the posted end acts; cancel() drops both handlers so nothing
    // is called after it, then asks the network thread to remove the handle on its next round.
    if (job_->cancelled.exchange(true)) return;
    job_->completion = nullptr;
    job_->progress = nullptr;
    job_->pending.end();
    CloudNetworkThread::shared().remove(job_);
}

}  // namespace platform::services
