// Pop-ups, the block list and the link menu on the real engine against pages on 127.0.0.1: a
// page that opens windows in a loop as it loads, or in a loop on one click, opens one; a
// "_blank" link a person taps becomes a tab; a frame of a blocked host is never fetched; a long
// press on a linked image copies the image the page shows, and the page prints to PDF; text a
// person selects is what the selection menu copies and shares.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>

#include "browser/AdBlockManager.h"
#include "browser/BrowserViewController.h"
#include "core/names/SettingsKeys.h"
#include "platform/services/ShareServices.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/MenuController.h"
#include "platform/uikit/TouchSimulation.h"
#include "tests/browser/BrowserScreenKit.h"
#include "tests/support/HttpTestServer.h"
#include "transfer/share/ShareActionSheet.h"

namespace corvanella {
namespace {

namespace ui = platform::ui;
using test::HttpReply;

class PopupsOnTheEngine : public test::BrowserScreenTest {
  protected:
    PopupsOnTheEngine() {
        platform::web::WebEngine::setShared(nullptr);
        defaults().setBoolForKey(true, kBlockAdsKey);
        defaults().setBoolForKey(true, kDisableAdBlockerKey);
        show();
    }
    ~PopupsOnTheEngine() override { platform::services::ShareServices::shared().reset(); }
    // Virtual time moves on only while the engine has nothing to say.
    bool waitFor(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            time.runUntil(done, 0.05);
        }
        return true;
    }
    // The page in `tab` has shown `title` and ended its load.
    bool loaded(std::size_t tab, const std::string& title) {
        return waitFor([this, tab, title] {
            if (browser->webViewsArray().size() <= tab) return false;
            auto& page = pageView(tab);
            return page.browserTabItem()->title() == title && !page.loading() &&
                   !page.webview()->isLoading();
        });
    }
    // Lets whatever the engine still has to report arrive.
    void settle() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        waitFor([&] { return std::chrono::steady_clock::now() > until; });
    }
    std::size_t tabCount() const { return browser->webViewsArray().size(); }
    // What a tab shows, for a wait that ran out.
    std::string state(std::size_t tab) {
        if (browser->webViewsArray().size() <= tab) return "no such tab";
        auto& page = pageView(tab);
        return "title \"" + page.browserTabItem()->title() + "\" address \"" + page.urlString() +
               "\" " + (page.loading() ? "loading" : "idle") + " engine " +
               (page.webview()->isLoading() ? "loading" : "idle");
    }

    test::HttpTestServer server;
};

TEST_F(PopupsOnTheEngine, APageOpeningWindowsInALoopAsItLoadsAsksOnceOrOpensOneTab) {
    server.route("/", HttpReply::bytes("<title>Loop</title><script>for (var i = 0; i < 50; i++) "
                                       "window.open('/win' + i);</script>",
                                       "text/html"));
    server.route("/win0", HttpReply::bytes("<title>Win</title>", "text/html"));
    browser->viewStringMode1(server.url("/"));
    ASSERT_TRUE(waitFor([] { return ui::AlertView::visibleAlert() != nullptr; })) << state(0);
    settle();
    EXPECT_EQ(ui::AlertView::shownAlerts().size(), 1u);
    ui::AlertView::visibleAlert()->simulateButtonTap(
        ui::AlertView::visibleAlert()->indexOfButtonWithTitle("Block"));

    defaults().setIntegerForKey(1, kPopupConfirmKey);
    browser->viewStringMode1(server.url("/"));
    ASSERT_TRUE(loaded(1, "Win")) << state(1);
    settle();
    // The tab the loop opened opens nothing of its own either.
    EXPECT_EQ(tabCount(), 2u);
    EXPECT_FALSE(ui::AlertView::visibleAlert());
}

TEST_F(PopupsOnTheEngine, OneTapOnAButtonThatOpensWindowsInALoopOpensOneTab) {
    defaults().setIntegerForKey(1, kPopupConfirmKey);
    server.route("/", HttpReply::bytes("<title>Start</title><button onclick=\"for (var i = 0; "
                                       "i < 20; i++) window.open('/win');\">Many</button>",
                                       "text/html"));
    server.route("/win", HttpReply::bytes("<title>Win</title>", "text/html"));
    browser->viewStringMode1(server.url("/"));
    ASSERT_TRUE(loaded(0, "Start")) << state(0);
    const auto buttons = front().webview()->readPage(0, 10);
    ASSERT_FALSE(buttons.lines.empty());
    ASSERT_TRUE(front().webview()->simulateTapOnPageElement(buttons.lines[0]));
    ASSERT_TRUE(loaded(1, "Win")) << state(1);
    settle();
    EXPECT_EQ(tabCount(), 2u);
}

TEST_F(PopupsOnTheEngine, AFrameOfABlockedHostIsNeverAskedFor) {
    // The list of this test blocks "localhost", the name the frame asks the test's server by.
    sqlite3* list = nullptr;
    ASSERT_EQ(sqlite3_open((home.settings() / "white_bg.ico").c_str(), &list), SQLITE_OK);
    sqlite3_exec(list,
                 "CREATE TABLE blacklist (host TEXT); INSERT INTO blacklist VALUES ('localhost')",
                 nullptr, nullptr, nullptr);
    sqlite3_close(list);
    // The manager opens its list once per process, in the home of the case that first asks.
    AdBlockManager::sharedManager().setup();
    const std::string frame = "http://localhost:" + std::to_string(server.port()) + "/frame";
    server.route("/", HttpReply::bytes("<title>Start</title><iframe src='" + frame + "'></iframe>",
                                       "text/html"));
    server.route("/frame", HttpReply::bytes("<title>Frame</title>", "text/html"));
    browser->viewStringMode1(server.url("/"));
    ASSERT_TRUE(loaded(0, "Start")) << state(0);
    settle();
    EXPECT_FALSE(server.lastRequest("/frame").has_value());
}

TEST_F(PopupsOnTheEngine, ABlankLinkTappedBecomesATabInFront) {
    defaults().setIntegerForKey(1, kPopupConfirmKey);
    server.route("/", HttpReply::bytes("<title>Start</title><a id=w href='/win' target=_blank>"
                                       "win</a>",
                                       "text/html"));
    server.route("/win", HttpReply::bytes("<title>Win</title>", "text/html"));
    browser->viewStringMode1(server.url("/"));
    ASSERT_TRUE(loaded(0, "Start")) << state(0);
    // A person's click on the link.
    const auto links = front().webview()->readPage(0, 10);
    ASSERT_FALSE(links.lines.empty());
    ASSERT_TRUE(front().webview()->simulateTapOnPageElement(links.lines[0]));
    ASSERT_TRUE(loaded(1, "Win")) << state(1);
    EXPECT_EQ(pageView(0).urlString(), server.url("/"));
}

TEST_F(PopupsOnTheEngine, ALongPressOnALinkedImageCopiesTheImageAndThePagePrints) {
    const auto png = test::TempHome::readFile(std::string(CORVANELLA_SOURCE_DIR) +
                                              "/resources/images/Archive_32.png");
    server.route("/", HttpReply::bytes("<title>Pictures</title><a href='/big.png'><img "
                                       "src='/pic.png' alt='Picture' width=400 height=400></a>",
                                       "text/html"));
    server.route("/pic.png", HttpReply::bytes(png, "image/png"));
    browser->viewStringMode1(server.url("/"));
    ASSERT_TRUE(loaded(0, "Pictures")) << state(0);
    const auto reading = front().webview()->readPage(0, 10);
    ASSERT_FALSE(reading.lines.empty());
    const auto point = front().webview()->pointOfPageElement(reading.lines[0]);
    ASSERT_TRUE(point);
    ui::simulateLongPress(*front().webview(), *point, 1.0);
    auto sheet = ui::ActionSheet::visibleSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title().substr(0, 6), "Link: ");
    sheet->simulateButtonTap(sheet->indexOfButtonWithTitle("Copy"));
    time.runFor(0.2);
    sheet = ui::ActionSheet::visibleSheet();
    ASSERT_TRUE(sheet);
    sheet->simulateButtonTap(sheet->indexOfButtonWithTitle("Image"));
    const auto copied = ui::Pasteboard::generalPasteboard().image();
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->size().width, 32);

    browser->actionButtonTapped();
    sheet = ui::ActionSheet::visibleSheet();
    sheet->simulateButtonTap(sheet->indexOfButtonWithTitle("Print"));
    const auto& records = platform::services::ShareServices::shared().records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(*records[0].fields.at("jobName").string(), "Pictures");
    const auto* pdf = records[0].fields.at("pdf").data();
    ASSERT_TRUE(pdf);
    EXPECT_EQ(std::string(pdf->begin(), pdf->begin() + 5), "%PDF-");
}

TEST_F(PopupsOnTheEngine, SelectedTextIsWhatTheSelectionMenuCopiesAndShares) {
    std::string paragraph;
    for (int i = 0; paragraph.size() < 600; ++i) paragraph += "word" + std::to_string(i) + "  ";
    server.route("/",
                 HttpReply::bytes("<title>Words</title><p>First \n  line with <b>bold</b> "
                                  "words</p><p>" +
                                      paragraph + "</p><p style='margin-top:3000px'>Far away</p>",
                                  "text/html"));
    server.route("/next", HttpReply::bytes("<title>Next</title><p>Other</p>", "text/html"));
    browser->viewStringMode1(server.url("/"));
    ASSERT_TRUE(loaded(0, "Words")) << state(0);
    auto& web = *front().webview();
    const auto lines = web.readPage(0, 10).lines;
    ASSERT_EQ(lines.size(), 5u);
    const auto selected = [this] {
        return front().stringByEvaluatingJavaScriptFromString("window.getSelection().toString()");
    };
    auto& menu = ui::MenuController::sharedMenuController();
    const auto offered = [&menu] {
        std::vector<std::string> titles;
        for (const auto& item : menu.shownItems()) titles.push_back(item.title);
        return titles;
    };
    EXPECT_TRUE(offered().empty());

    // A line of several text nodes, and the second line of a long paragraph: exactly their text.
    for (const std::size_t line : {0, 2}) {
        ASSERT_TRUE(web.simulateTextSelection(lines[line])) << lines[line].text;
        EXPECT_EQ(selected(), lines[line].text);
    }
    // Far down the page: scrolled into view, the menu over it.
    ASSERT_TRUE(web.simulateTextSelection(lines[4]));
    EXPECT_EQ(selected(), "Far away");
    EXPECT_EQ(menu.targetView().lock().get(), &web);
    const auto box = menu.targetRect();
    EXPECT_GT(box.width(), 0);
    EXPECT_GE(box.origin.y, 0);
    EXPECT_LT(box.origin.y, web.bounds().height());
    EXPECT_EQ(offered(), (std::vector<std::string>{"Copy", "Share"}));
    ASSERT_TRUE(menu.simulateItemTap("Copy"));
    EXPECT_EQ(ui::Pasteboard::generalPasteboard().string(), "Far away");

    ASSERT_TRUE(web.simulateTextSelection(lines[0]));
    ASSERT_TRUE(menu.simulateItemTap("Share"));
    const auto share = std::dynamic_pointer_cast<ShareActionSheet>(ui::ActionSheet::visibleSheet());
    ASSERT_TRUE(share);
    EXPECT_EQ(share->item().text(), "First line with bold words");
    share->dismissWithClickedButtonIndexAnimated(-1, false);

    // Without a selection there is nothing to copy or share.
    ASSERT_TRUE(web.simulateTextSelection(lines[0]));
    front().stringByEvaluatingJavaScriptFromString("getSelection().removeAllRanges()");
    EXPECT_TRUE(offered().empty());

    // A line of a page no longer shown cannot be selected.
    browser->viewStringMode1(server.url("/next"));
    ASSERT_TRUE(loaded(0, "Next")) << state(0);
    EXPECT_FALSE(menu.menuVisible());
    EXPECT_FALSE(web.simulateTextSelection(lines[0]));
}

}  // namespace
}  // namespace corvanella
