#pragma once
// The screens' place in the application for tests: the Downloads screen at the root of a
// navigation controller in a tab bar controller (tab tag 1), in the key window, handed to the
// download manager as the shell hands it over.

#include <memory>

#include "downloads/DownloadsManager.h"
#include "downloads/DownloadsViewController.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TabBarController.h"
#include "platform/uikit/TabBarItem.h"
#include "platform/uikit/Window.h"

namespace corvanella::test {

struct DownloadsShell {
    std::shared_ptr<platform::ui::Window> window = std::make_shared<platform::ui::Window>();
    std::shared_ptr<platform::ui::TabBarController> tabs =
        std::make_shared<platform::ui::TabBarController>();
    std::shared_ptr<DownloadsViewController> screen = std::make_shared<DownloadsViewController>();
    std::shared_ptr<platform::ui::NavigationController> navigation =
        std::make_shared<platform::ui::NavigationController>(screen);

    DownloadsShell() {
        navigation->setTabBarItem(
            std::make_shared<platform::ui::TabBarItem>("Downloads", "downloads", 1));
        tabs->setViewControllers({navigation});
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
        DownloadsManager::sharedManager().setDownloadsViewController(screen);
        DownloadsManager::sharedManager().setTabBarController(tabs);
    }
    ~DownloadsShell() {
        DownloadsManager::sharedManager().setDownloadsViewController(nullptr);
        DownloadsManager::sharedManager().setTabBarController(nullptr);
        window->setRootViewController(nullptr);
    }
};

}  // namespace corvanella::test
