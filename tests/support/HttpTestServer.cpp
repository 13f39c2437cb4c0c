/*
 * Runs a libmicrohttpd daemon on the loopback address and turns each routed HttpReply into a
 * response whose body a callback feeds out. A request passes through beginRequest, which captures
 * the raw target into a PendingRequest, then answer, which is called once for the headers, again
 * for each upload chunk and a last time to respond, then endRequest, which frees the pending
 * record. respond applies authorization and byte ranges and hands a BodyStream to readBody, which
 * MHD calls repeatedly on the connection's thread. Routes, recordings and counters live in State
 * under one mutex, whose condition variable also wakes bodies that are stalled or throttled.
 */
#include "tests/support/HttpTestServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

namespace corvanella::test {

namespace {

// Largest slice readBody returns per call, and the block size MHD is given for callback responses.
constexpr std::int64_t kBlockSize = 64 * 1024;

// A request between its request line and its completion.
struct PendingRequest {
    // Kept as beginRequest received it, still escaped and with its query; pathOf strips the query
    // when routing.
    std::string target;
    // False until answer's first call, which sees only the headers; MHD calls answer again for
    // upload data and for the final response.
    bool headersSeen = false;
    std::string body;
};

struct DaemonStop {
    // Lets the unique_ptr in State stop the daemon; unique_ptr never calls it for a null daemon.
    void operator()(MHD_Daemon* daemon) const { MHD_stop_daemon(daemon); }
};

struct FileDescriptor {
    // Keeps a failed open's -1 so respond can test it; the destructor closes only non-negative
    // descriptors, and copying is deleted so the descriptor is closed once.
    explicit FileDescriptor(int fd) : fd(fd) {}
    ~FileDescriptor() {
        if (fd >= 0) close(fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int fd;
};

std::string pathOf(std::string_view target) {
    // With no '?', find gives npos and substr keeps the whole target; "/a?b=1" yields "/a".
    return std::string(target.substr(0, target.find('?')));
}

bool hasHeader(const HttpHeaders& headers, std::string_view name) {
    return std::any_of(headers.begin(), headers.end(), [&](const auto& header) {
        // Lengths must match before strncasecmp runs, so "accept-ranges" matches "Accept-Ranges"
        // but a prefix of it does not.
        return header.first.size() == name.size() &&
               strncasecmp(header.first.data(), name.data(), name.size()) == 0;
    });
}

// The byte range [first, last] of one "bytes=first-last" (or "first-" or "-suffix").
struct ByteRange {
    std::int64_t first = 0;
    std::int64_t last = 0;
    // False means the request gets 416, and first and last are then unused.
    bool satisfiable = true;
};

std::optional<std::int64_t> parseCount(std::string_view text) {
    // At most 18 digits, so value * 10 + digit cannot overflow int64; empty text or any non-digit,
    // a sign included, gives nullopt.
    if (text.empty() || text.size() > 18) return std::nullopt;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Only a single, well-formed range counts; anything else is served whole.
std::optional<ByteRange> parseRange(std::string_view header, std::int64_t total) {
    constexpr std::string_view prefix = "bytes=";
    if (header.substr(0, prefix.size()) != prefix) return std::nullopt;
    const std::string_view rangeText = header.substr(prefix.size());
    const auto dash = rangeText.find('-');
    // A list such as "bytes=0-1,5-6", or text with no dash, is rejected and the whole body is
    // served.
    if (rangeText.find(',') != std::string_view::npos || dash == std::string_view::npos)
        return std::nullopt;
    const std::string_view firstText = rangeText.substr(0, dash);
    const std::string_view lastText = rangeText.substr(dash + 1);
    // Suffix form: with total 1000, "-300" gives 700..999 and "-5000" is clamped to 0..999; "-0"
    // or an empty body is unsatisfiable.
    if (firstText.empty()) {
        const auto suffix = parseCount(lastText);
        if (!suffix) return std::nullopt;
        if (*suffix == 0 || total == 0) return ByteRange{0, 0, false};
        return ByteRange{std::max<std::int64_t>(0, total - *suffix), total - 1, true};
    }
    const auto first = parseCount(firstText);
    // An open end runs to the last byte; with total 0 that is -1, but the first >= total test then
    // makes it unsatisfiable.
    const auto last =
        lastText.empty() ? std::optional<std::int64_t>(total - 1) : parseCount(lastText);
    if (!first || !last) return std::nullopt;
    // A start at or past the end is 416 ("1000-" with total 1000), while an end past it is
    // clamped: "100-5000" gives 100..999.
    if (*first >= total) return ByteRange{0, 0, false};
    // A reversed range such as "5-2" is not an error: the whole body is served.
    if (*last < *first) return std::nullopt;
    return ByteRange{*first, std::min(*last, total - 1), true};
}

}  // namespace

struct HttpTestServer::State {
    mutable std::mutex mutex;
    // Notified by releaseStalls and the destructor after they change stallsReleased or stopping.
    std::condition_variable wake;
    bool stopping = false;
    // A body waiting at its stall point with index i goes on once this count exceeds i.
    int stallsReleased = 0;  // stall points every body may pass
    std::map<std::string, HttpReply, std::less<>> routes;
    std::vector<RecordedRequest> requests;
    // Owns each PendingRequest, keyed by the raw pointer MHD carries as request context, so
    // endRequest can free it by that pointer.
    std::unordered_map<const PendingRequest*, std::unique_ptr<PendingRequest>> pending;
    int connections = 0;
    std::int64_t bodyBytesSent = 0;
    std::uint16_t port = 0;
    std::unique_ptr<MHD_Daemon, DaemonStop> daemon;

    // Builds the response for `reply`, applying a Range request when the reply honours
    // ranges; `status` receives the code to send.
    MHD_Response* respond(const HttpReply& reply, const RecordedRequest& request, int& status);
};

namespace {

using State = HttpTestServer::State;

// The body of one response, fed to the socket by MHD's content reader on the connection's
// thread.
struct BodyStream {
    State* state;
    std::string bytes;                     // the body, unless it comes from `file`
    std::unique_ptr<FileDescriptor> file;  // read with pread at `offset`
    // Start of the served range within the body or file; readBody adds it to each position.
    std::int64_t offset = 0;
    // Bytes this response sends: the whole body, or last - first + 1 for a range.
    std::int64_t length = 0;
    std::int64_t bytesPerSecond = 0;
    std::optional<std::int64_t> cutAfter;
    // Like cutAfter, measured from the start of this response's body, not of the file.
    std::vector<std::int64_t> stallPoints;
    // Set when respond creates the stream; the throttle schedules every slice from this moment.
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

// MHD passes the count already sent. Slices end exactly at the next stall point and at cutAfter,
// so a stall or cut lands on the named byte.
ssize_t readBody(void* cls, std::uint64_t position, char* buffer, size_t max) {
    auto& stream = *static_cast<BodyStream*>(cls);
    auto& state = *stream.state;
    const auto at = static_cast<std::int64_t>(position);
    // Checked before cutAfter, so a cut at or past the length never fires.
    if (at >= stream.length) return MHD_CONTENT_READER_END_OF_STREAM;
    // Ending with an error makes MHD close the connection short of the announced length.
    if (stream.cutAfter && at >= *stream.cutAfter) return MHD_CONTENT_READER_END_WITH_ERROR;

    std::int64_t count = std::min({static_cast<std::int64_t>(max), stream.length - at, kBlockSize});
    if (stream.cutAfter) count = std::min(count, *stream.cutAfter - at);
    {
        std::unique_lock lock(state.mutex);
        for (std::size_t point = 0; point < stream.stallPoints.size(); ++point) {
            const std::int64_t stallAt = stream.stallPoints[point];
            // Example with points 100 and 300: the first slice stops at byte 100; there the body
            // waits for one releaseStalls, its next slice is capped at 200 bytes, and at 300 it
            // waits for a second call.
            if (at >= stallAt) {
                state.wake.wait(lock, [&] {
                    return state.stopping || state.stallsReleased > static_cast<int>(point);
                });
            } else {
                count = std::min(count, stallAt - at);
                break;
            }
        }
        if (stream.bytesPerSecond > 0) {
            // A tenth of the rate per slice, at least one byte. At 1000 bytes/s and at = 200, the
            // slice is 100 bytes and is due 0.3 s after start.
            count = std::min(count, std::max<std::int64_t>(1, stream.bytesPerSecond / 10));
            const auto due =
                stream.start +
                std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                    std::chrono::duration<double>(static_cast<double>(at + count) /
                                                  static_cast<double>(stream.bytesPerSecond)));
            // The lock is released while waiting; releaseStalls also wakes it, but the predicate
            // sends it back to sleep until the due time unless stopping is set.
            state.wake.wait_until(lock, due, [&] { return state.stopping; });
        }
        // Checked after both waits, so once stopping is set no more body goes out.
        if (state.stopping) return MHD_CONTENT_READER_END_WITH_ERROR;
    }

    if (stream.file) {
        const ssize_t got = pread(stream.file->fd, buffer, static_cast<size_t>(count),
                                  static_cast<off_t>(stream.offset + at));
        // A failed read or one at end of file ends the body with an error; a short positive read
        // just sends fewer bytes.
        if (got <= 0) return MHD_CONTENT_READER_END_WITH_ERROR;
        count = got;
    } else {
        std::copy_n(stream.bytes.data() + stream.offset + at, count, buffer);
    }
    // Only bytes handed out here are counted, so the 401, 404, 416 and 500 text bodies never are.
    std::lock_guard lock(state.mutex);
    state.bodyBytesSent += count;
    return static_cast<ssize_t>(count);
}

void freeBody(void* cls) {
    // MHD calls this when it frees the response, taking over the stream that respond released.
    delete static_cast<BodyStream*>(cls);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

HttpReply HttpReply::bytes(std::string body, std::string contentType) {
    HttpReply reply;
    reply.body_ = std::move(body);
    if (!contentType.empty()) reply.header("Content-Type", std::move(contentType));
    return reply;
}

HttpReply HttpReply::file(std::filesystem::path path, std::string contentType) {
    HttpReply reply;
    reply.file_ = std::move(path);
    if (!contentType.empty()) reply.header("Content-Type", std::move(contentType));
    return reply;
}

HttpReply HttpReply::redirect(std::string location, int status) {
    HttpReply reply;
    reply.status_ = status;
    reply.body_ = "moved";
    reply.header("Location", std::move(location));
    return reply;
}

HttpReply HttpReply::status(int code, std::string body) {
    HttpReply reply;
    reply.status_ = code;
    // An empty body becomes the code as text: status(404) sends "404".
    reply.body_ = body.empty() ? std::to_string(code) : std::move(body);
    return reply;
}

HttpReply& HttpReply::header(std::string name, std::string value) {
    headers_.emplace_back(std::move(name), std::move(value));
    return *this;
}

HttpReply& HttpReply::rangesOfAtMost(std::int64_t bytes) {
    // Also makes the reply ranged, since respond treats a set longestRange_ as ranged.
    longestRange_ = bytes;
    return *this;
}

HttpReply& HttpReply::withRanges() {
    ranges_ = true;
    return *this;
}

HttpReply& HttpReply::chunked() {
    chunked_ = true;
    return *this;
}

HttpReply& HttpReply::throttle(std::int64_t bytesPerSecond) {
    bytesPerSecond_ = bytesPerSecond;
    return *this;
}

HttpReply& HttpReply::cutAfter(std::int64_t bytes) {
    cutAfter_ = bytes;
    return *this;
}

HttpReply& HttpReply::requireAuthorization(std::string authorization, std::string challenge) {
    authorization_ = std::move(authorization);
    challenge_ = std::move(challenge);
    return *this;
}

HttpReply& HttpReply::stallAfter(std::int64_t bytes) {
    // Points accumulate in call order, and a point's index is what the count of releaseStalls
    // calls must exceed.
    stallPoints_.push_back(bytes);
    return *this;
}

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0)
            return value;
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------

namespace {

// Called with the raw request target before MHD decodes it and cuts off the query.
void* beginRequest(void* cls, const char* uri, MHD_Connection*) {
    auto& state = *static_cast<State*>(cls);
    auto request = std::make_unique<PendingRequest>();
    request->target = uri;
    // The returned pointer becomes the request context that answer and endRequest receive.
    auto* raw = request.get();
    std::lock_guard lock(state.mutex);
    state.pending.emplace(raw, std::move(request));
    return raw;
}

void endRequest(void* cls, MHD_Connection*, void** requestContext, MHD_RequestTerminationCode) {
    auto& state = *static_cast<State*>(cls);
    std::lock_guard lock(state.mutex);
    // Erasing frees the PendingRequest; nulling the context leaves MHD no pointer to freed memory.
    state.pending.erase(static_cast<const PendingRequest*>(*requestContext));
    *requestContext = nullptr;
}

void noteConnection(void* cls, MHD_Connection*, void**, MHD_ConnectionNotificationCode code) {
    if (code != MHD_CONNECTION_NOTIFY_STARTED) return;
    auto& state = *static_cast<State*>(cls);
    std::lock_guard lock(state.mutex);
    ++state.connections;
}

MHD_Result collectHeader(void* cls, MHD_ValueKind, const char* key, size_t keySize,
                         const char* value, size_t valueSize) {
    static_cast<HttpHeaders*>(cls)->emplace_back(std::string(key, keySize),
                                                 value ? std::string(value, valueSize) : "");
    return MHD_YES;
}

MHD_Response* textResponse(std::string_view text) {
    // MUST_COPY lets callers pass literals and temporaries.
    return MHD_create_response_from_buffer(text.size(), const_cast<char*>(text.data()),
                                           MHD_RESPMEM_MUST_COPY);
}

}  // namespace

MHD_Response* State::respond(const HttpReply& reply, const RecordedRequest& request, int& status) {
    // A missing Authorization header is nullopt and never equals a required value; the comparison
    // is case-sensitive.
    if (reply.authorization_ && request.header("Authorization") != reply.authorization_) {
        status = 401;
        auto* response = textResponse("unauthorized");
        MHD_add_response_header(response, "WWW-Authenticate", reply.challenge_.c_str());
        return response;
    }
    // Made before the checks below; on an early return the unique_ptr frees it.
    auto stream = std::make_unique<BodyStream>();
    stream->state = this;
    std::int64_t total = 0;
    if (!reply.file_.empty()) {
        stream->file = std::make_unique<FileDescriptor>(open(reply.file_.c_str(), O_RDONLY));
        std::error_code error;
        total = static_cast<std::int64_t>(std::filesystem::file_size(reply.file_, error));
        if (stream->file->fd < 0 || error) {
            status = 500;
            return textResponse("missing file");
        }
    } else {
        stream->bytes = reply.body_;
        total = static_cast<std::int64_t>(stream->bytes.size());
    }

    status = reply.status_;
    stream->length = total;
    std::string contentRange;
    const auto rangeHeader = request.header("Range");
    const bool ranged = reply.ranges_ || reply.longestRange_;
    // Only 200 replies are ranged, so redirects and fixed statuses ignore Range; under
    // rangesOfAtMost even a request without Range gets a slice.
    if (ranged && status == 200 && (rangeHeader || reply.longestRange_)) {
        auto range = rangeHeader ? parseRange(*rangeHeader, total) : std::nullopt;
        if (!range && reply.longestRange_) range = ByteRange{0, total - 1, total > 0};
        if (range && reply.longestRange_)
            range->last = std::min(range->last, range->first + *reply.longestRange_ - 1);
        if (range) {
            if (!range->satisfiable) {
                status = 416;
                auto* response = textResponse("range not satisfiable");
                MHD_add_response_header(response, "Content-Range",
                                        ("bytes */" + std::to_string(total)).c_str());
                return response;
            }
            status = 206;
            stream->offset = range->first;
            stream->length = range->last - range->first + 1;
            contentRange = "bytes " + std::to_string(range->first) + "-" +
                           std::to_string(range->last) + "/" + std::to_string(total);
        }
    }
    stream->bytesPerSecond = reply.bytesPerSecond_;
    stream->cutAfter = reply.cutAfter_;
    stream->stallPoints = reply.stallPoints_;

    // MHD_SIZE_UNKNOWN drops Content-Length and MHD sends the body in chunks; cuts, stalls and the
    // throttle still apply.
    const std::uint64_t announced =
        reply.chunked_ ? MHD_SIZE_UNKNOWN : static_cast<std::uint64_t>(stream->length);
    auto* response = MHD_create_response_from_callback(announced, kBlockSize, readBody,
                                                       stream.release(), freeBody);
    for (const auto& [name, value] : reply.headers_)
        MHD_add_response_header(response, name.c_str(), value.c_str());
    if (!contentRange.empty())
        MHD_add_response_header(response, "Content-Range", contentRange.c_str());
    // Names compare without case, so a reply's own "accept-ranges: none" suppresses this one.
    if (ranged && !hasHeader(reply.headers_, "Accept-Ranges"))
        MHD_add_response_header(response, "Accept-Ranges", "bytes");
    return response;
}

namespace {

MHD_Result answer(void* cls, MHD_Connection* connection, const char*, const char* method,
                  const char*, const char* uploadData, size_t* uploadDataSize,
                  void** requestContext) {
    auto& state = *static_cast<State*>(cls);
    auto& pending = *static_cast<PendingRequest*>(*requestContext);
    // Returning MHD_YES after the headers asks MHD for the upload data.
    if (!pending.headersSeen) {
        pending.headersSeen = true;
        return MHD_YES;
    }
    if (*uploadDataSize != 0) {
        pending.body.append(uploadData, *uploadDataSize);
        *uploadDataSize = 0;
        return MHD_YES;
    }

    // The body is moved out; the PendingRequest itself remains until endRequest.
    RecordedRequest request{method, pending.target, {}, std::move(pending.body)};
    MHD_get_connection_values_n(connection, MHD_HEADER_KIND, collectHeader, &request.headers);
    std::optional<HttpReply> reply;
    {
        std::lock_guard lock(state.mutex);
        // Recorded before routing and authorization, so requests answered 404 or 401 are listed
        // too.
        state.requests.push_back(request);
        const auto route = state.routes.find(pathOf(request.target));
        // Copied under the lock, so a concurrent route() cannot change the reply mid-response.
        if (route != state.routes.end()) reply = route->second;
    }

    int status = 404;
    MHD_Response* response =
        reply ? state.respond(*reply, request, status) : textResponse("not found");
    const MHD_Result queued =
        MHD_queue_response(connection, static_cast<unsigned>(status), response);
    // Drops this function's reference; the queued response stays with MHD until sent.
    MHD_destroy_response(response);
    return queued;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

HttpTestServer::HttpTestServer() : state_(std::make_shared<State>()) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port 0 asks the system for a free port, read back once the daemon runs.
    address.sin_port = 0;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    state_->daemon.reset(MHD_start_daemon(
        MHD_USE_AUTO_INTERNAL_THREAD | MHD_USE_THREAD_PER_CONNECTION, 0, nullptr, nullptr, answer,
        state_.get(), MHD_OPTION_SOCK_ADDR, &address, MHD_OPTION_URI_LOG_CALLBACK, beginRequest,
        state_.get(), MHD_OPTION_NOTIFY_COMPLETED, endRequest, state_.get(),
        MHD_OPTION_NOTIFY_CONNECTION, noteConnection, state_.get(), MHD_OPTION_END));
    // The daemon lives inside the State its callbacks point to, and the destructor stops it before
    // State goes.
    if (!state_->daemon) throw std::runtime_error("cannot start the loopback HTTP server");
    const auto* info = MHD_get_daemon_info(state_->daemon.get(), MHD_DAEMON_INFO_BIND_PORT);
    state_->port = info ? info->port : 0;
}

HttpTestServer::~HttpTestServer() {
    {
        std::lock_guard lock(state_->mutex);
        // Set and broadcast before the daemon stops, so bodies blocked at a stall or the throttle
        // return an error instead of holding their connection threads.
        state_->stopping = true;
    }
    state_->wake.notify_all();
    state_->daemon.reset();
}

std::uint16_t HttpTestServer::port() const {
    return state_->port;
}

std::string HttpTestServer::url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(state_->port) + std::string(path);
}

void HttpTestServer::route(std::string path, HttpReply reply) {
    std::lock_guard lock(state_->mutex);
    // Requests already being answered keep the reply they copied.
    state_->routes.insert_or_assign(std::move(path), std::move(reply));
}

void HttpTestServer::releaseStalls() {
    {
        std::lock_guard lock(state_->mutex);
        // One call frees every body's first stall point, including bodies that reach it later; a
        // second call frees the second points.
        ++state_->stallsReleased;
    }
    state_->wake.notify_all();
}

std::vector<RecordedRequest> HttpTestServer::requests() const {
    std::lock_guard lock(state_->mutex);
    return state_->requests;
}

std::optional<RecordedRequest> HttpTestServer::lastRequest(std::string_view path) const {
    std::lock_guard lock(state_->mutex);
    // Scans newest first and compares the target without its query.
    for (auto it = state_->requests.rbegin(); it != state_->requests.rend(); ++it)
        if (pathOf(it->target) == path) return *it;
    return std::nullopt;
}

int HttpTestServer::connectionCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->connections;
}

std::int64_t HttpTestServer::bodyBytesSent() const {
    std::lock_guard lock(state_->mutex);
    return state_->bodyBytesSent;
}

}  // namespace corvanella::test
