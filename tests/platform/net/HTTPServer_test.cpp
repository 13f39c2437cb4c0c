#include "platform/net/HTTPServer.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

#include "tests/platform/net/HttpTestClient.h"
#include "tests/support/TempHome.h"

namespace platform::net {
namespace {

using corvanella::test::HttpOptions;
using corvanella::test::HttpReply;
using corvanella::test::httpRequest;
using corvanella::test::RawConnection;
using corvanella::test::TempHome;
using corvanella::test::waitFor;

// A client socket from `source` (another loopback address stands for another machine).
class ClientFrom {
  public:
    ClientFrom(const char* source, std::uint16_t port)
        : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, source, &local.sin_addr);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(port);
        server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&server), sizeof server) == 0;
    }
    ~ClientFrom() { ::close(fd_); }
    ClientFrom(const ClientFrom&) = delete;
    ClientFrom& operator=(const ClientFrom&) = delete;
    bool send(const std::string& text) {
        return connected_ &&
               ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) == ssize_t(text.size());
    }
    // Whether the server has closed the connection (or refused it), without waiting.
    bool closedByServer() {
        if (!connected_) return true;
        char buffer[4096];
        ssize_t got;
        while ((got = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) continue;
        return got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
    }
    // The first bytes to arrive, waiting at most `seconds` for them.
    std::string receiveSome(double seconds) {
        pollfd watched{fd_, POLLIN, 0};
        char buffer[4096];
        if (::poll(&watched, 1, int(seconds * 1000)) != 1) return {};
        const ssize_t got = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
        return got > 0 ? std::string(buffer, std::size_t(got)) : std::string();
    }
    // What arrives within `seconds`, and whether the server closed meanwhile.
    std::pair<std::string, bool> receive(double seconds) {
        timeval wait{long(seconds), long((seconds - long(seconds)) * 1e6)};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        std::string answer;
        char buffer[65536];
        for (;;) {
            const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
                return {std::move(answer), true};
            if (got < 0) return {std::move(answer), false};
            answer.append(buffer, size_t(got));
        }
    }

  private:
    int fd_;
    bool connected_ = false;
};

// Bytes that tell their place: anything not from the file, or from elsewhere in it, shows.
std::string patternedBytes(std::size_t size) {
    std::string bytes(size, '\0');
    std::uint32_t state = 12345;
    for (char& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = char(state >> 24);
    }
    return bytes;
}

// The head and the body of a whole answer.
std::pair<std::string_view, std::string_view> headAndBody(std::string_view answer) {
    const std::size_t end = answer.find("\r\n\r\n");
    if (end == std::string_view::npos) return {answer, {}};
    return {answer.substr(0, end), answer.substr(end + 4)};
}

// Where a reply that takes long waits until the test lets it go.
class Gate {
  public:
    void pass() {
        std::unique_lock lock(mutex_);
        entered_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
    }
    bool waitUntilEntered() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(60), [this] { return entered_; });
    }
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool entered_ = false;
    bool open_ = false;
};
Gate slowReplies;
std::atomic<int> bodyPiecesReceived{0};  // by every connection

// Answers "/echo" with what it received, "/file" with the file "f.bin" of its root; a "SLOW"
// request takes long: it waits at the gate.
class EchoConnection : public HTTPConnection {
  public:
    using HTTPConnection::HTTPConnection;
    bool mayTakeLong(const std::string& method, const std::string&) override {
        return method == "SLOW";
    }
    bool supportsMethod(const std::string& method, const std::string&) override {
        return method != "DELETE";
    }
    bool expectsRequestBodyFromMethod(const std::string& method, const std::string&) override {
        return method == "POST";
    }
    void prepareForBodyWithSize(std::int64_t length) override {
        announced_ = length;
        body_.clear();
        pieces_ = 0;
    }
    void processBodyData(std::span<const std::uint8_t> data) override {
        body_.append(reinterpret_cast<const char*>(data.data()), data.size());
        ++pieces_;
        ++bodyPiecesReceived;
    }
    std::shared_ptr<HTTPResponse> httpResponseForMethodURI(const std::string& method,
                                                           const std::string& uri) override {
        if (uri.starts_with("/file"))
            return HTTPFileResponse::responseWithFilePath(config().documentRoot + "/f.bin");
        if (uri == "/loop") {  // which event loop serves this connection
            std::ostringstream loop;
            loop << std::this_thread::get_id();
            return std::make_shared<HTTPDataResponse>(loop.str());
        }
        if (!uri.starts_with("/echo")) return nullptr;
        if (method == "SLOW") slowReplies.pass();
        auto response = std::make_shared<HTTPDataResponse>(
            method + " " + uri + " " + std::to_string(announced_) + " " + body_);
        response->headers().set("X-Broken", "a\r\nInjected: yes");
        response->headers().set("X-Plain", "kept");
        return response;
    }

  private:
    std::string body_;
    std::int64_t announced_ = 0;
    int pieces_ = 0;
};

// Answers "/block" only once the test lets it go: a request still running when the server stops.
std::shared_future<void> blockGate;
std::atomic<bool> blockEntered{false};

class BlockingConnection : public EchoConnection {
  public:
    using EchoConnection::EchoConnection;
    std::shared_ptr<HTTPResponse> httpResponseForMethodURI(const std::string& method,
                                                           const std::string& uri) override {
        if (uri != "/block") return EchoConnection::httpResponseForMethodURI(method, uri);
        blockEntered = true;
        blockGate.wait();
        return std::make_shared<HTTPDataResponse>("late");
    }
};

class HTTPServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        home_.writeFile("Documents/f.bin", "0123456789");
        server_.setInterface("127.0.0.1");
        server_.setType("_http._tcp.");  // never announced on the loopback address
        server_.setDocumentRoot(home_.documents().string());
        server_.setConnectionClass(HTTPServer::connectionClass<EchoConnection>());
        fnd::Error error;
        ASSERT_TRUE(server_.start(&error)) << error.localizedDescription;
        ASSERT_TRUE(server_.isRunning());
        base_ = "http://127.0.0.1:" + std::to_string(server_.listeningPort());
    }

    TempHome home_;
    HTTPServer server_;
    std::string base_;
};

TEST_F(HTTPServerTest, RawTargetAndBodyPiecesReachTheConnection) {
    auto reply = httpRequest(base_ + "/echo/a%2Fb%20c?x=1&y=%41");
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "GET /echo/a%2Fb%20c?x=1&y=%41 0 ");

    const std::string big(300000, 'z');
    reply = httpRequest(base_ + "/echo", {.method = "POST", .body = big});
    EXPECT_EQ(reply.body, "POST /echo 300000 " + big);

    reply =
        httpRequest(base_ + "/echo",
                    {.method = "POST", .headers = {"Transfer-Encoding: chunked"}, .body = "abc"});
    EXPECT_EQ(reply.body, "POST /echo -1 abc");
}

TEST_F(HTTPServerTest, RefusalsAndMissingReplies) {
    EXPECT_EQ(httpRequest(base_ + "/echo", {.method = "PUT", .body = "x"}).status, 400);
    EXPECT_EQ(httpRequest(base_ + "/echo", {.method = "DELETE"}).status, 405);
    EXPECT_EQ(httpRequest(base_ + "/nothing").status, 404);
}

TEST_F(HTTPServerTest, HeaderFieldsWithLineBreaksAreNeverSent) {
    const auto reply = httpRequest(base_ + "/echo");
    EXPECT_EQ(reply.header("X-Plain"), "kept");
    EXPECT_FALSE(reply.header("X-Broken"));
    EXPECT_FALSE(reply.header("Injected"));
}

TEST_F(HTTPServerTest, FileRepliesAnswerSingleRanges) {
    struct Case {
        const char* range;
        long status;
        const char* body;
        const char* contentRange;
    };
    const Case cases[] = {
        {nullptr, 200, "0123456789", nullptr},         {"bytes=2-4", 206, "234", "bytes 2-4/10"},
        {"bytes=7-", 206, "789", "bytes 7-9/10"},      {"bytes=-2", 206, "89", "bytes 8-9/10"},
        {"bytes=0-1,4-5", 200, "0123456789", nullptr}, {"bytes=10-", 416, "", "bytes */10"},
    };
    for (const auto& c : cases) {
        HttpOptions options;
        if (c.range) options.headers.push_back(std::string("Range: ") + c.range);
        const auto reply = httpRequest(base_ + "/file", options);
        SCOPED_TRACE(c.range ? c.range : "none");
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.body, c.body);
        EXPECT_EQ(reply.header("Content-Range").value_or(""), c.contentRange ? c.contentRange : "");
        EXPECT_EQ(reply.header("Accept-Ranges"), "bytes");
    }
    // A stale If-Range gets the whole file.
    const auto stale =
        httpRequest(base_ + "/file",
                    {.headers = {"Range: bytes=2-4", "If-Range: Mon, 01 Jan 2001 00:00:00 GMT"}});
    EXPECT_EQ(stale.status, 200);
    EXPECT_EQ(stale.body, "0123456789");

    const auto head = httpRequest(base_ + "/file", {.method = "HEAD"});
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.header("Content-Length"), "10");
    EXPECT_EQ(head.body, "");
}

TEST_F(HTTPServerTest, RequestsWhoseFramingCannotBeTrustedAreRefused) {
    struct Case {
        const char* head;
        const char* status;
    };
    const Case cases[] = {
        {"POST /echo HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: gzip\r\n\r\n", "501"},
        {"POST /echo HTTP/1.1\r\nHost: a\r\nContent-Length: 3\r\nContent-Length: 5\r\n\r\nabcde",
         "400"},
        {"POST /echo HTTP/1.1\r\nHost: a\r\nContent-Length: 3\r\n"
         "Transfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
         "400"},
        {"POST /echo HTTP/1.1\r\nHost: a\r\nContent-Length: -3\r\n\r\n", "400"},
        // A blank before the colon makes no field name: no body may hide behind it.
        {"POST /echo HTTP/1.1\r\nHost: a\r\nTransfer-Encoding : chunked\r\n\r\n"
         "3\r\nabc\r\n0\r\n\r\n",
         "400"},
        {"GET /echo HTTP/1.1\r\nHost: a\r\nX(y): 1\r\n\r\n", "400"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.head);
        RawConnection connection(server_.listeningPort());
        ASSERT_TRUE(connection.send(c.head));
        EXPECT_TRUE(connection.receive(3).starts_with(std::string("HTTP/1.1 ") + c.status));
    }
}

TEST_F(HTTPServerTest, LargeFilesComeWholeAndInRangesWhileManyAreSentAtOnce) {
    // Several pieces with an odd end; more answers at once than get the largest pieces, none
    // read until all are asked for.
    const std::string original = patternedBytes(8 * 1024 * 1024 + 3);
    home_.writeFile("Documents/f.bin", original);
    constexpr std::size_t kFirst = 2 * 1024 * 1024 - 5;
    constexpr std::size_t kLast = 8 * 1024 * 1024 - 2;
    std::vector<std::unique_ptr<ClientFrom>> clients;
    for (int i = 0; i < 36; ++i) {
        clients.push_back(std::make_unique<ClientFrom>("127.0.0.1", server_.listeningPort()));
        const std::string range =
            i % 2 ? "Range: bytes=" + std::to_string(kFirst) + "-" + std::to_string(kLast) + "\r\n"
                  : "";
        ASSERT_TRUE(clients.back()->send("GET /file HTTP/1.1\r\nHost: a\r\n" + range +
                                         "Connection: close\r\n\r\n"));
    }
    for (std::size_t i = 0; i < clients.size(); ++i) {
        SCOPED_TRACE(i);
        const auto [answer, closed] = clients[i]->receive(60);
        EXPECT_TRUE(closed);
        const auto [head, body] = headAndBody(answer);
        if (i % 2) {
            EXPECT_TRUE(head.starts_with("HTTP/1.1 206")) << head;
            EXPECT_TRUE(body == std::string_view(original).substr(kFirst, kLast - kFirst + 1))
                << body.size();
        } else {
            EXPECT_TRUE(head.starts_with("HTTP/1.1 200")) << head;
            EXPECT_TRUE(body == original) << body.size();
        }
    }
}

TEST_F(HTTPServerTest, AFileCutShortWhileItIsSentEndsAtItsRealEnd) {
    const std::string original = patternedBytes(16 * 1024 * 1024);
    const auto path = home_.writeFile("Documents/f.bin", original);
    RawConnection client(server_.listeningPort());
    ASSERT_TRUE(client.send("GET /file HTTP/1.1\r\nHost: a\r\n\r\n"));
    std::string answer;
    bool cut = false;
    client.receiveEach(60, [&](std::string_view piece) {
        answer.append(piece);
        if (!cut && answer.size() > 64 * 1024) {
            std::filesystem::resize_file(path, 1024 * 1024);
            cut = true;
        }
    });
    ASSERT_TRUE(cut);
    const auto [head, body] = headAndBody(answer);
    EXPECT_NE(head.find("Content-Length: 16777216"), std::string::npos);
    // The connection was closed short of the announced length, with nothing made up.
    EXPECT_LT(body.size(), original.size());
    EXPECT_TRUE(body == std::string_view(original).substr(0, body.size()))
        << body.size() << " bytes";
    // The server goes on serving.
    EXPECT_EQ(httpRequest(base_ + "/echo").body, "GET /echo 0 ");
}

class LimitedServerTest : public HTTPServerTest {
  protected:
    void SetUp() override {
        server_.setLimits({.connections = 100,
                           .connectionsPerAddress = 8,
                           .requestHeadSeconds = 1,
                           .idleSeconds = 30});
        HTTPServerTest::SetUp();
    }
};

TEST_F(LimitedServerTest, SlowAndIdleClientsCannotStarveOthers) {
    // One machine opens more connections than it may and trickles a request head into each.
    std::vector<std::unique_ptr<ClientFrom>> slow;
    for (int i = 0; i < 20; ++i) {
        slow.push_back(std::make_unique<ClientFrom>("127.0.0.2", server_.listeningPort()));
        slow.back()->send("GET /echo HTTP/1.1\r\nHost: a\r\n");
    }
    // Another client is served at once.
    EXPECT_EQ(httpRequest(base_ + "/echo").body, "GET /echo 0 ");
    int refused = 0;
    for (auto& client : slow)
        if (client->receive(0.05).second) ++refused;
    EXPECT_GE(refused, 12);  // beyond the eight it may hold
    // The heads that never complete get 408 once their deadline passes.
    int timedOut = 0;
    for (auto& client : slow) {
        client->send("X-Slow: 1\r\n");
        const auto [answer, closed] = client->receive(3);
        if (answer.starts_with("HTTP/1.1 408") && closed) ++timedOut;
    }
    EXPECT_GE(timedOut, 1);
    EXPECT_LE(timedOut, 8);
    // A kept-alive connection that goes quiet is closed without a word.
    ClientFrom idle("127.0.0.3", server_.listeningPort());
    idle.send("GET /echo HTTP/1.1\r\nHost: a\r\n\r\n");
    const auto [first, closedEarly] = idle.receive(0.5);
    EXPECT_TRUE(first.starts_with("HTTP/1.1 200")) << first;
    EXPECT_FALSE(closedEarly);
    const auto [later, closed] = idle.receive(3);
    EXPECT_EQ(later, "");
    EXPECT_TRUE(closed);
}

class OneLoopServerTest : public HTTPServerTest {
  protected:
    void SetUp() override {
        server_.setLimits({.eventLoopThreads = 1});
        HTTPServerTest::SetUp();
    }
};

TEST_F(OneLoopServerTest, AReplyThatTakesLongHoldsUpNoOtherConnection) {
    HttpReply slow;
    std::thread client([&] { slow = httpRequest(base_ + "/echo", {.method = "SLOW"}); });
    const auto release = [&] {
        slowReplies.open();
        if (client.joinable()) client.join();
    };
    struct Released {
        std::function<void()> release;
        ~Released() { release(); }
    } released{release};
    ASSERT_TRUE(slowReplies.waitUntilEntered());
    // The server's only event loop goes on serving while that reply is being made.
    EXPECT_EQ(httpRequest(base_ + "/echo").body, "GET /echo 0 ");
    release();
    EXPECT_EQ(slow.body, "SLOW /echo 0 ");
}

TEST_F(OneLoopServerTest, AFileBeingSentHoldsUpNoOtherConnection) {
    // Far more than the socket buffers and a piece hold: its reply is underway until read.
    const std::string original = patternedBytes(32 * 1024 * 1024);
    home_.writeFile("Documents/f.bin", original);
    ClientFrom download("127.0.0.1", server_.listeningPort());
    ASSERT_TRUE(download.send("GET /file HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n"));
    std::string answer = download.receiveSome(60);
    ASSERT_TRUE(answer.starts_with("HTTP/1.1 200")) << answer;
    // The server's only event loop serves another client while the download waits on its reader.
    EXPECT_EQ(httpRequest(base_ + "/echo").body, "GET /echo 0 ");
    const auto [rest, closed] = download.receive(60);
    answer += rest;
    EXPECT_TRUE(closed);
    EXPECT_TRUE(headAndBody(answer).second == original) << answer.size();
}

class FourLoopServerTest : public HTTPServerTest {
  protected:
    void SetUp() override {
        server_.setLimits({.eventLoopThreads = 4});
        HTTPServerTest::SetUp();
    }
};

TEST_F(FourLoopServerTest, ClientsThatComeAtOnceAreSharedOutOverTheLoops) {
    // Every socket is made before the first connects, so that the server's descriptors for the
    // clients follow one another, as they do for clients on other machines.
    constexpr int kClients = 16;
    struct Sockets {
        std::vector<int> fds;
        ~Sockets() {
            for (const int fd : fds) ::close(fd);
        }
    } sockets;
    for (int i = 0; i < kClients; ++i)
        sockets.fds.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const std::vector<int>& clients = sockets.fds;
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(server_.listeningPort());
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (const int client : clients)
        ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&server), sizeof server), 0);
    const std::string request = "GET /loop HTTP/1.1\r\nHost: a\r\n\r\n";
    for (const int client : clients)
        ASSERT_EQ(::send(client, request.data(), request.size(), MSG_NOSIGNAL),
                  ssize_t(request.size()));
    std::map<std::string, int> clientsOfLoop;
    for (const int client : clients) {
        pollfd watched{client, POLLIN, 0};
        char reply[4096];
        ASSERT_EQ(::poll(&watched, 1, 60000), 1);
        const ssize_t got = ::recv(client, reply, sizeof reply, 0);
        ASSERT_GT(got, 0);
        const auto [head, body] = headAndBody(std::string_view(reply, std::size_t(got)));
        ASSERT_TRUE(head.starts_with("HTTP/1.1 200")) << head;
        ++clientsOfLoop[std::string(body)];
    }
    // None takes a burst while another waits with none.
    EXPECT_EQ(clientsOfLoop.size(), 4u);
    for (const auto& [loop, count] : clientsOfLoop) {
        EXPECT_GE(count, 3) << loop;
        EXPECT_LE(count, 5) << loop;
    }
}

TEST_F(LimitedServerTest, ABodyThatComesTooSlowlyIsLetGo) {
    ClientFrom slow("127.0.0.4", server_.listeningPort());
    ASSERT_TRUE(slow.send("POST /echo HTTP/1.1\r\nHost: a\r\nContent-Length: 1000000\r\n\r\n"));
    // A byte now and then keeps it from being idle, never anywhere near the minimum rate.
    std::string answer;
    bool closed = false;
    for (int i = 0; i < 300 && !closed; ++i) {
        slow.send("x");
        std::tie(answer, closed) = slow.receive(0.2);
    }
    EXPECT_TRUE(closed);
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 408")) << answer;
}

class CappedServerTest : public HTTPServerTest {
  protected:
    // Deadlines far off: only the cap can make a connection give way. One event loop takes
    // the clients in the order they came.
    void SetUp() override {
        server_.setLimits({.connections = 8,
                           .connectionsPerAddress = 8,
                           .requestHeadSeconds = 600,
                           .idleSeconds = 600,
                           .eventLoopThreads = 1});
        HTTPServerTest::SetUp();
    }
};

TEST_F(CappedServerTest, BodiesThatStallGiveWayToANewClientAtTheCap) {
    bodyPiecesReceived = 0;
    std::vector<std::unique_ptr<ClientFrom>> slow;
    for (int i = 0; i < 8; ++i) {
        slow.push_back(std::make_unique<ClientFrom>("127.0.0.5", server_.listeningPort()));
        ASSERT_TRUE(slow.back()->send(
            "POST /echo HTTP/1.1\r\nHost: a\r\nContent-Length: 1000000\r\n\r\nx"));
    }
    ASSERT_TRUE(waitFor([] { return bodyPiecesReceived == 8; }, 60));
    {
        // While every body keeps coming (a byte a twentieth of a second, far more often than
        // a body must to stay), new clients are turned away and no body is cut short.
        std::atomic<bool> feeding{true};
        std::thread feeder([&] {
            while (feeding) {
                for (auto& client : slow) client->send("x");
                ::usleep(50000);
            }
        });
        struct Stop {
            std::atomic<bool>& feeding;
            std::thread& feeder;
            ~Stop() {
                feeding = false;
                feeder.join();
            }
        } stop{feeding, feeder};
        ASSERT_TRUE(waitFor([] { return bodyPiecesReceived >= 8 * 3; }, 60));
        for (int i = 0; i < 3; ++i) {
            ClientFrom turnedAway("127.0.0.6", server_.listeningPort());
            turnedAway.send("GET /echo HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n");
            const auto [told, closed] = turnedAway.receive(60);
            EXPECT_EQ(told, "");
            EXPECT_TRUE(closed);
        }
    }
    for (auto& client : slow) {
        const auto [told, closed] = client->receive(0.05);
        EXPECT_EQ(told, "");
        EXPECT_FALSE(closed);
    }
    // Once the bodies stop, one that has kept the server waiting gives way to a new client.
    std::string answer;
    for (int tries = 0; tries < 600 && !answer.starts_with("HTTP/1.1 200"); ++tries) {
        if (tries > 0) ::usleep(100000);
        ClientFrom fresh("127.0.0.6", server_.listeningPort());
        fresh.send("GET /echo HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n");
        answer = fresh.receive(60).first;
    }
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200")) << answer;
    int letGo = 0;
    for (auto& client : slow) {
        const auto [told, closed] = client->receive(0.05);
        if (closed && told.starts_with("HTTP/1.1 408")) ++letGo;
    }
    EXPECT_GE(letGo, 1);
    EXPECT_LE(letGo, 7);
}

TEST_F(HTTPServerTest, SlowHeadsFromManyAddressesGiveWayToANewClient) {
    // The program's caps: 1,024 in all, 64 from one address. Twenty machines open 55 each and
    // never finish their heads.
    ASSERT_EQ(server_.limits().connections, 1024u);
    constexpr int kAddresses = 20;
    constexpr int kEach = 55;
    std::vector<std::unique_ptr<ClientFrom>> slow;
    for (int i = 0; i < kAddresses * kEach; ++i) {
        const std::string source = "127.0.0." + std::to_string(10 + i % kAddresses);
        slow.push_back(std::make_unique<ClientFrom>(source.c_str(), server_.listeningPort()));
        slow.back()->send("GET /echo HTTP/1.1\r\nHost: a\r\n");
    }
    // Once the server has taken them all in, no more than the cap are open.
    const auto stillOpen = [&] {
        return std::count_if(slow.begin(), slow.end(),
                             [](const auto& client) { return !client->closedByServer(); });
    };
    ASSERT_TRUE(waitFor([&] { return stillOpen() <= 1024; }, 60));
    // A client at another address is answered within 5 s.
    const auto start = std::chrono::steady_clock::now();
    ClientFrom fresh("127.0.0.2", server_.listeningPort());
    ASSERT_TRUE(fresh.send("GET /echo HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n"));
    const auto [answer, closed] = fresh.receive(60);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200")) << answer;
    EXPECT_LT(waited, std::chrono::seconds(5));
    EXPECT_LE(stillOpen(), 1024);
    EXPECT_GE(stillOpen(), 1000);  // the others wait on
}

TEST(HTTPServerStop, ReturnsAndFreesThePortWhileARequestStillRuns) {
    TempHome home;
    HTTPServer server;
    server.setInterface("127.0.0.1");
    server.setDocumentRoot(home.documents().string());
    server.setConnectionClass(HTTPServer::connectionClass<BlockingConnection>());
    ASSERT_TRUE(server.start());
    const std::uint16_t port = server.listeningPort();
    std::promise<void> release;
    blockGate = release.get_future().share();
    blockEntered = false;
    RawConnection client(port);
    ASSERT_TRUE(client.send("GET /block HTTP/1.1\r\nHost: a\r\n\r\n"));
    ASSERT_TRUE(waitFor([] { return blockEntered.load(); }, 60));

    auto stopped = std::async(std::launch::async, [&] { server.stop(); });
    const bool returned = stopped.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    EXPECT_TRUE(returned);
    EXPECT_FALSE(server.isRunning());
    if (returned) {
        HTTPServer again;
        again.setInterface("127.0.0.1");
        again.setPort(port);
        EXPECT_TRUE(again.start());
    }
    release.set_value();  // the stuck request ends; what it held goes with it
    stopped.wait();
}

TEST_F(HTTPServerTest, TakenPortFailsAndAStoppedPortCanBeTakenAgain) {
    const std::uint16_t port = server_.listeningPort();
    HTTPServer second;
    second.setInterface("127.0.0.1");
    second.setPort(port);
    fnd::Error error;
    EXPECT_FALSE(second.start(&error));
    EXPECT_EQ(error.domain, fnd::Error::kPOSIXErrorDomain);
    EXPECT_EQ(error.code, EADDRINUSE);
    EXPECT_FALSE(second.isRunning());
    EXPECT_EQ(second.listeningPort(), 0);

    server_.stop();
    EXPECT_FALSE(server_.isRunning());
    EXPECT_EQ(httpRequest(base_ + "/echo").status, 0);  // nobody listens
    ASSERT_TRUE(second.start(&error)) << error.localizedDescription;
    EXPECT_EQ(second.listeningPort(), port);
    EXPECT_EQ(httpRequest(base_ + "/nothing").status, 404);
}

}  // namespace
}  // namespace platform::net
