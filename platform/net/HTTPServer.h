#pragma once
// The embedded HTTP/1.1 server (libmicrohttpd): it listens on a port, makes one connection
// object per accepted client from the installed connection class, and announces itself on the
// local network while it runs (ServiceAnnouncement; never for a server bound to the loopback
// address only). Connections are served by a small pool of event-loop threads, each
// connection always on the same one, so a client that is idle or slow holds no thread; new
// clients go to the threads in turn.
//
// What the server does itself: keep-alive and chunked bodies, "Expect: 100-continue", HEAD
// (headers of the GET reply), single byte ranges of file replies (206 and 416; several ranges
// get the whole file), "Accept-Ranges", "Last-Modified" and "ETag" on file replies, 404 where a
// connection answers nothing, 405 for a method it does not take, 400 for an unexpected body,
// for a request line or head it cannot read, for a field name that is no token and for
// conflicting "Content-Length" fields, 501 for a transfer coding other than chunked, 408 for a
// request head that is not complete within its deadline and for a body that comes slower than
// the minimum rate once that deadline has passed. It caps the connections, overall and per
// client address: at the overall cap the connection that has kept it waiting longest (an idle
// keep-alive one first, then a slow head or body) gives way to the new client, which is refused
// only when every connection is busy with a reply. It removes the upload temporaries a crash
// left in the document root at each start.
//
// Threads: configure, start and stop from one thread (the main thread in the program). Stopping
// closes the port and cuts every connection at once, then waits a bounded time for requests
// still running in the connection threads; a request that takes longer ends on its own, after
// stop has returned.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/net/HTTPConnection.h"

namespace platform::net {

class HTTPServer {
  public:
    using ConnectionClass = std::function<std::unique_ptr<HTTPConnection>(HTTPServerConfig)>;
    template <class Connection>
    static ConnectionClass connectionClass() {
        return
            [](HTTPServerConfig config) { return std::make_unique<Connection>(std::move(config)); };
    }

    HTTPServer();
    ~HTTPServer();  // stops
    HTTPServer(const HTTPServer&) = delete;
    HTTPServer& operator=(const HTTPServer&) = delete;

    // The service type announced ("_http._tcp."); empty: no announcement.
    void setType(std::string type) { type_ = std::move(type); }
    const std::string& type() const { return type_; }
    void setName(std::string name) { name_ = std::move(name); }  // empty: the host's name
    // 0 takes a free port; listeningPort() tells which.
    void setPort(std::uint16_t port) { port_ = port; }
    std::uint16_t port() const { return port_; }
    // The IPv4 address to listen on ("127.0.0.1"); empty: every interface.
    void setInterface(std::string address) { interface_ = std::move(address); }
    void setDocumentRoot(std::string path) { documentRoot_ = std::move(path); }
    const std::string& documentRoot() const { return documentRoot_; }
    // Used by the next start.
    struct Limits {
        unsigned connections = 1024;                // at once, overall
        unsigned connectionsPerAddress = 64;        // at once, from one client address
        unsigned requestHeadSeconds = 30;           // from the wait for a request to its whole head
        unsigned idleSeconds = 60;                  // without any byte while a request is under way
        unsigned minimumBodyBytesPerSecond = 1024;  // on average, once the head deadline is past
        unsigned eventLoopThreads = 0;              // 0: one per usable core, 2 to 8
    };
    void setLimits(Limits limits) { limits_ = limits; }
    const Limits& limits() const { return limits_; }
    // Used by the next start.
    void setConnectionClass(ConnectionClass connectionClass) {
        connectionClass_ = std::move(connectionClass);
    }

    // false with the reason (a taken port is EADDRINUSE in the POSIX domain).
    bool start(fnd::Error* error = nullptr);
    void stop();
    bool isRunning() const { return running_.load(); }  // any thread
    std::uint16_t listeningPort() const;                // 0 when not running

    class Impl;

  private:
    std::string type_;
    std::string name_;
    std::uint16_t port_ = 0;
    std::string interface_;
    std::string documentRoot_;
    Limits limits_;
    ConnectionClass connectionClass_ = connectionClass<HTTPConnection>();
    std::unique_ptr<Impl> impl_;
    std::atomic<bool> running_{false};
};

}  // namespace platform::net
