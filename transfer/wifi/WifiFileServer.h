#pragma once
// The Wi-Fi file server as the settings drive it: one server object that serves the Documents
// folder over HTTP, in the web-page mode (listing page and uploads) or the WebDAV mode, and is
// announced on the local network as "_http._tcp." while it runs.
//
// Threads: start and stop from the main thread; isRunning from any thread.

#include <cstdint>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/net/HTTPServer.h"

namespace corvanella {

class WifiFileServer {
  public:
    // The values of the sharing setting that turn the server on.
    enum class Mode { WebPage = 1, WebDAV = 2 };
    static constexpr std::uint16_t kDefaultPort = 8080;

    WifiFileServer();  // port 8080 on every interface, the Documents folder as root

    // 0 takes a free port (listeningPort tells which).
    void setPort(std::uint16_t port) { server_.setPort(port); }
    std::uint16_t port() const { return server_.port(); }
    // The IPv4 address to listen on; empty (the default) for every interface.
    void setInterface(std::string address) { server_.setInterface(std::move(address)); }

    // Connection caps and deadlines (the server's defaults unless set).
    void setLimits(platform::net::HTTPServer::Limits limits) { server_.setLimits(limits); }

    // Stops a running server first. false with the reason when the server cannot listen.
    bool start(Mode mode, platform::fnd::Error* error = nullptr);
    void stop() { server_.stop(); }
    bool isRunning() const { return server_.isRunning(); }
    std::uint16_t listeningPort() const { return server_.listeningPort(); }

  private:
    platform::net::HTTPServer server_;
};

}  // namespace corvanella
