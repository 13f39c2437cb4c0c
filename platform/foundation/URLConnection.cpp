#include "platform/foundation/URLConnection.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <variant>

#include "platform/foundation/CookieStorage.h"
#include "platform/foundation/CurlError.h"
#include "platform/foundation/PendingWork.h"
#include "platform/foundation/RunLoop.h"

namespace platform::fnd {

namespace {

// Body bytes waiting for the main loop above which a transfer pauses, and below which it goes
// on again; a slow main loop thus never makes the queue grow without bound.
constexpr std::int64_t kPauseAbove = 4 << 20;
constexpr std::int64_t kResumeBelow = 1 << 20;
// Pieces of data queued back to back are handed to the delegate together up to this size,
// which is also what curl reads from a socket at most at once.
constexpr std::size_t kLargestPiece = 512 << 10;
constexpr long kMaxRedirects = 20;

struct EasyCleanup {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct SlistFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct UrlCleanup {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlFree {
    void operator()(char* text) const { curl_free(text); }
};

// ---- The request as curl sends it -----------------------------------------------------------

bool isToken(std::string_view text) {
    constexpr std::string_view symbols = "!#$%&'*+-.^_`|~";
    return !text.empty() && std::all_of(text.begin(), text.end(), [&](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) ||
               symbols.find(c) != std::string_view::npos;
    });
}

bool isFieldValue(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// The request's URL when it is an absolute http or https URL.
std::optional<std::string> httpURL(const std::string& text) {
    const std::unique_ptr<CURLU, UrlCleanup> url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    char* scheme = nullptr;
    char* normalized = nullptr;
    curl_url_get(url.get(), CURLUPART_SCHEME, &scheme, 0);
    curl_url_get(url.get(), CURLUPART_URL, &normalized, 0);
    const std::unique_ptr<char, CurlFree> schemeOwner(scheme), normalizedOwner(normalized);
    if (!scheme || !normalized) return std::nullopt;
    const std::string_view name(scheme);
    if (name != "http" && name != "https") return std::nullopt;
    return std::string(normalized);
}

// One curl easy handle set up for a URLRequest, with what it reads while it runs.
struct CurlRequest {
    std::unique_ptr<CURL, EasyCleanup> easy{curl_easy_init()};
    std::unique_ptr<curl_slist, SlistFree> headers;
    Value::Data body;  // curl reads the body from here without copying

    // Answers the failure when the request cannot be sent.
    std::optional<Error> prepare(const URLRequest& request);

  private:
    void addHeader(const std::string& line) {
        curl_slist* list = curl_slist_append(headers.get(), line.c_str());
        if (list) {
            (void)headers.release();
            headers.reset(list);
        }
    }
};

std::optional<Error> CurlRequest::prepare(const URLRequest& request) {
    // Every curl handle shares the cookie jar, which also holds curl's global set-up.
    const CookieStorage& cookies = CookieStorage::sharedHTTPCookieStorage();
    const auto url = httpURL(request.URL());
    if (!url) return urlErrorWithCode(Error::kURLErrorUnsupportedURL);
    const std::string& method = request.HTTPMethod();
    if (!isToken(method) || !easy) return urlErrorWithCode(Error::kURLErrorUnknown);

    CURL* handle = easy.get();
    cookies.shareWith(handle);
    curl_easy_setopt(handle, CURLOPT_URL, url->c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);

    // The timeout is idle time: no byte for that long (or no connection), never a cap on the
    // whole transfer.
    if (const double timeout = request.timeoutInterval(); timeout > 0) {
        const long seconds = static_cast<long>(std::min(std::ceil(timeout), 1e6));
        curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, seconds);
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, seconds);
    }

    if (const double deadline = request.deadlineInterval(); deadline > 0)
        curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS,
                         static_cast<long>(std::min(std::ceil(deadline * 1000), 1e9)));

    body = request.HTTPBody();
    if (method == "HEAD") {
        curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    } else {
        // A POST turns into a GET on a 301, 302 or 303 as on the platform; a method set by
        // name is kept on redirects.
        if (method != "POST" && (method != "GET" || !body.empty()))
            curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, method.c_str());
        if (method == "POST" || !body.empty()) {
            curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(body.size()));
            curl_easy_setopt(handle, CURLOPT_POSTFIELDS,
                             body.empty() ? "" : reinterpret_cast<const char*>(body.data()));
        }
    }

    // Fields exactly as set: curl's "Name;" sends an empty value.
    for (const auto& [name, value] : request.allHTTPHeaderFields()) {
        if (!isToken(name) || !isFieldValue(value)) continue;
        addHeader(value.empty() ? name + ";" : name + ": " + value);
    }
    if (request.valueForHTTPHeaderField("Accept-Encoding")) {
        // The caller accepts an encoding: curl decodes it, as the platform does.
        curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "");
    } else {
        addHeader("Accept-Encoding: identity");
    }
    // No "Expect: 100-continue" wait before a body.
    if (!request.valueForHTTPHeaderField("Expect")) addHeader("Expect:");
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    return std::nullopt;
}

// ---- The response ---------------------------------------------------------------------------

// Reads the header blocks curl hands over line by line (one per response: interim 1xx,
// redirects followed, the final one) and keeps the final response.
class ResponseReader {
  public:
    // Answers true when `line` completed the final response's header block.
    bool addLine(CURL* easy, std::string_view line) {
        if (final_) return false;  // trailers after a chunked body
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
        if (line.substr(0, 5) == "HTTP/") {
            fields_.clear();
            return false;
        }
        if (!line.empty()) {
            const auto colon = line.find(':');
            if (colon == std::string_view::npos) return false;
            const auto value = line.substr(colon + 1);
            const auto start = value.find_first_not_of(" \t");
            fields_.emplace_back(
                std::string(line.substr(0, colon)),
                start == std::string_view::npos ? "" : std::string(value.substr(start)));
            return false;
        }
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        const bool interim = status < 200;
        const bool redirected = status >= 300 && status < 400 && hasLocation();
        if (interim || redirected) return false;
        final_ = current(easy);
        return true;
    }

    // The final response, or what has arrived when the body came without one.
    URLResponse response(CURL* easy) const { return final_ ? *final_ : current(easy); }

  private:
    bool hasLocation() const {
        return std::any_of(fields_.begin(), fields_.end(), [](const auto& field) {
            return HTTPHeaderNameEquals(field.first, "Location") &&
                   field.second.find_first_not_of(" \t") != std::string::npos;
        });
    }

    URLResponse current(CURL* easy) const {
        long status = 0;
        char* url = nullptr;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &url);
        return URLResponse(url ? url : "", status, fields_);
    }

    HTTPHeaderFields fields_;
    std::optional<URLResponse> final_;
};

// ---- Blocking requests ----------------------------------------------------------------------

struct SynchronousLoad {
    CURL* easy;
    ResponseReader reader;
    Value::Data body;
    std::int64_t maximumBodyLength = 0;  // 0: no limit
    bool tooLong = false;
};

size_t synchronousHeader(char* data, size_t size, size_t count, void* user) {
    auto& load = *static_cast<SynchronousLoad*>(user);
    load.reader.addLine(load.easy, std::string_view(data, size * count));
    return size * count;
}

size_t synchronousWrite(char* data, size_t size, size_t count, void* user) {
    auto& load = *static_cast<SynchronousLoad*>(user);
    const size_t length = size * count;
    if (load.maximumBodyLength > 0 &&
        static_cast<std::int64_t>(load.body.size() + length) > load.maximumBodyLength) {
        load.tooLong = true;
        return 0;  // curl stops the transfer
    }
    load.body.insert(load.body.end(), data, data + length);
    return length;
}

}  // namespace

Value::Data URLConnection::sendSynchronousRequest(const URLRequest& request, URLResponse* response,
                                                  Error* error) {
    assert(!RunLoop::main().isMainThread() && "a blocking request on the main thread");
    CurlRequest curl;
    if (const auto failure = curl.prepare(request)) {
        if (error) *error = *failure;
        return {};
    }
    SynchronousLoad load{curl.easy.get(), {}, {}, request.maximumBodyLength()};
    curl_easy_setopt(load.easy, CURLOPT_HEADERFUNCTION, synchronousHeader);
    curl_easy_setopt(load.easy, CURLOPT_HEADERDATA, &load);
    curl_easy_setopt(load.easy, CURLOPT_WRITEFUNCTION, synchronousWrite);
    curl_easy_setopt(load.easy, CURLOPT_WRITEDATA, &load);
    const CURLcode result = curl_easy_perform(load.easy);
    if (result != CURLE_OK) {
        if (error)
            *error = load.tooLong ? urlErrorWithCode(Error::kURLErrorDataLengthExceedsMaximum)
                                  : urlErrorForCurlResult(load.easy, result);
        return {};
    }
    if (response) *response = load.reader.response(load.easy);
    return std::move(load.body);
}

// ---- Asynchronous connections ---------------------------------------------------------------

class NetworkThread;

// The shared state of one asynchronous connection. The network thread queues its events; a
// task on the main loop hands them to the delegate in order.
class URLConnection::Transfer : public std::enable_shared_from_this<Transfer> {
  public:
    struct Finished {};
    using Event = std::variant<URLResponse, Value::Data, URLBodyProgress, Finished, Error>;

    // Network thread (and start(), for a request that cannot be sent).
    void pushEvent(Event event);
    void pushResponse(CURL* easy);
    // Answers CURL_WRITEFUNC_PAUSE, keeping the data for later, while the queue is full.
    size_t pushData(const char* data, size_t size);
    void pushEnd(CURL* easy, CURLcode result);
    bool takeResumeRequest();

    // Main thread.
    void deliverEvents();
    void setBodySink(std::shared_ptr<URLBodySink> sink);

    CurlRequest curl;
    ResponseReader reader;        // network thread
    bool responsePushed = false;  // network thread
    std::weak_ptr<URLConnection> connection;
    NetworkThread* thread = nullptr;   // the one that runs it, chosen at start
    std::atomic<bool> stopped{false};  // set on the main thread: finished, failed or cancelled
    PendingWork pending;               // until its end is posted or it is cancelled

  private:
    void push(Event event, std::unique_lock<std::mutex>& lock);
    void pushProgress(URLBodyProgress progress, std::unique_lock<std::mutex>& lock);
    // Main thread, with the lock: answers whether the network thread is to go on again.
    bool resumeIfDrained();
    void deliver(Event& event);

    std::mutex mutex_;
    std::deque<Event> events_;
    std::int64_t queuedBytes_ = 0;
    bool deliveryPosted_ = false;
    bool paused_ = false;
    bool resumeRequested_ = false;
    // Set once, on the main thread; from then on the network thread hands it the body.
    std::shared_ptr<URLBodySink> sink_;
    bool sinkStopped_ = false;  // the sink failed: no byte more is taken
};

// One thread that runs asynchronous transfers through curl's multi interface. Others talk to
// it through commands and wake it with curl_multi_wakeup.
class NetworkThread {
  public:
    NetworkThread() {
        multi_ = curl_multi_init();
        thread_ = std::thread([this] { run(); });
    }
    ~NetworkThread() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        curl_multi_wakeup(multi_);
        thread_.join();
        curl_multi_cleanup(multi_);
    }
    NetworkThread(const NetworkThread&) = delete;
    NetworkThread& operator=(const NetworkThread&) = delete;

    void add(std::shared_ptr<URLConnection::Transfer> transfer) {
        running_.fetch_add(1);
        command(Command::Add, std::move(transfer));
    }
    void remove(std::shared_ptr<URLConnection::Transfer> transfer) {
        command(Command::Remove, std::move(transfer));
    }
    void resume(std::shared_ptr<URLConnection::Transfer> transfer) {
        command(Command::Resume, std::move(transfer));
    }
    // Transfers added and not yet ended here.
    int running() const { return running_.load(); }

  private:
    enum class Command { Add, Remove, Resume };

    void command(Command kind, std::shared_ptr<URLConnection::Transfer> transfer) {
        {
            std::lock_guard lock(mutex_);
            commands_.emplace_back(kind, std::move(transfer));
        }
        curl_multi_wakeup(multi_);
    }

    // Network thread.
    void run() {
        for (;;) {
            std::vector<std::pair<Command, std::shared_ptr<URLConnection::Transfer>>> commands;
            {
                std::lock_guard lock(mutex_);
                if (stopping_) break;
                commands.swap(commands_);
            }
            for (auto& [kind, transfer] : commands) apply(kind, std::move(transfer));
            int running = 0;
            curl_multi_perform(multi_, &running);
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
                if (message->msg != CURLMSG_DONE) continue;
                const auto it = transfers_.find(message->easy_handle);
                if (it == transfers_.end()) continue;
                it->second->pushEnd(message->easy_handle, message->data.result);
                curl_multi_remove_handle(multi_, message->easy_handle);
                transfers_.erase(it);
                running_.fetch_sub(1);
            }
            curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
        }
        for (auto& [easy, transfer] : transfers_) curl_multi_remove_handle(multi_, easy);
        transfers_.clear();
    }

    void apply(Command kind, std::shared_ptr<URLConnection::Transfer> transfer) {
        CURL* easy = transfer->curl.easy.get();
        const bool known = transfers_.count(easy) != 0;
        switch (kind) {
            case Command::Add:
                if (transfer->stopped) {
                    running_.fetch_sub(1);
                    return;
                }
                transfers_.emplace(easy, std::move(transfer));
                curl_multi_add_handle(multi_, easy);
                return;
            case Command::Remove:
                if (!known) return;
                curl_multi_remove_handle(multi_, easy);
                transfers_.erase(easy);
                running_.fetch_sub(1);
                return;
            case Command::Resume:
                if (known && transfer->takeResumeRequest()) curl_easy_pause(easy, CURLPAUSE_CONT);
                return;
        }
    }

    std::mutex mutex_;
    std::vector<std::pair<Command, std::shared_ptr<URLConnection::Transfer>>> commands_;
    bool stopping_ = false;
    CURLM* multi_ = nullptr;
    std::map<CURL*, std::shared_ptr<URLConnection::Transfer>> transfers_;  // network thread
    std::atomic<int> running_{0};
    std::thread thread_;
};

namespace {

// The network threads: transfers that run at once each get a thread of their own, up to one
// per core but at least kLeastThreads, so that they do not wait for one another's bytes (a
// thread shared by two transfers halves both); a thread is started when every one already
// started is busy. Also the connections that keep themselves alive until they end.
class NetworkThreads {
  public:
    // Enough for the transfers a person runs at once (the queue's limit is often ten or more);
    // an idle thread only waits.
    static constexpr std::size_t kLeastThreads = 16;

    static NetworkThreads& shared() {
        static NetworkThreads threads;
        return threads;
    }

    // Main thread.
    NetworkThread& forNewTransfer() {
        NetworkThread* idlest = nullptr;
        for (const auto& thread : threads_)
            if (!idlest || thread->running() < idlest->running()) idlest = thread.get();
        if (idlest && (idlest->running() == 0 || threads_.size() >= limit_)) return *idlest;
        threads_.push_back(std::make_unique<NetworkThread>());
        return *threads_.back();
    }

    // Main thread: a connection stays alive from its start to its end or cancel, as on the
    // platform.
    void retain(std::shared_ptr<URLConnection> connection) {
        loading_.emplace(connection.get(), std::move(connection));
    }
    void release(const URLConnection* connection) { loading_.erase(connection); }

  private:
    NetworkThreads()
        : limit_(std::max<std::size_t>(kLeastThreads, std::thread::hardware_concurrency())) {
        RunLoop::main();  // made first, so that it outlives the threads at exit
    }

    std::size_t limit_;
    std::vector<std::unique_ptr<NetworkThread>> threads_;                     // main thread
    std::map<const URLConnection*, std::shared_ptr<URLConnection>> loading_;  // main thread
};

size_t transferHeader(char* data, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<URLConnection::Transfer*>(user);
    CURL* easy = transfer.curl.easy.get();
    if (transfer.reader.addLine(easy, std::string_view(data, size * count)))
        transfer.pushResponse(easy);
    return size * count;
}

size_t transferWrite(char* data, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<URLConnection::Transfer*>(user);
    if (!transfer.responsePushed) transfer.pushResponse(transfer.curl.easy.get());
    return transfer.pushData(data, size * count);
}

}  // namespace

// ---- Transfer: network side ----------------------------------------------------------------

void URLConnection::Transfer::push(Event event, std::unique_lock<std::mutex>& lock) {
    events_.push_back(std::move(event));
    if (deliveryPosted_) return;
    deliveryPosted_ = true;
    lock.unlock();
    RunLoop::main().post([self = shared_from_this()] { self->deliverEvents(); });
}

void URLConnection::Transfer::pushEvent(Event event) {
    std::unique_lock lock(mutex_);
    push(std::move(event), lock);
}

void URLConnection::Transfer::pushResponse(CURL* easy) {
    responsePushed = true;
    pushEvent(reader.response(easy));
}

size_t URLConnection::Transfer::pushData(const char* data, size_t size) {
    std::unique_lock lock(mutex_);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
    if (sinkStopped_) return 0;  // curl ends the transfer
    if (URLBodySink* sink = sink_.get()) {
        // Only this thread hands the sink bytes once it is set.
        lock.unlock();
        URLBodyProgress progress = sink->take({bytes, size});
        lock.lock();
        const bool stop = progress.failure.has_value();
        sinkStopped_ = stop;
        pushProgress(std::move(progress), lock);
        return stop ? 0 : size;
    }
    if (queuedBytes_ >= kPauseAbove) {
        paused_ = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    queuedBytes_ += static_cast<std::int64_t>(size);
    // The bytes as the element type of the piece, so that each append is one memory copy
    // (from char, the vector copies byte by byte).
    auto* last = events_.empty() ? nullptr : std::get_if<Value::Data>(&events_.back());
    // Joined only where it fits: a vector that grows would copy what it holds again.
    if (last && last->size() + size <= last->capacity()) {
        last->insert(last->end(), bytes, bytes + size);
    } else {
        // Room for the pieces that follow, so that joining them never moves the bytes again.
        Value::Data piece;
        piece.reserve(std::max(size, kLargestPiece));
        piece.assign(bytes, bytes + size);
        push(std::move(piece), lock);
    }
    return size;
}

// What the sink did, told to the main loop; progress that waits there is added up, so that a
// busy main loop gets one event however many pieces came meanwhile.
void URLConnection::Transfer::pushProgress(URLBodyProgress progress,
                                           std::unique_lock<std::mutex>& lock) {
    if (progress.length == 0 && progress.stores == 0 && !progress.failure) return;  // closed sink
    auto* last = events_.empty() ? nullptr : std::get_if<URLBodyProgress>(&events_.back());
    if (!last || last->failure) {
        push(std::move(progress), lock);
        return;
    }
    last->length += progress.length;
    last->stores += progress.stores;
    last->held = progress.held;
    last->failure = std::move(progress.failure);
}

void URLConnection::Transfer::pushEnd(CURL* easy, CURLcode result) {
    if (result != CURLE_OK) {
        pushEvent(urlErrorForCurlResult(easy, result));
    } else {
        if (!responsePushed) pushResponse(easy);
        pushEvent(Finished{});
    }
    pending.end();
}

bool URLConnection::Transfer::takeResumeRequest() {
    std::lock_guard lock(mutex_);
    if (!resumeRequested_) return false;
    resumeRequested_ = false;
    paused_ = false;
    return true;
}

// ---- Transfer: main side --------------------------------------------------------------------

void URLConnection::Transfer::deliverEvents() {
    for (;;) {
        Event event;
        bool resume = false;
        {
            std::lock_guard lock(mutex_);
            if (stopped || events_.empty()) {
                deliveryPosted_ = false;
                return;
            }
            event = std::move(events_.front());
            events_.pop_front();
            if (const auto* data = std::get_if<Value::Data>(&event)) {
                queuedBytes_ -= static_cast<std::int64_t>(data->size());
                resume = resumeIfDrained();
            }
        }
        if (resume) thread->resume(shared_from_this());
        deliver(event);
    }
}

bool URLConnection::Transfer::resumeIfDrained() {
    const bool resume = paused_ && !resumeRequested_ && queuedBytes_ <= kResumeBelow;
    resumeRequested_ = resumeRequested_ || resume;
    return resume;
}

// The pieces still waiting for the main loop go to the sink first, here, so that it gets the
// body in order; the delegate hears of them as the sink's progress.
void URLConnection::Transfer::setBodySink(std::shared_ptr<URLBodySink> sink) {
    bool resume = false;
    {
        std::lock_guard lock(mutex_);
        for (auto event = events_.begin(); event != events_.end();) {
            auto* data = std::get_if<Value::Data>(&*event);
            if (!data) {
                ++event;
                continue;
            }
            queuedBytes_ -= static_cast<std::int64_t>(data->size());
            if (sinkStopped_) {
                event = events_.erase(event);
                continue;
            }
            URLBodyProgress progress = sink->take(*data);
            sinkStopped_ = progress.failure.has_value();
            *event = std::move(progress);
            ++event;
        }
        sink_ = std::move(sink);
        // A paused transfer goes on: its bytes no longer wait for the main loop. One whose
        // sink failed goes on too, to end.
        resume = resumeIfDrained();
    }
    if (resume) thread->resume(shared_from_this());
}

void URLConnection::Transfer::deliver(Event& event) {
    // Held through the callback, which may cancel or drop the connection.
    const std::shared_ptr<URLConnection> held = connection.lock();
    if (!held || stopped) return;
    URLConnectionDelegate* delegate = held->delegate_;
    if (auto* response = std::get_if<URLResponse>(&event)) {
        if (delegate) delegate->connectionDidReceiveResponse(*held, *response);
    } else if (auto* data = std::get_if<Value::Data>(&event)) {
        if (delegate) delegate->connectionDidReceiveData(*held, *data);
    } else if (auto* progress = std::get_if<URLBodyProgress>(&event)) {
        if (delegate) delegate->connectionDidStoreData(*held, *progress);
    } else if (std::holds_alternative<Finished>(event)) {
        stopped = true;
        NetworkThreads::shared().release(held.get());
        if (delegate) delegate->connectionDidFinishLoading(*held);
    } else if (auto* error = std::get_if<Error>(&event)) {
        stopped = true;
        NetworkThreads::shared().release(held.get());
        if (delegate) delegate->connectionDidFailWithError(*held, *error);
    }
}

// ---- URLConnection --------------------------------------------------------------------------

URLConnection::URLConnection(PrivateTag, URLRequest request, URLConnectionDelegate* delegate)
    : request_(std::move(request)), delegate_(delegate) {}

URLConnection::~URLConnection() = default;

std::shared_ptr<URLConnection> URLConnection::start(URLRequest request,
                                                    URLConnectionDelegate* delegate) {
    auto connection = std::make_shared<URLConnection>(PrivateTag{}, std::move(request), delegate);
    auto transfer = std::make_shared<Transfer>();
    connection->transfer_ = transfer;
    transfer->connection = connection;
    NetworkThreads::shared().retain(connection);
    if (auto failure = transfer->curl.prepare(connection->request_)) {
        // Reported from the main loop like any failure, never from inside start().
        transfer->pushEvent(std::move(*failure));
        transfer->pending.end();
        return connection;
    }
    CURL* easy = transfer->curl.easy.get();
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, transferHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, transferWrite);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, static_cast<long>(kLargestPiece));
    NetworkThread& thread = NetworkThreads::shared().forNewTransfer();
    transfer->thread = &thread;
    thread.add(std::move(transfer));
    return connection;
}

void URLConnection::setBodySink(std::shared_ptr<URLBodySink> sink) {
    if (!transfer_->stopped && transfer_->thread) transfer_->setBodySink(std::move(sink));
}

void URLConnection::cancel() {
    if (transfer_->stopped) return;  // finished, failed or cancelled before
    transfer_->stopped = true;
    transfer_->pending.end();
    if (transfer_->thread) transfer_->thread->remove(transfer_);
    // May drop the last reference to this connection: nothing touches it after.
    NetworkThreads::shared().release(this);
}

}  // namespace platform::fnd
