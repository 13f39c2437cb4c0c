/*
 * Builds a key window whose root is a navigation controller around a tab bar controller, with the
 * browser as its only tab, then lets the main loop run briefly so the screen comes up. runUntil
 * drives the main run loop until a predicate holds or a time limit passes, 120 seconds unless
 * given. Benchmarks wait on allLoaded through runUntil. Destruction closes any shown action sheets
 * and detaches the window's root.
 */
#pragma once
// The browser screen for the browser's benchmarks: in the application's tab bar, in the key
// window, driven on this thread's main loop with the real engine.

#include <functional>
#include <memory>

#include "browser/BrowserViewController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/ActionSheet.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TabBarController.h"
#include "platform/uikit/TabBarItem.h"
#include "platform/uikit/Window.h"

namespace corvanella::bench {

inline bool runUntil(const std::function<bool()>& done, double seconds = 120) {
    return platform::fnd::RunLoop::main().runUntil(done, seconds);
}

struct Screen {
    std::shared_ptr<platform::ui::Window> window = std::make_shared<platform::ui::Window>();
    std::shared_ptr<platform::ui::TabBarController> tabs =
        std::make_shared<platform::ui::TabBarController>();
    std::shared_ptr<platform::ui::NavigationController> rootNavigation =
        std::make_shared<platform::ui::NavigationController>(tabs);
    std::shared_ptr<BrowserViewController> browser = std::make_shared<BrowserViewController>();

    Screen() {
        browser->setTabBarItem(std::make_shared<platform::ui::TabBarItem>("Browser", "", 0));
        tabs->setViewControllers({browser});
        browser->setRootNavigationController(rootNavigation);
        browser->awakeFromNib();
        window->setRootViewController(rootNavigation);
        window->makeKeyAndVisible();
        // The predicate never holds, so this only runs the loop for 0.6 seconds.
        runUntil([] { return false; }, 0.6);
    }
    ~Screen() {
        // Index -1 dismisses each shown sheet without choosing a button, and without animation.
        for (const auto& sheet : platform::ui::ActionSheet::shownSheets())
            sheet->dismissWithClickedButtonIndexAnimated(-1, false);
        window->setRootViewController(nullptr);
    }
    bool allLoaded() const {
        // A page counts as not loaded while it loads or while its address is still empty; with no
        // web views at all the answer is true.
        for (const auto& page : browser->webViewsArray())
            if (page->loading() || page->urlString().empty()) return false;
        return true;
    }
};

}  // namespace corvanella::bench
