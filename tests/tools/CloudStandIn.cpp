// The cloud services' loopback stand-in as a program of its own, to try the program's cloud
// screens by hand: it prints the console lines that point the program at it (paste them before
// the Cloud tab first shows), then serves until its input ends. Logins succeed at once, as a
// user who allows access; Dropbox's files are the folder it names, Drive starts with one file.
#include <iostream>
#include <string>

#include "tests/support/CloudTestServer.h"

namespace {

using corvanella::test::CloudTestServer;
using corvanella::test::CloudTestService;

void printSettings(const CloudTestServer& server, CloudTestService service,
                   const std::string& prefix) {
    const auto line = [&](const std::string& key, const std::string& value) {
        std::cout << "defaults-write \"" << prefix << key << "\" \"" << value << "\"\n";
    };
    line("ClientIdKey", CloudTestServer::kClientId);
    line("AuthorizeURLKey", server.authorizeURL(service));
    line("TokenURLKey", server.tokenURL(service));
    line("APIURLKey", server.apiURL(service));
    line("ContentURLKey", server.contentURL(service));
}

}  // namespace

int main() {
    CloudTestServer server;
    server.addDriveFile("Welcome.txt", "A file of the Drive stand-in.\n");
    std::cout << "# Cloud stand-in on " << server.url() << "; the program's console lines:\n";
    printSettings(server, CloudTestService::Dropbox, "kDropbox");
    printSettings(server, CloudTestService::Drive, "kGoogleDrive");
    std::cout << "defaults-write \"kCloudCAFileKey\" \"" << server.caFile() << "\"\n"
              << "# Dropbox's files: " << server.dropboxRoot().string() << "\n"
              << "# Serving until the input ends (Ctrl-D).\n"
              << std::flush;
    for (std::string line; std::getline(std::cin, line);) {
    }
    return 0;
}
