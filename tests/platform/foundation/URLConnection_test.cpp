/*
 * Tests URLConnection against an HttpTestServer in the same process, in real time except in one
 * test. A Recorder delegate turns callbacks into a short list, and the fixture's load() starts a
 * connection and runs the main loop until it finishes or fails. The tests cover callback order,
 * redirects, request headers and bodies, error statuses, cut and stalled bodies, cancel, which
 * schemes load, and back-pressure while the main loop is idle. They also cover body sinks that
 * take data off the main thread and blocking requests made from a worker.
 */
#include "platform/foundation/URLConnection.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/foundation/RunLoop.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/VirtualTime.h"
#include "tests/support/Worker.h"

namespace {

using corvanella::test::HttpReply;
using corvanella::test::HttpTestServer;
using corvanella::test::runOnWorker;
using corvanella::test::TempHome;
using platform::fnd::Error;
using platform::fnd::RunLoop;
using platform::fnd::URLBodyProgress;
using platform::fnd::URLConnection;
using platform::fnd::URLConnectionDelegate;
using platform::fnd::URLRequest;
using platform::fnd::URLResponse;
using platform::fnd::Value;

// Records the callbacks in order; consecutive data pieces count as one "data" entry.
struct Recorder : URLConnectionDelegate {
    // Any run of consecutive data callbacks is collapsed into one "data" entry, so an expected
    // list does not depend on how the body was split.
    std::vector<std::string> calls;
    std::optional<URLResponse> response;
    std::string body;
    std::optional<Error> error;
    // Optional hook run after each data piece; the cancel test uses it to cancel from inside the
    // callback.
    std::function<void(URLConnection&)> onData;

    // True once the last callback was finish or fail; runUntil uses it as its stop condition.
    bool ended() const {
        return !calls.empty() && (calls.back() == "finish" || calls.back() == "fail");
    }

    void connectionDidReceiveResponse(URLConnection&, const URLResponse& r) override {
        calls.push_back("response");
        response = r;
    }
    void connectionDidReceiveData(URLConnection& connection,
                                  std::span<const std::uint8_t> data) override {
        if (calls.empty() || calls.back() != "data") calls.push_back("data");
        body.append(data.begin(), data.end());
        if (onData) onData(connection);
    }
    void connectionDidFinishLoading(URLConnection&) override { calls.push_back("finish"); }
    void connectionDidFailWithError(URLConnection&, const Error& e) override {
        calls.push_back("fail");
        error = e;
    }
};

using Calls = std::vector<std::string>;

class URLConnectionTest : public ::testing::Test {
  protected:
    // The test thread becomes the main loop's thread, so connection callbacks are delivered to it.
    void SetUp() override { RunLoop::main().makeCurrentThreadMain(); }

    // Loads `request` on the main loop (real time) and answers what the delegate saw.
    Recorder load(const URLRequest& request) {
        Recorder recorder;
        // The handle stays alive only for this call, so the connection must reach its end within
        // the 30 s real-time wait.
        const auto connection = URLConnection::start(request, &recorder);
        // EXPECT rather than ASSERT, so a timeout still returns the recorder for the caller's
        // checks.
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return recorder.ended(); }, 30));
        return recorder;
    }

    // Waits, with the main loop still, until the server sends no more (or 10 s passed).
    std::int64_t bodyBytesSentOnceHeldBack() {
        // Starting at -1 forces a first sample. The loop then keeps sampling every 300 ms until
        // two samples in a row agree, or 10 s pass, and answers the last sample.
        std::int64_t sent = -1;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (sent != server.bodyBytesSent() && std::chrono::steady_clock::now() < limit) {
            sent = server.bodyBytesSent();
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        return sent;
    }

    HttpTestServer server;
};

// The plain route sends a length of 300 * 1024 = 307200, and the chunked one sends none, so the
// length is -1. The MIME type comes back lowercased, and the charset unquoted and lowercased. The
// many pieces of each body still collapse to one "data" entry.
TEST_F(URLConnectionTest, DeliversTheResponseOnceBeforeTheDataThenFinishes) {
    const std::string content(300 * 1024, 'x');
    server.route("/plain", HttpReply::bytes(content, "application/zip"));
    server.route("/chunked", HttpReply::bytes(content, "Text/HTML; charset=\"UTF-8\"").chunked());
    struct Case {
        const char* path;
        std::int64_t expectedLength;
        const char* mime;
        const char* encoding;
    };
    for (const Case& c : {Case{"/plain", 300 * 1024, "application/zip", ""},
                          Case{"/chunked", -1, "text/html", "utf-8"}}) {
        SCOPED_TRACE(c.path);
        const Recorder recorder = load(URLRequest(server.url(c.path)));
        EXPECT_EQ(recorder.calls, (Calls{"response", "data", "finish"}));
        EXPECT_EQ(recorder.body, content);
        EXPECT_EQ(recorder.response->statusCode(), 200);
        EXPECT_EQ(recorder.response->expectedContentLength(), c.expectedLength);
        EXPECT_EQ(recorder.response->MIMEType(), c.mime);
        EXPECT_EQ(recorder.response->textEncodingName(), c.encoding);
        EXPECT_EQ(recorder.response->URL(), server.url(c.path));
    }
    EXPECT_EQ(server.connectionCount(), 1);  // the network thread keeps connections open
}

// An empty body gives response then finish with no data. A HEAD request reports the 10-byte length
// from the headers while receiving no body.
TEST_F(URLConnectionTest, AnEmptyBodyGetsItsResponseAtTheEnd) {
    server.route("/empty", HttpReply::bytes(""));
    server.route("/file", HttpReply::bytes("0123456789"));
    URLRequest head(server.url("/file"));
    head.setHTTPMethod("HEAD");
    for (const URLRequest& request : {URLRequest(server.url("/empty")), head}) {
        const Recorder recorder = load(request);
        EXPECT_EQ(recorder.calls, (Calls{"response", "finish"}));
        EXPECT_EQ(recorder.response->expectedContentLength(),
                  request.HTTPMethod() == "HEAD" ? 10 : 0);
    }
}

// A relative and then an absolute redirect are followed, and only the final response, with its
// final URL and query, reaches the delegate.
TEST_F(URLConnectionTest, RedirectsDeliverOnlyTheFinalResponse) {
    server.route("/old", HttpReply::redirect("/middle", 301));
    server.route("/middle", HttpReply::redirect(server.url("/new?x=1"), 302));
    server.route("/new", HttpReply::bytes("here", "text/plain"));
    const Recorder recorder = load(URLRequest(server.url("/old")));
    EXPECT_EQ(recorder.calls, (Calls{"response", "data", "finish"}));
    EXPECT_EQ(recorder.response->URL(), server.url("/new?x=1"));
    EXPECT_EQ(recorder.response->statusCode(), 200);
    EXPECT_EQ(recorder.body, "here");
}

// An empty value is still sent as an empty header, and inner spacing is kept. A value holding CR
// LF is dropped whole, so neither it nor the header inside it arrives. Accept-Encoding is sent as
// identity, and neither User-Agent nor Expect is sent, even with a POST body.
TEST_F(URLConnectionTest, SendsHeaderFieldsExactlyAsSet) {
    server.route("/echo", HttpReply::bytes("ok"));
    URLRequest request(server.url("/echo"));
    request.setHTTPMethod("POST");
    request.setHTTPBody({'a', '=', '1'});
    request.setValueForHTTPHeaderField("", "Referer");
    request.setValueForHTTPHeaderField("a  b", "X-First");
    request.setValueForHTTPHeaderField("evil\r\nX-Injected: 1", "X-Bad");
    request.setValueForHTTPHeaderField("bytes=5-", "Range");
    load(request);

    const auto received = server.lastRequest("/echo");
    ASSERT_TRUE(received);
    EXPECT_EQ(received->method, "POST");
    EXPECT_EQ(received->body, "a=1");
    EXPECT_EQ(received->header("Referer"), "");
    EXPECT_EQ(received->header("X-First"), "a  b");
    EXPECT_EQ(received->header("Range"), "bytes=5-");
    EXPECT_EQ(received->header("Accept-Encoding"), "identity");
    EXPECT_FALSE(received->header("User-Agent"));
    EXPECT_FALSE(received->header("X-Bad"));
    EXPECT_FALSE(received->header("X-Injected"));
    EXPECT_FALSE(received->header("Expect"));
}

// Standard and custom methods go out exactly as set, and an empty body is sent as none.
TEST_F(URLConnectionTest, SendsTheMethodAndBodyAsSet) {
    server.route("/echo", HttpReply::bytes("ok"));
    struct Case {
        const char* method;
        const char* body;
    };
    for (const Case& c : {Case{"DELETE", ""}, Case{"PUT", "new contents"}, Case{"POST", ""},
                          Case{"PROPFIND", "<propfind/>"}}) {
        SCOPED_TRACE(c.method);
        URLRequest request(server.url("/echo"));
        request.setHTTPMethod(c.method);
        request.setHTTPBody(Value::Data(c.body, c.body + std::strlen(c.body)));
        EXPECT_EQ(load(request).calls, (Calls{"response", "data", "finish"}));
        const auto received = server.lastRequest("/echo");
        EXPECT_EQ(received->method, c.method);
        EXPECT_EQ(received->body, c.body);
    }
    EXPECT_FALSE(server.requests().front().header("Content-Type"));  // nothing sent, nothing typed
}

// 401, 404 and 500 each arrive as a normal response with a body, then finish. The last check shows
// that a header lookup ignores case.
TEST_F(URLConnectionTest, AnErrorStatusIsAResponseNotAFailure) {
    server.route("/auth",
                 HttpReply::status(401).header("WWW-Authenticate", "Basic realm=\"files\""));
    server.route("/broken", HttpReply::status(500));
    for (const auto& [path, status] :
         {std::pair{"/auth", 401}, std::pair{"/missing", 404}, std::pair{"/broken", 500}}) {
        SCOPED_TRACE(path);
        const Recorder recorder = load(URLRequest(server.url(path)));
        EXPECT_EQ(recorder.calls, (Calls{"response", "data", "finish"}));
        EXPECT_EQ(recorder.response->statusCode(), status);
    }
    EXPECT_EQ(
        load(URLRequest(server.url("/auth"))).response->valueForHTTPHeaderField("www-authenticate"),
        "Basic realm=\"files\"");
}

// Both a length-delimited and a chunked body end after 1000 of 10000 bytes. The 1000 bytes still
// arrive as data before the failure with NetworkConnectionLost.
TEST_F(URLConnectionTest, ABodyCutShortFailsWithConnectionLost) {
    server.route("/cut", HttpReply::bytes(std::string(10000, 'x')).cutAfter(1000));
    server.route("/cut-chunked",
                 HttpReply::bytes(std::string(10000, 'x')).chunked().cutAfter(1000));
    for (const char* path : {"/cut", "/cut-chunked"}) {
        SCOPED_TRACE(path);
        const Recorder recorder = load(URLRequest(server.url(path)));
        EXPECT_EQ(recorder.calls, (Calls{"response", "data", "fail"}));
        EXPECT_EQ(recorder.body.size(), 1000u);
        EXPECT_EQ(recorder.error->domain, Error::kURLErrorDomain);
        EXPECT_EQ(recorder.error->code, Error::kURLErrorNetworkConnectionLost);
    }
}

// Real time: the idle timer is curl's, measured over its own few-second window.
TEST_F(URLConnectionTest, AStalledBodyTimesOutAfterTheIdleTime) {
    server.route("/stall", HttpReply::bytes(std::string(10000, 'x')).stallAfter(1000));
    URLRequest request(server.url("/stall"), 1);
    const Recorder recorder = load(request);
    // The 1000 bytes sent before the stall still arrive as data.
    EXPECT_EQ(recorder.calls, (Calls{"response", "data", "fail"}));
    EXPECT_EQ(recorder.error->code, Error::kURLErrorTimedOut);
}

TEST_F(URLConnectionTest, NoCallbackArrivesAfterCancel) {
    // 2 << 20 is 2 MiB.
    constexpr std::size_t kSize = 2 << 20;
    server.route("/big", HttpReply::bytes(std::string(kSize, 'x')));
    server.route("/small", HttpReply::bytes("done"));
    Recorder cancelled;
    // Cancels from inside the first data callback, while later pieces may already be queued.
    cancelled.onData = [](URLConnection& connection) { connection.cancel(); };
    const auto connection = URLConnection::start(URLRequest(server.url("/big")), &cancelled);

    // Let the whole body reach the client first, so that more callbacks are queued when the
    // first piece cancels.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (server.bodyBytesSent() < static_cast<std::int64_t>(kSize) &&
           std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !cancelled.calls.empty(); }, 10));
    // Two calls means response and one data entry. The later load below shows that no further
    // callback arrived.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return cancelled.calls.size() == 2; }, 10));

    // A later connection's end: everything the cancelled one had queued has run by then.
    const Recorder later = load(URLRequest(server.url("/small")));
    EXPECT_EQ(later.calls, (Calls{"response", "data", "finish"}));
    EXPECT_EQ(cancelled.calls, (Calls{"response", "data"}));
    EXPECT_LT(cancelled.body.size(), kSize);
    connection->cancel();  // a second cancel does nothing
}

// Schemes other than http and https, a URL with no scheme, an empty URL and a redirect to file:
// all fail with UnsupportedURL.
TEST_F(URLConnectionTest, LoadsOnlyHttpAndHttps) {
    server.route("/to-file", HttpReply::redirect("file:///etc/hostname"));
    for (const std::string& url :
         {std::string("file:///etc/hostname"), std::string("ftp://127.0.0.1/x"),
          std::string("javascript:alert(1)"), std::string("127.0.0.1/x"), std::string(""),
          server.url("/to-file")}) {
        SCOPED_TRACE(url);
        Recorder recorder;
        const auto connection = URLConnection::start(URLRequest(url), &recorder);
        // Even a URL refused at once reports only through the main loop, never during start().
        EXPECT_TRUE(recorder.calls.empty());  // failures arrive from the main loop too
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return recorder.ended(); }, 10));
        EXPECT_EQ(recorder.calls, (Calls{"fail"}));
        EXPECT_EQ(recorder.error->code, Error::kURLErrorUnsupportedURL);
    }
}

TEST_F(URLConnectionTest, AClosedPortCannotConnect) {
    std::string url;
    {
        // The server is destroyed at the end of this block, so the URL points at a port with
        // nothing listening.
        HttpTestServer stopped;
        url = stopped.url("/x");
    }
    const Recorder recorder = load(URLRequest(url));
    EXPECT_EQ(recorder.calls, (Calls{"fail"}));
    EXPECT_EQ(recorder.error->code, Error::kURLErrorCannotConnectToHost);
}

TEST_F(URLConnectionTest, ASlowMainLoopPausesTheTransfer) {
    // 128 MiB, served from a zero-filled file sized by resize_file.
    constexpr std::int64_t kSize = std::int64_t{128} << 20;
    const TempHome home;
    const auto path = home.path() / "big.bin";
    std::ofstream(path).close();
    std::filesystem::resize_file(path, kSize);
    server.route("/big", HttpReply::file(path));

    std::int64_t received = 0;
    bool finished = false;
    struct Counter : URLConnectionDelegate {
        std::int64_t& received;
        bool& finished;
        Counter(std::int64_t& r, bool& f) : received(r), finished(f) {}
        void connectionDidReceiveData(URLConnection&, std::span<const std::uint8_t> d) override {
            received += static_cast<std::int64_t>(d.size());
        }
        void connectionDidFinishLoading(URLConnection&) override { finished = true; }
    } counter(received, finished);
    const auto connection = URLConnection::start(URLRequest(server.url("/big")), &counter);

    // The main loop does not run: the server is held back once the queue and the socket
    // buffers are full, far short of the whole body.
    const std::int64_t sent = bodyBytesSentOnceHeldBack();
    // 32 << 20 = 33554432 bytes, a quarter of the body.
    EXPECT_LT(sent, 32 << 20);

    // Once the main loop runs, the transfer resumes and the full 128 MiB arrives.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return finished; }, 60));
    EXPECT_EQ(received, kSize);
}

// Takes a body, recording it; fails once it holds more than `failAbove` bytes (0: never).
struct BodyRecorder : platform::fnd::URLBodySink {
    std::mutex mutex;
    std::string body;
    int takes = 0;
    int takesAfterFailure = 0;
    bool takenElsewhere = false;  // on a thread other than the main one
    std::size_t failAbove = 0;
    bool failed = false;

    URLBodyProgress take(std::span<const std::uint8_t> bytes) override {
        std::lock_guard lock(mutex);
        if (failed) {
            ++takesAfterFailure;
            return {};
        }
        ++takes;
        takenElsewhere = takenElsewhere || !RunLoop::main().isMainThread();
        body.append(bytes.begin(), bytes.end());
        // Each take reports the bytes it stored and one store; failure stays empty unless set
        // below.
        URLBodyProgress progress{static_cast<std::int64_t>(bytes.size()), 1, 0, std::nullopt};
        // With failAbove at 1 << 20 = 1048576, the first piece that takes the body past 1048576
        // bytes is the one that fails.
        failed = failAbove > 0 && body.size() > failAbove;
        if (failed) progress.failure = Error::posix(ENOSPC);
        return progress;
    }
};

// Sets the sink when the response comes; records its progress as "stored".
struct SinkSetter : Recorder {
    std::shared_ptr<BodyRecorder> sink = std::make_shared<BodyRecorder>();
    URLBodyProgress told;
    int failuresTold = 0;

    void connectionDidReceiveResponse(URLConnection& connection, const URLResponse& r) override {
        Recorder::connectionDidReceiveResponse(connection, r);
        connection.setBodySink(sink);
    }
    void connectionDidStoreData(URLConnection&, const URLBodyProgress& progress) override {
        if (calls.back() != "stored") calls.push_back("stored");
        told.length += progress.length;
        told.stores += progress.stores;
        failuresTold += progress.failure.has_value();
    }
};

TEST_F(URLConnectionTest, ABodySinkTakesTheBodyInOrderFromThePiecesThatWaitedOn) {
    // 8 << 20 is 8 MiB.
    constexpr std::size_t kSize = 8 << 20;  // more than may wait for the main loop
    std::string content(kSize, '\0');
    // Each byte depends on its position, so a piece lost, repeated or moved changes the body. For
    // example i = 251 gives (1757 + 1) % 256 = 222.
    for (std::size_t i = 0; i < kSize; ++i) content[i] = static_cast<char>((i * 7 + i / 251) % 256);
    server.route("/big", HttpReply::bytes(content));
    SinkSetter setter;
    const auto connection = URLConnection::start(URLRequest(server.url("/big")), &setter);
    // The main loop waits until the server is held back, so that pieces wait when the sink is
    // set: they go to it first.
    bodyBytesSentOnceHeldBack();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return setter.ended(); }, 60));

    // Pieces already waiting when the sink is set go to the sink rather than to a data callback.
    EXPECT_EQ(setter.calls, (Calls{"response", "stored", "finish"}));  // no data callback
    std::lock_guard lock(setter.sink->mutex);
    EXPECT_TRUE(setter.sink->body == content);
    EXPECT_EQ(setter.told.length, static_cast<std::int64_t>(kSize));
    // Each take reports one store, so the stores told must equal the sink's take count.
    EXPECT_EQ(setter.told.stores, setter.sink->takes);
    EXPECT_TRUE(setter.sink->takenElsewhere);
    EXPECT_EQ(setter.failuresTold, 0);
}

// A 4 MiB body with failAbove at 1 MiB. One failure is told, the transfer ends with fail, and the
// sink receives nothing more. The length told includes the piece that failed.
TEST_F(URLConnectionTest, ASinkThatFailsEndsTheTransfer) {
    server.route("/big", HttpReply::bytes(std::string(4 << 20, 'x')));
    SinkSetter setter;
    setter.sink->failAbove = 1 << 20;
    const auto connection = URLConnection::start(URLRequest(server.url("/big")), &setter);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return setter.ended(); }, 60));
    EXPECT_EQ(setter.calls, (Calls{"response", "stored", "fail"}));
    EXPECT_EQ(setter.failuresTold, 1);
    std::lock_guard lock(setter.sink->mutex);
    EXPECT_EQ(setter.sink->takesAfterFailure, 0);
    EXPECT_EQ(setter.told.length, static_cast<std::int64_t>(setter.sink->body.size()));
}

// While a transfer is under way, virtual time stands still. The server holds back after 4 bytes
// for 600 ms of real time, the timer at 1 never fires, and now() stays 0.
TEST_F(URLConnectionTest, VirtualTimeWaitsForATransferUnderWay) {
    corvanella::test::VirtualTime time;
    server.route("/slow", HttpReply::bytes("0123456789").stallAfter(4));
    bool timedOut = false;
    RunLoop::main().scheduleTimer(1, false, [&](auto&) { timedOut = true; });
    Recorder recorder;
    const auto connection = URLConnection::start(URLRequest(server.url("/slow")), &recorder);
    // The server goes on only after far longer than any quiet spell the loop would allow.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        server.releaseStalls();
    });
    const bool ended = RunLoop::main().runUntil([&] { return recorder.ended() || timedOut; }, 5);
    release.join();
    EXPECT_TRUE(ended);
    EXPECT_EQ(recorder.calls, (Calls{"response", "data", "finish"}));
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(time.now(), 0);
}

// sendSynchronousRequest blocks, so it runs on a worker. An HTTP status, including 416, is not an
// error: error.code stays 0, and the status and body come back. The suffix range bytes=-3 of a
// 10-byte file is served as 7-9.
TEST_F(URLConnectionTest, BlockingRequestsFromAWorker) {
    server.route("/file", HttpReply::bytes("0123456789", "text/plain").withRanges());
    server.route("/cut", HttpReply::bytes("0123456789").cutAfter(4));
    struct Case {
        const char* path;
        const char* range;
        long status;
        const char* body;
        const char* contentRange;
    };
    const Case cases[] = {
        {"/file", nullptr, 200, "0123456789", nullptr},
        {"/file", "bytes=2-4", 206, "234", "bytes 2-4/10"},
        {"/file", "bytes=-3", 206, "789", "bytes 7-9/10"},
        {"/file", "bytes=20-", 416, "range not satisfiable", "bytes */10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range ? c.range : "whole");
        URLRequest request(server.url(c.path));
        if (c.range) request.setValueForHTTPHeaderField(c.range, "Range");
        Value::Data body;
        URLResponse response;
        Error error;
        ASSERT_TRUE(runOnWorker(
            [&] { body = URLConnection::sendSynchronousRequest(request, &response, &error); }));
        EXPECT_EQ(error.code, 0);
        EXPECT_EQ(response.statusCode(), c.status);
        EXPECT_EQ(std::string(body.begin(), body.end()), c.body);
        EXPECT_EQ(response.valueForHTTPHeaderField("Content-Range"),
                  c.contentRange ? std::optional<std::string>(c.contentRange) : std::nullopt);
    }

    Value::Data body{'x'};
    Error error;
    ASSERT_TRUE(runOnWorker([&] {
        // The response pointer may be null. A cut body answers an empty body with
        // NetworkConnectionLost, replacing the 'x' the variable held.
        body =
            URLConnection::sendSynchronousRequest(URLRequest(server.url("/cut")), nullptr, &error);
    }));
    EXPECT_TRUE(body.empty());
    EXPECT_EQ(error.code, Error::kURLErrorNetworkConnectionLost);
}

// A cap of 4999 under a 5000-byte body fails with DataLengthExceedsMaximum and gives an empty
// body, while a cap of exactly 5000 succeeds. A 0.5 deadline ends the trickle with TimedOut. With
// 0 for a cap or a deadline, that limit plays no part, and each case must end within 3 s of real
// time.
TEST_F(URLConnectionTest, ABlockingRequestCanCapTheReplyAndTheWholeExchange) {
    server.route("/long", HttpReply::bytes(std::string(5000, 'x')));
    // Never idle for a second, yet far from done within one.
    server.route("/trickle", HttpReply::bytes(std::string(100, 't')).throttle(20));
    struct Case {
        const char* path;
        std::int64_t longest;
        double deadline;
        long error;
    };
    for (const Case c :
         {Case{"/long", 4999, 0, Error::kURLErrorDataLengthExceedsMaximum},
          Case{"/long", 5000, 0, 0}, Case{"/trickle", 0, 0.5, Error::kURLErrorTimedOut}}) {
        SCOPED_TRACE(c.path);
        URLRequest request(server.url(c.path));
        request.setMaximumBodyLength(c.longest);
        request.setDeadlineInterval(c.deadline);
        Value::Data body;
        Error error;
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(runOnWorker(
            [&] { body = URLConnection::sendSynchronousRequest(request, nullptr, &error); }));
        EXPECT_EQ(error.code, c.error);
        EXPECT_EQ(body.size(), c.error ? 0u : 5000u);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    }
}

}  // namespace
