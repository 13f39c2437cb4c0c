#include <gtest/gtest.h>

#include "core/names/NotificationNames.h"
#include "core/names/SettingsKeys.h"
#include "core/settings/OPTNAppSettingsViewController.h"
#include "core/settings/OPTNSettingsStore.h"
#include "core/settings/SettingsManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URLConnection.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/HTTPServer.h"
#include "platform/uikit/AlertView.h"
#include "shell/ShellHooks.h"
#include "tests/support/TempHome.h"
#include "tests/support/VirtualTime.h"
#include "tests/support/Worker.h"

namespace corvanella::test {
namespace {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

class SharingTest : public ::testing::Test {
  protected:
    SharingTest() {
        installShellHooks();
        // Loopback and port 0 let the server take any free port, which is read back later with
        // wifiServerListeningPort.
        settings.setWifiServerInterface("127.0.0.1");
        settings.setWifiServerPort(0);
        // The manager's deferred set-up happens one second after creation, so 1.1 s lets it finish
        // before a test chooses a mode.
        time.runFor(1.1);  // the settings service's set-up after its creation
    }
    // The manager is shared across tests, so its server is stopped here; otherwise it would keep
    // running into the next test.
    ~SharingTest() override { settings.stopWifiServer(); }

    // As the settings screen announces a chosen sharing mode.
    void chooseMode(const std::string& mode) {
        // The mode is written to the store before the notification is posted, since the manager
        // may read the stored mode back while it reacts.
        store.setObjectForKey(mode, kFileSharingKey);
        fnd::NotificationCenter::defaultCenter().postNotificationName(
            kAppSettingChangedNotification, kFileSharingKey, {{kFileSharingKey, mode}});
    }
    std::string hint() const { return store.stringForKey(kFileSharingValueKey); }
    // The status of a request to the running server, and one of its headers.
    std::pair<long, std::string> ask(const std::string& method, const std::string& header) {
        std::pair<long, std::string> answer{0, ""};
        const auto url =
            "http://127.0.0.1:" + std::to_string(settings.wifiServerListeningPort()) + "/";
        // answer is captured by reference and read right after, so this relies on runOnWorker
        // waiting for the request to finish.
        runOnWorker([&] {
            fnd::URLRequest request(url);
            request.setHTTPMethod(method);
            fnd::URLResponse response;
            fnd::Error error;
            fnd::URLConnection::sendSynchronousRequest(request, &response, &error);
            answer = {response.statusCode(), response.valueForHTTPHeaderField(header).value_or("")};
        });
        return answer;
    }

    TempHome home;
    VirtualTime time;
    SettingsManager& settings = SettingsManager::sharedManager();
    OPTNSettingsStore store;
};

TEST_F(SharingTest, ChoosingAModeStartsRestartsAndStopsTheServer) {
    chooseMode("1");
    time.runFor(0.01);
    ASSERT_TRUE(settings.isWifiServerRunningFlag());
    EXPECT_EQ(ask("GET", "Content-Type").first, 200);
    // Mode "1" answers an OPTIONS request with no DAV header, which is how it differs from mode
    // "2" below.
    EXPECT_EQ(ask("OPTIONS", "DAV").second, "");
    // The address lookup runs half a second later and leaves a hint behind.
    EXPECT_TRUE(time.runUntil([&] { return !hint().empty(); }, 5));
    // The hint either reports no wifi or starts with the browser sentence, depending on whether
    // the host has a usable interface.
    EXPECT_TRUE(hint() == "<no wifi>" ||
                hint().starts_with("You may connect to this device using a web browser"))
        << hint();

    // Leaving a running mode stops the server and clears the hint at once. The start follows a
    // second later: it is still off at 0.99 s and on at 1.01 s.
    chooseMode("2");
    EXPECT_FALSE(settings.isWifiServerRunningFlag());
    EXPECT_EQ(hint(), "");
    time.runFor(0.99);
    EXPECT_FALSE(settings.isWifiServerRunningFlag());
    time.runFor(0.02);
    ASSERT_TRUE(settings.isWifiServerRunningFlag());
    EXPECT_NE(ask("OPTIONS", "DAV").second, "");

    chooseMode("0");
    time.runFor(0.01);
    EXPECT_FALSE(settings.isWifiServerRunningFlag());
    EXPECT_EQ(hint(), "");
}

TEST_F(SharingTest, ARestartBlocksTheSettingsScreenForOneSecond) {
    const auto screen = std::make_shared<OPTNAppSettingsViewController>();
    settings.setSettingsViewController(screen);
    chooseMode("1");
    time.runFor(0.01);
    ASSERT_TRUE(settings.isWifiServerRunningFlag());
    EXPECT_TRUE(screen->view()->userInteractionEnabled());
    chooseMode("2");
    // While the restart is pending the settings screen ignores touches, and it is enabled again
    // once the server is back.
    EXPECT_FALSE(screen->view()->userInteractionEnabled());
    time.runFor(0.99);
    EXPECT_FALSE(screen->view()->userInteractionEnabled());
    time.runFor(0.02);
    EXPECT_TRUE(screen->view()->userInteractionEnabled());
    // Turning sharing off stops at once and blocks nothing.
    chooseMode("0");
    EXPECT_TRUE(screen->view()->userInteractionEnabled());
    settings.setSettingsViewController(nullptr);
}

// Feeds address dictionaries straight to the manager's lookup callback and reads the hint that
// each one leaves.
TEST_F(SharingTest, TheHintNamesEn0ElseEn1ElseNoWifi) {
    chooseMode("2");
    time.runFor(0.01);
    ASSERT_TRUE(settings.isWifiServerRunningFlag());
    const auto port = std::to_string(settings.wifiServerListeningPort());
    const auto resolved = [&](fnd::Value::Dictionary addresses) {
        settings.localhostAdressesResolvedNotification(
            {kLocalhostAdressesResolvedNotification, fnd::Value(std::move(addresses)), {}});
        return hint();
    };
    // en0 wins over en1 whatever order the keys are given in, and mode "2" words the hint for
    // Finder or Explorer with the listening port.
    EXPECT_EQ(resolved({{"en1", "10.0.0.9"}, {"en0", "10.0.0.5"}}),
              "You may connect to this device using Finder(Mac) or Explorer Window(PC) by "
              "entering:\nhttp://10.0.0.5:" +
                  port);
    // Without en0, en1 is used; the loopback interface is never offered.
    EXPECT_EQ(resolved({{"en1", "10.0.0.9"}, {"lo0", "127.0.0.1"}}),
              "You may connect to this device using Finder(Mac) or Explorer Window(PC) by "
              "entering:\nhttp://10.0.0.9:" +
                  port);
    // Neither en0 nor en1 present, including an empty dictionary, gives "<no wifi>".
    EXPECT_EQ(resolved({{"lo0", "127.0.0.1"}}), "<no wifi>");
    EXPECT_EQ(resolved({}), "<no wifi>");
}

TEST_F(SharingTest, AServerThatCannotStartIsReportedAndSharingGoesOff) {
    // A second server holding a port on the same interface makes the manager's start fail on that
    // port.
    platform::net::HTTPServer squatter;
    squatter.setInterface("127.0.0.1");
    squatter.setPort(0);
    ASSERT_TRUE(squatter.start(nullptr));
    settings.setWifiServerPort(squatter.listeningPort());
    chooseMode("1");
    time.runFor(0.01);
    EXPECT_FALSE(settings.isWifiServerRunningFlag());
    const auto alert = ui::AlertView::visibleAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "Error");
    EXPECT_TRUE(alert->message().starts_with("Error starting HTTP Server: ")) << alert->message();
    alert->simulateButtonTap(0);
    // After the failure is acknowledged the mode is back at "0" and no hint is left.
    EXPECT_EQ(store.stringForKey(kFileSharingKey), "0");
    EXPECT_EQ(hint(), "");
}

TEST_F(SharingTest, AStoredModeIsTurnedOffAfterTheStart) {
    fnd::UserDefaults::standardUserDefaults().setStringForKey("2", kFileSharingKey);
    // Calling the deferred set-up directly shows that it turns a stored mode off instead of
    // starting a server.
    settings.lazySetup();
    EXPECT_EQ(fnd::UserDefaults::standardUserDefaults().stringForKey(kFileSharingKey), "0");
    EXPECT_FALSE(settings.isWifiServerRunningFlag());
}

}  // namespace
}  // namespace corvanella::test
