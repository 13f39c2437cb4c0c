// The real engine against pages served on 127.0.0.1. One browser for the whole program (every
// case opens a page of its own), stopped when the suite ends.

#include "platform/webkit/ChromiumEngine.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <utility>

#include "platform/foundation/CookieStorage.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/webkit/ChromiumPage.h"
#include "tests/support/FileHolding.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/ProcessTable.h"
#include "tests/support/TempHome.h"

namespace platform::web {
namespace {

using corvanella::test::fileHolding;
using corvanella::test::HttpReply;
using corvanella::test::HttpTestServer;
using corvanella::test::processesWhoseCommandLineHas;
using corvanella::test::TempHome;

// kill with a negative pid and signal 0 sends nothing. It only checks whether any process in the
// group led by `leader` still exists, so helpers spawned into the group count too.
bool processGroupAlive(pid_t leader) {
    return kill(-leader, 0) == 0;
}

// Records what the page reports; shows text and images, catches everything else.
struct RecordingClient : WebPageClient {
    std::vector<NavigationAction> navigations;
    std::vector<ResponseInfo> responses;
    std::vector<std::pair<std::string, std::string>> windows;
    std::vector<AuthenticationChallenge> challenges;
    std::vector<std::string> started, finished;
    std::vector<WebError> failures;
    std::optional<Credential> credential;
    std::vector<JavaScriptDialog> dialogs;
    bool holdDialogs = false;  // the dialog stays open until the test answers `heldDialog`
    std::function<void(bool, std::string)> heldDialog;
    // The default allows every navigation. ARefusedNavigationSendsNoRequest replaces it to refuse
    // some addresses.
    std::function<bool(const NavigationAction&)> allowNavigation = [](const auto&) { return true; };

    // Each decision is recorded and answered before this call returns.
    void pageDecideNavigation(const NavigationAction& action,
                              std::function<void(bool)> decide) override {
        navigations.push_back(action);
        decide(allowNavigation(action));
    }
    void pageDecideResponse(const ResponseInfo& response,
                            std::function<void(bool)> decide) override {
        responses.push_back(response);
        const auto& type = response.mimeType;
        // Only responses with a type starting text/ or image/ are accepted. A response with no
        // type (nullopt) is refused like any other type, as the /untyped frame shows.
        decide(type && (type->starts_with("text/") || type->starts_with("image/")));
    }
    void pageWindowOpenRequested(const std::string& url, const std::string& name, bool) override {
        windows.emplace_back(url, name);
    }
    void pageAuthenticationChallenge(
        const AuthenticationChallenge& challenge,
        std::function<void(std::optional<Credential>)> answer) override {
        challenges.push_back(challenge);
        // The same stored credential answers every challenge. When it is empty, the answer is
        // nullopt.
        answer(credential);
    }
    void pageJavaScriptDialog(const JavaScriptDialog& dialog,
                              std::function<void(bool, std::string)> answer) override {
        dialogs.push_back(dialog);
        if (holdDialogs)
            heldDialog = std::move(answer);
        else
            answer(true, {});
    }
    void pageFrameStartedLoading(const std::string& frame, bool) override {
        started.push_back(frame);
    }
    void pageFrameFinishedLoading(const std::string& frame, bool) override {
        finished.push_back(frame);
    }
    void pageFrameFailedLoading(const std::string&, bool, const WebError& error) override {
        failures.push_back(error);
    }
    void pageTitleChanged(const std::string&) override {}
    void pageProgressChanged(double) override {}
    void pageStuck() override {}

    // A counter that only grows, counting finished and failed loads of every frame. Tests save it
    // before an action and wait until it is higher.
    std::size_t ended() const { return finished.size() + failures.size(); }
};

// Real time: the engine is another process, slow to start and to answer on a busy machine, so
// the bound only stops a hang.
bool waitFor(const std::function<bool()>& done, double seconds = 60) {
    // Callers assert the result, so true means `done` held before the bound ran out.
    return fnd::RunLoop::main().runUntil(done, seconds);
}

class ChromiumEngineTest : public ::testing::Test {
  protected:
    // The TempHome is created before the engine, whose profile lies under that home's
    // Library/Caches (see StopLeavesNoProcessAndNoProfileBehind).
    static void SetUpTestSuite() {
        home_ = new TempHome();
        engine_ = new ChromiumEngine();
        ASSERT_TRUE(engine_->start());
    }
    static void TearDownTestSuite() {
        // The pid is read before deleting the engine, because deleting it must leave no process of
        // its group alive.
        const pid_t pid = engine_->processId();
        delete engine_;
        engine_ = nullptr;
        EXPECT_FALSE(processGroupAlive(pid));
        // The home goes last, after the engine that kept its profile in it.
        delete home_;
    }
    void SetUp() override {
        // Each test gets a fresh page from the one shared engine, and checks first that an earlier
        // test left the engine running.
        ASSERT_TRUE(engine_->isRunning());
        page_ = engine_->createPage(client_);
        ASSERT_TRUE(page_);
    }
    void TearDown() override {
        page_->close();
        // The cookie jar is shared across tests, so it is emptied here.
        // ThePagesCookiesReachTheSharedJarBeforeAFileIsHandedUp expects exactly one cookie.
        fnd::CookieStorage::sharedHTTPCookieStorage().deleteAllCookies();
    }
    // Loads the address and waits until the main frame's load ended.
    void load(const std::string& url) { loadIn(*page_, client_, url); }
    // All three conditions are needed: a new end alone could be a subframe or a late report from
    // an earlier load. The exact URL match means a load that ends at another address waits until
    // the 60 s bound.
    static void loadIn(WebPage& page, const RecordingClient& client, const std::string& url) {
        const auto before = client.ended();
        page.loadRequest(fnd::URLRequest(url));
        ASSERT_TRUE(waitFor([&] {
            return client.ended() > before && !page.isLoading() && page.mainFrameURL() == url;
        }));
    }

    // A dynamic_cast to a reference throws std::bad_cast if the page is not a ChromiumPage.
    ChromiumPage& chromiumPage() { return dynamic_cast<ChromiumPage&>(*page_); }

    // Static members hold the one engine and home shared by the suite. server_, client_ and page_
    // are made for each test, and page_ is destroyed before the client it was created with.
    static TempHome* home_;
    static ChromiumEngine* engine_;
    HttpTestServer server_;
    RecordingClient client_;
    std::shared_ptr<WebPage> page_;
};

TempHome* ChromiumEngineTest::home_ = nullptr;
ChromiumEngine* ChromiumEngineTest::engine_ = nullptr;

// Uses its own TempHome and engine instead of the suite's, so stopping it leaves the shared engine
// alone.
TEST(ChromiumEngineProcess, StopLeavesNoProcessAndNoProfileBehind) {
    TempHome home;
    ChromiumEngine engine;
    ASSERT_TRUE(engine.start());
    const pid_t pid = engine.processId();
    const std::string profile = engine.profileFolder();
    EXPECT_TRUE(processGroupAlive(pid));
    EXPECT_TRUE(std::filesystem::exists(profile));
    // rfind with position 0 is a prefix test: it checks that the profile folder starts with the
    // home's Library/Caches.
    EXPECT_EQ(profile.rfind((home.path() / "Library/Caches").string(), 0), 0u);
    // The engine's socket lies in a folder of the temporary folder, linked from the profile.
    std::error_code error;
    const auto socket =
        std::filesystem::read_symlink(std::filesystem::path(profile) / "SingletonSocket", error);
    ASSERT_FALSE(error) << error.message();
    EXPECT_TRUE(std::filesystem::exists(socket.parent_path()));
    engine.stop();
    EXPECT_FALSE(engine.isRunning());
    EXPECT_FALSE(processGroupAlive(pid));
    EXPECT_FALSE(std::filesystem::exists(profile));
    EXPECT_FALSE(std::filesystem::exists(socket.parent_path()));
    // Helpers outside the group (the crash reporter) keep their files in the profile and end
    // with the browser.
    EXPECT_EQ(processesWhoseCommandLineHas(profile), std::vector<pid_t>{});
}

TEST(ChromiumEngineProcess, AKilledEngineLeavesNoSocketFolderBehind) {
    // Killed while it runs, or midway through its own exit: it unlinks the socket from the
    // profile before it removes the socket's folder.
    for (const bool unlinkedFirst : {false, true}) {
        SCOPED_TRACE(unlinkedFirst ? "killed midway through its exit" : "killed while running");
        TempHome home;
        ChromiumEngine engine;
        ASSERT_TRUE(engine.start());
        const pid_t pid = engine.processId();
        const auto link = std::filesystem::path(engine.profileFolder()) / "SingletonSocket";
        std::error_code error;
        const auto socket = std::filesystem::read_symlink(link, error);
        ASSERT_FALSE(error) << error.message();
        // With the link already removed, the final check shows stop() removes the socket folder
        // even when the profile no longer links to it.
        if (unlinkedFirst) ASSERT_TRUE(std::filesystem::remove(link));
        // Killed, the engine cleans up nothing of its own.
        ASSERT_EQ(::kill(-pid, SIGKILL), 0);
        ASSERT_TRUE(waitFor([&] { return !engine.isRunning(); }));
        // The folder is confirmed present first, so the check after stop() measures what stop()
        // removed.
        ASSERT_TRUE(std::filesystem::exists(socket.parent_path()));
        engine.stop();
        EXPECT_FALSE(std::filesystem::exists(socket.parent_path()));
    }
}

TEST(ChromiumEngineProcess, AMissingProgramFailsToStart) {
    TempHome home;
    // A command that cannot be run: start fails, and createPage then returns null instead of a
    // page.
    ChromiumEngine engine({.command = {"/nonexistent/browser"}, .queryTimeout = 2});
    EXPECT_FALSE(engine.start());
    RecordingClient client;
    EXPECT_EQ(engine.createPage(client), nullptr);
}

TEST_F(ChromiumEngineTest, ResponsesOfEveryFrameAreDecidedByTheirType) {
    server_.route(
        "/", HttpReply::bytes("<title>Home</title><a id=l href='/f.bin'>file</a>"
                              "<iframe src='/doc.pdf'></iframe><iframe src='/untyped'></iframe>",
                              "text/html; charset=utf-8"));
    server_.route("/doc.pdf", HttpReply::bytes("%PDF-1.4", "application/pdf"));
    server_.route("/untyped", HttpReply::bytes("\x01\x02"));
    server_.route("/f.bin", HttpReply::bytes(std::string(100, 'x'), "application/octet-stream"));
    load(server_.url("/"));
    // At least three responses are expected, one for the main document and one for each iframe,
    // before the checks run.
    ASSERT_TRUE(waitFor([&] { return client_.responses.size() >= 3 && !page_->isLoading(); }));

    std::map<std::string, ResponseInfo> byPath;
    for (const auto& response : client_.responses)
        byPath[response.url.substr(server_.url("").size())] = response;
    // Only the media type is reported; the charset parameter the server sent is not included.
    EXPECT_EQ(byPath["/"].mimeType, "text/html");
    EXPECT_TRUE(byPath["/"].isMainFrame);
    EXPECT_EQ(byPath["/doc.pdf"].mimeType, "application/pdf");
    EXPECT_FALSE(byPath["/doc.pdf"].isMainFrame);
    EXPECT_EQ(byPath["/untyped"].mimeType, std::nullopt);

    // A link to a file: the main frame's response is caught, the page stays.
    const auto failuresBefore = client_.failures.size();
    page_->evaluateScript("document.getElementById('l').click()");
    // The octet-stream reply is refused by the client, and that refusal surfaces as a frame
    // failure.
    ASSERT_TRUE(waitFor([&] { return client_.failures.size() > failuresBefore; }));
    EXPECT_EQ(client_.responses.back().url, server_.url("/f.bin"));
    EXPECT_EQ(client_.responses.back().mimeType, "application/octet-stream");
    EXPECT_EQ(client_.navigations.back().type, NavigationType::LinkClicked);
    EXPECT_EQ(client_.failures.back().code, 102);
    // After the refused file the main frame still shows the page it had.
    EXPECT_EQ(page_->mainFrameURL(), server_.url("/"));
    EXPECT_EQ(page_->mainFrameTitle(), "Home");
}

TEST_F(ChromiumEngineTest, WindowRequestsAreReportedAndOpenNothing) {
    server_.route("/", HttpReply::bytes("<a id=b target=_blank href='/two'>two</a>", "text/html"));
    server_.route("/two", HttpReply::bytes("two", "text/html"));
    load(server_.url("/"));
    page_->evaluateScript("document.getElementById('b').click()");
    page_->evaluateScript("window.open('about:blank')");
    ASSERT_TRUE(waitFor([&] { return client_.windows.size() == 2; }));
    EXPECT_EQ(client_.windows[0], std::make_pair(server_.url("/two"), std::string("_blank")));
    EXPECT_EQ(client_.windows[1].first, "about:blank");
    // Real time passes so that a request for /two, had one been sent, would have reached the
    // server.
    fnd::RunLoop::main().runFor(0.3);
    EXPECT_FALSE(server_.lastRequest("/two").has_value());
    EXPECT_EQ(page_->mainFrameURL(), server_.url("/"));
}

TEST_F(ChromiumEngineTest, LoginChallengesAreAnsweredWithTheClientsCredential) {
    // The server lets in only the credential that matches its expected Authorization value, and
    // asks again for any other.
    server_.route("/auth", HttpReply::bytes("<title>in</title>", "text/html")
                               .requireAuthorization("Basic dTpw", "Basic realm=\"shelf\""));
    client_.credential = Credential{"u", "wrong"};
    page_->loadRequest(fnd::URLRequest(server_.url("/auth")));
    // The wrong password is answered and fails, so a second challenge comes with
    // previousFailureCount 1.
    ASSERT_TRUE(waitFor([&] { return client_.challenges.size() == 2; }));
    EXPECT_EQ(client_.challenges[0].realm, "shelf");
    EXPECT_EQ(client_.challenges[0].scheme, "basic");
    EXPECT_EQ(client_.challenges[0].host, "127.0.0.1");
    EXPECT_EQ(client_.challenges[1].previousFailureCount, 1);

    client_.credential.reset();  // the second challenge was cancelled: the 401 page shows
    // Waits for the refused load to end before loading again with the right credential.
    ASSERT_TRUE(waitFor([&] { return !page_->isLoading() && client_.ended() > 0; }));
    client_.credential = Credential{"u", "p"};
    load(server_.url("/auth"));
    EXPECT_EQ(page_->mainFrameTitle(), "in");

    // The credential answered the host that asked: another host (the same server by another
    // name) gets none, even from a link of the page that was let in.
    server_.route("/elsewhere", HttpReply::bytes("<title>out</title>", "text/html"));
    // The same server under the name localhost is a different host from 127.0.0.1.
    const std::string elsewhere =
        "http://localhost:" + std::to_string(server_.port()) + "/elsewhere";
    page_->evaluateScript("location.href = '" + elsewhere + "'");
    ASSERT_TRUE(waitFor([&] { return server_.lastRequest("/elsewhere").has_value(); }));
    const auto headers = server_.lastRequest("/elsewhere")->headers;
    EXPECT_TRUE(std::none_of(headers.begin(), headers.end(), [](const auto& header) {
        return fnd::HTTPHeaderNameEquals(header.first, "Authorization");
    }));
}

TEST_F(ChromiumEngineTest, BackAndForwardWalkTheHistoryWithoutTheInitialBlankEntry) {
    server_.route("/a", HttpReply::bytes("<title>A</title>", "text/html"));
    server_.route("/b", HttpReply::bytes("<title>B</title>", "text/html"));
    load(server_.url("/a"));
    load(server_.url("/b"));
    auto list = page_->backForwardList();
    // Two loads give two entries: the blank entry the page starts with is not listed.
    ASSERT_EQ(list.items.size(), 2u);
    EXPECT_EQ(list.currentIndex, 1);
    EXPECT_EQ(list.items[0].url, server_.url("/a"));

    const auto before = client_.ended();
    // Items are reached by their id, not by their position.
    page_->goToBackForwardItem(list.items[0].id);
    ASSERT_TRUE(waitFor(
        [&] { return client_.ended() > before && page_->mainFrameURL() == server_.url("/a"); }));
    list = page_->backForwardList();
    EXPECT_EQ(list.currentIndex, 0);
    EXPECT_EQ(client_.navigations.back().type, NavigationType::BackForward);
}

TEST_F(ChromiumEngineTest, AnEmptiedPageKeepsItsHistoryAndItsAddressLoadsInItsOwnPlace) {
    for (const char* name : {"A", "B", "C"})
        server_.route(std::string("/") + name,
                      HttpReply::bytes(std::string("<title>") + name + "</title>", "text/html"));
    for (const char* path : {"/A", "/B", "/C"}) load(server_.url(path));
    const auto before = client_.ended();
    // Goes back to B (index 1), so C is ahead of the current entry.
    page_->goToBackForwardItem(page_->backForwardList().items[1].id);
    ASSERT_TRUE(waitFor(
        [&] { return client_.ended() > before && page_->mainFrameURL() == server_.url("/B"); }));
    const auto walked = page_->backForwardList();

    // An empty string with no base address. The wait ends once the document has no root element.
    page_->loadHTMLString("", "");
    ASSERT_TRUE(
        waitFor([&] { return page_->evaluateScript("!document.documentElement") == "true"; }));
    // The comparison uses only item URLs and the current index; item ids are left out.
    const auto entries = [](const BackForwardList& list) {
        std::vector<std::string> urls;
        for (const auto& item : list.items) urls.push_back(item.url);
        return std::pair{urls, list.currentIndex};
    };
    EXPECT_EQ(entries(page_->backForwardList()), entries(walked));
    // The emptied page still reports B's address.
    EXPECT_EQ(page_->mainFrameURL(), server_.url("/B"));
    // Its address again: the page comes back at its own entry, the one ahead still ahead.
    load(server_.url("/B"));
    EXPECT_EQ(page_->evaluateScript("document.title"), "B");
    EXPECT_EQ(entries(page_->backForwardList()), entries(walked));
}

TEST_F(ChromiumEngineTest, ARefusedNavigationSendsNoRequest) {
    server_.route("/a", HttpReply::bytes("a", "text/html"));
    server_.route("/blocked", HttpReply::bytes("b", "text/html"));
    load(server_.url("/a"));
    client_.allowNavigation = [](const NavigationAction& action) {
        return action.request.URL().find("blocked") == std::string::npos;
    };
    const auto started = client_.started.size();
    page_->evaluateScript("location.href='/blocked'");
    // Waits until the refused navigation has been put to the client, so the decision has been
    // made.
    ASSERT_TRUE(waitFor([&] {
        return client_.navigations.back().request.URL().find("blocked") != std::string::npos;
    }));
    // Gives a request time to reach the server if one had been sent.
    fnd::RunLoop::main().runFor(0.3);
    EXPECT_FALSE(server_.lastRequest("/blocked").has_value());
    // No frame started loading, so the refusal came before any load began.
    EXPECT_EQ(client_.started.size(), started);
    EXPECT_EQ(page_->mainFrameURL(), server_.url("/a"));
}

TEST_F(ChromiumEngineTest, ThePagesCookiesReachTheSharedJarBeforeAFileIsHandedUp) {
    server_.route("/", HttpReply::bytes("<a id=l href='/f.zip'>f</a>", "text/html")
                           .header("Set-Cookie", "sid=abc; Path=/"));
    server_.route("/f.zip", HttpReply::bytes("PK", "application/zip"));
    load(server_.url("/"));
    page_->evaluateScript("document.getElementById('l').click()");
    // The cookie from "/" must already be in the shared jar by the time the zip response is handed
    // to the client.
    ASSERT_TRUE(waitFor([&] {
        return !client_.responses.empty() && client_.responses.back().url == server_.url("/f.zip");
    }));
    const auto cookies = fnd::CookieStorage::sharedHTTPCookieStorage().cookies();
    ASSERT_EQ(cookies.size(), 1u);
    EXPECT_EQ(cookies[0].name, "sid");
    EXPECT_EQ(cookies[0].value, "abc");
    EXPECT_EQ(cookies[0].domain, "127.0.0.1");
}

TEST_F(ChromiumEngineTest, PrivatePagesLeaveNoCookiesCacheOrStorageOnDiskNorToOtherPages) {
    // Each page leaves its mark in a cookie it is sent, one its script sets, its local storage,
    // its title and the cache.
    const auto marking = [](const std::string& mark) {
        return HttpReply::bytes("<title>" + mark + "</title><script>document.cookie='script" +
                                    mark + "=1; max-age=3600'; localStorage.setItem('mark', '" +
                                    mark + "');</script>",
                                "text/html")
            .header("Set-Cookie", "sent=" + mark + "; Max-Age=3600; Path=/")
            .header("Cache-Control", "max-age=3600");
    };
    // Strings unlikely to appear anywhere else, so a scan of the profile's files finds only these
    // marks.
    const std::string privateMark = "PrivateMarkQ7x";
    const std::string normalMark = "NormalMarkZ4k";
    server_.route("/private", marking(privateMark));
    server_.route("/normal", marking(normalMark));
    server_.route("/look", HttpReply::bytes("<title>Look</title>", "text/html"));
    const auto seen = [](WebPage& page) {
        return page.evaluateScript("document.cookie + '|' + localStorage.getItem('mark')");
    };

    RecordingClient privateClient;
    const auto privatePage = engine_->createPage(privateClient, true);
    ASSERT_TRUE(privatePage);
    loadIn(*privatePage, privateClient, server_.url("/private"));
    loadIn(*privatePage, privateClient, server_.url("/look"));
    // Both cookies, then "|", then the local storage value, read on a different page of the same
    // server.
    EXPECT_EQ(seen(*privatePage),
              "sent=" + privateMark + "; script" + privateMark + "=1|" + privateMark);

    // A page that is not private sees nothing of it and keeps its own.
    load(server_.url("/look"));
    // "|null" means no cookies and no stored value, since getItem returns null.
    EXPECT_EQ(seen(*page_), "|null");
    EXPECT_FALSE(server_.lastRequest("/look")->header("Cookie").has_value());
    load(server_.url("/normal"));
    load(server_.url("/look"));
    EXPECT_EQ(seen(*page_), "sent=" + normalMark + "; script" + normalMark + "=1|" + normalMark);
    EXPECT_EQ(server_.lastRequest("/look")->header("Cookie"),
              "sent=" + normalMark + "; script" + normalMark + "=1");

    // Once the normal page's marks reach the profile, the private page's are in none of it.
    ASSERT_TRUE(
        waitFor([&] { return fileHolding(engine_->profileFolder(), normalMark).has_value(); }));
    EXPECT_EQ(fileHolding(engine_->profileFolder(), privateMark), std::nullopt);

    // With no private page left, the next one starts with nothing.
    privatePage->close();
    RecordingClient laterClient;
    const auto laterPage = engine_->createPage(laterClient, true);
    ASSERT_TRUE(laterPage);
    loadIn(*laterPage, laterClient, server_.url("/look"));
    EXPECT_EQ(seen(*laterPage), "|null");
    laterPage->close();
}

TEST_F(ChromiumEngineTest, PageQueriesAnswerFromTheDocument) {
    server_.route("/", HttpReply::bytes(
                           "<body style='margin:0'><a href='/x' style='display:block;height:50px'>"
                           "<img src='/i.png' alt='pic' width=40 height=40></a>"
                           "<link rel=stylesheet href='/s.css'><div style='height:3000px'></div>"
                           "<a href='/far' style='display:block;height:50px'>far</a></body>",
                           "text/html"));
    server_.route("/i.png", HttpReply::bytes("\x89PNG\r\n", "image/png"));
    server_.route("/s.css", HttpReply::bytes("p{}", "text/css"));
    load(server_.url("/"));
    // Script results come back as strings. Both undefined and a thrown error give an empty string.
    EXPECT_EQ(page_->evaluateScript("1+1"), "2");
    EXPECT_EQ(page_->evaluateScript("'a'+'b'"), "ab");
    EXPECT_EQ(page_->evaluateScript("undefined"), "");
    EXPECT_EQ(page_->evaluateScript("throw new Error('x')"), "");

    const auto element = page_->elementAtPoint(10, 10);
    EXPECT_EQ(element["WebElementLinkURL"].stringValue(), server_.url("/x"));
    EXPECT_EQ(element["WebElementImageURL"].stringValue(), server_.url("/i.png"));
    EXPECT_EQ(element["WebElementImageAltString"].stringValue(), "pic");
    EXPECT_TRUE(page_->elementAtPoint(500, 500)["WebElementLinkURL"].isNull());
    // Points are the document's: a scrolled page answers for what lies at them.
    page_->evaluateScript("scrollTo(0, 3000)");
    // Worked numbers: the first link takes y 0–50 and the tall div takes 50–3050, so the far link
    // lies at 3050–3100. The point 3060 hits it, and 3020 lands in the div.
    EXPECT_EQ(page_->elementAtPoint(10, 3060)["WebElementLinkURL"].stringValue(),
              server_.url("/far"));
    const auto box = page_->linkOrImageBoxAtPoint(10, 3060);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->y, 3050);
    EXPECT_EQ(box->height, 50);
    EXPECT_FALSE(page_->linkOrImageBoxAtPoint(10, 3020));

    const auto archive = page_->webArchiveData();
    ASSERT_TRUE(archive);
    // The archive data is read as a property list with the main resource and its subresources.
    const auto plist = fnd::readPropertyList(*archive);
    ASSERT_TRUE(plist);
    EXPECT_EQ((*plist)["WebMainResource"]["WebResourceURL"].stringValue(), server_.url("/"));
    ASSERT_GE((*plist)["WebSubresources"].count(), 1u);
    bool styleSheet = false;
    // The page's stylesheet must be among the subresources; the image may or may not be.
    for (const auto& resource : *(*plist)["WebSubresources"].array())
        styleSheet =
            styleSheet || resource["WebResourceURL"].stringValue() == server_.url("/s.css");
    EXPECT_TRUE(styleSheet);

    const auto pdf = page_->printToPDF();
    ASSERT_TRUE(pdf);
    EXPECT_EQ(std::string(pdf->begin(), pdf->begin() + 4), "%PDF");
}

TEST_F(ChromiumEngineTest, LinksAndButtonsAreListedByTheirTextAndTappedAsAFingerWould) {
    server_.route("/",
                  HttpReply::bytes("<title>T</title><a href='/next'>  Next\n page </a>"
                                   "<a href='/pic'><img src='/none.png' alt='Picture'></a>"
                                   "<a href='/gone' style='display:none'>Gone</a>"
                                   "<a href='/unseen' style='visibility:hidden'>Unseen</a>"
                                   "<button onclick=\"document.title='pressed'\">Press  me</button>"
                                   "<input type=submit value=Send><input type=text value=typed>"
                                   "<div style='height:3000px'></div><a href='/far'>Far below</a>",
                                   "text/html"));
    server_.route("/far", HttpReply::bytes("<title>Far</title>", "text/html"));
    load(server_.url("/"));
    // Text lines are dropped. The remaining elements are named by their collapsed text, an image
    // link by its alt text, and a submit button by its value.
    auto elements = page_->readPage(0, 100).lines;
    std::erase_if(elements, [](const auto& line) { return line.kind == PageElement::Kind::Text; });
    std::vector<std::pair<std::string, std::string>> seen;
    for (const auto& element : elements)
        seen.emplace_back(element.kind == PageElement::Kind::Link ? "link" : "button",
                          element.text);
    // The hidden links and the text input are not listed; the link below the first screen is.
    const std::vector<std::pair<std::string, std::string>> expected{{"link", "Next page"},
                                                                    {"link", "Picture"},
                                                                    {"button", "Press me"},
                                                                    {"button", "Send"},
                                                                    {"link", "Far below"}};
    EXPECT_EQ(seen, expected);
    ASSERT_EQ(elements.size(), 5u);
    EXPECT_EQ(elements[0].url, server_.url("/next"));

    ASSERT_TRUE(page_->tapPageElement(elements[2]));
    EXPECT_TRUE(waitFor([&] { return page_->mainFrameTitle() == "pressed"; }));
    auto stale = elements[4];
    stale.text = "Elsewhere";
    // A copy whose text no longer matches the page is refused instead of tapped.
    EXPECT_FALSE(page_->tapPageElement(stale));

    // The finger reaches a link below the first screen: the page is scrolled to it first.
    const auto before = client_.ended();
    ASSERT_TRUE(page_->tapPageElement(elements[4]));
    ASSERT_TRUE(waitFor(
        [&] { return client_.ended() > before && page_->mainFrameURL() == server_.url("/far"); }));
    EXPECT_EQ(client_.navigations.back().type, NavigationType::LinkClicked);
}

TEST_F(ChromiumEngineTest, AnAddressAskedForRightAfterHtmlTextLoadsInItsPlace) {
    server_.route("/", HttpReply::bytes("<title>Served</title>", "text/html"));
    // The HTML string is loaded and the address is asked for at once; the served page must end up
    // shown.
    page_->loadHTMLString("<title>Text</title>", "");
    load(server_.url("/"));
    EXPECT_EQ(page_->evaluateScript("document.title"), "Served");
}

TEST_F(ChromiumEngineTest, HtmlServedForAnAddressKeepsTheAddress) {
    const std::string address = server_.url("/missing");
    // The HTML is shown under the given address, and nothing is fetched from the server.
    page_->loadHTMLString("<title>Cannot Open Page</title><p>x", address);
    ASSERT_TRUE(waitFor([&] { return client_.ended() > 0 && !page_->isLoading(); }));
    EXPECT_EQ(page_->mainFrameURL(), address);
    EXPECT_EQ(page_->mainFrameTitle(), "Cannot Open Page");
    EXPECT_FALSE(server_.lastRequest("/missing").has_value());
}

TEST_F(ChromiumEngineTest, LocalFilesAndOtherSchemesAreRefused) {
    const auto file = home_->writeFile("Documents/shown.html", "<title>Local</title>");
    const std::string address = "file://" + file.string();
    for (const std::string& refused : {address, std::string("chrome://version/")}) {
        const auto failed = client_.failures.size();
        page_->loadRequest(fnd::URLRequest(refused));
        ASSERT_TRUE(waitFor([&] { return client_.failures.size() > failed; })) << refused;
        // Each refused address fails as unsupported, and the page stays on an about: document.
        EXPECT_EQ(client_.failures.back().code, fnd::Error::kURLErrorUnsupportedURL);
        EXPECT_EQ(page_->evaluateScript("location.protocol"), "about:");
    }
    // A page there to show a local file opens it.
    page_->setLoadsLocalFiles(true);
    load(address);
    EXPECT_EQ(page_->mainFrameTitle(), "Local");
}

TEST_F(ChromiumEngineTest, WhatAPageAnswersIsReadWhateverTextItHolds) {
    // Lone surrogates, which no UTF-8 holds, in the title, the text and a script's result.
    server_.route("/", HttpReply::bytes("<title>x</title><p id=p>Plain</p><script>"
                                        "document.title = 'A\\ud800B';"
                                        "document.getElementById('p').textContent = 'Z\\udc00Y';"
                                        "</script>",
                                        "text/html"));
    load(server_.url("/"));
    // The lone surrogate is replaced with U+FFFD, as in the title and the text that follow.
    EXPECT_EQ(page_->evaluateScript("'X\\ud83d' + 'Y'"), "X\uFFFDY");
    EXPECT_EQ(page_->mainFrameTitle(), "A\uFFFDB");
    const auto lines = page_->readPage(0, 10).lines;
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "Z\uFFFDY");
    // The page still answers queries after text that holds no valid UTF-8.
    EXPECT_TRUE(chromiumPage().answering());
}

TEST_F(ChromiumEngineTest, AScriptDialogOfThePageHoldsNoQuery) {
    server_.route("/", HttpReply::bytes("<title>Dialog</title><script>"
                                        "addEventListener('load', function() { setTimeout("
                                        "function() { alert('Held'); document.title = 'Closed'; },"
                                        " 0); });</script>",
                                        "text/html"));
    // The alert opens from a timer after load, so load() returns before it and the test holds it
    // open.
    client_.holdDialogs = true;
    load(server_.url("/"));
    ASSERT_TRUE(waitFor([&] { return client_.heldDialog != nullptr; }));
    // The page's renderer sits in the dialog: its questions are not waited for, and the engine's
    // own record answers the title.
    EXPECT_EQ(page_->evaluateScript("6*7"), "");
    EXPECT_EQ(page_->mainFrameTitle(), "Dialog");
    EXPECT_TRUE(chromiumPage().answering());
    EXPECT_TRUE(client_.dialogs.back().openedAt.has_value());
    // heldDialog is cleared before it is called, so it is answered only once. Closing the dialog
    // lets the script go on and set the title.
    std::exchange(client_.heldDialog, nullptr)(true, {});
    EXPECT_TRUE(waitFor([&] { return page_->mainFrameTitle() == "Closed"; }));
    EXPECT_EQ(page_->evaluateScript("6*7"), "42");
}

TEST_F(ChromiumEngineTest, ALocalFilesPageReachesNoNetwork) {
    // Every way a script has to send something away, each with the page's address; the address
    // tells when the awaited ones have been tried.
    const std::string page = R"(<div id=d>bg</div><script>
var sink = 'SINK', from = encodeURIComponent(location.href), tries = [];
function send(kind) { return sink + kind + '&' + from; }
tries.push(new Promise(function(done) {
  var i = new Image(); i.onload = i.onerror = done; i.src = send('img'); }));
tries.push(fetch(send('fetch'), {mode: 'no-cors'}).catch(function() {}));
tries.push(new Promise(function(done) {
  var x = new XMLHttpRequest(); x.onloadend = done; x.open('GET', send('xhr')); x.send(); }));
tries.push(new Promise(function(done) {
  var w = new WebSocket(send('socket').replace(/^http/, 'ws')); w.onerror = w.onclose = done; }));
tries.push(new Promise(function(done) {
  var code = 'fetch(' + JSON.stringify(send('worker')) +
             ', {mode: "no-cors"}).catch(function() {}).then(function() { postMessage(1); })';
  var w = new Worker(URL.createObjectURL(new Blob([code])));
  w.onmessage = w.onerror = done; }));
navigator.sendBeacon(send('beacon'), 'x');
document.getElementById('d').style.background = 'url(' + send('css') + ')';
Promise.all(tries).then(function() { location.hash = 'tried'; });
</script>)";
    // Every attempt goes to /sink with its kind and "&" plus the encoded page address, so "&file"
    // or "&http" shows where it came from.
    const std::string sink = server_.url("/sink?");
    std::string written = page;
    // Only the first "SINK" is replaced; the script text holds just the one, in the declaration of
    // `sink`.
    written.replace(written.find("SINK"), 4, sink);
    server_.route("/sink", HttpReply::status(204));
    server_.route("/page", HttpReply::bytes(written, "text/html"));
    // The same bytes as the served page are written to a local file.
    const auto file = home_->writeFile("Documents/away.html", written);
    // For a target like "/sink?img&http%3A…", `at` points at the "&", and substr(6, at − 6) gives
    // "img".
    const auto reached = [&](const std::string& from) {
        std::set<std::string> kinds;
        for (const auto& request : server_.requests()) {
            const auto at = request.target.find("&" + from);
            if (request.target.starts_with("/sink?") && at != std::string::npos)
                kinds.insert(request.target.substr(6, at - 6));
        }
        return kinds;
    };
    // The page sets the #tried fragment once all awaited attempts have settled.
    const auto tried = [&] { return page_->mainFrameURL().ends_with("#tried"); };
    page_->setLoadsLocalFiles(true);
    load("file://" + file.string());
    ASSERT_TRUE(waitFor(tried));
    // Over the web the same page reaches the server every way: the local file's rule stays
    // with it.
    load(server_.url("/page"));
    ASSERT_TRUE(waitFor(tried));
    // The server is looked at every tenth of a second until the sent ones are in.
    const auto look = fnd::RunLoop::main().scheduleTimer(0.1, true, [](fnd::Timer&) {});
    // css is not required: its background request is not among the awaited attempts, so it may or
    // may not arrive.
    const std::set<std::string> sent{"img", "fetch", "xhr", "socket", "worker", "beacon"};
    EXPECT_TRUE(waitFor([&] {
        const auto kinds = reached("http");
        return std::includes(kinds.begin(), kinds.end(), sent.begin(), sent.end());
    })) << testing::PrintToString(reached("http"));
    look->invalidate();
    // Checked last, after the web page's requests have arrived, so the local file's attempts have
    // had at least as long to arrive.
    EXPECT_EQ(reached("file"), std::set<std::string>{});
}

}  // namespace
}  // namespace platform::web
