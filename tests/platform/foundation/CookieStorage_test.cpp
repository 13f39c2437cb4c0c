/*
 * Checks the process-wide cookie jar that URL connections fill and read. A local server sets two
 * cookies on /login; requests sent from a worker thread store them, and a later request to /page
 * sends them back in its Cookie header. The tests then compare what the jar lists, what the server
 * received, and what is left after clearing or after setting cookies by hand. The jar is shared,
 * so cookies kept by one test stay visible to later ones unless deleted.
 */
#include "platform/foundation/CookieStorage.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URLConnection.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/Worker.h"

namespace {

using corvanella::test::HttpReply;
using corvanella::test::HttpTestServer;
using platform::fnd::CookieStorage;
using platform::fnd::Date;
using platform::fnd::HTTPCookie;
using platform::fnd::RunLoop;
using platform::fnd::URLConnection;
using platform::fnd::URLRequest;

class CookieStorageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RunLoop::main().makeCurrentThreadMain();
        server.route("/login", HttpReply::bytes("in")
                                   .header("Set-Cookie", "session=abc123; Path=/")
                                   .header("Set-Cookie", "pref=dark; Path=/; Max-Age=3600"));
        server.route("/page", HttpReply::bytes("page"));
    }

    void fetch(const std::string& path) {
        // The request runs synchronously on a worker thread; the response and error outputs are
        // passed null because only the cookies it leaves behind matter.
        ASSERT_TRUE(corvanella::test::runOnWorker([url = server.url(path)] {
            URLConnection::sendSynchronousRequest(URLRequest(url), nullptr, nullptr);
        }));
    }

    std::optional<std::string> cookieHeaderSent() const {
        // Assumes /page has been fetched at least once; no Cookie header gives nullopt, which is
        // what a cleared jar must produce.
        return server.lastRequest("/page")->header("Cookie");
    }

    // The pointer points into cookies and is valid only while that vector lives.
    static const HTTPCookie* find(const std::vector<HTTPCookie>& cookies, const std::string& name) {
        const auto it = std::find_if(cookies.begin(), cookies.end(),
                                     [&](const HTTPCookie& c) { return c.name == name; });
        return it == cookies.end() ? nullptr : &*it;
    }

    HttpTestServer server;
    CookieStorage& storage = CookieStorage::sharedHTTPCookieStorage();
};

TEST_F(CookieStorageTest, CookiesFromAServerAreListedSentBackAndCleared) {
    fetch("/login");
    const auto cookies = storage.cookies();
    ASSERT_EQ(cookies.size(), 2u);
    const HTTPCookie* session = find(cookies, "session");
    const HTTPCookie* pref = find(cookies, "pref");
    ASSERT_TRUE(session && pref);
    EXPECT_EQ(session->value, "abc123");
    // With no Domain attribute the cookie takes the request's host.
    EXPECT_EQ(session->domain, "127.0.0.1");
    EXPECT_EQ(session->path, "/");
    // No Max-Age or Expires, so this is a session cookie without a date.
    EXPECT_FALSE(session->expiresDate);
    EXPECT_FALSE(session->isSecure);
    ASSERT_TRUE(pref->expiresDate);
    // Max-Age=3600 puts expiry about an hour from now; 60 seconds of slack covers the time spent
    // on the request.
    EXPECT_NEAR(pref->expiresDate->timeIntervalSinceReferenceDate,
                Date::now().timeIntervalSinceReferenceDate + 3600, 60);

    fetch("/page");  // another connection shares the jar
    const auto sent = cookieHeaderSent();
    ASSERT_TRUE(sent);
    EXPECT_NE(sent->find("session=abc123"), std::string::npos);
    EXPECT_NE(sent->find("pref=dark"), std::string::npos);

    storage.deleteAllCookies();
    EXPECT_TRUE(storage.cookies().empty());
    fetch("/page");
    EXPECT_FALSE(cookieHeaderSent());
}

TEST_F(CookieStorageTest, ASetCookieIsSentAndUnsafeFieldsAreRefused) {
    const HTTPCookie cookie{.name = "token",
                            .value = "t1",
                            .domain = "127.0.0.1",
                            .expiresDate = Date::now().addingSeconds(600)};
    EXPECT_TRUE(storage.setCookie(cookie));

    HTTPCookie injected = cookie;
    injected.name = "other";
    injected.value = "x\tTRUE";
    // A value containing a tab is refused, as is an empty name below.
    EXPECT_FALSE(storage.setCookie(injected));
    HTTPCookie nameless = cookie;
    nameless.name.clear();
    EXPECT_FALSE(storage.setCookie(nameless));

    const auto cookies = storage.cookies();
    ASSERT_EQ(cookies.size(), 1u);
    EXPECT_EQ(cookies[0].value, "t1");
    fetch("/page");
    // Exact equality proves the refused cookies never entered the jar and nothing else is sent.
    EXPECT_EQ(cookieHeaderSent(), "token=t1");
}

}  // namespace
