/*
 * Drives one HTTPServer advertised as "_http._tcp.". Each start sets the Documents folder as root
 * and the connection class the mode picks. The sharing service creates this server and forwards
 * address lookups.
 */
#include "transfer/wifi/WifiFileServer.h"

#include "core/filestore/FileManager.h"
#include "transfer/wifi/LocalhostAddresses.h"
#include "transfer/wifi/MyHTTPConnection.h"
#include "transfer/wifi/WebDAVConnection.h"

namespace corvanella {

namespace net = platform::net;

WifiFileServer::WifiFileServer() {
    server_.setType("_http._tcp.");
    server_.setPort(kDefaultPort);
}

bool WifiFileServer::start(Mode mode, platform::fnd::Error* error) {
    // Stopping first makes start also a restart, for example when the mode changes.
    server_.stop();
    // Read at each start: the home is fixed before the server is first used.
    server_.setDocumentRoot(FileManager::getDocumentsFolderPath());
    // Any mode other than WebDAV gets the web-page connection.
    server_.setConnectionClass(mode == Mode::WebDAV
                                   ? net::HTTPServer::connectionClass<WebDAVConnection>()
                                   : net::HTTPServer::connectionClass<MyHTTPConnection>());
    return server_.start(error);
}

std::unique_ptr<FileServer> WifiSharingService::makeFileServer() {
    return std::make_unique<WifiFileServer>();
}

void WifiSharingService::listLocalhostAddresses() {
    LocalhostAddresses::list();
}

}  // namespace corvanella
