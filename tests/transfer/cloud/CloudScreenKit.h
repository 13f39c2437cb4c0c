#pragma once
// What the cloud screens' tests share: one home for the whole program (the file store fixes
// its folders on first use), emptied between cases; virtual time; the cloud stand-in, to which
// the client points once the first account list has registered the application's settings;
// and a window whose tab bar holds one navigation controller.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/settings/SettingsManager.h"
#include "platform/cloud/CloudFileManager.h"
#include "platform/cloud/CloudOperation.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/ActionSheet.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/CustomAlertView.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TabBarController.h"
#include "platform/uikit/Window.h"
#include "tests/support/CloudTestKit.h"
#include "tests/support/TempHome.h"
#include "tests/support/VirtualTime.h"
#include "transfer/cloud/CloudServiceRegistration.h"
#include "transfer/cloud/TQFileServiceSessionListController.h"

namespace corvanella::test {

class CloudScreenTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { home = new TempHome(); }
    static void TearDownTestSuite() {
        delete home;
        home = nullptr;
    }

    CloudScreenTest() {
        namespace fs = std::filesystem;
        for (const auto& entry : fs::directory_iterator(home->documents()))
            fs::remove_all(entry.path());
        fs::remove(home->path() / "Library" / "Credentials.plist");
        SettingsManager::sharedManager().setWiFiMode(0);
        std::make_shared<TQFileServiceSessionListController>()->setup();
        pointCloudServicesAt(server);
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
    }
    ~CloudScreenTest() override {
        for (const auto& operation :
             platform::services::CloudFileManager::sharedManager().operations())
            operation->cancel();
        for (const auto& alert : platform::ui::AlertView::shownAlerts())
            alert->dismissWithClickedButtonIndexAnimated(-1, false);
        for (const auto& sheet : platform::ui::ActionSheet::shownSheets())
            sheet->dismissWithClickedButtonIndexAnimated(-1, false);
        for (const auto& dialog : platform::ui::CustomAlertView::shownDialogs()) dialog->close();
        for (const auto& key : cloudDefaultsKeys())
            platform::fnd::UserDefaults::standardUserDefaults().removeObjectForKey(key);
        window->setRootViewController(nullptr);
        time.runFor(1);
    }

    // The settings a user writes for both services (each login reads them), pointing at the
    // stand-in.
    void writeCloudDefaults() {
        auto& defaults = platform::fnd::UserDefaults::standardUserDefaults();
        const auto keys = cloudDefaultsKeys();
        auto key = keys.begin();
        for (const auto service : {CloudTestService::Dropbox, CloudTestService::Drive}) {
            const auto settings = cloudSettingsFor(server, service);
            for (const auto* value : {&settings.clientId, &settings.authorizeURL,
                                      &settings.tokenURL, &settings.apiURL, &settings.contentURL})
                defaults.setObjectForKey(*value, *key++);
        }
        defaults.setObjectForKey(server.caFile(), *key);
    }
    // In the order writeCloudDefaults fills them.
    static std::vector<std::string> cloudDefaultsKeys() {
        std::vector<std::string> keys;
        for (const char* prefix : {"kDropbox", "kGoogleDrive"})
            for (const char* name :
                 {"ClientIdKey", "AuthorizeURLKey", "TokenURLKey", "APIURLKey", "ContentURLKey"})
                keys.push_back(std::string(prefix) + name);
        keys.emplace_back(kCloudCAFileKey);
        return keys;
    }

    // `root` at the bottom of the navigation controller in the tab bar, on screen.
    void showInTabBar(std::shared_ptr<platform::ui::ViewController> root) {
        navigation->setViewControllers({std::move(root)});
        tabs->setViewControllers({navigation});
        time.runFor(1);
    }
    // A file in the Dropbox account at `path` (folders made on the way).
    void dropboxFile(const std::string& path, const std::string& bytes = "x") {
        const auto file = server.dropboxRoot() / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
    bool runUntil(const std::function<bool()>& done, double limit = 30) {
        return time.runUntil(done, limit);
    }

    static TempHome* home;
    VirtualTime time;
    CloudTestServer server;
    std::shared_ptr<platform::ui::Window> window = std::make_shared<platform::ui::Window>();
    std::shared_ptr<platform::ui::TabBarController> tabs =
        std::make_shared<platform::ui::TabBarController>();
    std::shared_ptr<platform::ui::NavigationController> navigation =
        std::make_shared<platform::ui::NavigationController>();
};

inline TempHome* CloudScreenTest::home = nullptr;

}  // namespace corvanella::test
