#include "platform/cloud/LoopbackRedirectListener.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/foundation/RunLoop.h"

namespace platform::services {

namespace {

// Both pages are string literals, so answer can hand them to the daemon as persistent memory
// without a copy.
constexpr const char* kDonePage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Corvanella</title></head><body>"
    "<p>The account is linked. You may close this page and go back to Corvanella.</p>"
    "</body></html>";
constexpr const char* kRefusedPage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Corvanella</title></head><body>"
    "<p>This address does not belong to a login in progress.</p></body></html>";

}  // namespace

// Shared by the main thread and the listener thread: `reported` lets only one request win, and
// `alive` is cleared by the destructor so queued reports are skipped.
struct LoopbackRedirectListener::State : std::enable_shared_from_this<State> {
    std::string state;
    Received received;  // main thread
    std::atomic<bool> reported{false};
    std::atomic<bool> alive{true};
    MHD_Daemon* daemon = nullptr;
    std::uint16_t port = 0;
};

namespace {

// The response is released right after queuing, since the daemon keeps its own reference until the
// page is sent.
MHD_Result answer(MHD_Connection* connection, unsigned status, const char* page) {
    MHD_Response* response = MHD_create_response_from_buffer(
        std::strlen(page), const_cast<char*>(page), MHD_RESPMEM_PERSISTENT);
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "text/html; charset=utf-8");
    MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
    const MHD_Result result = MHD_queue_response(connection, status, response);
    MHD_destroy_response(response);
    return result;
}

std::string argument(MHD_Connection* connection, const char* name) {
    const char* value = MHD_lookup_connection_value(connection, MHD_GET_ARGUMENT_KIND, name);
    return value ? value : "";
}

// Marks a request whose first call was seen.
char seenRequest;

// Listener thread.
MHD_Result handle(void* user, MHD_Connection* connection, const char* url, const char* method,
                  const char*, const char*, size_t* uploadSize, void** context) {
    // The first call only announces the request.
    if (!*context) {
        *context = &seenRequest;
        return MHD_YES;
    }
    // A request body arrives in further calls; marking it consumed discards it, and the answer
    // comes on the call with no data left.
    if (*uploadSize != 0) {
        *uploadSize = 0;
        return MHD_YES;
    }
    auto& state = *static_cast<LoopbackRedirectListener::State*>(user);
    // Anything but a GET of the root carrying the login's state gets the refusal page and leaves
    // `reported` untouched.
    if (std::strcmp(method, "GET") != 0 || std::strcmp(url, "/") != 0 ||
        argument(connection, "state") != state.state)
        return answer(connection, MHD_HTTP_BAD_REQUEST, kRefusedPage);
    // exchange makes the first matching request the only one reported, even when two arrive
    // together; later ones still get the done page.
    if (!state.reported.exchange(true)) {
        auto* redirect = new LoopbackRedirectListener::Redirect{argument(connection, "code"),
                                                                argument(connection, "error")};
        // A redirect with neither a code nor an error is reported as an error, so the receiver
        // always gets one or the other.
        if (redirect->code.empty() && redirect->error.empty()) redirect->error = "invalid_request";
        // Reported once the page has gone out (requestEnded), so that the login, which stops
        // the listener, never cuts the browser's page short.
        *context = redirect;
    }
    return answer(connection, MHD_HTTP_OK, kDonePage);
}

// Listener thread.
void requestEnded(void* user, MHD_Connection*, void** context, MHD_RequestTerminationCode) {
    // Null or the marker means the request carried no redirect; anything else is reported whatever
    // the termination code.
    if (!*context || *context == &seenRequest) return;
    // Takes ownership of the heap Redirect and clears the context, so it is freed here on every
    // path.
    std::unique_ptr<LoopbackRedirectListener::Redirect> redirect(
        static_cast<LoopbackRedirectListener::Redirect*>(*context));
    *context = nullptr;
    auto& state = *static_cast<LoopbackRedirectListener::State*>(user);
    // The report holds the state: the listener may be gone when it runs.
    fnd::RunLoop::main().post([shared = state.shared_from_this(), redirect = *redirect] {
        // Checked on the main thread, where the destructor clears `alive`, so a task that runs
        // after destruction does nothing.
        if (shared->alive && shared->received) shared->received(redirect);
    });
}

}  // namespace

std::unique_ptr<LoopbackRedirectListener> LoopbackRedirectListener::start(std::uint16_t port,
                                                                          std::string loginState,
                                                                          Received received,
                                                                          fnd::Error* error) {
    auto state = std::make_shared<State>();
    state->state = std::move(loginState);
    state->received = std::move(received);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Binds the loopback address given in MHD_OPTION_SOCK_ADDR rather than every interface; idle
    // connections close after 30 seconds.
    state->daemon = MHD_start_daemon(MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_POLL, port, nullptr,
                                     nullptr, &handle, state.get(), MHD_OPTION_SOCK_ADDR, &address,
                                     MHD_OPTION_NOTIFY_COMPLETED, &requestEnded, state.get(),
                                     MHD_OPTION_CONNECTION_TIMEOUT, 30u, MHD_OPTION_END);
    if (!state->daemon) {
        if (error)
            *error = fnd::Error::posix(errno ? errno : EADDRINUSE,
                                       "The login cannot listen on this device.");
        return nullptr;
    }
    const MHD_DaemonInfo* info = MHD_get_daemon_info(state->daemon, MHD_DAEMON_INFO_BIND_PORT);
    // With port 0 the system picks one, so the bound port is read back for redirectURI.
    state->port = info ? info->port : port;
    return std::make_unique<LoopbackRedirectListener>(std::move(state));
}

LoopbackRedirectListener::LoopbackRedirectListener(std::shared_ptr<State> state)
    : state_(std::move(state)) {}

LoopbackRedirectListener::~LoopbackRedirectListener() {
    // Cleared before stopping, so reports already posted but not yet run are dropped.
    state_->alive = false;
    // Waits for the listener thread, which never waits for the main thread.
    MHD_stop_daemon(state_->daemon);
}

std::string LoopbackRedirectListener::redirectURI() const {
    return "http://127.0.0.1:" + std::to_string(state_->port) + "/";
}

}  // namespace platform::services
