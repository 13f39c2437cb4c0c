#include "platform/net/HTTPServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/foundation/DateFormat.h"
#include "platform/foundation/Log.h"
#include "platform/net/ServiceAnnouncement.h"

namespace platform::net {

namespace {

constexpr unsigned kConnectionMemoryLimit = 256 * 1024;  // also the size of body pieces read
constexpr unsigned kIdleTimeoutSeconds = 120;

// One request between the URI log callback, which sees the raw target, and its completion.
struct RequestState {
    std::string rawTarget;
    bool started = false;
    bool bodyExpected = false;
};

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

HTTPConnection* connectionOf(MHD_Connection* connection) {
    const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return info ? static_cast<HTTPConnection*>(info->socket_context) : nullptr;
}

MHD_Result collectHeader(void* context, MHD_ValueKind, const char* key, const char* value) {
    static_cast<HeaderFields*>(context)->add(key, value ? value : "");
    return MHD_YES;
}

std::string statusText(int status) {
    const char* reason = MHD_get_reason_phrase_for(unsigned(status));
    return std::to_string(status) + " " + (reason ? reason : "");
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
    bool isRangeReply = false;
    MHD_Response* reply = nullptr;

    if (const auto* fileResponse = dynamic_cast<const HTTPFileResponse*>(response.get())) {
        const OpenedFile& file = fileResponse->file();
        const std::string lastModified = fnd::httpDateString(file.modificationDate());
        if (!headers.contains("Last-Modified")) headers.set("Last-Modified", lastModified);
        headers.set("Accept-Ranges", "bytes");
        std::uint64_t offset = 0;
        std::uint64_t count = file.length();
        const auto range = request.headers.value("Range");
        const auto ifRange = request.headers.value("If-Range");
        const bool rangeApplies = status == 200 && range &&
                                  (!ifRange || *ifRange == lastModified) &&
                                  (request.method == "GET" || request.method == "HEAD");
        const auto answer = rangeApplies ? evaluateRange(*range, file.length()) : ByteRangeAnswer{};
        if (answer.kind == ByteRangeAnswer::Kind::Partial) {
            status = 206;
            isRangeReply = true;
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
            // The reply closes its own descriptor; the response object keeps ours.
            const int fd = ::fcntl(file.fileDescriptor(), F_DUPFD_CLOEXEC, 0);
            if (fd >= 0) reply = MHD_create_response_from_fd_at_offset64(count, fd, offset);
            if (!reply) {
                if (fd >= 0) ::close(fd);
                return MHD_NO;
            }
        }
    } else if (const auto* data = dynamic_cast<const HTTPDataResponse*>(response.get())) {
        reply = MHD_create_response_from_buffer(
            data->body().size(), const_cast<char*>(data->body().data()), MHD_RESPMEM_MUST_COPY);
    }
    if (!reply) reply = emptyBody();
    if (!reply) return MHD_NO;

    connection.preprocessResponse(*response, headers, isRangeReply);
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
    Impl(HTTPServerConfig config, ConnectionClass connectionClass)
        : config_(std::move(config)), connectionClass_(std::move(connectionClass)) {}
    ~Impl() {
        announcement_.reset();
        if (daemon_) MHD_stop_daemon(daemon_);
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
        if (::listen(listener.get(), 64) != 0) return fail(errno, "listen");
        socklen_t length = sizeof address;
        ::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &length);
        listeningPort_ = ntohs(address.sin_port);
        loopbackOnly_ = (ntohl(address.sin_addr.s_addr) >> 24) == 127;

        daemon_ = MHD_start_daemon(
            MHD_USE_THREAD_PER_CONNECTION | MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_AUTO |
                MHD_USE_ERROR_LOG,
            0, nullptr, nullptr, &Impl::handle, this, MHD_OPTION_EXTERNAL_LOGGER, &Impl::log, this,
            MHD_OPTION_LISTEN_SOCKET, listener.get(), MHD_OPTION_URI_LOG_CALLBACK,
            &Impl::requestArrived, this, MHD_OPTION_NOTIFY_COMPLETED, &Impl::requestEnded, this,
            MHD_OPTION_NOTIFY_CONNECTION, &Impl::connectionChanged, this,
            MHD_OPTION_CONNECTION_MEMORY_LIMIT, std::size_t(kConnectionMemoryLimit),
            MHD_OPTION_CONNECTION_TIMEOUT, kIdleTimeoutSeconds, MHD_OPTION_END);
        if (!daemon_) return fail(EIO, "HTTP daemon");
        listener.release();  // the daemon closes it when it stops
        return true;
    }

    void announce(const std::string& type, const std::string& name) {
        if (type.empty() || loopbackOnly_) return;
        announcement_ = ServiceAnnouncement::announce(type, name, listeningPort_);
    }

    std::uint16_t listeningPort() const { return listeningPort_; }

  private:
    static void* requestArrived(void*, const char* uri, MHD_Connection*) {
        return new RequestState{uri ? uri : ""};
    }

    static void requestEnded(void*, MHD_Connection* mhd, void** context,
                             MHD_RequestTerminationCode code) {
        std::unique_ptr<RequestState> state(static_cast<RequestState*>(*context));
        *context = nullptr;
        if (HTTPConnection* connection = connectionOf(mhd); connection && state && state->started)
            connection->requestDidEnd(code == MHD_REQUEST_TERMINATED_COMPLETED_OK);
    }

    static void connectionChanged(void* context, MHD_Connection*, void** socketContext,
                                  MHD_ConnectionNotificationCode code) {
        auto* self = static_cast<Impl*>(context);
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            *socketContext = self->connectionClass_(self->config_).release();
            return;
        }
        delete static_cast<HTTPConnection*>(*socketContext);
        *socketContext = nullptr;
    }

    static void log(void*, const char* format, va_list arguments) {
        char line[512];
        std::vsnprintf(line, sizeof line, format, arguments);
        fnd::logLine(std::string("HTTP server: ") + line);
    }

    // Runs on the connection's thread: first with the headers, then once per body piece, then
    // once more with nothing when the body is complete.
    static MHD_Result handle(void*, MHD_Connection* mhd, const char*, const char* method,
                             const char* version, const char* data, std::size_t* dataSize,
                             void** context) {
        auto* state = static_cast<RequestState*>(*context);
        HTTPConnection* connection = connectionOf(mhd);
        if (!state || !connection) return MHD_NO;
        if (!state->started) {
            state->started = true;
            HTTPRequest request{method, originForm(state->rawTarget), version, {}};
            MHD_get_connection_values(mhd, MHD_HEADER_KIND, &collectHeader, &request.headers);
            connection->beginRequest(std::move(request));
            const HTTPRequest& current = connection->request();
            if (!connection->supportsMethod(current.method, current.uri))
                return refuse(mhd, *connection, 405);
            std::int64_t length = 0;
            if (const auto field = current.headers.value("Content-Length"))
                length = std::strtoll(field->c_str(), nullptr, 10);
            const bool chunked = current.headers.contains("Transfer-Encoding");
            if (length <= 0 && !chunked) return MHD_YES;
            if (!connection->expectsRequestBodyFromMethod(current.method, current.uri))
                return refuse(mhd, *connection, 400);
            state->bodyExpected = true;
            connection->prepareForBodyWithSize(chunked ? -1 : length);
            return MHD_YES;
        }
        if (*dataSize > 0) {
            connection->processBodyData({reinterpret_cast<const std::uint8_t*>(data), *dataSize});
            *dataSize = 0;
            return MHD_YES;
        }
        const HTTPRequest& current = connection->request();
        return sendReply(mhd, *connection,
                         connection->httpResponseForMethodURI(current.method, current.uri));
    }

    const HTTPServerConfig config_;
    const ConnectionClass connectionClass_;
    MHD_Daemon* daemon_ = nullptr;
    std::uint16_t listeningPort_ = 0;
    bool loopbackOnly_ = false;
    std::unique_ptr<ServiceAnnouncement> announcement_;
};

HTTPServer::HTTPServer() = default;

HTTPServer::~HTTPServer() {
    stop();
}

bool HTTPServer::start(fnd::Error* error) {
    stop();
    auto impl = std::make_unique<Impl>(HTTPServerConfig{documentRoot_}, connectionClass_);
    if (!impl->start(interface_, port_, error)) return false;
    impl->announce(type_, name_);
    impl_ = std::move(impl);
    running_ = true;
    return true;
}

void HTTPServer::stop() {
    running_ = false;
    impl_.reset();
}

std::uint16_t HTTPServer::listeningPort() const {
    return impl_ ? impl_->listeningPort() : 0;
}

}  // namespace platform::net
