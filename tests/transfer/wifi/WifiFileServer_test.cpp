#include "transfer/wifi/WifiFileServer.h"

#include <gtest/gtest.h>

#include "tests/platform/net/HttpTestClient.h"
#include "tests/support/TempHome.h"

namespace corvanella::test {
namespace {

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
    second.setPort(first.listeningPort());
    platform::fnd::Error error;
    EXPECT_FALSE(second.start(WifiFileServer::Mode::WebDAV, &error));
    EXPECT_EQ(error.code, EADDRINUSE);
    EXPECT_FALSE(second.isRunning());
}

}  // namespace
}  // namespace corvanella::test
