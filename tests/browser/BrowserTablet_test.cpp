// The browser screen on a tablet: its layout, tabs opened behind, back and forward at each
// appearance, sheets in the root view and the dialog the screen itself dismisses, and where the
// link menus and the page-action sheet sit.

#include <gtest/gtest.h>

#include "browser/BrowserViewController.h"
#include "core/util/UtilitiesManager.h"
#include "downloads/DownloadItem.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/StretchableImage.h"
#include "platform/uikit/TouchSimulation.h"
#include "platform/webkit/WebView.h"
#include "tests/browser/BrowserScreenKit.h"
#include "tests/support/ChosenDevice.h"
#include "tests/support/HttpTestServer.h"

namespace corvanella {
namespace {

namespace fnd = platform::fnd;
namespace ui = platform::ui;
using Strings = std::vector<std::string>;

using test::TabletDevice;

// TabletDevice is the first base, so it is built before BrowserScreenTest. The constructor checks
// that the utilities agree the device is a tablet, then shows the screen so every test starts with
// the browser up.
class TabletBrowser : private TabletDevice, public test::BrowserScreenTest {
  protected:
    TabletBrowser() {
        EXPECT_TRUE(UtilitiesManager::sharedInstance().is_iPad());
        show();
    }
};

TEST_F(TabletBrowser, TheStripAndTheBarSitAtTheTopAndThePageFillsTheRest) {
    time.runFor(0.2);
    const auto bounds = browser->view()->bounds();
    const auto strip = browser->browserTabsController()->frame();
    const auto bar = browser->navigationBarItem()->frame();
    // The strip starts at 20, the status bar height also checked in the link-menu test, and the
    // bar follows directly under it.
    EXPECT_EQ(strip.origin.y, 20);
    EXPECT_EQ(bar.origin.y, strip.origin.y + strip.height());
    // The page takes the full width and every point from the bar's bottom edge to the bottom of
    // the screen's bounds.
    EXPECT_EQ(front().frame(), (ui::Rect{{0, bar.origin.y + bar.height()},
                                         {bounds.width(), bounds.height() - bar.maxY()}}));
    // The tablet has no bottom toolbar, and no height is taken off for the music player view.
    EXPECT_EQ(browser->bottomToolBar(), nullptr);
    EXPECT_EQ(browser->decrementValueForGlobalMusicPlayerView(), 0);
    EXPECT_TRUE(browser->fullScreenControlEnabled());
}

TEST_F(TabletBrowser, ATabOpenedFromALinkStaysBehindTheSelectedOne) {
    browser->viewStringMode1("http://a.test/");
    // Tab c is appended and selected, then tab a is selected again, so a is in front at index 0
    // with c after it.
    browser->browserTabsController()->makeNewTabAddTabTotheEnd("http://c.test/", true);
    browser->browserTabsController()->selectBrowserTabItemAtIndex(0);
    // The background tab is inserted right after the selected one and its index, 1, is returned; c
    // moves to 2.
    EXPECT_EQ(browser->viewStringMode2("http://b.test/"), 1);
    EXPECT_EQ(addresses(), (Strings{"http://a.test/", "http://b.test/", "http://c.test/"}));
    EXPECT_EQ(selectedTab(), 0);
    EXPECT_EQ(browser->frontWebView(), &pageView(0));
    EXPECT_FALSE(pageView(1).visible());
    // The new page has loaded its link while hidden and kept out of the view hierarchy.
    EXPECT_EQ(pageView(1).superview(), nullptr);
    EXPECT_EQ(engineOf(pageView(1)).loads, Strings{"http://b.test/"});
}

TEST_F(TabletBrowser, EachAppearanceTakesBackAndForwardFromTheFrontPage) {
    browser->viewStringMode1("http://b.test/");
    // Another root tab is selected first, so the history given next is only read when the browser
    // appears again.
    tabs->setSelectedIndex(1);
    // Two entries with the current index 1: one page back, none forward.
    engineOf(front()).history = {{{1, "http://a.test/", "A"}, {2, "http://b.test/", "B"}}, 1};
    EXPECT_FALSE(browser->backButtonEnabled());
    tabs->setSelectedIndex(0);
    EXPECT_TRUE(browser->backButtonEnabled());
    EXPECT_FALSE(browser->forwardButtonEnabled());

    // A tap on Back ends the address edit and steps the front page back.
    browser->navigationBarItem()->makeAddressBarActive(true);
    // The Back control is found among the bar's subviews by its label and fired as a touch-up
    // inside.
    for (const auto& view : browser->navigationBarItem()->subviews())
        if (view->accessibilityLabel() == "Back")
            static_cast<platform::ui::Button&>(*view).sendActionsForControlEvents(
                platform::ui::kControlEventTouchUpInside);
    EXPECT_FALSE(browser->navigationBarItem()->isAddressBarActiveFlag());
    EXPECT_EQ(engineOf(front()).historyJumps, std::vector<int>{1});
}

TEST_F(TabletBrowser, SheetsShowInTheRootViewAndTheScreenDismissesTheDialog) {
    test::HttpTestServer server;
    server.route("/f.zip", test::HttpReply::bytes("zip", "application/zip"));
    browser->viewStringMode1("http://site.test/");
    finishLoad(front(), "http://site.test/");
    followLinkToFile(front(), server.url("/f.zip"));
    const auto sheet = ui::ActionSheet::visibleSheet();
    ASSERT_TRUE(sheet);
    // On the tablet the download sheet is anchored to the root's view, not to the page.
    EXPECT_EQ(sheet->origin()->kind, ui::ActionSheet::Origin::Kind::View);
    EXPECT_EQ(sheet->origin()->view.lock(), root->view());
    sheet->simulateButtonTap(sheet->indexOfButtonWithTitle("Download"));
    const auto navigation =
        std::dynamic_pointer_cast<ui::NavigationController>(root->presentedViewController());
    ASSERT_TRUE(navigation);
    EXPECT_EQ(navigation->modalPresentationStyle(), ui::ModalPresentationStyle::FormSheet);
    auto dialog = std::dynamic_pointer_cast<AddDViewController>(navigation->viewControllers()[0]);
    ASSERT_TRUE(dialog);
    dialog->doneButtonTapped();
    // The dialog's done button leaves the root presenting nothing, with one download queued.
    EXPECT_FALSE(root->presentedViewController());
    ASSERT_EQ(DownloadsManager::sharedManager().downloadItemsArray().size(), 1u);
    const auto item = DownloadsManager::sharedManager().downloadItemsArray()[0];
    // Waits up to 30 for the download to complete before its file is read from the documents
    // directory.
    ASSERT_TRUE(
        time.runUntil([&] { return item->downloadStatus() == DownloadStatus::Completed; }, 30));
    EXPECT_EQ(test::TempHome::readFile(home.documents() / "f.zip"), "zip");
}

TEST_F(TabletBrowser, LinkMenusSitAtTheFingerAndThePageActionsAtTheirButton) {
    browser->viewStringMode1("http://site.test/");
    finishLoad(front(), "http://site.test/");
    // The element under the finger carries both a link and an image URL.
    engineOf(front()).element = fnd::Value(
        fnd::Value::Dictionary{{platform::web::kWebElementLinkURLKey, "http://site.test/a.zip"},
                               {platform::web::kWebElementImageURLKey, "http://site.test/a.png"}});
    ui::simulateLongPress(*front().webview(), {120, 80}, 1.0);
    const auto expectAtTheFinger = [&](const std::shared_ptr<ui::ActionSheet>& sheet) {
        ASSERT_TRUE(sheet);
        ASSERT_EQ(sheet->origin()->kind, ui::ActionSheet::Origin::Kind::Rect);
        EXPECT_EQ(sheet->origin()->view.lock().get(), &front());
        // The anchor is a 1 by 30 rectangle whose origin is the stored press point, in the page's
        // coordinates.
        EXPECT_EQ(sheet->origin()->rect, (ui::Rect{browser->point1(), {1, 30}}));
    };
    expectAtTheFinger(ui::ActionSheet::visibleSheet());
    EXPECT_EQ(browser->point1(), (ui::Point{120, 80}));
    // The second menu, the link or its image, sits where the first one did.
    ui::ActionSheet::visibleSheet()->simulateButtonTap(
        ui::ActionSheet::visibleSheet()->indexOfButtonWithTitle("Copy"));
    time.runFor(0.1);
    // The menu raised by Copy reuses the stored point, so it is anchored like the first.
    expectAtTheFinger(ui::ActionSheet::visibleSheet());
    EXPECT_EQ(ui::ActionSheet::visibleSheet()->buttonTitleAtIndex(0), "Link");
    // Index -1 closes the sheet without choosing a button; with no animation it is gone at once.
    ui::ActionSheet::visibleSheet()->dismissWithClickedButtonIndexAnimated(-1, false);

    // The page actions hang from the action button, below the status bar, in the screen's view.
    std::shared_ptr<ui::View> actions;
    for (const auto& view : browser->navigationBarItem()->subviews())
        if (view->accessibilityLabel() == "Actions") actions = view;
    ASSERT_TRUE(actions);
    // The address edit is made active first to show that opening the page actions ends it.
    browser->navigationBarItem()->makeAddressBarActive(true);
    static_cast<ui::Button&>(*actions).sendActionsForControlEvents(ui::kControlEventTouchUpInside);
    EXPECT_FALSE(browser->navigationBarItem()->isAddressBarActiveFlag());
    const auto sheet = ui::ActionSheet::visibleSheet();
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->origin()->kind, ui::ActionSheet::Origin::Kind::Rect);
    EXPECT_EQ(sheet->origin()->view.lock(), browser->view());
    auto expected = actions->frame();
    expected.origin.y += browser->statusBarHeight();
    // With the status bar at 20, a button frame at y 5 anchors the sheet at y 25.
    EXPECT_EQ(sheet->origin()->rect, expected);
    EXPECT_EQ(browser->statusBarHeight(), 20);
}

TEST_F(TabletBrowser, TheSearchFieldDrawsItsBorderImageStretchedFromTheMiddle) {
    const auto& search = *browser->navigationBarItem()->searchTextField();
    EXPECT_EQ(search.borderStyle(), ui::TextBorderStyle::None);
    const auto* image = dynamic_cast<const ui::StretchableImage*>(search.background().get());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->name(), "UISearchBarBorder.png");
    ASSERT_GT(image->size().width, 1);
    // Caps are half the image's size, truncated: a 31-point wide image gives a left cap of 15, so
    // the middle column is the one stretched.
    EXPECT_EQ(image->leftCapWidth(), static_cast<long>(image->size().width / 2));
    EXPECT_EQ(image->topCapHeight(), static_cast<long>(image->size().height / 2));
    // The address field keeps the tablet's plain look.
    EXPECT_EQ(browser->navigationBarItem()->addressTextField()->background(), nullptr);
}

}  // namespace
}  // namespace corvanella
