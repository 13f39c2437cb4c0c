// Serves a home's Documents folder with the Wi-Fi file server until stdin closes, for the
// benchmark scripts: wifi_serve HOME web|webdav. Prints the port once listening.

#include <cstdio>
#include <iostream>
#include <string>

#include "platform/foundation/Home.h"
#include "transfer/wifi/WifiFileServer.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: wifi_serve HOME web|webdav\n");
        return 2;
    }
    platform::fnd::setHomeDirectory(argv[1]);
    corvanella::WifiFileServer server;
    server.setInterface("127.0.0.1");
    server.setPort(0);
    const auto mode = std::string(argv[2]) == "webdav" ? corvanella::WifiFileServer::Mode::WebDAV
                                                       : corvanella::WifiFileServer::Mode::WebPage;
    platform::fnd::Error error;
    if (!server.start(mode, &error)) {
        std::fprintf(stderr, "%s\n", error.localizedDescription.c_str());
        return 1;
    }
    std::printf("%u\n", unsigned(server.listeningPort()));
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}
