/*
 * Tests the help screen: which page and title each mode maps to, how reload loads that page from
 * the site in user defaults, the spinner while frames load, and which navigations leave for the
 * browser. The fixture builds on MakerServiceFixture for the settings, defaults and service it
 * uses, installs a scripted web engine whose pages the tests drive by hand, and records every
 * address posted with kOpenExternalURLNotification. page() is the last page the engine made, so
 * the tests call view() before using it.
 */
#include "core/help/HelpViewController.h"

#include <gtest/gtest.h>

#include "core/names/NotificationNames.h"
#include "core/settings/RemoteOptions.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/URL.h"
#include "platform/uikit/Device.h"
#include "platform/webkit/ScriptedEngine.h"
#include "tests/core/updates/UpdateServiceFixture.h"
#include "tests/support/ChosenDevice.h"

namespace corvanella::test {
namespace {

namespace fnd = platform::fnd;
namespace ui = platform::ui;
namespace web = platform::web;

// The query that most help pages carry: the bundle's version and identifier.
std::string query() {
    return "?ver=" + fnd::Bundle::mainBundle().version() +
           "&appid=" + fnd::Bundle::mainBundle().bundleIdentifier();
}

class HelpTest : public MakerServiceFixture {
  protected:
    HelpTest() {
        // Collects each posted address as a string, in posting order.
        fnd::NotificationCenter::defaultCenter().addObserver(
            this, kOpenExternalURLNotification,
            [this](const fnd::Notification& n) { external.push_back(n.object.stringValue()); });
    }
    ~HelpTest() override {
        // Removing the observer before the fixture goes keeps the center from calling into a
        // destroyed object.
        fnd::NotificationCenter::defaultCenter().removeObserver(this);
        web::WebEngine::shutdownShared();
    }
    // The engine's side of the help screen's page.
    web::ScriptedPage& page() { return *engine->lastPage(); }

    std::shared_ptr<web::ScriptedEngine> engine = web::ScriptedEngine::install();
    std::shared_ptr<HelpViewController> help = std::make_shared<HelpViewController>();
    std::vector<std::string> external;
};

TEST_F(HelpTest, EachModeHasItsPage) {
    struct Case {
        int mode;
        const char* title;
        std::string path;
    };
    // Mode 2 goes straight to faq_34.html without the query; modes 1, 3 and 5 and an unknown mode
    // such as -1 all fall to the tutorials index.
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
    // While tablet lives, the same mode gives the iPad path.
    const test::TabletDevice tablet;
    EXPECT_EQ(HelpViewController::pageForMode(2).path,
              "CorvanellaPlus/Help/iPad/Tutorials/faq_34.html");
}

TEST_F(HelpTest, ReloadBlanksThePageThenLoadsTheModesPageFromTheMakersSite) {
    // The view is loaded before reload so that the page exists.
    help->view();
    EXPECT_TRUE(help->hidesBottomBarWhenPushed());
    help->setMode(HelpViewController::kModeHelp);
    help->reload();
    EXPECT_EQ(help->title(), "Help");
    const std::string address = service.url("/CorvanellaPlus/Help/iPhone/index.php" + query());
    ASSERT_EQ(page().htmlLoads.size(), 1u);
    // Reload first loads a blank HTML document based at the bundle's resource folder, then the
    // mode's page at the service's address, exactly one of each.
    EXPECT_EQ(page().htmlLoads[0].first, "<HTML> </HTML>");
    EXPECT_EQ(
        page().htmlLoads[0].second,
        fnd::URL::fileURLWithPath(fnd::Bundle::mainBundle().resourcePath() + "/").absoluteString());
    EXPECT_EQ(page().loads, std::vector<std::string>{address});

    // The engine goes through the site's page: the spinner turns while it loads.
    EXPECT_EQ(page().navigate(address, web::NavigationType::Other), true);
    page().startFrame();
    EXPECT_TRUE(help->activityIndicatorView()->isAnimating());
    page().finishFrame();
    EXPECT_FALSE(help->activityIndicatorView()->isAnimating());
}

TEST_F(HelpTest, AFailedLoadStopsTheSpinner) {
    help->view();
    help->reload();
    page().startFrame();
    web::WebError error;
    error.code = fnd::Error::kURLErrorCannotConnectToHost;
    // A failed frame, here a host that cannot be reached, stops the spinner just as a finished one
    // does.
    page().failFrame(error);
    EXPECT_FALSE(help->activityIndicatorView()->isAnimating());
}

TEST_F(HelpTest, WithoutASiteTheViewStaysBlank) {
    // With no site address, reload still blanks the page but loads nothing else.
    defaults().removeObjectForKey(kMakerWebSiteURLKey);
    help->view();
    help->reload();
    EXPECT_EQ(page().htmlLoads.size(), 1u);
    EXPECT_TRUE(page().loads.empty());
}

TEST_F(HelpTest, LinksOffTheMakersSiteGoToTheBrowser) {
    // The site address decides which navigations stay in the view.
    defaults().setStringForKey("http://maker.example/", kMakerWebSiteURLKey);
    help->view();
    help->reload();
    struct Case {
        const char* url;
        bool staysHere;
    };
    // staysHere true means navigate answers true and nothing is posted; false means it answers
    // false and the address is posted once for the browser. Any host ending in maker.example
    // stays, as notmaker.example shows; a host that only starts with it leaves, while about: and
    // file: addresses stay.
    for (const Case c : {Case{"http://maker.example/CorvanellaPlus/Help/x.html", true},
                         Case{"https://help.maker.example/page", true},
                         Case{"http://notmaker.example/", true},  // a plain suffix test
                         Case{"about:blank", true}, Case{"file:///tmp/help.html", true},
                         Case{"http://maker.example.evil.example/", false},
                         Case{"https://elsewhere.example/", false}}) {
        // Cleared each time so that every case sees only its own posting.
        external.clear();
        EXPECT_EQ(page().navigate(c.url), c.staysHere) << c.url;
        EXPECT_EQ(external.empty(), c.staysHere) << c.url;
        if (!c.staysHere) {
            EXPECT_EQ(external, std::vector<std::string>{c.url});
            // Handing an address off also stops the spinner.
            EXPECT_FALSE(help->activityIndicatorView()->isAnimating());
        }
    }
}

}  // namespace
}  // namespace corvanella::test
