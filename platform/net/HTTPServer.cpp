#include "platform/net/HTTPServer.h"

#include <arpa/inet.h>
#include <malloc.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <future>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include "platform/foundation/DateFormat.h"
#include "platform/foundation/Log.h"
#include "platform/net/ConnectionAcceptor.h"
#include "platform/net/DAVLocks.h"
#include "platform/net/ServiceAnnouncement.h"

namespace platform::net {

namespace {

// Per connection: the request head and the read buffer (also the size of body pieces). A small
// pool is cheap to clear between requests; heads larger than about half of it get 431.
constexpr unsigned kConnectionMemoryLimit = 32 * 1024;
constexpr std::size_t kStreamPieceSize = 32 * 1024;
constexpr std::uint64_t kFileReadIntoReply = 64 * 1024;
// A larger file is read and sent in pieces: large ones make a large download cost little more
// than its copying, and each piece is one send, after which the event loop turns to its other
// connections. A piece is held for as long as its reply runs, so only so many replies get large
// ones at once: clients that hold many downloads open cannot make the server hold gigabytes.
constexpr std::size_t kLargeFilePieceSize = 2 * 1024 * 1024;
constexpr std::size_t kSmallFilePieceSize = 64 * 1024;
constexpr int kLargePieceReplies = 32;
std::atomic<int> largePieceReplies{0};
constexpr std::size_t kBurstConnections = 64;
constexpr auto kWatchInterval = std::chrono::milliseconds(100);
// How long a body may go without a piece once its sender has hung up before the connection is
// let go: the event loop does not always notice a close that comes with a body half sent.
constexpr auto kAbandonedBodyGrace = std::chrono::seconds(2);
// At the connection cap a body gives way to a new client only once it has kept the server
// waiting this long since its last piece; a head or an idle keep-alive connection at once.
constexpr auto kEvictableAfter = std::chrono::seconds(1);
// How long an admitted client may take to become a connection before it no longer counts.
constexpr auto kAdmissionBound = std::chrono::seconds(1);
// How long a stop waits for requests still running before it returns without them.
constexpr auto kStopBound = std::chrono::seconds(5);

using Clock = std::chrono::steady_clock;

// One request between the URI log callback, which sees the raw target, and its completion.
struct RequestState {
    std::string rawTarget;
    bool started = false;
    bool bodyExpected = false;
    bool answeredOffLoop = false;  // the reply was made on a thread of its own
    std::shared_ptr<HTTPResponse> reply = nullptr;
};

// One accepted connection: its connection object and what the request-head deadline needs.
struct ConnectionSlot {
    std::unique_ptr<HTTPConnection> connection;
    int fd = -1;
    Clock::time_point waitingSince = Clock::now();
    bool awaitingHead = true;   // between requests or inside a head
    bool headStarted = false;   // the request line of the next request is in
    bool bodyUnderway = false;  // the request's body is still coming in
    Clock::time_point bodyStarted;
    Clock::time_point lastBodyPiece;
    std::uint64_t bodyBytes = 0;
    bool timedOut = false;  // let go: shut down, the daemon closes it
    unsigned served = 0;
};

// A body streamed from an HTTPStreamResponse, one piece at a time.
struct StreamState {
    std::shared_ptr<HTTPStreamResponse> response;
    std::string piece;
    std::size_t offset = 0;
    bool finished = false;
};

// Fills the buffer from as many pieces as it takes: each call is one chunk and one send.
ssize_t readStream(void* context, std::uint64_t, char* buffer, std::size_t size) {
    auto* state = static_cast<StreamState*>(context);
    std::size_t filled = 0;
    while (filled < size) {
        if (state->offset == state->piece.size()) {
            if (state->finished) break;
            state->piece.clear();
            state->offset = 0;
            state->finished = !state->response->appendNextPiece(state->piece);
            continue;
        }
        const std::size_t count = std::min(size - filled, state->piece.size() - state->offset);
        std::memcpy(buffer + filled, state->piece.data() + state->offset, count);
        state->offset += count;
        filled += count;
    }
    return filled == 0 ? MHD_CONTENT_READER_END_OF_STREAM : ssize_t(filled);
}

void freeStream(void* context) {
    delete static_cast<StreamState*>(context);
}

// The cores this process may run on: more event loops than that only take turns on them, and
// a reply waits for its loop's turn.
unsigned usableCores() {
    cpu_set_t cores;
    if (::sched_getaffinity(0, sizeof cores, &cores) == 0) return unsigned(CPU_COUNT(&cores));
    return std::thread::hardware_concurrency();
}

std::string lowercase(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

// Whether `name` is a field name at all (RFC 9110 5.1: a token). A blank before the colon
// makes no name: such a field must not pass for another one.
bool isFieldName(std::string_view name) {
    static constexpr std::string_view kSymbols = "!#$%&'*+-.^_`|~";
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || kSymbols.find(c) != kSymbols.npos;
    });
}

// The status that refuses a request's framing (RFC 9112 5.1, 6.1, 6.3), or 0.
int framingRefusal(const HeaderFields& headers) {
    std::optional<std::string> length;
    bool chunked = false;
    bool otherCoding = false;
    for (const auto& [name, value] : headers.fields()) {
        if (!isFieldName(name)) return 400;
        const std::string field = lowercase(name);
        if (field == "content-length") {
            if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos ||
                (length && *length != value))
                return 400;
            length = value;
        } else if (field == "transfer-encoding") {
            std::string coding = lowercase(value);
            coding.erase(0, coding.find_first_not_of(" \t"));
            coding.erase(coding.find_last_not_of(" \t") + 1);
            if (coding == "chunked")
                chunked = true;
            else
                otherCoding = true;
        }
    }
    if (otherCoding) return 501;
    if (chunked && length) return 400;
    return 0;
}

class Socket {
  public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

  private:
    int fd_;
};

std::string originForm(std::string_view target) {
    for (const std::string_view scheme : {"http://", "https://"}) {
        if (target.size() < scheme.size() ||
            strncasecmp(target.data(), scheme.data(), scheme.size()) != 0)
            continue;
        const std::size_t slash = target.find('/', scheme.size());
        return slash == std::string_view::npos ? "/" : std::string(target.substr(slash));
    }
    return std::string(target);
}

ConnectionSlot* slotOf(MHD_Connection* connection) {
    const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return info ? static_cast<ConnectionSlot*>(info->socket_context) : nullptr;
}

MHD_Result collectHeader(void* context, MHD_ValueKind, const char* key, const char* value) {
    static_cast<HeaderFields*>(context)->add(key, value ? value : "");
    return MHD_YES;
}

std::string statusText(int status) {
    const char* reason = MHD_get_reason_phrase_for(unsigned(status));
    return std::to_string(status) + " " + (reason ? reason : "");
}

// `count` bytes of `fd` from `offset`, in memory; null when the file holds fewer now.
MHD_Response* replyReadFrom(int fd, std::uint64_t offset, std::size_t count) {
    char* bytes = static_cast<char*>(std::malloc(count));
    std::size_t done = 0;
    while (bytes && done < count) {
        const ssize_t got = ::pread(fd, bytes + done, count - done, off_t(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += std::size_t(got);
    }
    MHD_Response* reply = done == count ? MHD_create_response_from_buffer_with_free_callback(
                                              count, bytes, [](void* owned) { std::free(owned); })
                                        : nullptr;
    if (!reply) std::free(bytes);
    return reply;
}

// A file body read as it is sent. A file cut short meanwhile ends the reply, and with it the
// connection, at its real end: the system's file sending would wait or send bytes that were
// never in the file.
struct FileBody {
    int fd;
    std::uint64_t offset;
    bool largePieces;
};

bool takeLargePieces() {
    int taken = largePieceReplies.load();
    while (taken < kLargePieceReplies)
        if (largePieceReplies.compare_exchange_weak(taken, taken + 1)) return true;
    return false;
}

ssize_t readFileBody(void* context, std::uint64_t position, char* buffer, std::size_t size) {
    const auto* body = static_cast<const FileBody*>(context);
    for (;;) {
        const ssize_t got = ::pread(body->fd, buffer, size, off_t(body->offset + position));
        if (got > 0) return got;
        if (got < 0 && errno == EINTR) continue;
        return MHD_CONTENT_READER_END_WITH_ERROR;
    }
}

void freeFileBody(void* context) {
    const auto* body = static_cast<const FileBody*>(context);
    ::close(body->fd);
    if (body->largePieces) --largePieceReplies;
    delete body;
}

MHD_Response* emptyBody() {
    return MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT);
}

MHD_Result sendReply(MHD_Connection* mhd, HTTPConnection& connection,
                     std::shared_ptr<HTTPResponse> response) {
    if (!response) response = std::make_shared<HTTPDataResponse>(statusText(404), 404);
    const HTTPRequest& request = connection.request();
    HeaderFields headers = response->headers();
    int status = response->status();
    MHD_Response* reply = nullptr;

    if (auto* fileResponse = dynamic_cast<HTTPFileResponse*>(response.get())) {
        const OpenedFile& file = fileResponse->file();
        const std::string lastModified = fnd::httpDateString(file.modificationDate());
        const std::string tag = entityTag(std::int64_t(file.length()), file.modificationDate());
        if (!headers.contains("Last-Modified")) headers.set("Last-Modified", lastModified);
        if (!headers.contains("ETag")) headers.set("ETag", tag);
        headers.set("Accept-Ranges", "bytes");
        std::uint64_t offset = 0;
        std::uint64_t count = file.length();
        const auto range = request.headers.value("Range");
        const auto ifRange = request.headers.value("If-Range");
        const bool rangeApplies = status == 200 && range &&
                                  (!ifRange || *ifRange == lastModified || *ifRange == tag) &&
                                  (request.method == "GET" || request.method == "HEAD");
        const auto answer = rangeApplies ? evaluateRange(*range, file.length()) : ByteRangeAnswer{};
        if (answer.kind == ByteRangeAnswer::Kind::Partial) {
            status = 206;
            offset = answer.first;
            count = answer.last - answer.first + 1;
            headers.set("Content-Range", "bytes " + std::to_string(answer.first) + "-" +
                                             std::to_string(answer.last) + "/" +
                                             std::to_string(file.length()));
        } else if (answer.kind == ByteRangeAnswer::Kind::Unsatisfiable) {
            status = 416;
            headers.set("Content-Range", "bytes */" + std::to_string(file.length()));
            count = 0;
        }
        if (count > 0) {
            // A small file goes out in the same send as the head; a larger one is read from
            // its descriptor, which the reply takes over, as the client takes it.
            if (count <= kFileReadIntoReply)
                reply = replyReadFrom(file.fileDescriptor(), offset, std::size_t(count));
            if (!reply) {
                auto* body = new FileBody{fileResponse->file().releaseDescriptor(), offset,
                                          count > kSmallFilePieceSize && takeLargePieces()};
                const auto piece = std::size_t(std::min<std::uint64_t>(
                    count, body->largePieces ? kLargeFilePieceSize : kSmallFilePieceSize));
                reply = MHD_create_response_from_callback(count, piece, &readFileBody, body,
                                                          &freeFileBody);
                if (!reply) {
                    freeFileBody(body);
                    return MHD_NO;
                }
            }
        }
    } else if (const auto* data = dynamic_cast<const HTTPDataResponse*>(response.get())) {
        reply = MHD_create_response_from_buffer(
            data->body().size(), const_cast<char*>(data->body().data()), MHD_RESPMEM_MUST_COPY);
    } else if (auto stream = std::dynamic_pointer_cast<HTTPStreamResponse>(response)) {
        auto* state = new StreamState{std::move(stream), {}, 0, false};
        reply = MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, kStreamPieceSize, &readStream,
                                                  state, &freeStream);
        if (!reply) delete state;
    }
    if (!reply) reply = emptyBody();
    if (!reply) return MHD_NO;

    connection.preprocessResponse(*response, status, headers);
    for (const auto& [name, value] : headers.fields())
        if (MHD_add_response_header(reply, name.c_str(), value.c_str()) == MHD_NO)
            fnd::logLine("HTTP server: header field refused: " + name);
    const MHD_Result queued = MHD_queue_response(mhd, unsigned(status), reply);
    MHD_destroy_response(reply);
    return queued;
}

MHD_Result refuse(MHD_Connection* mhd, HTTPConnection& connection, int status) {
    return sendReply(mhd, connection,
                     std::make_shared<HTTPDataResponse>(statusText(status), status));
}

}  // namespace

class HTTPServer::Impl {
  public:
    Impl(HTTPServerConfig config, ConnectionClass connectionClass, Limits limits)
        : config_(std::move(config)),
          connectionClass_(std::move(connectionClass)),
          limits_(limits) {}
    ~Impl() {
        announcement_.reset();
        {
            std::lock_guard guard(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (watchdog_.joinable()) watchdog_.join();
        {
            // A suspended connection must be resumed before the daemon stops.
            std::unique_lock guard(jobsMutex_);
            jobsEnded_.wait(guard, [this] { return jobs_ == 0; });
        }
        acceptor_.reset();
        if (daemon_) MHD_stop_daemon(daemon_);
    }

    // Frees the port and cuts every connection; the daemon's threads end once the requests they
    // are running return.
    void quiesce() {
        if (!daemon_) return;
        acceptor_.reset();
        std::lock_guard guard(mutex_);
        for (ConnectionSlot* slot : slots_)
            if (slot->fd >= 0 && !slot->timedOut) letGo(*slot, false);
    }

    bool start(const std::string& interface, std::uint16_t port, fnd::Error* error) {
        Socket listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        const auto fail = [&](int code, const std::string& what) {
            if (error) *error = fnd::Error::posix(code, what + ": " + std::strerror(code));
            return false;
        };
        if (listener.get() < 0) return fail(errno, "socket");
        const int on = 1;
        ::setsockopt(listener.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        if (!interface.empty() && ::inet_pton(AF_INET, interface.c_str(), &address.sin_addr) != 1)
            return fail(EINVAL, "address " + interface);
        if (::bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            return fail(errno, "bind to port " + std::to_string(port));
        if (::listen(listener.get(), SOMAXCONN) != 0) return fail(errno, "listen");
        socklen_t length = sizeof address;
        ::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &length);
        listeningPort_ = ntohs(address.sin_port);
        loopbackOnly_ = (ntohl(address.sin_addr.s_addr) >> 24) == 127;

        // Every connection needs a descriptor, and a file reply one more.
        rlimit files{};
        if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
            files.rlim_cur = files.rlim_max;
            ::setrlimit(RLIMIT_NOFILE, &files);
        }
        const unsigned threads =
            limits_.eventLoopThreads ? limits_.eventLoopThreads : std::clamp(usableCores(), 2u, 8u);
        // The daemon's own cap leaves room for connections let go but not yet closed, and for
        // its spread of the cap over its threads: admit() holds the real one.
        const unsigned daemonCap = 2 * limits_.connections + 64;
        daemon_ = MHD_start_daemon(
            MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_USE_ITC | MHD_USE_ERROR_LOG |
                MHD_ALLOW_SUSPEND_RESUME | MHD_USE_NO_LISTEN_SOCKET,
            0, &Impl::admit, this, &Impl::handle, this, MHD_OPTION_EXTERNAL_LOGGER, &Impl::log,
            this, MHD_OPTION_THREAD_POOL_SIZE, threads, MHD_OPTION_URI_LOG_CALLBACK,
            &Impl::requestArrived, this, MHD_OPTION_NOTIFY_COMPLETED, &Impl::requestEnded, this,
            MHD_OPTION_NOTIFY_CONNECTION, &Impl::connectionChanged, this,
            MHD_OPTION_CONNECTION_MEMORY_LIMIT, std::size_t(kConnectionMemoryLimit),
            MHD_OPTION_CONNECTION_LIMIT, daemonCap, MHD_OPTION_PER_IP_CONNECTION_LIMIT,
            limits_.connectionsPerAddress, MHD_OPTION_CONNECTION_TIMEOUT, limits_.idleSeconds,
            MHD_OPTION_END);
        if (!daemon_) return fail(EIO, "HTTP daemon");
        // The daemon spreads the clients handed to it over its loops by descriptor number,
        // so the clients of a burst go to each loop in turn.
        try {
            acceptor_ = std::make_unique<ConnectionAcceptor>(
                listener.release(), [this](int client, const sockaddr* address, socklen_t length) {
                    MHD_add_connection(daemon_, client, address, length);  // closes it if refused
                });
        } catch (const std::system_error& failure) {
            return fail(failure.code().value(), "accepting clients");
        }
        watchdog_ = std::thread([this] { watchRequestHeads(); });
        return true;
    }

    void announce(const std::string& type, const std::string& name) {
        if (type.empty() || loopbackOnly_) return;
        announcement_ = ServiceAnnouncement::announce(type, name, listeningPort_);
    }

    std::uint16_t listeningPort() const { return listeningPort_; }

  private:
    static void* requestArrived(void* context, const char* uri, MHD_Connection* mhd) {
        auto* self = static_cast<Impl*>(context);
        if (ConnectionSlot* slot = slotOf(mhd)) {
            std::lock_guard guard(self->mutex_);
            slot->headStarted = true;
        }
        return new RequestState{uri ? uri : ""};
    }

    static void requestEnded(void* context, MHD_Connection* mhd, void** requestContext,
                             MHD_RequestTerminationCode code) {
        auto* self = static_cast<Impl*>(context);
        std::unique_ptr<RequestState> state(static_cast<RequestState*>(*requestContext));
        *requestContext = nullptr;
        ConnectionSlot* slot = slotOf(mhd);
        if (!slot) return;
        if (state && state->started)
            slot->connection->requestDidEnd(code == MHD_REQUEST_TERMINATED_COMPLETED_OK);
        std::lock_guard guard(self->mutex_);
        slot->awaitingHead = true;
        slot->headStarted = false;
        slot->bodyUnderway = false;
        slot->waitingSince = Clock::now();
        ++slot->served;
    }

    static void connectionChanged(void* context, MHD_Connection* mhd, void** socketContext,
                                  MHD_ConnectionNotificationCode code) {
        auto* self = static_cast<Impl*>(context);
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            auto slot = std::make_unique<ConnectionSlot>();
            slot->connection = self->connectionClass_(self->config_);
            if (const auto* info = MHD_get_connection_info(mhd, MHD_CONNECTION_INFO_CONNECTION_FD))
                slot->fd = info->connect_fd;
            std::lock_guard guard(self->mutex_);
            self->slots_.insert(slot.get());
            if (!self->admitting_.empty()) self->admitting_.pop_front();
            *socketContext = slot.release();
            return;
        }
        std::unique_ptr<ConnectionSlot> slot(static_cast<ConnectionSlot*>(*socketContext));
        *socketContext = nullptr;
        // Before the daemon closes the descriptor: the watchdog never touches a reused one.
        std::lock_guard guard(self->mutex_);
        self->slots_.erase(slot.get());
    }

    // Runs on its own thread: a request head that is not complete within its deadline gets
    // 408 and the connection is closed (the daemon sees it shut and lets it go), and so does a
    // body that comes slower than the minimum rate once its deadline has passed. A keep-alive
    // connection on which no next request began is closed without a word, and so is one whose
    // sender hung up in the middle of a body that has stopped coming.
    void watchRequestHeads() {
        const auto deadline = std::chrono::seconds(limits_.requestHeadSeconds);
        std::size_t peak = 0;  // connections at once since memory was last given back
        std::unique_lock guard(mutex_);
        while (!stopping_) {
            wake_.wait_for(guard, kWatchInterval);
            peak = std::max(peak, slots_.size());
            if (peak >= kBurstConnections && slots_.size() * 4 <= peak) {
                // A burst is over: what its connections used goes back to the system.
                peak = slots_.size();
                guard.unlock();
                ::malloc_trim(0);
                guard.lock();
            }
            const auto now = Clock::now();
            for (ConnectionSlot* slot : slots_) {
                if (slot->timedOut || slot->fd < 0) continue;
                if (slot->bodyUnderway) {
                    if (now - slot->lastBodyPiece >= kAbandonedBodyGrace && peerHungUp(slot->fd))
                        letGo(*slot, false);
                    else if (now - slot->bodyStarted >= deadline && bodyTooSlow(*slot, now))
                        letGo(*slot, true);
                    continue;
                }
                if (slot->awaitingHead && now - slot->waitingSince >= deadline)
                    letGo(*slot, slot->headStarted || slot->served == 0);
            }
        }
    }

    bool bodyTooSlow(const ConnectionSlot& slot, Clock::time_point now) const {
        const double seconds = std::chrono::duration<double>(now - slot.bodyStarted).count();
        return double(slot.bodyBytes) < seconds * double(limits_.minimumBodyBytesPerSecond);
    }

    // With `mutex_` held. A client that is owed an answer gets 408 first.
    static void letGo(ConnectionSlot& slot, bool answer) {
        static constexpr std::string_view kTimeout =
            "HTTP/1.1 408 Request Timeout\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
        slot.timedOut = true;
        if (answer) ::send(slot.fd, kTimeout.data(), kTimeout.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        ::shutdown(slot.fd, SHUT_RDWR);
    }

    // With `mutex_` held: the connection that gives way to a new client at the cap. Idle
    // keep-alive connections first, the longest idle; then the head or body that has kept the
    // server waiting longest (a head counts from its start, a body from its last piece).
    // Connections whose reply is being made or sent never give way.
    ConnectionSlot* slowestConnection(Clock::time_point now) const {
        ConnectionSlot* slowest = nullptr;
        bool slowestIdle = false;
        Clock::duration longest{};
        for (ConnectionSlot* slot : slots_) {
            if (slot->timedOut || slot->fd < 0) continue;
            const bool idle = slot->awaitingHead && !slot->headStarted && slot->served > 0;
            Clock::duration waited;
            if (slot->awaitingHead)
                waited = now - slot->waitingSince;
            else if (slot->bodyUnderway)
                waited = now - slot->lastBodyPiece;
            else
                continue;
            if (slot->bodyUnderway && waited < kEvictableAfter) continue;
            if (slowest && (slowestIdle > idle || (slowestIdle == idle && waited <= longest)))
                continue;
            slowest = slot;
            slowestIdle = idle;
            longest = waited;
        }
        return slowest;
    }

    // The daemon's admission of a new client (its own caps are set above ours): at the cap the
    // slowest connection gives way, or the client is refused when none may.
    static MHD_Result admit(void* context, const sockaddr*, socklen_t) {
        auto* self = static_cast<Impl*>(context);
        std::lock_guard guard(self->mutex_);
        const auto live = std::count_if(self->slots_.begin(), self->slots_.end(),
                                        [](const ConnectionSlot* slot) { return !slot->timedOut; });
        // Admitted by another thread a moment ago and not in the set yet: counted too.
        const auto now = Clock::now();
        auto& admitting = self->admitting_;
        while (!admitting.empty() && now - admitting.front() > kAdmissionBound)
            admitting.pop_front();
        if (std::size_t(live) + admitting.size() >= self->limits_.connections) {
            ConnectionSlot* slowest = self->slowestConnection(now);
            if (!slowest) return MHD_NO;
            letGo(*slowest, slowest->headStarted || slowest->served == 0);
        }
        admitting.push_back(now);
        return MHD_YES;
    }

    static bool peerHungUp(int fd) {
        pollfd watched{fd, POLLRDHUP, 0};
        return ::poll(&watched, 1, 0) == 1 && (watched.revents & (POLLRDHUP | POLLHUP | POLLERR));
    }

    static void log(void*, const char* format, va_list arguments) {
        char line[512];
        std::vsnprintf(line, sizeof line, format, arguments);
        fnd::logLine(std::string("HTTP server: ") + line);
    }

    // Runs on the connection's event-loop thread: first with the headers, then once per body
    // piece, then once more with nothing when the body is complete.
    static MHD_Result handle(void* context, MHD_Connection* mhd, const char*, const char* method,
                             const char* version, const char* data, std::size_t* dataSize,
                             void** requestContext) {
        auto* self = static_cast<Impl*>(context);
        auto* state = static_cast<RequestState*>(*requestContext);
        ConnectionSlot* slot = slotOf(mhd);
        if (!state || !slot) return MHD_NO;
        HTTPConnection& connection = *slot->connection;
        if (!state->started) {
            state->started = true;
            {
                std::lock_guard guard(self->mutex_);
                slot->awaitingHead = false;
            }
            HTTPRequest request{method, originForm(state->rawTarget), version, {}};
            MHD_get_connection_values(mhd, MHD_HEADER_KIND, &collectHeader, &request.headers);
            connection.beginRequest(std::move(request));
            const HTTPRequest& current = connection.request();
            if (const int refusal = framingRefusal(current.headers))
                return refuse(mhd, connection, refusal);
            if (!connection.supportsMethod(current.method, current.uri))
                return refuse(mhd, connection, 405);
            std::int64_t length = 0;
            if (const auto field = current.headers.value("Content-Length"))
                length = std::strtoll(field->c_str(), nullptr, 10);
            const bool chunked = current.headers.contains("Transfer-Encoding");
            if (length <= 0 && !chunked) return MHD_YES;
            if (!connection.expectsRequestBodyFromMethod(current.method, current.uri))
                return refuse(mhd, connection, 400);
            state->bodyExpected = true;
            {
                std::lock_guard guard(self->mutex_);
                slot->bodyUnderway = true;
                slot->bodyStarted = slot->lastBodyPiece = Clock::now();
                slot->bodyBytes = 0;
            }
            connection.prepareForBodyWithSize(chunked ? -1 : length);
            if (auto refusal = connection.refusalBeforeBody()) {
                refusal->headers().set("Connection", "close");
                return sendReply(mhd, connection, std::move(refusal));
            }
            return MHD_YES;
        }
        if (*dataSize > 0) {
            {
                std::lock_guard guard(self->mutex_);
                slot->lastBodyPiece = Clock::now();
                slot->bodyBytes += *dataSize;
            }
            connection.processBodyData({reinterpret_cast<const std::uint8_t*>(data), *dataSize});
            *dataSize = 0;
            return MHD_YES;
        }
        {
            std::lock_guard guard(self->mutex_);
            slot->bodyUnderway = false;
        }
        if (state->answeredOffLoop) return sendReply(mhd, connection, std::move(state->reply));
        const HTTPRequest& current = connection.request();
        if (connection.mayTakeLong(current.method, current.uri))
            return self->answerOffLoop(mhd, connection, *state);
        return sendReply(mhd, connection,
                         connection.httpResponseForMethodURI(current.method, current.uri));
    }

    // The connection waits, suspended, while a thread of its own makes the reply; the daemon
    // calls the handler again once it is resumed.
    MHD_Result answerOffLoop(MHD_Connection* mhd, HTTPConnection& connection, RequestState& state) {
        state.answeredOffLoop = true;
        {
            std::lock_guard guard(jobsMutex_);
            ++jobs_;
        }
        MHD_suspend_connection(mhd);
        const auto answer = [this, mhd, &connection, &state] {
            const HTTPRequest& request = connection.request();
            state.reply = connection.httpResponseForMethodURI(request.method, request.uri);
            MHD_resume_connection(mhd);
            std::lock_guard guard(jobsMutex_);
            --jobs_;
            jobsEnded_.notify_all();
        };
        try {
            std::thread(answer).detach();
        } catch (const std::system_error&) {
            answer();  // no thread to be had: answered here, as any other request
        }
        return MHD_YES;
    }

    const HTTPServerConfig config_;
    const ConnectionClass connectionClass_;
    const Limits limits_;
    MHD_Daemon* daemon_ = nullptr;
    std::uint16_t listeningPort_ = 0;
    bool loopbackOnly_ = false;
    std::unique_ptr<ServiceAnnouncement> announcement_;
    std::mutex mutex_;  // the slots' deadline fields and the set
    std::condition_variable wake_;
    std::set<ConnectionSlot*> slots_;
    std::deque<Clock::time_point> admitting_;  // admitted, not yet in `slots_`
    bool stopping_ = false;
    std::thread watchdog_;
    std::unique_ptr<ConnectionAcceptor> acceptor_;
    std::mutex jobsMutex_;  // replies being made off the event loops
    std::condition_variable jobsEnded_;
    unsigned jobs_ = 0;
};

HTTPServer::HTTPServer() = default;

HTTPServer::~HTTPServer() {
    stop();
}

bool HTTPServer::start(fnd::Error* error) {
    stop();
    HTTPServerConfig config{documentRoot_, nullptr, std::make_shared<DAVLockTable>()};
    if (!documentRoot_.empty()) {
        auto root = DocumentRoot::open(documentRoot_, error);
        if (!root) return false;
        if (const int removed = root->removeUploadTemporaries())
            fnd::logLine("HTTP server: removed " + std::to_string(removed) +
                         " unfinished upload(s)");
        config.root = std::move(root);
    }
    auto impl = std::make_unique<Impl>(std::move(config), connectionClass_, limits_);
    if (!impl->start(interface_, port_, error)) return false;
    impl->announce(type_, name_);
    impl_ = std::move(impl);
    running_ = true;
    return true;
}

void HTTPServer::stop() {
    running_ = false;
    if (!impl_) return;
    impl_->quiesce();
    // The rest of the stop runs apart: a request stuck in its own work must not hold the caller.
    auto stopped = std::make_shared<std::promise<void>>();
    auto done = stopped->get_future();
    std::thread([impl = std::move(impl_), stopped]() mutable {
        impl.reset();
        stopped->set_value();
    }).detach();
    if (done.wait_for(kStopBound) == std::future_status::timeout)
        fnd::logLine("HTTP server: stopped; a request still running ends on its own");
}

std::uint16_t HTTPServer::listeningPort() const {
    return impl_ ? impl_->listeningPort() : 0;
}

}  // namespace platform::net
