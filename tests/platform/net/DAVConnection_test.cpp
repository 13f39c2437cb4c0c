#include "platform/net/DAVConnection.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/net/HTTPServer.h"
#include "tests/platform/net/HttpTestClient.h"
#include "tests/support/TempHome.h"

namespace platform::net {
namespace {

using corvanella::test::httpRequest;
using corvanella::test::RawConnection;
using corvanella::test::TempHome;
using corvanella::test::waitFor;
namespace fs = std::filesystem;

bool hasUploadLeftovers(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(".upload-")) return true;
    return false;
}

class DAVConnectionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        home_.writeFile("Documents/a.txt", "abc");
        home_.writeFile("Documents/sub/inner.txt", "x");
        home_.writeFile("outside.txt", "secret");
        server_.setInterface("127.0.0.1");
        server_.setDocumentRoot(home_.documents().string());
        server_.setConnectionClass(HTTPServer::connectionClass<DAVConnection>());
        ASSERT_TRUE(server_.start());
        base_ = "http://127.0.0.1:" + std::to_string(server_.listeningPort());
    }

    TempHome home_;
    HTTPServer server_;
    std::string base_;
};

TEST_F(DAVConnectionTest, PropfindListsDepthZeroAndOne) {
    auto reply = httpRequest(base_ + "/", {.method = "PROPFIND", .headers = {"Depth: 1"}});
    EXPECT_EQ(reply.status, 207);
    EXPECT_NE(reply.body.find("<D:href>/</D:href>"), std::string::npos);
    EXPECT_NE(reply.body.find("<D:href>/a.txt</D:href>"), std::string::npos);
    EXPECT_NE(reply.body.find("<D:href>/sub/</D:href>"), std::string::npos);
    EXPECT_NE(reply.body.find("<D:getcontentlength>3</D:getcontentlength>"), std::string::npos);
    EXPECT_EQ(reply.body.find("inner.txt"), std::string::npos);

    reply = httpRequest(base_ + "/sub", {.method = "PROPFIND",
                                         .headers = {"Depth: 0"},
                                         .body = "<?xml version=\"1.0\"?><propfind xmlns=\"DAV:\">"
                                                 "<prop><resourcetype/><x xmlns=\"urn:y\"/></prop>"
                                                 "</propfind>"});
    EXPECT_EQ(reply.status, 207);
    EXPECT_NE(reply.body.find("<D:resourcetype><D:collection/></D:resourcetype>"),
              std::string::npos);
    EXPECT_NE(reply.body.find("<R:x xmlns:R=\"urn:y\"/></D:prop><D:status>HTTP/1.1 404"),
              std::string::npos);
    EXPECT_EQ(reply.body.find("inner.txt"), std::string::npos);
}

TEST_F(DAVConnectionTest, PropfindRefusesEndlessDepthAndBadBodies) {
    EXPECT_EQ(
        httpRequest(base_ + "/", {.method = "PROPFIND", .headers = {"Depth: infinity"}}).status,
        403);
    EXPECT_EQ(
        httpRequest(base_ + "/", {.method = "PROPFIND", .headers = {"Depth: 1"}, .body = "<a"})
            .status,
        400);
    const std::string withEntities =
        "<?xml version=\"1.0\"?><!DOCTYPE p [<!ENTITY e \"x\">]>"
        "<propfind xmlns=\"DAV:\"><allprop/></propfind>";
    EXPECT_EQ(httpRequest(base_ + "/",
                          {.method = "PROPFIND", .headers = {"Depth: 0"}, .body = withEntities})
                  .status,
              400);
    EXPECT_EQ(httpRequest(base_ + "/none", {.method = "PROPFIND", .headers = {"Depth: 0"}}).status,
              404);
}

TEST_F(DAVConnectionTest, NothingOutsideTheRootAndNeverTheRootItself) {
    EXPECT_EQ(httpRequest(base_ + "/../outside.txt", {.pathAsIs = true}).status, 403);
    EXPECT_EQ(httpRequest(base_ + "/%2e%2e/outside.txt").status, 403);
    EXPECT_EQ(httpRequest(base_ + "/sub/..%2f..%2foutside.txt").status, 403);
    EXPECT_EQ(
        httpRequest(base_ + "/a.txt",
                    {.method = "COPY", .headers = {"Destination: " + base_ + "/%2e%2e/stolen.txt"}})
            .status,
        403);
    EXPECT_FALSE(fs::exists(home_.path() / "stolen.txt"));
    EXPECT_EQ(httpRequest(base_ + "/", {.method = "DELETE"}).status, 403);
    EXPECT_EQ(
        httpRequest(base_ + "/", {.method = "MOVE", .headers = {"Destination: /moved"}}).status,
        403);
    EXPECT_EQ(
        httpRequest(base_ + "/a.txt", {.method = "MOVE", .headers = {"Destination: /"}}).status,
        403);
    EXPECT_EQ(
        httpRequest(base_ + "/sub", {.method = "COPY", .headers = {"Destination: /sub/deeper"}})
            .status,
        403);
    EXPECT_EQ(
        httpRequest(base_ + "/x.txt", {.method = "PUT", .body = "x", .pathAsIs = false}).status,
        201);
    EXPECT_EQ(
        httpRequest(base_ + "/../x.txt", {.method = "PUT", .body = "x", .pathAsIs = true}).status,
        403);
    EXPECT_FALSE(fs::exists(home_.path() / "x.txt"));
    EXPECT_TRUE(fs::exists(home_.documents() / "a.txt"));
    EXPECT_TRUE(fs::exists(home_.documents() / "sub" / "inner.txt"));
}

TEST_F(DAVConnectionTest, InterruptedPutLeavesTheOldFileAndNoPartialOne) {
    std::optional<RawConnection> connection(std::in_place, server_.listeningPort());
    ASSERT_TRUE(connection->send(
        "PUT /a.txt HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 1000000\r\n\r\n" +
        std::string(5000, 'p')));
    ASSERT_TRUE(waitFor([&] { return hasUploadLeftovers(home_.documents()); }));
    connection.reset();  // cut off halfway
    EXPECT_TRUE(waitFor([&] { return !hasUploadLeftovers(home_.documents()); }));
    EXPECT_EQ(TempHome::readFile(home_.documents() / "a.txt"), "abc");
}

TEST_F(DAVConnectionTest, LockOfAnUnmappedNameMakesAnEmptyFileAndUnlocks) {
    const auto lock = httpRequest(
        base_ + "/new.txt",
        {.method = "LOCK",
         .body = "<?xml version=\"1.0\"?><lockinfo xmlns=\"DAV:\"><lockscope><exclusive/>"
                 "</lockscope><locktype><write/></locktype></lockinfo>"});
    EXPECT_EQ(lock.status, 201);
    ASSERT_TRUE(lock.header("Lock-Token"));
    EXPECT_TRUE(lock.header("Lock-Token")->starts_with("<opaquelocktoken:"));
    EXPECT_EQ(fs::file_size(home_.documents() / "new.txt"), 0u);
    EXPECT_EQ(
        httpRequest(base_ + "/new.txt",
                    {.method = "UNLOCK", .headers = {"Lock-Token: " + *lock.header("Lock-Token")}})
            .status,
        204);
}

}  // namespace
}  // namespace platform::net
