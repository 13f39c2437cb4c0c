#pragma once
// Stands in for the platform's URL connection: one HTTP(S) request whose response, data and
// end arrive as delegate callbacks on the main run loop.
//
// Life of a connection: start() sends the request. The response arrives once, the final one
// after any redirects, before the first data (or at the end for an empty body); then the body
// in pieces; then either "finished" or "failed". cancel() stops it, and no callback comes
// after it. A running connection keeps itself alive until its last callback or cancel().
//
// Rules: only http and https are loaded, on redirects too (at most 20). A reply with an error
// status (404, 500 ...) is a response, not a failure. Failures are URL-loading errors
// (Error.h): host not found, cannot connect, timed out (no byte for the request's timeout),
// connection lost (a body cut short) ...
//
// Threads: start, cancel and every callback belong to the main thread. Transfers run on
// network threads, one each up to one per core (at least 16), so that transfers running at
// once do not wait for one another's bytes; when the main loop falls behind, a transfer pauses
// rather than queue without bound (a few MiB at most wait for the main loop). A delegate that
// stores the body itself sets a body sink: the bytes then go to it on the network thread, and
// only what it did with them goes to the main loop.
// sendSynchronousRequest blocks the worker thread that calls it, never the main thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "platform/foundation/Error.h"
#include "platform/foundation/URLRequest.h"
#include "platform/foundation/URLResponse.h"
#include "platform/foundation/Value.h"

namespace platform::fnd {

class URLConnection;

// What a body sink did with the bytes handed to it, told on the main thread. Progress that
// waits for the main loop is added up: one report may stand for many pieces.
struct URLBodyProgress {
    std::int64_t length = 0;       // body bytes taken
    int stores = 0;                // times the sink stored what it held
    std::int64_t held = 0;         // bytes it holds, not yet stored, after these
    std::optional<Error> failure;  // it takes no byte more: the transfer ends
};

// Takes a connection's body on the network thread, so that the bytes never wait for the main
// loop.
class URLBodySink {
  public:
    virtual ~URLBodySink() = default;
    // Each piece once, in order: on the network thread, or on the main thread while the sink
    // is set.
    virtual URLBodyProgress take(std::span<const std::uint8_t> bytes) = 0;
};

// Every callback is optional; all run on the main thread.
class URLConnectionDelegate {
  public:
    virtual ~URLConnectionDelegate() = default;
    virtual void connectionDidReceiveResponse(URLConnection&, const URLResponse&) {}
    virtual void connectionDidReceiveData(URLConnection&, std::span<const std::uint8_t>) {}
    // Instead of the data, once a body sink is set.
    virtual void connectionDidStoreData(URLConnection&, const URLBodyProgress&) {}
    virtual void connectionDidFinishLoading(URLConnection&) {}
    virtual void connectionDidFailWithError(URLConnection&, const Error&) {}
};

class URLConnection {
    struct PrivateTag {};

  public:
    // Sends `request` at once. The delegate is not owned: cancel() before it goes away.
    static std::shared_ptr<URLConnection> start(URLRequest request,
                                                URLConnectionDelegate* delegate);

    // Main thread. Does nothing once the connection has finished or failed.
    void cancel();
    // Main thread, once: the body from here on goes to `sink`, beginning with the pieces not
    // yet handed to the delegate.
    void setBodySink(std::shared_ptr<URLBodySink> sink);

    const URLRequest& originalRequest() const { return request_; }

    // Worker threads: sends `request` and waits for the whole body, which it answers; the
    // final response goes to `response` on success, the failure to `error` (and an empty
    // body is answered). Either pointer may be null.
    static Value::Data sendSynchronousRequest(const URLRequest& request, URLResponse* response,
                                              Error* error);

    class Transfer;
    URLConnection(PrivateTag, URLRequest request, URLConnectionDelegate* delegate);
    ~URLConnection();

  private:
    URLRequest request_;
    URLConnectionDelegate* delegate_;
    std::shared_ptr<Transfer> transfer_;
};

}  // namespace platform::fnd
