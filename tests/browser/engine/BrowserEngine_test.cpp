// The browser screen on the real engine against a site on 127.0.0.1: a link to a file is caught,
// offered, and handed to the download engine, which fetches it with the page's cookie and the
// browser's identity; an opened PDF ends its load; a tab goes on after its engine ended; a page
// that stops answering is asked nothing more; what a page shows is read in reading order.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>

#include "browser/BrowserViewController.h"
#include "core/settings/SettingsManager.h"
#include "downloads/DownloadItem.h"
#include "platform/foundation/CookieStorage.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Button.h"
#include "platform/webkit/ChromiumEngine.h"
#include "platform/webkit/ChromiumPage.h"
#include "tests/browser/BrowserScreenKit.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/ProcessTable.h"
#include "tests/support/media/VideoFiles.h"

namespace corvanella {
namespace {

namespace ui = platform::ui;
using test::HttpReply;

class BrowserOnTheEngine : public test::BrowserScreenTest {
  protected:
    BrowserOnTheEngine() {
        // The real engine starts with the first page.
        platform::web::WebEngine::setShared(nullptr);
        show();
    }
    ~BrowserOnTheEngine() override {
        // Cookies live in the process-wide shared storage, so every cookie is deleted on teardown;
        // otherwise the sid cookie one case's server sets would be sent with later cases'
        // requests.
        platform::fnd::CookieStorage::sharedHTTPCookieStorage().deleteAllCookies();
    }

    // The front page shows `title` and has ended its load.
    std::function<bool()> loaded(const std::string& title) {
        // The title can change before the load ends, so the predicate needs three things: the
        // navigation bar's title label matches, and both the tab's own loading flag and the engine
        // view's isLoading are false.
        return [this, title] {
            return browser->navigationBarItem()->titleLabel()->text() == title &&
                   !front().loading() && !front().webview()->isLoading();
        };
    }
    // What the front page shows, for a wait that ran out.
    std::string state() {
        // Shows both the bar's title label and the title read from the document, so a failure
        // message tells a page that loaded while the bar stayed stale from one that never loaded.
        return "title \"" + browser->navigationBarItem()->titleLabel()->text() + "\" (now \"" +
               front().getCurrentDocumentTitleString() + "\") " +
               (front().loading() ? "loading" : "idle") + " engine " +
               (front().webview()->isLoading() ? "loading" : "idle");
    }
    // A two-second movie served as /media/clip.mp4; answers its bytes (none when it could not
    // be made).
    std::string serveMovie() {
        // The movie is written into the case's temporary home and read back, so the route serves
        // exactly the bytes the later download is compared with; an empty return lets callers
        // assert that the file could be made.
        const auto made = home.path() / "clip.mp4";
        test::VideoFileShape shape;
        shape.seconds = 2;
        shape.codec = test::VideoCodec::H264;
        if (!test::writeVideoFile(made.string(), shape)) return {};
        std::string bytes = test::TempHome::readFile(made);
        server.route("/media/clip.mp4", HttpReply::bytes(bytes, "video/mp4"));
        return bytes;
    }
    // Counts every request the server logged with exactly this target; used where one path is
    // expected to be fetched more than once.
    std::size_t requestsFor(const std::string& target) const {
        const auto all = server.requests();
        return std::count_if(all.begin(), all.end(),
                             [&](const auto& request) { return request.target == target; });
    }
    // Keeps only each line's text, so a whole reading can be compared with a vector of strings in
    // one expectation.
    static std::vector<std::string> lineTexts(const platform::web::PageReading& reading) {
        std::vector<std::string> texts;
        for (const auto& line : reading.lines) texts.push_back(line.text);
        return texts;
    }

    // Each fixture instance owns its own server; each case adds its routes, and server.url builds
    // addresses on it.
    test::HttpTestServer server;
};

// A PDF as small as the engine's viewer takes.
constexpr const char* kPdf = "%PDF-1.4\n1 0 obj<<>>endobj\ntrailer<<>>\n%%EOF\n";

TEST_F(BrowserOnTheEngine, AFileLinkReachesTheDownloadEngineWithThePagesCookieAndIdentity) {
    // A 300,000-byte body of one repeated character; the saved file is compared with it byte for
    // byte at the end.
    const std::string bytes(300'000, 'z');
    // The page sets sid=abc with Path=/, so the cookie also applies to /files/data.bin; the check
    // on the file request's Cookie header then shows the download engine sent the page's cookie.
    server.route(
        "/",
        HttpReply::bytes("<title>Files</title><a id=f href='/files/data.bin'>data</a>", "text/html")
            .header("Set-Cookie", "sid=abc; Path=/"));
    server.route("/files/data.bin", HttpReply::bytes(bytes, "application/octet-stream"));
    browser->viewStringMode1(server.url("/"));
    // Unlike loaded(), this waits only for the title and the tab's loading flag, not for the
    // engine view's isLoading.
    ASSERT_TRUE(waitFor([&] {
        return browser->navigationBarItem()->titleLabel()->text() == "Files" && !front().loading();
    })) << state();
    const auto page = server.lastRequest("/");
    ASSERT_TRUE(page);
    // The page request's User-Agent is checked against getUserAgent(0), so the same check on the
    // file request later shows both fetches carry one identity.
    EXPECT_EQ(page->header("User-Agent"), SettingsManager::getUserAgent(0));

    // The click is made by script rather than by a tap; the navigation to the file is caught, and
    // an action sheet titled with the file's full address is offered.
    front().stringByEvaluatingJavaScriptFromString("document.getElementById('f').click()");
    ASSERT_TRUE(waitFor([] { return ui::ActionSheet::visibleSheet() != nullptr; }));
    const auto sheet = ui::ActionSheet::visibleSheet();
    EXPECT_EQ(sheet->title(), server.url("/files/data.bin"));
    // Download presents a navigation controller over root whose first view controller is an
    // AddDViewController; calling its doneButtonTapped confirms the download directly.
    sheet->simulateButtonTap(sheet->indexOfButtonWithTitle("Download"));
    const auto navigation =
        std::dynamic_pointer_cast<ui::NavigationController>(root->presentedViewController());
    ASSERT_TRUE(navigation);
    std::dynamic_pointer_cast<AddDViewController>(navigation->viewControllers()[0])
        ->doneButtonTapped();

    // Exactly one item must exist; the item is copied out of the manager's array before the wait
    // for completion.
    const auto& items = DownloadsManager::sharedManager().downloadItemsArray();
    ASSERT_EQ(items.size(), 1u);
    const auto item = items[0];
    ASSERT_TRUE(waitFor([&] { return item->downloadStatus() == DownloadStatus::Completed; }));
    // The file is saved under its last path component in the home's documents folder.
    EXPECT_EQ(test::TempHome::readFile(home.documents() / "data.bin"), bytes);
    const auto fetched = server.lastRequest("/files/data.bin");
    ASSERT_TRUE(fetched);
    // find rather than equality, so other cookies sharing the header do not fail the check;
    // value_or("") turns a missing header into a failed find.
    EXPECT_NE(fetched->header("Cookie").value_or("").find("sid=abc"), std::string::npos);
    EXPECT_EQ(fetched->header("User-Agent"), SettingsManager::getUserAgent(0));
}

TEST_F(BrowserOnTheEngine, AMovieAPagePlaysIsOfferedAndItsProbeDownloadsIt) {
    const std::string bytes = serveMovie();
    // serveMovie returns empty when the video could not be written, and the case stops there.
    ASSERT_FALSE(bytes.empty());
    server.route("/", HttpReply::bytes("<title>Movie</title><video src='/media/clip.mp4' "
                                       "autoplay muted></video>",
                                       "text/html"));
    // No movie has played yet, so the download button starts disabled.
    EXPECT_FALSE(browser->dmButton()->enabled());
    browser->viewStringMode1(server.url("/"));
    // On timeout the message adds whether window.__corvanellaMoviePlaying exists and the video's
    // paused, readyState, currentTime and error, which tells a report that never ran from a video
    // that never played.
    ASSERT_TRUE(waitFor([] { return ui::ActionSheet::visibleSheet() != nullptr; }))
        << state() << "; the report, paused, ready state, time, error: "
        << front().stringByEvaluatingJavaScriptFromString(
               "typeof window.__corvanellaMoviePlaying + ' ' + "
               "document.querySelector('video').paused + ' ' + "
               "document.querySelector('video').readyState + ' ' + "
               "document.querySelector('video').currentTime + ' ' + "
               "document.querySelector('video').error");
    const auto address = server.url("/media/clip.mp4");
    EXPECT_EQ(browser->caughtMovieAddress(), address);
    const auto sheet = ui::ActionSheet::visibleSheet();
    // Addresses longer than 43 characters are cut to their first 20, "..." and their last 20 (20 +
    // 3 + 20 = 43); a 50-character address shows as 43 characters, one of exactly 43 is shown
    // whole.
    EXPECT_EQ(sheet->title(), address.size() > 43 ? address.substr(0, 20) + "..." +
                                                        address.substr(address.size() - 20)
                                                  : address);
    // indexOfButtonWithTitle is negative for a missing title, so a movie's sheet offers Download
    // but no Open.
    EXPECT_GE(sheet->indexOfButtonWithTitle("Download"), 0);
    EXPECT_LT(sheet->indexOfButtonWithTitle("Open"), 0);
    // Cancelling the sheet keeps the caught address, which is why the download button is enabled
    // next.
    sheet->simulateButtonTap(sheet->cancelButtonIndex());

    ASSERT_TRUE(browser->dmButton()->enabled());
    // The tap disables the button until the probe's first response.
    browser->dmButton()->simulateTap();
    EXPECT_FALSE(browser->dmButton()->enabled());
    const auto& items = DownloadsManager::sharedManager().downloadItemsArray();
    // The item appears with the probe's response; by then the button is both selected and enabled
    // again.
    ASSERT_TRUE(waitFor([&] { return items.size() == 1; }));
    EXPECT_TRUE(browser->dmButton()->selected());
    EXPECT_TRUE(browser->dmButton()->enabled());
    const auto item = items[0];
    EXPECT_EQ(item->urlString(), address);
    ASSERT_TRUE(waitFor([&] { return item->downloadStatus() == DownloadStatus::Completed; }));
    EXPECT_EQ(test::TempHome::readFile(home.documents() / "clip.mp4"), bytes);
    // A selected button starts no second download.
    browser->dmButton()->simulateTap();
    // Half a second gives the second tap time to start a download before the count is checked.
    time.runFor(0.5);
    EXPECT_EQ(items.size(), 1u);
}

TEST_F(BrowserOnTheEngine, APageThatCallsTheMovieReportItselfIsNotBelieved) {
    // serveMovie routes /media/clip.mp4; /media/fake.mp4 has no route, so that video never plays.
    ASSERT_FALSE(serveMovie().empty());
    // The page reports movies it does not play, one of its own with its videos made to look
    // playing, then plays a real one.
    server.route("/",
                 HttpReply::bytes(R"(<title>Hostile</title><video src='/media/fake.mp4'></video>
<script>
Object.defineProperty(HTMLMediaElement.prototype, 'paused', {get: function() { return false; }});
var calls = 0;
var timer = setInterval(function() {
  var report = window.__corvanellaMoviePlaying;
  if (report) {
    report(location.origin + '/media/fake.mp4');
    report('http://elsewhere.test/evil.mp4');
    calls++;
  }
  if (calls < 5) return;
  clearInterval(timer);
  var video = document.createElement('video');
  video.muted = true;
  video.autoplay = true;
  video.src = '/media/clip.mp4';
  document.body.appendChild(video);
}, 50);
</script>)",
                                  "text/html"));
    // Collects each address posted with kWebPageMovieStartedPlayingNotification; the observer is
    // removed right after the wait, before any assertion can return, so the lambda that captures
    // reported does not outlive it.
    std::vector<std::string> reported;
    auto& center = platform::fnd::NotificationCenter::defaultCenter();
    center.addObserver(
        this, platform::web::kWebPageMovieStartedPlayingNotification,
        [&](const platform::fnd::Notification& n) { reported.push_back(n.object.stringValue()); });
    browser->viewStringMode1(server.url("/"));
    // By the first report the script has made its five rounds of forged calls, none of which may
    // have produced a notification.
    const bool played = waitFor([&] { return !reported.empty(); });
    center.removeObserver(this);
    ASSERT_TRUE(played) << state();
    // One address, clip.mp4: neither forged address was believed, and the overridden paused getter
    // did not make the silent video count as playing.
    EXPECT_EQ(reported, std::vector<std::string>{server.url("/media/clip.mp4")});
    EXPECT_EQ(browser->caughtMovieAddress(), server.url("/media/clip.mp4"));
}

TEST_F(BrowserOnTheEngine, AnOpenedPdfEndsItsLoadAndTheTabLoadsOn) {
    server.route(
        "/", HttpReply::bytes("<title>Files</title><a id=f href='/a.pdf'>pdf</a>", "text/html"));
    server.route("/a.pdf", HttpReply::bytes(kPdf, "application/pdf"));
    server.route("/next", HttpReply::bytes("<title>Next</title>", "text/html"));
    browser->viewStringMode1(server.url("/"));
    ASSERT_TRUE(waitFor(loaded("Files"))) << state();
    front().stringByEvaluatingJavaScriptFromString("document.getElementById('f').click()");
    ASSERT_TRUE(waitFor([] { return ui::ActionSheet::visibleSheet() != nullptr; }));
    const auto sheet = ui::ActionSheet::visibleSheet();
    // Open sends the tab to the PDF.
    sheet->simulateButtonTap(sheet->indexOfButtonWithTitle("Open"));
    // The engine's viewer shows the file; the tab's load ends.
    ASSERT_TRUE(waitFor([&] {
        // The wait holds only once the server has seen two requests for /a.pdf and neither the tab
        // nor the engine view reports loading.
        return requestsFor("/a.pdf") == 2 && !front().loading() && !front().webview()->isLoading();
    })) << state();
    EXPECT_FALSE(ui::ActionSheet::visibleSheet());
    // A further load in the same tab must still finish, so the PDF left the tab usable.
    browser->viewStringMode1(server.url("/next"));
    EXPECT_TRUE(waitFor(loaded("Next"))) << state();
}

TEST_F(BrowserOnTheEngine, ATabWhoseEngineEndedLoadsWithANewEngine) {
    server.route("/", HttpReply::bytes("<title>First</title>", "text/html"));
    server.route("/next", HttpReply::bytes("<title>Next</title>", "text/html"));
    browser->viewStringMode1(server.url("/"));
    ASSERT_TRUE(waitFor(loaded("First"))) << state();
    // dynamic_cast on a reference throws std::bad_cast if the shared engine is not a
    // ChromiumEngine; the cast is needed to reach processId.
    auto& engine = dynamic_cast<platform::web::ChromiumEngine&>(platform::web::WebEngine::shared());
    const pid_t ended = engine.processId();
    ASSERT_GT(ended, 0);
    // A negative pid sends the signal to the whole process group led by ended, so the engine's
    // child processes end too; SIGKILL lets none of them clean up.
    ASSERT_EQ(kill(-ended, SIGKILL), 0);
    ASSERT_TRUE(waitFor([&] { return !engine.isRunning(); }));
    // The next navigation has to start a new engine process, checked by the changed process id.
    browser->viewStringMode1(server.url("/next"));
    ASSERT_TRUE(waitFor(loaded("Next"))) << state();
    EXPECT_NE(engine.processId(), ended);
}

TEST_F(BrowserOnTheEngine, APageThatStopsAnsweringIsAskedNothingMoreUntilItAnswers) {
    // Three seconds per query, set in Options before the engine is made, gives the timing check
    // below a known ceiling.
    constexpr double kQueryBound = 3;
    platform::web::ChromiumEngine::Options options;
    options.queryTimeout = kQueryBound;
    // Replaces the shared engine for this case alone; the constructor had cleared it to nullptr.
    platform::web::WebEngine::setShared(std::make_shared<platform::web::ChromiumEngine>(options));
    // 300 ms after load the page enters an endless loop, after which script queries to it get no
    // answer.
    server.route("/busy", HttpReply::bytes("<title>Busy</title><script>addEventListener('load', "
                                           "function() { setTimeout(function() { for (;;) {} }, "
                                           "300); });</script>",
                                           "text/html"));
    server.route("/calm", HttpReply::bytes("<title>Calm</title>", "text/html"));
    browser->viewStringMode1(server.url("/busy"));
    ASSERT_TRUE(waitFor(loaded("Busy"))) << state();
    // page() is cast to ChromiumPage to reach answering(); the cast yields null for another page
    // type, which the assert catches.
    auto* page = dynamic_cast<platform::web::ChromiumPage*>(front().webview()->page());
    ASSERT_TRUE(page);
    // Once the endless script runs, one query waits out its bound and marks the page.
    ASSERT_TRUE(waitFor([&] {
        // Each poll sends one query; queries answer until the loop starts, then one waits out the
        // 3-second bound and answering turns false.
        front().stringByEvaluatingJavaScriptFromString("1");
        return !page->answering();
    }));
    // The engine's own record of the title stands in for the page's answer.
    EXPECT_EQ(front().getCurrentDocumentTitleString(), "Busy");
    // Later questions are not put to it: together they take less than one query's bound.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i) {
        // A page marked as not answering gets empty results from both script evaluation and
        // readPage.
        EXPECT_EQ(front().stringByEvaluatingJavaScriptFromString("1"), "");
        EXPECT_TRUE(front().webview()->readPage(0, 40).lines.empty());
    }
    // All ten calls together must take under one 3-second bound, which holds only if none of them
    // waited on the page.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::duration<double>(kQueryBound));
    EXPECT_FALSE(page->answering());
    // A page of another site, in another tab, answers as ever.
    std::string calm = server.url("/calm");
    calm.replace(calm.find("127.0.0.1"), 9, "localhost");
    // The address is opened with viewStringMode2 and tab 1 is then selected, so front() refers to
    // that page.
    browser->viewStringMode2(calm);
    browser->browserTabsController()->selectBrowserTabItemAtIndex(1);
    ASSERT_TRUE(waitFor(loaded("Calm"))) << state();
    EXPECT_EQ(front().stringByEvaluatingJavaScriptFromString("6*7"), "42");
}

TEST_F(BrowserOnTheEngine, APageWhoseRendererCrashedEndsItsLoadAndAnswersAgainAfterALoad) {
    server.route("/", HttpReply::bytes("<title>First</title>", "text/html"));
    server.route("/next", HttpReply::bytes("<title>Next</title>", "text/html"));
    browser->viewStringMode1(server.url("/"));
    ASSERT_TRUE(waitFor(loaded("First"))) << state();
    auto& engine = dynamic_cast<platform::web::ChromiumEngine&>(platform::web::WebEngine::shared());
    auto* page = dynamic_cast<platform::web::ChromiumPage*>(front().webview()->page());
    ASSERT_TRUE(page);
    // The engine's page processes (of this engine only) end as a crash ends them.
    const auto profile = engine.profileFolder();
    // Only pids in both lists are killed: renderers whose command line also names this engine's
    // profile folder, which leaves other engines' renderers alone.
    const auto renderers = test::processesWhoseCommandLineHas("--type=renderer");
    std::size_t killed = 0;
    for (const pid_t pid : test::processesWhoseCommandLineHas(profile)) {
        if (std::find(renderers.begin(), renderers.end(), pid) == renderers.end()) continue;
        // kill returns 0 on success, so adding the comparison counts the processes actually
        // signalled.
        killed += kill(pid, SIGKILL) == 0;
    }
    ASSERT_GT(killed, 0u);
    // The crash shows as answering turning false; by then the load has ended and a query answers
    // empty.
    ASSERT_TRUE(waitFor([&] { return !page->answering(); }));
    EXPECT_FALSE(front().webview()->isLoading());
    EXPECT_EQ(front().stringByEvaluatingJavaScriptFromString("1"), "");
    browser->viewStringMode1(server.url("/next"));
    ASSERT_TRUE(waitFor(loaded("Next"))) << state();
    // The page pointer taken before the crash is reused; after the new load it must report
    // answering again along with the 42.
    EXPECT_TRUE(waitFor([&] {
        return front().stringByEvaluatingJavaScriptFromString("6*7") == "42" && page->answering();
    }));
}

TEST_F(BrowserOnTheEngine, APageIsReadInReadingOrderAndItsButtonsAreTappedFromTheReading) {
    // One 450-character word with no spaces; the reading splits it into lines of 200, 200 and the
    // last 50 plus " end".
    const std::string paragraph(450, 'w');
    // The display:none div and the visibility:hidden paragraph are left out of the reading, and
    // the newline and bold tag inside the first paragraph collapse into "Intro bold text".
    server.route("/",
                 HttpReply::bytes(
                     "<title>Read</title><p>Intro <b>bold</b>\n text</p>"
                     "<div style='display:none'><a href='/x'>Hidden</a>gone</div>"
                     "<a href='/one'>One</a><p>Middle</p><p style='visibility:hidden'>Secret</p>"
                     "<button onclick=\"document.title='pressed'\">Press</button><p>" +
                         paragraph + " end</p>",
                     "text/html"));
    browser->viewStringMode1(server.url("/"));
    ASSERT_TRUE(waitFor(loaded("Read"))) << state();
    // readPage(start, count) reads up to count lines from index start; 40 covers all 7 here.
    const auto reading = front().webview()->readPage(0, 40);
    using Kind = platform::web::PageElement::Kind;
    ASSERT_EQ(reading.lines.size(), 7u);
    EXPECT_EQ(lineTexts(reading),
              (std::vector<std::string>{"Intro bold text", "One", "Middle", "Press",
                                        paragraph.substr(0, 200), paragraph.substr(200, 200),
                                        paragraph.substr(400) + " end"}));
    EXPECT_EQ(reading.lines[0].kind, Kind::Text);
    EXPECT_EQ(reading.lines[1].kind, Kind::Link);
    EXPECT_EQ(reading.lines[3].kind, Kind::Button);
    // more is false because no lines follow the 7 returned.
    EXPECT_FALSE(reading.more);
    // Two lines from index 2 give Middle and Press, with more true since lines remain after them.
    const auto part = front().webview()->readPage(2, 2);
    EXPECT_EQ(lineTexts(part), (std::vector<std::string>{"Middle", "Press"}));
    EXPECT_TRUE(part.more);
    // Tapping the button line from the partial reading runs its onclick, which sets the document
    // title.
    ASSERT_TRUE(front().webview()->simulateTapOnPageElement(part.lines[1]));
    EXPECT_TRUE(waitFor([&] { return front().getCurrentDocumentTitleString() == "pressed"; }));
}

TEST_F(BrowserOnTheEngine, AHugePageIsReadOnlyAsFarAsAsked) {
    std::string links = "<title>Links</title>";
    // 50,000 links make a page far longer than one reading; readPage(1000, 40) must return just
    // the 40 lines from index 1000, with more set.
    for (int i = 0; i < 50'000; ++i)
        links += "<a href='/l" + std::to_string(i) + "'>Link " + std::to_string(i) + "</a>";
    server.route("/", HttpReply::bytes(links, "text/html"));
    browser->viewStringMode1(server.url("/"));
    ASSERT_TRUE(waitFor(loaded("Links"))) << state();
    const auto reading = front().webview()->readPage(1000, 40);
    ASSERT_EQ(reading.lines.size(), 40u);
    EXPECT_EQ(reading.lines.front().text, "Link 1000");
    // A line's index is its position in the whole page, not in the reading.
    EXPECT_EQ(reading.lines.front().index, 1000u);
    EXPECT_TRUE(reading.more);
}

TEST_F(BrowserOnTheEngine, TheErrorPageTellsItsReasonToAReader) {
    server.route("/", HttpReply::bytes("<title>Start</title>", "text/html"));
    browser->viewStringMode1(server.url("/"));
    ASSERT_TRUE(waitFor(loaded("Start"))) << state();
    // A host-not-found error is built by hand and delivered through the page's failure callback,
    // as if the engine had reported it.
    platform::web::WebError missing;
    missing.domain = platform::fnd::Error::kURLErrorDomain;
    missing.code = platform::fnd::Error::kURLErrorCannotFindHost;
    missing.localizedDescription = "A server with the specified hostname could not be found.";
    missing.failingURLString = server.url("/");
    front().webViewDidFailLoadWithError(*front().webview(), missing);
    // The error page reads as two lines: a fixed lead-in, then the error's localizedDescription in
    // double quotes.
    EXPECT_TRUE(waitFor([&] {
        const auto texts = lineTexts(front().webview()->readPage(0, 40));
        return texts ==
               std::vector<std::string>{"Browser cannot open the page because",
                                        "\"A server with the specified hostname could not be "
                                        "found.\""};
    }));
}

}  // namespace
}  // namespace corvanella
