// The cloud services' loopback stand-in as a program of its own, to try the program's cloud
// screens by hand: it prints the console lines that point the program at it (paste them before
// the Cloud tab first shows), then serves until its input ends or it is told to stop (SIGTERM,
// SIGINT, SIGHUP); either way its folders and its authority's files go with it. Logins succeed
// at once, as a user who allows access; Dropbox's files are the folder it names, Drive starts
// with one file.
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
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

// Waits until the input ends or one of `stops` arrives.
void serveUntilStopped(const sigset_t& stops) {
    const int signals = ::signalfd(-1, &stops, SFD_CLOEXEC);
    pollfd watched[] = {{STDIN_FILENO, POLLIN, 0}, {signals, POLLIN, 0}};
    char buffer[4096];
    for (;;) {
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (watched[1].revents != 0) break;
        if (watched[0].revents != 0 && ::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) break;
    }
    if (signals >= 0) ::close(signals);
}

}  // namespace

int main() {
    // Blocked before the server's threads start, so that they inherit it: the signals only
    // reach the wait below, and the server's destructor cleans up.
    sigset_t stops;
    sigemptyset(&stops);
    for (const int stop : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&stops, stop);
    ::pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    CloudTestServer server;
    server.addDriveFile("Welcome.txt", "A file of the Drive stand-in.\n");
    std::cout << "# Cloud stand-in on " << server.url() << "; the program's console lines:\n";
    printSettings(server, CloudTestService::Dropbox, "kDropbox");
    printSettings(server, CloudTestService::Drive, "kGoogleDrive");
    std::cout << "defaults-write \"kCloudCAFileKey\" \"" << server.caFile() << "\"\n"
              << "# Dropbox's files: " << server.dropboxRoot().string() << "\n"
              << "# Serving until the input ends (Ctrl-D).\n"
              << std::flush;
    serveUntilStopped(stops);
    return 0;
}
