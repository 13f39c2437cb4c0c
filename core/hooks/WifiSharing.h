#pragma once
// The Wi-Fi file server as the settings drive it. The settings own the one server and start it
// in the mode the user chose; what serves the requests lives above them.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/Error.h"

namespace corvanella {

class FileServer {
  public:
    // The values of the sharing setting that turn the server on.
    enum class Mode { WebPage = 1, WebDAV = 2 };
    static constexpr std::uint16_t kDefaultPort = 8080;

    virtual ~FileServer() = default;
    // 0 takes a free port (listeningPort tells which).
    virtual void setPort(std::uint16_t port) = 0;
    virtual std::uint16_t port() const = 0;
    // The IPv4 address to listen on; empty for every interface.
    virtual void setInterface(std::string address) = 0;
    // Stops a running server first. false with the reason when the server cannot listen.
    virtual bool start(Mode mode, platform::fnd::Error* error = nullptr) = 0;
    virtual void stop() = 0;
    // Any thread.
    virtual bool isRunning() const = 0;
    virtual std::uint16_t listeningPort() const = 0;
};

class WifiSharing {
  public:
    virtual ~WifiSharing() = default;
    virtual std::unique_ptr<FileServer> makeFileServer() = 0;
    // Looks up the device's addresses and posts them (a worker thread calls this).
    virtual void listLocalhostAddresses() = 0;
};

}  // namespace corvanella
