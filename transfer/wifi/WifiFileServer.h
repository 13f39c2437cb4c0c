#pragma once
// The Wi-Fi file server as the settings drive it: one server object that serves the Documents
// folder over HTTP, in the web-page mode (listing page and uploads) or the WebDAV mode, and is
// announced on the local network as "_http._tcp." while it runs.
//
// Threads: start and stop from the main thread; isRunning from any thread.

#include <cstdint>
#include <string>

#include "core/hooks/WifiSharing.h"
#include "platform/foundation/Error.h"
#include "platform/net/HTTPServer.h"

namespace corvanella {

class WifiFileServer : public FileServer {
  public:
    WifiFileServer();  // port 8080 on every interface, the Documents folder as root

    // 0 takes a free port (listeningPort tells which).
    void setPort(std::uint16_t port) override { server_.setPort(port); }
    std::uint16_t port() const override { return server_.port(); }
    // The IPv4 address to listen on; empty (the default) for every interface.
    void setInterface(std::string address) override { server_.setInterface(std::move(address)); }

    // Connection caps and deadlines (the server's defaults unless set).
    void setLimits(platform::net::HTTPServer::Limits limits) { server_.setLimits(limits); }

    // Stops a running server first. false with the reason when the server cannot listen.
    bool start(Mode mode, platform::fnd::Error* error = nullptr) override;
    void stop() override { server_.stop(); }
    bool isRunning() const override { return server_.isRunning(); }
    std::uint16_t listeningPort() const override { return server_.listeningPort(); }

  private:
    platform::net::HTTPServer server_;
};

// What the settings' sharing switch starts: this server, and the address lookup.
class WifiSharingService final : public WifiSharing {
  public:
    std::unique_ptr<FileServer> makeFileServer() override;
    void listLocalhostAddresses() override;
};

}  // namespace corvanella
