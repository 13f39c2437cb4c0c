/*
 * Checks the main screen's bounds for the phone and, within a scoped tablet device, in portrait
 * and landscape; that an external screen joins and leaves the screen list with one notification
 * each; and that the device reports its system version and a vendor identifier.
 */
#include "platform/uikit/Screen.h"

#include <gtest/gtest.h>

#include <regex>

#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Device.h"
#include "tests/support/ChosenDevice.h"

namespace platform::ui {
namespace {

TEST(Screen, TheMainScreenFollowsTheIdiomAndTurnsInLandscape) {
    // The application lives as long as the process: the case starts upright and leaves it so.
    auto& application = Application::sharedApplication();
    application.setStatusBarOrientationAnimated(InterfaceOrientation::Portrait, false);
    EXPECT_EQ(Screen::mainScreen().bounds().size, (Size{320, 568}));
    {
        // The tablet device holds only inside this block; in landscape the width and height swap,
        // and the status bar runs 20 points tall along the longer side.
        const corvanella::test::TabletDevice tablet;
        EXPECT_EQ(Screen::mainScreen().bounds().size, (Size{768, 1024}));
        application.setStatusBarOrientationAnimated(InterfaceOrientation::LandscapeRight, false);
        EXPECT_EQ(Screen::mainScreen().bounds().size, (Size{1024, 768}));
        EXPECT_EQ(application.statusBarFrame().size, (Size{1024, 20}));
    }
    application.setStatusBarOrientationAnimated(InterfaceOrientation::Portrait, false);
}

TEST(Screen, ExternalScreensComeAndGoWithNotifications) {
    int connected = 0, disconnected = 0;
    auto& center = fnd::NotificationCenter::defaultCenter();
    std::shared_ptr<Screen> seen;
    // Observers are keyed by the counters' addresses, which removeObserver uses at the end.
    center.addObserver(&connected, kScreenDidConnectNotification, [&](const fnd::Notification& n) {
        ++connected;
        seen = n.object.object<Screen>();
    });
    center.addObserver(&disconnected, kScreenDidDisconnectNotification,
                       [&](const fnd::Notification&) { ++disconnected; });
    const auto tv = Screen::simulateConnectExternalScreen({1920, 1080});
    EXPECT_EQ(seen, tv);
    EXPECT_EQ(Screen::screens().size(), 2u);
    EXPECT_EQ(Screen::screens()[1]->bounds().size, (Size{1920, 1080}));
    Screen::simulateDisconnectExternalScreen(tv);
    // A second disconnect of the same screen posts no notification and changes nothing.
    Screen::simulateDisconnectExternalScreen(tv);
    EXPECT_EQ(disconnected, 1);
    EXPECT_EQ(Screen::screens().size(), 1u);
    center.removeObserver(&connected);
    center.removeObserver(&disconnected);
}

TEST(Device, ReportsVersionNineAndAStableVendorIdentifier) {
    auto& device = Device::currentDevice();
    EXPECT_EQ(device.systemVersion(), "9.0");
    const std::string id = device.identifierForVendor();
    // Upper-case hexadecimal in groups of 8, 4, 4, 4 and 12, and the same value on each call.
    EXPECT_TRUE(std::regex_match(
        id, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}")))
        << id;
    EXPECT_EQ(device.identifierForVendor(), id);
}

}  // namespace
}  // namespace platform::ui
