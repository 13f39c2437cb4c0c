// The browser screen on a phone: tabs and their page views, layout, the saved tabs, typed text,
// web searches, addresses from other screens and the browser identity.

#include "browser/BrowserViewController.h"

#include <gtest/gtest.h>

#include "core/names/NotificationNames.h"
#include "core/names/SettingsKeys.h"
#include "core/settings/SettingsManager.h"
#include "core/util/UtilitiesManager.h"
#include "downloads/BadgeIconView.h"
#include "downloads/DownloadsManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Toolbar.h"
#include "tests/browser/BrowserScreenKit.h"

namespace corvanella {
namespace {

namespace fnd = platform::fnd;
namespace ui = platform::ui;
namespace web = platform::web;
using Strings = std::vector<std::string>;

class BrowserScreen : public test::BrowserScreenTest {
  protected:
    // A null Value here means the key is absent; the restore tests expect both keys to be removed
    // once the tabs are read back.
    fnd::Value savedTabs() const { return defaults().objectForKey("OpenTabs"); }
    fnd::Value savedIndex() const { return defaults().objectForKey("SelectedTabIndex"); }
    // Writes the addresses as an array under OpenTabs. With no selection the index key is left as
    // it was, so the nullopt case tests a missing index.
    void saveTabs(const Strings& addresses, std::optional<long> selected) {
        fnd::Value::Array list(addresses.begin(), addresses.end());
        defaults().setObjectForKey(fnd::Value(list), "OpenTabs");
        if (selected) defaults().setIntegerForKey(*selected, "SelectedTabIndex");
    }
    // Opens the addresses, each in a tab of its own appended at the end.
    void openTabs(const Strings& addresses) {
        // The first address goes into the current tab and each later one into a new tab, so
        // addresses must not be empty: front() on an empty vector is undefined.
        browser->viewStringMode1(addresses.front());
        for (std::size_t i = 1; i < addresses.size(); ++i)
            browser->browserTabsController()->makeNewTabAddTabTotheEnd(addresses[i], true);
    }
};

// The browser's badge goes to the download manager as its view loads, and is not seen.
TEST_F(BrowserScreen, ItsLoadHandsTheDownloadManagerAHiddenBadge) {
    // The manager is a shared instance, so checking that it has no badge yet relies on no browser
    // view having loaded before this test.
    auto& manager = DownloadsManager::sharedManager();
    EXPECT_EQ(manager.badgeIconView(), nullptr);
    // Reading view() loads the view, and that load is what hands over the badge; it must then sit
    // directly in the browser's view, hidden.
    browser->view();
    const auto& badge = manager.badgeIconView();
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->superview(), browser->view());
    EXPECT_TRUE(badge->hidden());
}

TEST_F(BrowserScreen, TheFirstAppearanceOpensAnEmptyTabAndTheHomePageHalfASecondLater) {
    // The home page is read from defaults under kHomePageKey, so it must be stored before the
    // first appearance.
    defaults().setObjectForKey("http://home.test/", kHomePageKey);
    // Showing the window drives the first appearance directly instead of going through show().
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    ASSERT_EQ(browser->webViewsArray().size(), 1u);
    EXPECT_EQ(browser->frontWebView(), &pageView(0));
    EXPECT_TRUE(front().visible());
    EXPECT_EQ(front().urlString(), "");
    // The start flag is already cleared after the first appearance, which is why later appearances
    // open no further tab.
    EXPECT_FALSE(browser->appJustStartedFlag());
    // Nothing is loaded at 0.49 s and the address is there at 0.51 s, which places the delayed
    // home page load at about half a second.
    time.runFor(0.49);
    EXPECT_EQ(front().urlString(), "");
    time.runFor(0.02);
    EXPECT_EQ(front().urlString(), "http://home.test/");
    EXPECT_EQ(engineOf(front()).loads, Strings{"http://home.test/"});
    // Later appearances open nothing more.
    tabs->setSelectedIndex(1);
    tabs->setSelectedIndex(0);
    time.runFor(1);
    EXPECT_EQ(browser->webViewsArray().size(), 1u);
}

TEST_F(BrowserScreen, SavedTabsReopenWithTheirSelectionAndAreForgotten) {
    // Index 1 selects b.test, the second of three restored tabs.
    saveTabs({"http://a.test/", "http://b.test/", "http://c.test/"}, 1);
    show();
    EXPECT_EQ(addresses(), (Strings{"http://a.test/", "http://b.test/", "http://c.test/"}));
    EXPECT_EQ(selectedTab(), 1);
    EXPECT_EQ(browser->frontWebView(), &pageView(1));
    // Both keys are removed once read, so a later start without a new save reopens nothing.
    EXPECT_TRUE(savedTabs().isNull());
    EXPECT_TRUE(savedIndex().isNull());
}

// The index written to defaults, or none, and the tab index expected to be selected after the
// restore.
struct SavedSelectionCase {
    std::optional<long> saved;
    long selected;
};

class SavedSelectionTest : public BrowserScreen,
                           public ::testing::WithParamInterface<SavedSelectionCase> {};

// An index outside the tabs leaves the last restored tab selected; none at all reads as 0.
TEST_P(SavedSelectionTest, SelectsTheSavedTabWhenThereIsOne) {
    saveTabs({"http://a.test/", "http://b.test/"}, GetParam().saved);
    show();
    EXPECT_EQ(addresses(), (Strings{"http://a.test/", "http://b.test/"}));
    EXPECT_EQ(selectedTab(), GetParam().selected);
    EXPECT_TRUE(savedTabs().isNull());
    EXPECT_TRUE(savedIndex().isNull());
}

// With two tabs, -1 and 9 both fall outside and leave tab 1, the last restored, selected; no
// stored index selects 0. Cases are named by their position.
INSTANTIATE_TEST_SUITE_P(Indexes, SavedSelectionTest,
                         ::testing::Values(SavedSelectionCase{-1, 1}, SavedSelectionCase{9, 1},
                                           SavedSelectionCase{std::nullopt, 0}),
                         [](const auto& info) { return std::to_string(info.index); });

TEST_F(BrowserScreen, TheBackgroundSavesTheAddressesOfTabsThatHaveOne) {
    show();
    openTabs({"http://a.test/", "http://b.test/"});
    // No text gives an empty tab after the selected one, b at 1, so the strip becomes a, b and an
    // empty tab.
    browser->viewStringMode2(std::nullopt);  // an empty tab after the selected one
    browser->browserTabsController()->selectBrowserTabItemAtIndex(1);
    browser->applicationDidEnterBackground(ui::Application::sharedApplication());
    // The empty tab is left out of the list, and index 1 is still b's position.
    EXPECT_EQ(savedTabs(), fnd::Value(fnd::Value::Array{"http://a.test/", "http://b.test/"}));
    EXPECT_EQ(savedIndex(), fnd::Value(1));

    // The selected tab has no address: nothing is selected in the list.
    browser->browserTabsController()->selectBrowserTabItemAtIndex(2);
    browser->applicationDidEnterBackground(ui::Application::sharedApplication());
    // -1 records that the selected tab was not saved.
    EXPECT_EQ(savedIndex(), fnd::Value(-1));
}

TEST_F(BrowserScreen, ClosedTabsDoNotComeBackAtTheNextStart) {
    show();
    openTabs({"http://a.test/", "http://b.test/"});
    browser->applicationDidEnterBackground(ui::Application::sharedApplication());
    ASSERT_FALSE(savedTabs().isNull());
    auto& strip = *browser->browserTabsController();
    // Each close takes the active tab, and the second of run time lets the close finish. The loop
    // ends when a single empty tab remains, because closing the last tab leaves an empty one
    // rather than none.
    while (!addresses().front().empty()) {
        strip.activeTabItem()->closeButtonTapped();
        time.runFor(1);
    }
    ASSERT_EQ(addresses(), Strings{""});
    browser->applicationDidEnterBackground(ui::Application::sharedApplication());
    // With no addressed tab the list key is removed rather than saved empty, and the index is
    // still written, as -1.
    EXPECT_TRUE(savedTabs().isNull());
    EXPECT_EQ(savedIndex(), fnd::Value(-1));
}

TEST_F(BrowserScreen, PageViewsFollowTheStripsTabs) {
    show();
    browser->viewStringMode1("http://a.test/");
    // On a phone a tab opened from a link comes to the front at once, after the selected tab.
    browser->browserTabsController()->makeNewTabAddTabTotheEnd("http://c.test/", true);
    browser->browserTabsController()->selectBrowserTabItemAtIndex(0);
    // viewStringMode2 returns the new tab's index. With a at 0 selected, b goes in at 1 and pushes
    // c to 2.
    EXPECT_EQ(browser->viewStringMode2("http://b.test/"), 1);
    EXPECT_EQ(addresses(), (Strings{"http://a.test/", "http://b.test/", "http://c.test/"}));
    EXPECT_EQ(selectedTab(), 1);
    EXPECT_EQ(browser->frontWebView(), &pageView(1));
    EXPECT_TRUE(pageView(1).visible());
    EXPECT_FALSE(pageView(0).visible());
    // Only the front page view is in the browser's view hierarchy; pages behind it are detached,
    // with no superview.
    EXPECT_EQ(pageView(1).superview(), browser->view());
    EXPECT_EQ(pageView(0).superview(), nullptr);
    // Each page view points at the strip item at its own index, which keeps pages and tabs paired
    // by position.
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(pageView(i).browserTabItem(),
                  browser->browserTabsController()->getBrowserTabItemAtIndex(long(i)));

    // The strip reports a swap of positions 0 and 2, and addresses() then reads c, b, a, so the
    // page views are reordered to match the strip.
    browser->browserTabControllerTabExchangedAtIndexWithTabAtIndex(
        *browser->browserTabsController(), 0, 2);
    EXPECT_EQ(addresses(), (Strings{"http://c.test/", "http://b.test/", "http://a.test/"}));
}

// The bar ends its editing while it leaves the page it lies on; both pages stay whole.
TEST_F(BrowserScreen, ATabBroughtToTheFrontWhileTheAddressIsEditedShowsWithItsBar) {
    show();
    openTabs({"http://a.test/", "http://b.test/"});
    // Both pages finish loading, so the bar has an address to show for each.
    for (std::size_t i = 0; i < 2; ++i)
        finishLoad(pageView(i), i ? "http://b.test/" : "http://a.test/");
    time.runFor(1);
    auto& bar = *browser->navigationBarItem();
    // The address field starts editing, and 0.3 s lets the bar's activation run before the tab
    // switch.
    ASSERT_TRUE(bar.addressTextField()->becomeFirstResponder());
    time.runFor(0.3);

    browser->browserTabsController()->selectBrowserTabItemAtIndex(0);
    time.runFor(1);

    EXPECT_EQ(browser->frontWebView(), &pageView(0));
    EXPECT_FALSE(bar.isAddressBarActiveFlag());
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_TRUE(pageView(i).webview()->isDescendantOfView(&pageView(i))) << i;
    EXPECT_EQ(pageView(0).superview(), browser->view());
    EXPECT_EQ(pageView(1).superview(), nullptr);
    // The bar moves into a view inside page 0. A count of 1 checks that it was placed there only
    // once.
    const auto holder = bar.superview();
    ASSERT_TRUE(holder);
    EXPECT_TRUE(holder->isDescendantOfView(&pageView(0)));
    EXPECT_EQ(std::count(holder->subviews().begin(), holder->subviews().end(),
                         browser->navigationBarItem()),
              1);
}

TEST_F(BrowserScreen, ClosingTheFrontTabReleasesItsPageAndTheIndicatorGoesOffWhenAllAreIdle) {
    show();
    openTabs({"http://a.test/", "http://b.test/"});
    auto& loading = pageView(0);
    // Frames start loading in both tabs, which turns the network activity indicator on.
    engineOf(loading).startFrame();
    auto& closing = engineOf(pageView(1));
    closing.startFrame();
    auto& app = ui::Application::sharedApplication();
    ASSERT_TRUE(app.networkActivityIndicatorVisible());
    browser->browserTabsController()->activeTabItem()->closeButtonTapped();
    // The fake engine does not end loads by itself, so the test marks the closed page idle.
    closing.loading = false;  // the engine ends the closed page's load
    time.runFor(1);
    EXPECT_EQ(addresses(), Strings{"http://a.test/"});
    EXPECT_TRUE(closing.closed);
    EXPECT_EQ(browser->frontWebView(), &pageView(0));
    // The indicator follows every open page, not only the front one, so it stays on while page 0
    // loads.
    EXPECT_TRUE(app.networkActivityIndicatorVisible());  // the first tab still loads
    engineOf(loading).finishFrame();
    // Once the last frame finishes, the indicator is off within two seconds.
    time.runFor(2);
    EXPECT_FALSE(app.networkActivityIndicatorVisible());
}

TEST_F(BrowserScreen, OnAPhoneThePageFillsTheScreenDownToTheToolbarWhichHoldsTheStrip) {
    show();
    time.runFor(0.2);
    const auto bounds = browser->view()->bounds();
    const auto page = front().frame();
    EXPECT_EQ(browser->statusBarHeight(), 20);
    // The page starts below the 20-point status bar. Its height is the view's height minus the
    // 34-point toolbar plus 4, minus 20: a 480-point view gives a page 430 high from y 20, and the
    // toolbar starts at 450.
    EXPECT_EQ(page, (ui::Rect{{0, 20}, {bounds.width(), bounds.height() - 34 + 4 - 20}}));
    const auto toolbar = browser->bottomToolBar()->frame();
    // The toolbar begins exactly at the page's bottom edge and spans the full width.
    EXPECT_EQ(toolbar, (ui::Rect{{0, page.origin.y + page.height()}, {bounds.width(), 34}}));
    EXPECT_FALSE(browser->bottomToolBar()->translucent());
    EXPECT_TRUE(
        browser->browserTabsController()->isDescendantOfView(browser->bottomToolBar().get()));
    EXPECT_EQ(browser->decrementValueForGlobalMusicPlayerView(), 30);
    EXPECT_TRUE(browser->fullScreenControlEnabled());
}

TEST_F(BrowserScreen, BackAndForwardFollowTheFrontPage) {
    show();
    EXPECT_FALSE(browser->backButtonEnabled());
    browser->viewStringMode1("http://b.test/");
    auto& engine = engineOf(front());
    // The fake history has two entries with the current one at index 1 (B), so back is enabled and
    // forward is not.
    engine.history = {{{1, "http://a.test/", "A"}, {2, "http://b.test/", "B"}}, 1};
    finishLoad(front(), "http://b.test/");
    EXPECT_TRUE(browser->backButtonEnabled());
    EXPECT_FALSE(browser->forwardButtonEnabled());
    // Moving the current entry to 0 and reporting progress makes the browser read the history
    // again: back goes off and forward comes on.
    engine.history.currentIndex = 0;
    engine.changeProgress(0.5);
    EXPECT_FALSE(browser->backButtonEnabled());
    EXPECT_TRUE(browser->forwardButtonEnabled());

    // A tap on the toolbar's controls steps the front page.
    const auto& items = browser->bottomToolBar()->items();
    // Item 0 is back and item 1 is forward. A tap reports false while its control is disabled.
    EXPECT_FALSE(items.at(0)->simulateTap());
    EXPECT_TRUE(items.at(1)->simulateTap());
    engine.history.currentIndex = 1;
    engine.changeProgress(0.5);
    EXPECT_TRUE(items.at(0)->simulateTap());
    // The jumps are recorded by each entry's first field: forward went to entry 2, then back to
    // entry 1.
    EXPECT_EQ(engine.historyJumps, (std::vector<int>{2, 1}));
}

TEST_F(BrowserScreen, AMemoryWarningRedrawsTheActivePageAndEmptiesTheOthers) {
    show();
    openTabs({"http://a.test/", "http://b.test/"});
    auto& active = engineOf(pageView(1));
    auto& behind = engineOf(pageView(0));
    browser->didReceiveMemoryWarning();
    // The active page only runs a script that sets the body's background colour and loads no HTML.
    // The page behind is emptied by one HTML load with empty content.
    ASSERT_FALSE(active.scripts.empty());
    EXPECT_NE(active.scripts.back().find("body.style.backgroundColor"), std::string::npos);
    EXPECT_TRUE(active.htmlLoads.empty());
    ASSERT_EQ(behind.htmlLoads.size(), 1u);
    EXPECT_EQ(behind.htmlLoads[0].first, "");
}

// --- Typed text and searches ---

struct TypedCase {
    // Text as it is typed into the browser.
    const char* typed;
    const char* loaded;  // nullptr: searched
};

class TypedTextTest : public BrowserScreen, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(TypedTextTest, LoadsAnAddressOrSearchesTheText) {
    show();
    browser->viewStringMode1(GetParam().typed);
    const auto& loads = engineOf(front()).loads;
    ASSERT_EQ(loads.size(), 1u);
    // When no address is expected, the single load must be the Google search address built from
    // the escaped text.
    if (GetParam().loaded) {
        EXPECT_EQ(front().urlString(), GetParam().loaded);
    } else {
        EXPECT_EQ(loads[0], "http://www.google.com/search?q=" +
                                UtilitiesManager::prepareStringForHTTPQuery(GetParam().typed) +
                                "&ie=UTF-8&oe=UTF-8&hl=en&client=safari");
    }
}

// A bare host or a leading // gets http added in front. Any existing scheme is kept as typed,
// whatever its case and even if unknown, and percent escapes are left alone. Text with a space,
// and about:blank, are searched.
INSTANTIATE_TEST_SUITE_P(Texts, TypedTextTest,
                         ::testing::Values(TypedCase{"example.com", "http://example.com"},
                                           TypedCase{"//example.com/x", "http://example.com/x"},
                                           TypedCase{"FTP://files.test/a", "FTP://files.test/a"},
                                           TypedCase{"weird://x", "weird://x"},
                                           TypedCase{"HTTP://Example.com", "HTTP://Example.com"},
                                           TypedCase{"a%2Eb", "http://a%2Eb"},
                                           TypedCase{"hello world", nullptr},
                                           TypedCase{"about:blank", nullptr}),
                         [](const auto& info) { return std::to_string(info.index); });

// No text, empty text and an empty search all return before any page is created.
TEST_F(BrowserScreen, EmptyTextOpensNothing) {
    show();
    browser->viewStringMode1(std::nullopt);
    browser->viewStringMode1("");
    browser->viewStringMode3("");
    EXPECT_TRUE(engine->pages().empty());
}

TEST_F(BrowserScreen, EachEngineHasItsSearchAddress) {
    // The query is passed in already escaped and is expected to appear unchanged in each address.
    const std::string q = "a%20b";
    struct Case {
        long engine;
        bool tablet;
        std::optional<std::string> address;
    };
    // Google gives the same address on both devices, while Yahoo and Bing have separate tablet and
    // phone forms. Wikipedia needs no tablet form here; engine 4 and -1 have no address.
    const Case cases[] = {
        {0, false, "http://www.google.com/search?q=a%20b&ie=UTF-8&oe=UTF-8&hl=en&client=safari"},
        {0, true, "http://www.google.com/search?q=a%20b&ie=UTF-8&oe=UTF-8&hl=en&client=safari"},
        {1, true, "http://search.yahoo.com/search?fr=ipad&p=a%20b"},
        {1, false, "http://m.yahoo.com/apple/onesearch?p=a%20b&pintl=en"},
        {2, true, "http://www.bing.com/search?q=a%20b&form=APIPA1"},
        {2, false, "http://m.bing.com/search/?q=a%20b&a=results&MID=2500"},
        {3, false, "http://en.wikipedia.org/?search=a%20b"},
        {4, false, std::nullopt},
        {-1, true, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BrowserViewController::webSearchAddress(c.engine, c.tablet, q), c.address)
            << c.engine << (c.tablet ? " tablet" : " phone");
}

TEST_F(BrowserScreen, ASearchUsesTheChosenEngineAndAnUnknownOneLoadsNoAddress) {
    show();
    // Engine 2 on a phone gives the mobile Bing address. Engine 7 has none, yet a load still
    // happens, with an empty address.
    defaults().setIntegerForKey(2, kSearchEngineKey);
    browser->viewStringMode3("a b");
    defaults().setIntegerForKey(7, kSearchEngineKey);
    browser->viewStringMode3("a b");
    EXPECT_EQ(
        engineOf(front()).loads,
        (Strings{"http://m.bing.com/search/?q=" +
                     UtilitiesManager::prepareStringForHTTPQuery("a b") + "&a=results&MID=2500",
                 ""}));
}

TEST_F(BrowserScreen, TheBarsGoSearchAndRefreshOpenPagesAsTyped) {
    show();
    auto& bar = *browser->navigationBarItem();
    // Going from the bar completes the address the same way as typed text, adding http.
    browser->browserNavigationItemGotoUrl(bar, "example.com/a");
    EXPECT_EQ(front().urlString(), "http://example.com/a");
    finishLoad(front(), "http://example.com/a");
    time.runFor(1);
    ASSERT_EQ(bar.fullUrlString(), "http://example.com/a");
    auto& engine = engineOf(front());
    // Refresh stops the current load before loading the bar's full address again.
    const int stops = engine.stopCount;
    bar.addressBarRefreshButtonTapped();
    EXPECT_GT(engine.stopCount, stops);
    EXPECT_EQ(engine.loads.back(), "http://example.com/a");
    // No engine was stored in this test, so the bar's search gets the Google address.
    browser->browserNavigationItemSearchString(bar, "cats");
    EXPECT_EQ(engine.loads.back(),
              "http://www.google.com/search?q=cats&ie=UTF-8&oe=UTF-8&hl=en&client=safari");
}

// --- Other screens ---

TEST_F(BrowserScreen, ASongSearchShowsTheBrowserTabAndSearchesInTheCurrentTab) {
    show();
    // The app's tab 1 is another screen; the notification must bring tab 0, the browser, back to
    // the front.
    tabs->setSelectedIndex(1);
    fnd::NotificationCenter::defaultCenter().postNotificationName(kSearchSongInfoNotification,
                                                                  "Some Song");
    EXPECT_EQ(tabs->selectedIndex(), 0u);
    // The search reuses the current tab instead of opening one; spaces are escaped as %20.
    ASSERT_EQ(browser->webViewsArray().size(), 1u);
    EXPECT_EQ(engineOf(front()).loads,
              Strings{"http://www.google.com/search?q=Some%20Song&ie=UTF-8&oe=UTF-8&hl=en&"
                      "client=safari"});
}

TEST_F(BrowserScreen, AnExternalAddressOpensInANewSelectedTabAndAnInvalidOneIsSearched) {
    show();
    tabs->setSelectedIndex(1);
    auto& center = fnd::NotificationCenter::defaultCenter();
    center.postNotificationName(kOpenExternalURLNotification, "http://help.test/page");
    EXPECT_EQ(tabs->selectedIndex(), 0u);
    // Right after the post, only the startup tab exists. The new tab comes after a short delay,
    // within 0.11 s.
    EXPECT_EQ(browser->webViewsArray().size(), 1u);
    time.runFor(0.11);
    // The empty startup tab stays, and the external page is appended after it and selected.
    EXPECT_EQ(addresses(), (Strings{"", "http://help.test/page"}));
    EXPECT_EQ(selectedTab(), 1);

    // Text that is not an address is searched at once in the front tab, without a new tab or any
    // delay.
    center.postNotificationName(kOpenExternalURLNotification, "not a url");
    EXPECT_EQ(browser->webViewsArray().size(), 2u);
    EXPECT_EQ(engineOf(front()).loads.back(),
              "http://www.google.com/search?q=not%20a%20url&ie=UTF-8&oe=UTF-8&hl=en&client=safari");
}

TEST_F(BrowserScreen, ANewIdentityReopensTheTabsWithIt) {
    show();
    openTabs({"http://a.test/", "http://b.test/", "http://c.test/"});
    browser->browserTabsController()->selectBrowserTabItemAtIndex(1);
    const auto before = engine->pages().size();
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(engineOf(pageView(i)).userAgent, *SettingsManager::getUserAgent(0));
    // The browser is hidden while the identity changes, so the tabs are only reopened when it
    // appears again.
    tabs->setSelectedIndex(1);

    defaults().setIntegerForKey(2, kUserAgentKey);
    fnd::NotificationCenter::defaultCenter().postNotificationName(kUpdateUserAgentNotification);
    // The chosen identity's string is copied into defaults under "UserAgent".
    EXPECT_EQ(defaults().stringForKey("UserAgent"), SettingsManager::getUserAgent(2));
    // Every page view and strip tab is dropped at once; a second later each old page is closed.
    EXPECT_TRUE(browser->webViewsArray().empty());
    EXPECT_EQ(browser->frontWebView(), nullptr);
    EXPECT_TRUE(browser->browserTabsController()->tabsArray().empty());
    time.runFor(1);
    for (std::size_t i = 0; i < before; ++i) EXPECT_TRUE(engine->pages()[i]->closed);

    // Appearing again reopens the same three addresses within 0.6 s, keeps the selection and uses
    // the new identity in every tab.
    tabs->setSelectedIndex(0);
    time.runFor(0.6);
    EXPECT_EQ(addresses(), (Strings{"http://a.test/", "http://b.test/", "http://c.test/"}));
    EXPECT_EQ(selectedTab(), 1);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(engineOf(pageView(i)).userAgent, *SettingsManager::getUserAgent(2));
}

}  // namespace
}  // namespace corvanella
