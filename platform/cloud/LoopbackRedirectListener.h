#pragma once
// The loopback end of an OAuth 2 login: a small HTTP listener on 127.0.0.1 to which the
// service's login page sends the user's browser back with the authorization code. Only a
// request that carries the login's state counts (any other is answered "400" and changes
// nothing); the first such request is reported, once, and the browser is told it may close
// the page.
//
// Threads: made, used and destroyed on the main thread; the listener answers on a thread of its
// own and reports on the main run loop. Destroying it stops listening; no report comes after.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Error.h"

namespace platform::services {

class LoopbackRedirectListener {
  public:
    // What the redirect carried: a code, or the service's error ("access_denied", ...).
    struct Redirect {
        std::string code;
        std::string error;
    };
    using Received = std::function<void(const Redirect&)>;

    // Listens on `port` (0: a free one); nullptr with the reason when it cannot.
    static std::unique_ptr<LoopbackRedirectListener> start(std::uint16_t port, std::string state,
                                                           Received received, fnd::Error* error);
    ~LoopbackRedirectListener();
    LoopbackRedirectListener(const LoopbackRedirectListener&) = delete;
    LoopbackRedirectListener& operator=(const LoopbackRedirectListener&) = delete;

    // "http://127.0.0.1:<port>/"
    std::string redirectURI() const;

    struct State;
    explicit LoopbackRedirectListener(std::shared_ptr<State> state);

  private:
    std::shared_ptr<State> state_;
};

}  // namespace platform::services
