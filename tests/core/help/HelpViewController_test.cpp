#include "core/help/HelpViewController.h"

#include <gtest/gtest.h>

#include "core/names/NotificationNames.h"
#include "core/settings/RemoteOptions.h"
#include "platform/foundation/Bundle.h"
#include "platform/uikit/Device.h"
#include "tests/core/updates/UpdateServiceFixture.h"

namespace corvanella::test {
namespace {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

std::string query() {
    return "?ver=" + fnd::Bundle::mainBundle().version() +
           "&appid=" + fnd::Bundle::mainBundle().bundleIdentifier();
}

class HelpTest : public MakerServiceFixture {
  protected:
    HelpTest() {
        fnd::NotificationCenter::defaultCenter().addObserver(
            this, kOpenExternalURLNotification,
            [this](const fnd::Notification& n) { external.push_back(n.object.stringValue()); });
    }
    ~HelpTest() override { fnd::NotificationCenter::defaultCenter().removeObserver(this); }

    std::shared_ptr<HelpViewController> help = std::make_shared<HelpViewController>();
    std::vector<std::string> external;
};

TEST_F(HelpTest, EachModeHasItsPage) {
    struct Case {
        int mode;
        const char* title;
        std::string path;
    };
    const Case cases[] = {
        {0, "FAQ", "CorvanellaPlus/Help/iPhone/FAQs/index.php" + query()},
        {1, "Tutorials", "CorvanellaPlus/Help/iPhone/Tutorials/index.php" + query()},
        {2, "Tutorials", "CorvanellaPlus/Help/iPhone/Tutorials/faq_34.html"},
        {3, "Tutorials", "CorvanellaPlus/Help/iPhone/Tutorials/index.php" + query()},
        {4, "Help", "CorvanellaPlus/Help/iPhone/index.php" + query()},
        {5, "Tutorials", "CorvanellaPlus/Help/iPhone/Tutorials/index.php" + query()},
        {-1, "Tutorials", "CorvanellaPlus/Help/iPhone/Tutorials/index.php" + query()},
    };
    for (const auto& c : cases) {
        const auto page = HelpViewController::pageForMode(c.mode);
        EXPECT_EQ(page.title, c.title) << c.mode;
        EXPECT_EQ(page.path, c.path) << c.mode;
    }
    // The single tutorial page only while option 0x800000 allows it.
    settings().setWiFiMode(RemoteOptions::kTutorialPages);
    settings().setOtherPromotionsMode(RemoteOptions::kAllOptionsMode);
    EXPECT_EQ(HelpViewController::pageForMode(1).path,
              "CorvanellaPlus/Help/iPhone/Tutorials/faq_32.html");
}

TEST(HelpOnATablet, ThePagesAreTheTablets) {
    ui::Device::currentDevice().setUserInterfaceIdiom(ui::UserInterfaceIdiom::Tablet);
    EXPECT_EQ(HelpViewController::pageForMode(2).path,
              "CorvanellaPlus/Help/iPad/Tutorials/faq_34.html");
}

TEST_F(HelpTest, ReloadBlanksThePageThenLoadsTheModesPageFromTheMakersSite) {
    service.route("/CorvanellaPlus/Help/iPhone/index.php",
                  HttpReply::bytes("<p>Help</p>", "text/html"));
    help->view();
    EXPECT_TRUE(help->hidesBottomBarWhenPushed());
    help->setMode(HelpViewController::kModeHelp);
    help->reload();
    EXPECT_EQ(help->title(), "Help");
    EXPECT_TRUE(help->activityIndicatorView()->isAnimating());
    ASSERT_TRUE(time.runUntil([&] { return !help->webView()->isLoading(); }, 70));
    EXPECT_FALSE(help->activityIndicatorView()->isAnimating());
    EXPECT_EQ(help->webView()->currentURL(),
              service.url("/CorvanellaPlus/Help/iPhone/index.php" + query()));
    EXPECT_EQ(help->webView()->document(), "<p>Help</p>");
    const auto request = service.lastRequest("/CorvanellaPlus/Help/iPhone/index.php");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->target, "/CorvanellaPlus/Help/iPhone/index.php" + query());
}

TEST_F(HelpTest, AFailedLoadLeavesTheBlankPageAndStopsTheSpinner) {
    defaults().setStringForKey("http://127.0.0.1:1/", kMakerWebSiteURLKey);  // nothing listens
    help->view();
    help->reload();
    ASSERT_TRUE(time.runUntil([&] { return !help->webView()->isLoading(); }, 70));
    EXPECT_FALSE(help->activityIndicatorView()->isAnimating());
    EXPECT_EQ(help->webView()->document(), "");
}

TEST_F(HelpTest, LinksOffTheMakersSiteGoToTheBrowser) {
    defaults().setStringForKey("http://maker.example/", kMakerWebSiteURLKey);
    help->view();
    struct Case {
        const char* url;
        bool staysHere;
    };
    for (const Case c : {Case{"http://maker.example/CorvanellaPlus/Help/x.html", true},
                         Case{"https://help.maker.example/page", true},
                         Case{"http://notmaker.example/", true},  // a plain suffix test
                         Case{"about:blank", true}, Case{"file:///tmp/help.html", true},
                         Case{"http://maker.example.evil.example/", false},
                         Case{"https://elsewhere.example/", false}}) {
        external.clear();
        const bool loaded = help->webView()->simulateLinkTap(c.url);
        EXPECT_EQ(loaded, c.staysHere) << c.url;
        EXPECT_EQ(external.empty(), c.staysHere) << c.url;
        if (!c.staysHere) {
            EXPECT_EQ(external, std::vector<std::string>{c.url});
            EXPECT_FALSE(help->activityIndicatorView()->isAnimating());
        }
        help->webView()->stopLoading();
    }
}

}  // namespace
}  // namespace corvanella::test
