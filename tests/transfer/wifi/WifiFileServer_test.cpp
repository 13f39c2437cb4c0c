#include "transfer/wifi/WifiFileServer.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cstring>
#include <filesystem>
#include <future>
#include <vector>

#include "tests/platform/net/HttpTestClient.h"
#include "tests/support/TempHome.h"

namespace corvanella::test {
namespace {

// Root URL of a started server; listeningPort is the port actually bound, not the 0 that was set.
std::string addressOf(const WifiFileServer& server) {
    return "http://127.0.0.1:" + std::to_string(server.listeningPort()) + "/";
}

TEST(WifiFileServer, StartsInEitherModeOnTheDocumentsFolder) {
    TempHome home;
    home.writeFile("Documents/a.txt", "a");
    WifiFileServer server;
    EXPECT_EQ(server.port(), WifiFileServer::kDefaultPort);
    EXPECT_FALSE(server.isRunning());
    server.setInterface("127.0.0.1");
    server.setPort(0);

    ASSERT_TRUE(server.start(WifiFileServer::Mode::WebPage));
    EXPECT_TRUE(server.isRunning());
    EXPECT_NE(server.listeningPort(), 0);
    EXPECT_NE(httpRequest(addressOf(server)).body.find("a.txt"), std::string::npos);
    // Web-page mode refuses OPTIONS with 405, while WebDAV below answers it with a DAV header.
    EXPECT_EQ(httpRequest(addressOf(server), {.method = "OPTIONS"}).status, 405);

    ASSERT_TRUE(server.start(WifiFileServer::Mode::WebDAV));  // a restart in the other mode
    const auto options = httpRequest(addressOf(server), {.method = "OPTIONS"});
    EXPECT_EQ(options.status, 200);
    EXPECT_EQ(options.header("DAV"), "1, 2");
    EXPECT_EQ(httpRequest(addressOf(server) + "a.txt").body, "a");

    const std::string address = addressOf(server);
    server.stop();
    EXPECT_FALSE(server.isRunning());
    EXPECT_EQ(server.listeningPort(), 0);
    // After stop the old address gets status 0 instead of any HTTP answer.
    EXPECT_EQ(httpRequest(address).status, 0);
}

TEST(WifiFileServer, ReportsAPortInUse) {
    TempHome home;
    WifiFileServer first;
    first.setInterface("127.0.0.1");
    first.setPort(0);
    ASSERT_TRUE(first.start(WifiFileServer::Mode::WebPage));
    WifiFileServer second;
    second.setInterface("127.0.0.1");
    // Asks the second server for the exact port the first one holds.
    second.setPort(first.listeningPort());
    platform::fnd::Error error;
    EXPECT_FALSE(second.start(WifiFileServer::Mode::WebDAV, &error));
    EXPECT_EQ(error.code, EADDRINUSE);
    EXPECT_FALSE(second.isRunning());
}

// A FIFO and a socket, as the device's user can make them in Documents.
void makeSpecialFiles(const std::filesystem::path& documents) {
    ASSERT_EQ(::mkfifo((documents / "pipe.mp3").c_str(), 0644), 0);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = (documents / "sock.pdf").string();
    // Rejects a path too long for sun_path before strcpy copies into it.
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, path.c_str());
    // bind leaves a socket file at the path; closing the descriptor does not remove it, so it
    // stays in Documents as a special file.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

TEST(WifiFileServer, SpecialFilesNeverHoldARouteNorTheStop) {
    TempHome home;
    home.writeFile("Documents/a.txt", "a");
    makeSpecialFiles(home.documents());
    WifiFileServer server;
    server.setInterface("127.0.0.1");
    server.setPort(0);
    // Every route that could open them, all at once.
    const auto answers = [&](const std::vector<std::pair<std::string, HttpOptions>>& requests) {
        std::vector<std::future<HttpReply>> replies;
        for (const auto& [path, options] : requests)
            replies.push_back(std::async(std::launch::async, [&, path, options] {
                return httpRequest(addressOf(server) + path, options);
            }));
        std::vector<long> statuses;
        for (auto& reply : replies) statuses.push_back(reply.get().status);
        return statuses;
    };
    ASSERT_TRUE(server.start(WifiFileServer::Mode::WebPage));
    // In web-page mode every route that would open the FIFO or socket answers 404, the download
    // command and the upload path included.
    EXPECT_EQ(answers({{"pipe.mp3", {}},
                       {"%3Cdownload%3E?pipe.mp3", {}},
                       {"sock.pdf", {}},
                       {"pipe.mp3", {.method = "HEAD"}},
                       {"upload/pipe.mp3", {}}}),
              (std::vector<long>{404, 404, 404, 404, 404}));
    const auto downloaded = httpRequest(addressOf(server) + "%3Cdownload%3E?a.txt");
    EXPECT_EQ(downloaded.body, "a");
    EXPECT_TRUE(downloaded.header("Content-Disposition"));
    const auto page = httpRequest(addressOf(server));
    // The listing still names the FIFO; only opening it is refused.
    EXPECT_NE(page.body.find("pipe.mp3"), std::string::npos);

    ASSERT_TRUE(server.start(WifiFileServer::Mode::WebDAV));
    // In WebDAV the FIFO and socket give 404, a depth-1 PROPFIND of the root still answers 207,
    // copying the FIFO is refused with 403, and the ordinary file is served.
    EXPECT_EQ(answers({{"pipe.mp3", {}},
                       {"sock.pdf", {.method = "HEAD"}},
                       {"", {.method = "PROPFIND", .headers = {"Depth: 1"}}},
                       {"pipe.mp3", {.method = "COPY", .headers = {"Destination: /copy.mp3"}}},
                       {"a.txt", {}}}),
              (std::vector<long>{404, 404, 207, 403, 200}));
    // DELETE removes the socket file with 204.
    EXPECT_EQ(httpRequest(addressOf(server) + "sock.pdf", {.method = "DELETE"}).status, 204);
    server.stop();
    EXPECT_FALSE(server.isRunning());
    // After stop the FIFO is still in place, untouched.
    EXPECT_TRUE(std::filesystem::is_fifo(home.documents() / "pipe.mp3"));
}

}  // namespace
}  // namespace corvanella::test
