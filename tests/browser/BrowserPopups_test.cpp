// Pop-ups and blocked hosts on the browser screen, with the scripted engine: a page's request for
// a new window becomes a notice (blocked host), a tab or a question as the setting says; loops of
// requests open no more than one window per address opened; hosts of the block list load in no
// page, frame or redirect.

#include <gtest/gtest.h>

#include "core/names/SettingsKeys.h"
#include "core/views/VLActivityIndicator.h"
#include "tests/browser/BrowserScreenKit.h"

namespace corvanella {
namespace {

namespace ui = platform::ui;
namespace web = platform::web;

class Popups : public test::BrowserScreenTest {
  protected:
    Popups() {
        defaults().setBoolForKey(true, kBlockAdsKey);
        // The notice of the block list is not what these tests look at.
        defaults().setBoolForKey(true, kDisableAdBlockerKey);
        show();
        browser->viewStringMode1(page);
        finishLoad(front(), page);
    }
    static std::shared_ptr<ui::AlertView> alert() { return ui::AlertView::visibleAlert(); }
    std::size_t tabCount() const { return browser->webViewsArray().size(); }

    const std::string page = "http://site.test/index.html";
};

TEST_F(Popups, ABlockedPopupIsOnlyReportedByTheNotice) {
    defaults().setIntegerForKey(1, kPopupConfirmKey);
    engineOf(front()).openWindow("http://popup.ads.example/win");
    EXPECT_EQ(tabCount(), 1u);
    EXPECT_FALSE(alert());
    const auto indicator = VLActivityIndicator::currentIndicator();
    EXPECT_EQ(indicator->centerMessageLabel()->text(), "Ad Blocker");
    EXPECT_EQ(indicator->subMessageLabel()->text(), "Ad Pop-up was successfully blocked.");
    EXPECT_NE(indicator->superview(), nullptr);
    time.runFor(3);
    EXPECT_EQ(indicator->superview(), nullptr);
}

TEST_F(Popups, WithTheSettingOnAPopupOpensInANewTabInFront) {
    defaults().setIntegerForKey(1, kPopupConfirmKey);
    engineOf(front()).openWindow("http://other.test/win", "_blank", true);
    ASSERT_EQ(tabCount(), 2u);
    EXPECT_EQ(selectedTab(), 1);
    EXPECT_EQ(engineOf(pageView(1)).loads, std::vector<std::string>{"http://other.test/win"});
    EXPECT_FALSE(alert());
    // The page that asked stays as it was.
    EXPECT_EQ(pageView(0).urlString(), page);
}

TEST_F(Popups, WithTheSettingOffThePopupIsAskedAbout) {
    const std::string fifty = "http://other.test/" + std::string(32, 'a');
    ASSERT_EQ(fifty.size(), 50u);
    engineOf(front()).openWindow(fifty);
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->title(), "site.test");
    EXPECT_EQ(alert()->message(), "This site is attempting to open a pop-up window.\n" +
                                      fifty.substr(0, 20) + "..." + fifty.substr(30));
    alert()->simulateButtonTap(alert()->indexOfButtonWithTitle("Block"));
    EXPECT_EQ(tabCount(), 1u);

    engineOf(front()).openWindow(fifty, "_blank", true);
    ASSERT_TRUE(alert());
    alert()->simulateButtonTap(alert()->indexOfButtonWithTitle("Allow"));
    ASSERT_EQ(tabCount(), 2u);
    EXPECT_EQ(engineOf(pageView(1)).loads, std::vector<std::string>{fifty});
}

TEST_F(Popups, ALoopOfRequestsAsksOnceAndOpensAtMostOneTab) {
    for (int i = 0; i < 200; ++i)
        engineOf(front()).openWindow("http://other.test/" + std::to_string(i));
    EXPECT_EQ(ui::AlertView::shownAlerts().size(), 1u);
    // A person's tap while the question is on screen adds no second question.
    engineOf(front()).openWindow("http://other.test/tap", "_blank", true);
    EXPECT_EQ(ui::AlertView::shownAlerts().size(), 1u);
    alert()->simulateButtonTap(alert()->indexOfButtonWithTitle("Block"));

    defaults().setIntegerForKey(1, kPopupConfirmKey);
    for (int i = 0; i < 200; ++i)
        engineOf(front()).openWindow("http://other.test/" + std::to_string(i));
    EXPECT_EQ(tabCount(), 1u);  // the page's one window without a tap went to the question

    // An address the person opens lets the page ask once more; the tab it opens asks nothing.
    browser->viewStringMode1("http://site.test/again.html");
    finishLoad(pageView(0), "http://site.test/again.html");
    for (int i = 0; i < 200; ++i) engineOf(pageView(0)).openWindow("http://site.test/again.html");
    ASSERT_EQ(tabCount(), 2u);
    auto& opened = pageView(1);
    finishLoad(opened, "http://site.test/again.html");
    engineOf(opened).openWindow("http://site.test/again.html");
    EXPECT_EQ(tabCount(), 2u);
    time.runFor(1);
    EXPECT_EQ(tabCount(), 2u);
}

TEST_F(Popups, AnAnsweredStormNeitherStopsThePageNorAsksAgainAndAPageOpenedLeavesIt) {
    auto& engine = engineOf(front());
    for (int i = 0; i < 20; ++i) engine.openWindow("http://other.test/" + std::to_string(i));
    ASSERT_TRUE(alert());
    alert()->simulateButtonTap(alert()->indexOfButtonWithTitle("Block"));
    const int stops = engine.stopCount;
    for (int i = 0; i < 200; ++i) engine.openWindow("http://other.test/" + std::to_string(i));
    EXPECT_EQ(engine.stopCount, stops);
    EXPECT_EQ(ui::AlertView::shownAlerts().size(), 0u);

    // An address the person opens: the storm of the page being left stops nothing and asks
    // nothing until the new page is in; that page may ask once.
    browser->viewStringMode1("http://site.test/next.html");
    engine.navigate("http://site.test/next.html", web::NavigationType::Other);
    engine.startFrame();
    const int leaving = engine.stopCount;
    for (int i = 0; i < 200; ++i) engine.openWindow("http://other.test/" + std::to_string(i));
    EXPECT_EQ(engine.stopCount, leaving);
    EXPECT_FALSE(alert());
    engine.respond("http://site.test/next.html", "text/html");
    engine.finishFrame();
    engine.openWindow("http://other.test/next");
    EXPECT_TRUE(alert());
}

TEST_F(Popups, AStormOfEmptyWindowsLoadsThePageAgainOnceAndNeverAfterItWasLeft) {
    auto& engine = engineOf(front());
    for (int i = 0; i < 20; ++i) engine.openWindow("", "");
    EXPECT_EQ(engine.stopCount, 1);
    time.runFor(1);
    EXPECT_EQ(engine.reloadCount, 1);
    for (int i = 0; i < 20; ++i) engine.openWindow("", "");
    time.runFor(1);
    EXPECT_EQ(engine.reloadCount, 1);

    // Gone elsewhere before the page was loaded again, the page is not taken back.
    browser->viewStringMode1("http://site.test/third.html");
    finishLoad(front(), "http://site.test/third.html");
    engine.openWindow("", "");
    browser->viewStringMode1("http://site.test/fourth.html");
    time.runFor(1);
    EXPECT_EQ(engine.reloadCount, 1);
    EXPECT_EQ(engine.loads.back(), "http://site.test/fourth.html");
}

TEST_F(Popups, BlockedHostsLoadInNoPageFrameOrRedirect) {
    auto& engine = engineOf(front());
    EXPECT_EQ(engine.navigate("http://ads.example/", web::NavigationType::LinkClicked), false);
    EXPECT_EQ(engine.navigate("http://ads.example/frame.html", web::NavigationType::Other, false),
              false);
    // A redirect reaches the decision as a navigation of its own.
    EXPECT_EQ(engine.navigate("http://fine.test/", web::NavigationType::LinkClicked), true);
    EXPECT_EQ(engine.navigate("http://blocked.invalid/landing", web::NavigationType::Other), false);
    EXPECT_EQ(engine.navigate("http://fine.test/frame.html", web::NavigationType::Other, false),
              true);
    defaults().setBoolForKey(false, kBlockAdsKey);
    EXPECT_EQ(engine.navigate("http://ads.example/", web::NavigationType::LinkClicked), true);
}

}  // namespace
}  // namespace corvanella
