/*
 * Exercises the browser's page view against a scripted web engine that runs on virtual time. A
 * fixture builds a tab strip, one shared navigation bar and a visible page, all wired to a
 * recording delegate. Tests then drive frame starts, finishes, failures, responses and touches
 * through the engine, and check the page's loading state and progress, the delegate calls, alerts
 * and the bar's place. Timed steps, such as the half-second end of a load, run only when a test
 * advances time with runFor. A second fixture measures the document at 1000 by 2000 points and
 * follows the phone's bar between being pinned to the page and riding in the scroller's content.
 */
#include "browser/BrowserWebView.h"

#include <gtest/gtest.h>

#include "browser/BrowserNavigationItem.h"
#include "browser/BrowserTabsController.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/TouchSimulation.h"
#include "platform/webkit/ScriptedEngine.h"
#include "tests/support/TempHome.h"
#include "tests/support/VirtualTime.h"

namespace corvanella {
namespace {

namespace ui = platform::ui;
namespace web = platform::web;

// Each callback appends a fixed label to calls, adding the error code for failures and "nil" when
// no MIME type comes. Progress values and long-press points go to their own fields, so a whole
// call sequence can be compared as strings.
struct RecordingBrowser : BrowserWebViewDelegate {
    std::vector<std::string> calls;
    std::vector<double> progress;
    void browserWebViewLoadStartLoad(BrowserWebView&) override { calls.push_back("load start"); }
    void browserWebViewDidFinishLoad(BrowserWebView&) override { calls.push_back("finish"); }
    void browserWebViewDidFailLoadWithError(BrowserWebView&, const web::WebError& e) override {
        calls.push_back("fail " + std::to_string(e.code));
    }
    void browserWebPageDidFinishLoading(BrowserWebView&) override { calls.push_back("loaded"); }
    void browserWebViewDidMadeLoadingProgress(BrowserWebView&, double p) override {
        progress.push_back(p);
    }
    void browserWebViewNeedsActionWithMIMEType(BrowserWebView&,
                                               const std::optional<std::string>& m) override {
        calls.push_back("needs action " + m.value_or("nil"));
    }
    void browserWebViewHasArrayDocumentTouchPoint(BrowserWebView&,
                                                  const std::vector<ui::Point>& points,
                                                  ui::Point) override {
        // Each long press replaces the points rather than appending them, so a test sees only the
        // latest press.
        pressed = points;
    }
    std::vector<ui::Point> pressed;
};

class BrowserWebViewTest : public ::testing::Test {
  protected:
    // The strip and bar must exist before makePage links the page to them. The 0.2 s run lets
    // whatever the new, visible page scheduled run before a test begins.
    BrowserWebViewTest() {
        strip_ = BrowserTabsController::make({{0, 0}, {320, 34}});
        bar_ = BrowserNavigationItem::make({{0, 0}, {320, BrowserNavigationItem::kHeight}});
        page_ = makePage();
        page_->setVisible(true);
        time_.runFor(0.2);
    }
    // Alerts are dismissed one at a time with index -1 until none is visible. The shared engine is
    // then shut down so the next test installs a fresh one.
    ~BrowserWebViewTest() override {
        while (auto alert = ui::AlertView::visibleAlert())
            alert->dismissWithClickedButtonIndexAnimated(-1, false);
        web::WebEngine::shutdownShared();
    }
    // Each page gets a new tab appended to the strip and shares the single bar. Loading the site
    // address creates a page in the scripted engine, so page_ is engine(0) and the next page made
    // is engine(1).
    std::shared_ptr<BrowserWebView> makePage() {
        const long index = strip_->makeNewTabAddTabTotheEnd(std::nullopt, true);
        auto page = BrowserWebView::make({{0, 0}, {320, 500}});
        page->setNavigationBarItem(bar_);
        page->setBrowserTabItem(strip_->getBrowserTabItemAtIndex(index));
        page->setDelegate(&browser_);
        page->loadURLString("http://site.test/");
        return page;
    }
    web::ScriptedPage& engine(std::size_t index = 0) { return *engine_->pages().at(index); }
    // Returns the calls recorded so far and empties the list, so each check sees only what
    // happened since the last one.
    std::vector<std::string> takeCalls() { return std::exchange(browser_.calls, {}); }

    test::TempHome home_;
    test::VirtualTime time_;
    // Members initialise in declaration order before the constructor body runs, so the scripted
    // engine is installed before makePage loads anything.
    std::shared_ptr<web::ScriptedEngine> engine_ = web::ScriptedEngine::install();
    RecordingBrowser browser_;
    std::shared_ptr<BrowserTabsController> strip_;
    std::shared_ptr<BrowserNavigationItem> bar_;
    std::shared_ptr<BrowserWebView> page_;
};

TEST_F(BrowserWebViewTest, ThreeFramesMakeOneLoadThatEndsHalfASecondAfterTheLast) {
    auto& scripted = engine();
    scripted.startFrame("main");
    EXPECT_EQ(page_->loadingState(), 2);
    EXPECT_EQ(bar_->mode(), 2);
    scripted.startFrame("a");
    scripted.startFrame("b");
    EXPECT_EQ(page_->loadingState(), 3);
    EXPECT_EQ(page_->numOfLoadRequest(), 3);
    scripted.finishFrame("a");
    scripted.failFrame(web::WebError{}, "b");  // another frame still loads: no failure report
    scripted.finishFrame("main");
    // One "load start" covers all three frames, and a "finish" comes for each of the two frames
    // that ended well. The failed frame adds nothing while the others still load.
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"load start", "finish", "finish"}));
    // The whole load ends 0.5 s after the last frame. At 0.49 s the page still loads and nothing
    // new is reported.
    time_.runFor(0.49);
    EXPECT_TRUE(page_->loading());
    EXPECT_EQ(takeCalls(), std::vector<std::string>{});
    time_.runFor(0.02);  // a short page on a phone: the bar goes back into the page at once
    // At 0.51 s the progress reads -1, the same value the stop test expects once a load is over.
    EXPECT_EQ(page_->loadingProgress(), -1.0);
    time_.runFor(1.0);
    EXPECT_EQ(page_->loadingState(), 0);
    // "loaded" is reported once for the whole load, and loadingState is back at 0.
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"loaded"}));
}

TEST_F(BrowserWebViewTest, AnEstimateOfOneShowsNinetySixHundredths) {
    engine().startFrame();
    engine().changeProgress(1.0);
    // An engine estimate of 1.0 is shown as 0.96, while 0.5 passes unchanged to both the page and
    // the bar.
    EXPECT_DOUBLE_EQ(page_->loadingProgress(), 0.96);
    engine().changeProgress(0.5);
    EXPECT_DOUBLE_EQ(page_->loadingProgress(), 0.5);
    EXPECT_DOUBLE_EQ(bar_->getLoadingProgress(), 0.5);
}

TEST_F(BrowserWebViewTest, AFileInABackgroundTabBlinksUntilTheTabComesToTheFront) {
    auto background = makePage();
    time_.runFor(0.2);
    strip_->selectBrowserTabItemAtIndex(0);
    auto& scripted = engine(1);
    scripted.startFrame();
    // false means the view does not let the response load. A background tab keeps the address in
    // tempURLString and sets its tab blinking instead of asking the browser.
    EXPECT_EQ(scripted.respond("http://site.test/f.zip", "application/zip"), false);
    EXPECT_TRUE(background->browserTabItem()->blinking());
    EXPECT_EQ(background->tempURLString(), "http://site.test/f.zip");
    // The refused response ends the load with "loaded" at once, without time being advanced, and
    // with no question yet.
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"load start", "loaded"}));
    page_->setVisible(false);
    strip_->selectBrowserTabItemAtIndex(1);
    background->setVisible(true);
    EXPECT_FALSE(background->browserTabItem()->blinking());
    // Brought to the front, the tab stops blinking and the question is asked then, with no MIME
    // type passed on.
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"needs action nil"}));
}

TEST_F(BrowserWebViewTest, TheFrontTabAsksAtOnceAndAnOpenedFileIsLetIn) {
    engine().startFrame();
    EXPECT_EQ(engine().respond("http://site.test/a.pdf", "application/pdf"), false);
    EXPECT_EQ(takeCalls(),
              (std::vector<std::string>{"load start", "loaded", "needs action application/pdf"}));
    // The bar shows the file's address as soon as the front tab asks.
    EXPECT_EQ(bar_->fullUrlString(), "http://site.test/a.pdf");
    // With the check turned off, the same response is let in and the browser is not asked again.
    page_->setCheckForDict(false);
    EXPECT_EQ(engine().respond("http://site.test/a.pdf", "application/pdf"), true);
    EXPECT_TRUE(takeCalls().empty());
}

TEST_F(BrowserWebViewTest, ALostConnectionIsRetriedOnceWithTheFailingAddressUnchanged) {
    web::WebError lost;
    lost.domain = platform::fnd::Error::kURLErrorDomain;
    lost.code = platform::fnd::Error::kURLErrorNetworkConnectionLost;
    lost.localizedDescription = "The network connection was lost.";
    lost.failingURLString = "http://site.test/a%2Fb?q=%26";
    engine().startFrame();
    engine().failFrame(lost);
    // The retry loads the failing address exactly as given, with %2F and %26 still escaped.
    EXPECT_EQ(engine().loads.back(), "http://site.test/a%2Fb?q=%26");
    EXPECT_FALSE(ui::AlertView::visibleAlert());
    engine().startFrame();
    engine().failFrame(lost);
    const auto alert = ui::AlertView::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Error");
    EXPECT_EQ(alert->message(), "The network connection was lost.");
    // Two loads in all: the first page load and the one retry. The second loss gets an alert and
    // no further retry.
    EXPECT_EQ(engine().loads.size(), 2u);
}

TEST_F(BrowserWebViewTest, AMissingHostOfTheBarsAddressShowsAnEscapedErrorPage) {
    web::WebError missing;
    missing.domain = platform::fnd::Error::kURLErrorDomain;
    missing.code = platform::fnd::Error::kURLErrorCannotFindHost;
    missing.localizedDescription = "no <script>alert(1)</script> host";
    missing.failingURLString = "http://site.test/";
    engine().startFrame();
    engine().failFrame(missing);
    ASSERT_EQ(engine().htmlLoads.size(), 1u);
    const auto& [html, base] = engine().htmlLoads[0];
    EXPECT_EQ(base, "http://site.test/");
    // The description's angle brackets come out as entities, so the error page holds no live
    // script tag.
    EXPECT_NE(html.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    EXPECT_EQ(html.find("<script>"), std::string::npos);
    EXPECT_NE(html.find("<title>Cannot Open Page</title>"), std::string::npos);

    missing.failingURLString = "http://ads.test/frame";  // not the bar's address: nothing shown
    engine().startFrame("f");
    engine().failFrame(missing, "f");
    EXPECT_EQ(engine().htmlLoads.size(), 1u);
}

TEST_F(BrowserWebViewTest, AClosedTabWaitsForItsWebViewAndThenLetsGo) {
    engine().startFrame();
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"load start"});
    std::weak_ptr<BrowserWebView> weak = page_;
    // releaseSafely runs before the fixture drops its last reference. The weak pointer then shows
    // the view is still held elsewhere while its frame loads.
    page_->releaseSafely();
    page_.reset();
    time_.runFor(0.5);
    ASSERT_FALSE(weak.expired());
    // While the closed view waits, script evaluation answers an empty string.
    EXPECT_EQ(weak.lock()->stringByEvaluatingJavaScriptFromString("1"), "");
    engine().finishFrame();
    time_.runFor(0.2);
    // Only once the frame has finished and 0.2 s more has run does the view go.
    EXPECT_TRUE(weak.expired());
    // The closed tab's late load reports nothing to the browser.
    EXPECT_EQ(takeCalls(), std::vector<std::string>{});
}

TEST_F(BrowserWebViewTest, ALongPressSendsItsDocumentPointAndTheCentreOfTheHighlightedElement) {
    using Box = std::optional<web::PageBox>;
    struct Case {
        Box highlighted;
        std::vector<ui::Point> sent;
    };
    // Reading a box as x, y, width, height, {50, 880, 200, 40} has its centre at (50 + 200/2, 880
    // + 40/2) = (150, 900). A zero-width box, or no box, sends only the pressed point.
    const Case cases[] = {
        {web::PageBox{50, 880, 200, 40}, {{100, 900}, {150, 900}}},
        {web::PageBox{50, 880, 0, 40}, {{100, 900}}},
        {std::nullopt, {{100, 900}}},
    };
    // Scrolled 700 down, a press at view point (100, 200) is document point (100, 900).
    page_->webScroller()->setContentOffset({0, 700});
    for (const auto& c : cases) {
        engine().linkOrImageBox = c.highlighted;
        browser_.pressed.clear();
        ASSERT_TRUE(ui::simulateLongPress(*page_, {100, 200}, 1.0));
        EXPECT_EQ(browser_.pressed, c.sent);
    }
}

TEST_F(BrowserWebViewTest, ALinkFarDownThePageIsPressedWhereTheEngineScrolledIt) {
    engine().elements = {{web::PageElement::Kind::Link, "Far", "http://site.test/far", 0}};
    // The engine scrolled the link into the middle of its view.
    engine().elementPoint = {40, 250, 0, 2600};
    const auto link = page_->webview()->readPage(0, 10).lines.at(0);
    // The engine reports the link at view point (40, 250) with its scroll offset at 2600, and the
    // scroller is moved to that offset.
    const auto point = page_->webview()->pointOfPageElement(link);
    ASSERT_TRUE(point);
    EXPECT_EQ(page_->webScroller()->contentOffset().y, 2600);
    ASSERT_TRUE(ui::simulateLongPress(*page_->webview(), *point, 1.0));
    ASSERT_FALSE(browser_.pressed.empty());
    // The press reaches the delegate in document points: (40, 250 + 2600) = (40, 2850).
    EXPECT_EQ(browser_.pressed[0], (ui::Point{40, 2850}));
}

TEST_F(BrowserWebViewTest, APageReleasedOnAMemoryWarningComesBackWithItsAddress) {
    engine().url = "http://site.test/";
    engine().title = "Site";
    engine().navigate("http://site.test/", web::NavigationType::Other);
    engine().startFrame();
    engine().finishFrame();
    time_.runFor(1.0);
    page_->setVisible(false);
    // The page is hidden first and only then releases its web data.
    page_->releaseWebDataForMemoryWarning();
    // The engine shows the empty page in its place.
    engine().url = "about:blank";
    engine().title = "";
    engine().startFrame();
    engine().changeTitle("");
    engine().finishFrame();
    time_.runFor(1.0);
    // The blank page's load does not replace the address the page keeps.
    EXPECT_EQ(page_->urlString(), "http://site.test/");
    page_->setVisible(true);
    // Shown again, the page loads its kept address anew.
    EXPECT_EQ(engine().loads.back(), "http://site.test/");
    EXPECT_EQ(page_->urlString(), "http://site.test/");
}

// --- The phone's scroll-away address bar ---

class ScrollAwayBarTest : public BrowserWebViewTest {
  protected:
    ScrollAwayBarTest() {
        // The engine measures the document: 1,000 points wide, 2,000 high.
        engine().scriptAnswer = [](const std::string& script) {
            // Any script mentioning scrollHeight gets the size; every other script gets an empty
            // answer.
            return script.find("scrollHeight") != std::string::npos ? "[1000,2000]" : "";
        };
    }
    // A whole load of the page: its start, its end, and the end's steps.
    void loadPage() {
        engine().startFrame();
        engine().finishFrame();
        // 2.0 s covers the 0.5 s wait after the load and the bar's later move.
        time_.runFor(2.0);
    }
    // Pinned means the bar is a direct subview of the page. "In content" means it sits in the
    // scroller at y = -height, just above the document's top edge.
    bool barPinned() const { return bar_->superview().get() == page_.get(); }
    bool barInContent() const {
        return bar_->superview().get() == page_->webScroller() &&
               bar_->frame().origin.y == -bar_->frame().height();
    }
    void scrollTo(double x, double y) { page_->webScroller()->setContentOffset({x, y}); }
    // The scroll indicators run from below what covers the page's top.
    double indicatorTop() const { return page_->webScroller()->scrollIndicatorInsets().top; }
};

TEST_F(ScrollAwayBarTest, TheBarIsPinnedWhileAScrolledPageLoadsAndScrollsAwayAfterTheLoad) {
    loadPage();
    const double h = bar_->frame().height();
    EXPECT_TRUE(barInContent());
    EXPECT_TRUE(page_->navBarIsAddedToWebViewFlag());
    // While the bar rides in the content, the indicators start below its height.
    EXPECT_EQ(indicatorTop(), h);
    scrollTo(0, 500);
    engine().startFrame();
    EXPECT_TRUE(barPinned());
    EXPECT_EQ(bar_->frame().origin.x, 0);
    EXPECT_FALSE(page_->navBarIsAddedToWebViewFlag());
    // Pinned over the page, the bar no longer pushes the indicators down.
    EXPECT_EQ(indicatorTop(), 0);
    engine().finishFrame();
    time_.runFor(0.49);
    EXPECT_TRUE(barPinned());
    // Half a second after the load: the document's top edge at the top, the bar slides up
    // (0.25 s) and goes back into the content above the document.
    time_.runFor(0.3);
    EXPECT_EQ(page_->webScroller()->contentOffset().y, 0);
    EXPECT_TRUE(barInContent());
    EXPECT_TRUE(page_->navBarIsAddedToWebViewFlag());
    EXPECT_EQ(indicatorTop(), h);
    EXPECT_EQ(page_->loadingState(), 0);
}

TEST_F(ScrollAwayBarTest, TheBrowsersStopTakesTheBarIntoTheContentOnlyWhenAskedTo) {
    for (const bool moveBar : {true, false}) {
        SCOPED_TRACE(moveBar);
        loadPage();
        scrollTo(0, 500);
        engine().startFrame();
        ASSERT_TRUE(barPinned());
        const int stops = engine().stopCount;
        // The engine is told to stop once. The argument alone decides whether the bar moves into
        // the content.
        page_->stopLoadingFromBrowser(moveBar);
        time_.runFor(0.05);
        EXPECT_EQ(engine().stopCount, stops + 1);
        EXPECT_FALSE(page_->loading());
        EXPECT_EQ(page_->loadingState(), 0);
        EXPECT_EQ(page_->loadingProgress(), -1.0);
        EXPECT_EQ(barInContent(), moveBar);
        EXPECT_EQ(barPinned(), !moveBar);
        // Taken into the content, the bar shows above the document's top.
        if (moveBar) {
            EXPECT_EQ(page_->webScroller()->contentOffset().y, -bar_->frame().height());
        }
        // The frame still finishes afterwards, and 2 s lets every timed step run out before the
        // next round's loadPage.
        engine().finishFrame();
        time_.runFor(2.0);
    }
}

TEST_F(ScrollAwayBarTest, PullingALoadingPageDownPastSixtyPointsTakesTheBarAlong) {
    loadPage();
    engine().startFrame();
    ASSERT_TRUE(barPinned());
    // At an offset of -80, past the 60-point pull, the bar joins the content and the indicators
    // start 80 points down.
    scrollTo(0, -80);
    EXPECT_TRUE(barInContent());
    EXPECT_TRUE(page_->navBarIsAddedToWebViewFlag());
    EXPECT_EQ(indicatorTop(), 80);
    // At -30, within 60 points, the bar is pinned again at the page's top and the indicators start
    // below its height.
    scrollTo(0, -30);
    EXPECT_TRUE(barPinned());
    EXPECT_EQ(bar_->frame().origin.y, 0);
    EXPECT_FALSE(page_->navBarIsAddedToWebViewFlag());
    EXPECT_EQ(indicatorTop(), bar_->frame().height());
}

TEST_F(ScrollAwayBarTest, ScrollingSidewaysKeepsTheBarOverTheDocument) {
    loadPage();
    ASSERT_TRUE(barInContent());
    // The bar follows the horizontal offset, clamped between 0 and the document width less the
    // view width: 1000 - 320 = 680. So x 900 puts it at 680, and x -50 puts it at 0.
    for (const auto& [x, barX] : {std::pair{300.0, 300.0}, {900.0, 680.0}, {-50.0, 0.0}}) {
        scrollTo(x, 100);
        EXPECT_EQ(bar_->frame().origin.x, barX) << x;
        EXPECT_TRUE(barInContent()) << x;
    }
}

TEST_F(ScrollAwayBarTest, ASwitchToATabScrolledDownShowsTheBarForHalfASecond) {
    loadPage();
    scrollTo(0, 500);
    page_->setVisible(false);
    // A hidden page gives up the bar, since the bar is shared with other tabs.
    EXPECT_EQ(bar_->superview(), nullptr);
    page_->setVisible(true);
    EXPECT_TRUE(barPinned());
    time_.runFor(0.45);
    EXPECT_TRUE(barPinned());
    // 0.45 + 0.4 = 0.85 s is past the 0.5 s wait plus the 0.25 s slide.
    time_.runFor(0.4);  // then it slides up (0.25 s) and goes back into the content
    EXPECT_TRUE(barInContent());
}

}  // namespace
}  // namespace corvanella
