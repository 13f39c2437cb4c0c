#pragma once
// One client connection of the embedded HTTP server (HTTPServer.h): the server makes one per
// accepted connection and asks it, request by request, whether it takes the method, whether a
// body is expected, what to do with the body's pieces and, once the body is in, for the reply.
// A subclass answers these hooks; the base answers GET and HEAD with nothing (404).
//
// Threads: every hook of a connection runs on that connection's own thread (the reply that may
// take long on a thread of its own), one request after the other; different connections run
// at the same time. Nothing here waits for the main thread.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/net/DocumentRoot.h"
#include "platform/net/HTTPMessage.h"
#include "platform/net/HTTPResponse.h"

namespace platform::net {

class DAVLockTable;

// What the server hands every connection.
struct HTTPServerConfig {
    std::string documentRoot;  // absolute path of the folder the connection serves
    // That folder, opened when the server started (null without a document root): every file
    // a connection touches is reached through it.
    std::shared_ptr<const DocumentRoot> root;
    std::shared_ptr<DAVLockTable> locks;  // the write locks of this server run
};

class HTTPConnection {
  public:
    explicit HTTPConnection(HTTPServerConfig config) : config_(std::move(config)) {}
    virtual ~HTTPConnection() = default;
    HTTPConnection(const HTTPConnection&) = delete;
    HTTPConnection& operator=(const HTTPConnection&) = delete;

    // The hooks, in the order the server calls them for one request. `path` is the request
    // target as received (HTTPRequest::uri).
    virtual bool supportsMethod(const std::string& method, const std::string& path);
    // A request that carries a body the connection does not expect is refused with 400.
    virtual bool expectsRequestBodyFromMethod(const std::string& method, const std::string& path);
    // `contentLength` is -1 for a chunked body.
    virtual void prepareForBodyWithSize(std::int64_t contentLength);
    // Asked once the body is announced, before any of it is read: a reply here refuses the
    // request at once, without "100 Continue", and the body is never taken.
    virtual std::shared_ptr<HTTPResponse> refusalBeforeBody();
    virtual void processBodyData(std::span<const std::uint8_t> data);
    // Whether making the reply may take long (a copy, a move across file systems, removing a
    // folder): httpResponseForMethodURI then runs on a thread of its own, and the event loop
    // goes on serving the other connections meanwhile.
    virtual bool mayTakeLong(const std::string& method, const std::string& path);
    // nullptr: the server answers 404.
    virtual std::shared_ptr<HTTPResponse> httpResponseForMethodURI(const std::string& method,
                                                                   const std::string& path);
    // Last look at the header fields of the reply about to go out with `status` (206 or 416
    // when the server answered a "Range" field of a file reply itself).
    virtual void preprocessResponse(const HTTPResponse& response, int status,
                                    HeaderFields& replyHeaders);
    // The request is over: answered, or cut off (`completed` false) with its body perhaps
    // unread. Per-request state goes here.
    virtual void requestDidEnd(bool completed);

    const HTTPServerConfig& config() const { return config_; }
    const HTTPRequest& request() const { return request_; }
    HTTPRequest& request() { return request_; }

    // The server's entry to a new request on this connection.
    void beginRequest(HTTPRequest request) { request_ = std::move(request); }

  private:
    const HTTPServerConfig config_;
    HTTPRequest request_;
};

}  // namespace platform::net
