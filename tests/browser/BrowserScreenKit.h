#pragma once
// The browser screen in its place for tests: the browser tab (tag 0) beside a second tab in the
// main tab bar controller, on a root navigation controller in the key window, made as the main
// interface file makes it, on the scripted engine, virtual time and a fresh home.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browser/BrowserViewController.h"
#include "browser/store/BookMarkManager.h"
#include "browser/store/HistoryManager.h"
#include "downloads/DownloadsManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/ActionSheet.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Pasteboard.h"
#include "platform/uikit/TabBarItem.h"
#include "platform/uikit/Window.h"
#include "platform/webkit/ScriptedEngine.h"
#include "shell/VLTabBarController.h"
#include "tests/support/TempHome.h"
#include "tests/support/VirtualTime.h"

namespace corvanella::test {

class BrowserScreenTest : public ::testing::Test {
  protected:
    BrowserScreenTest() {
        platform::fnd::UserDefaults::resetStandardUserDefaults();
        // The stores are made once per process: they start again in this case's home.
        BookMarkManager::sharedManager().resetForTesting();
        HistoryManager::sharedManager().resetForTesting();
        // Settings of an installation that ran before: the schema's defaults are in place.
        defaults().setBoolForKey(false, "kPrivacyKey");
        defaults().setIntegerForKey(0, "kSearchEngineKey");
        browser->setTabBarItem(std::make_shared<platform::ui::TabBarItem>("Browser", "", 0));
        other->setTabBarItem(std::make_shared<platform::ui::TabBarItem>("Downloads", "", 1));
        tabs->setViewControllers({browser, other});
        browser->setRootNavigationController(root);
        browser->awakeFromNib();
    }
    ~BrowserScreenTest() override {
        for (const auto& sheet : platform::ui::ActionSheet::shownSheets())
            sheet->dismissWithClickedButtonIndexAnimated(-1, false);
        while (const auto alert = platform::ui::AlertView::visibleAlert())
            alert->dismissWithClickedButtonIndexAnimated(-1, false);
        if (root->presentedViewController()) root->dismissViewControllerAnimatedCompletion(false);
        window->setRootViewController(nullptr);
        DownloadsManager::sharedManager().removeAllDownloadItems();
        // The browser hands its badge to the manager, which outlives the case.
        DownloadsManager::sharedManager().setBadgeIconView(nullptr);
        platform::ui::Pasteboard::generalPasteboard().setString(std::nullopt);
        platform::ui::Application::sharedApplication().setNetworkActivityIndicatorVisible(false);
        platform::web::WebEngine::shutdownShared();
        platform::fnd::UserDefaults::resetStandardUserDefaults();
    }

    static platform::fnd::UserDefaults& defaults() {
        return platform::fnd::UserDefaults::standardUserDefaults();
    }

    // The application shows its window with the browser tab selected; the first tab opens.
    void show() {
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        time.runFor(0.6);
    }

    // On the real engine: virtual time moves on only while the engine has nothing to say; a
    // minute and a half of real time only stops a hang.
    bool waitFor(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            time.runUntil(done, 0.05);
        }
        return true;
    }

    BrowserWebView& pageView(std::size_t index) { return *browser->webViewsArray().at(index); }
    BrowserWebView& front() { return *browser->frontWebView(); }
    // The engine's side of a page view.
    static platform::web::ScriptedPage& engineOf(BrowserWebView& page) {
        return dynamic_cast<platform::web::ScriptedPage&>(*page.webview()->page());
    }
    // The addresses the page views show, in tab order.
    std::vector<std::string> addresses() const {
        std::vector<std::string> shown;
        for (const auto& page : browser->webViewsArray()) shown.push_back(page->urlString());
        return shown;
    }
    long selectedTab() const { return browser->browserTabsController()->activeTabItemIndex(); }

    // The page view's load as the engine goes through it: allowed, started, shown, ended.
    static void finishLoad(BrowserWebView& page, const std::string& address) {
        auto& engine = engineOf(page);
        engine.navigate(address, platform::web::NavigationType::Other);
        engine.url = address;
        engine.startFrame();
        engine.respond(address, "text/html");
        engine.finishFrame();
    }
    // A link of the page that leads to a file of that type.
    static void followLinkToFile(BrowserWebView& page, const std::string& address,
                                 const std::string& type = "application/zip") {
        auto& engine = engineOf(page);
        engine.navigate(address);
        engine.startFrame();
        engine.respond(address, type);
    }

    TempHome home;
    VirtualTime time;
    std::shared_ptr<platform::web::ScriptedEngine> engine =
        platform::web::ScriptedEngine::install();
    std::shared_ptr<platform::ui::Window> window = std::make_shared<platform::ui::Window>();
    std::shared_ptr<VLTabBarController> tabs = std::make_shared<VLTabBarController>();
    std::shared_ptr<platform::ui::NavigationController> root =
        std::make_shared<platform::ui::NavigationController>(tabs);
    std::shared_ptr<BrowserViewController> browser = std::make_shared<BrowserViewController>();
    std::shared_ptr<platform::ui::ViewController> other =
        std::make_shared<platform::ui::ViewController>();
};

}  // namespace corvanella::test
