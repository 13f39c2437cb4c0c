// Private browsing on an engine the test plays: a web view makes its page private while the
// preference is on, and once the preference is turned on or off, a page of the other mode gives
// way to a new page at its next navigation, whoever starts it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/UserDefaults.h"
#include "platform/webkit/ScriptedEngine.h"
#include "platform/webkit/WebPreferences.h"
#include "platform/webkit/WebView.h"
#include "tests/support/TempHome.h"
#include "tests/support/VirtualTime.h"

namespace platform::web {
namespace {

using Loads = std::vector<std::string>;

class WebViewPrivateBrowsing : public ::testing::Test {
  protected:
    ~WebViewPrivateBrowsing() override {
        WebEngine::shutdownShared();
        fnd::UserDefaults::resetStandardUserDefaults();
    }
    static void turnPrivateBrowsing(bool on) {
        fnd::UserDefaults::standardUserDefaults().setBoolForKey(
            on, kPrivateBrowsingEnabledPreferenceKey);
    }
    // The page the view made last, with its document in.
    ScriptedPage& shown(const std::string& address) {
        auto& page = *engine->lastPage();
        page.navigate(address, NavigationType::Other);
        page.respond(address, "text/html");
        return page;
    }

    corvanella::test::TempHome home;
    corvanella::test::VirtualTime time;
    std::shared_ptr<ScriptedEngine> engine = ScriptedEngine::install();
    std::shared_ptr<WebView> view = WebView::make({{0, 0}, {320, 480}});
};

TEST_F(WebViewPrivateBrowsing, APageOfTheOtherModeGivesWayAtItsNextNavigation) {
    turnPrivateBrowsing(true);
    view->loadRequest(fnd::URLRequest("http://a.test/"));
    auto& first = shown("http://a.test/");
    EXPECT_TRUE(first.privateBrowsing);
    EXPECT_EQ(first.navigate("http://a.test/next"), true);

    // Turned off, the private page's own link is followed in a new page that is not private.
    turnPrivateBrowsing(false);
    EXPECT_EQ(first.navigate("http://a.test/link"), false);
    time.runFor(0.1);
    ASSERT_EQ(engine->pages().size(), 2u);
    EXPECT_TRUE(first.closed);
    auto& second = shown("http://a.test/link");
    EXPECT_FALSE(second.privateBrowsing);
    EXPECT_EQ(second.loads, Loads{"http://a.test/link"});
    EXPECT_EQ(second.navigate("http://b.test/"), true);

    // Turned on again: a reload loads the address afresh in a private page, as a step back does
    // once it is turned off.
    turnPrivateBrowsing(true);
    view->reload();
    ASSERT_EQ(engine->pages().size(), 3u);
    EXPECT_TRUE(engine->lastPage()->privateBrowsing);
    EXPECT_EQ(engine->lastPage()->loads, Loads{"http://b.test/"});
    EXPECT_EQ(second.reloadCount, 0);
    shown("http://b.test/");
    turnPrivateBrowsing(false);
    view->goToBackForwardItem({7, "http://a.test/link", "Link"});
    ASSERT_EQ(engine->pages().size(), 4u);
    EXPECT_FALSE(engine->lastPage()->privateBrowsing);
    EXPECT_EQ(engine->lastPage()->loads, Loads{"http://a.test/link"});
    EXPECT_TRUE(engine->lastPage()->historyJumps.empty());
}

}  // namespace
}  // namespace platform::web
