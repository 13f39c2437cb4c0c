/*
 * Keeps the main screen and the list of external screens in function-local statics, created on
 * first use and kept for the process. The main screen's bounds follow the device idiom and the
 * status bar orientation on every call. An external screen reports the size it was connected with.
 * Connecting and disconnecting edit the list and post the matching notification.
 */
#include "platform/uikit/Screen.h"

#include <algorithm>

#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Device.h"

namespace platform::ui {

namespace {

std::shared_ptr<Screen>& mainScreenInstance() {
    static auto screen = std::make_shared<Screen>();
    return screen;
}

std::vector<std::shared_ptr<Screen>>& externalScreens() {
    static std::vector<std::shared_ptr<Screen>> screens;
    return screens;
}

}  // namespace

Screen& Screen::mainScreen() {
    return *mainScreenInstance();
}

std::vector<std::shared_ptr<Screen>> Screen::screens() {
    std::vector<std::shared_ptr<Screen>> all{mainScreenInstance()};
    const auto& external = externalScreens();
    all.insert(all.end(), external.begin(), external.end());
    return all;
}

Rect Screen::bounds() const {
    // External screens ignore orientation and return their stored size as is.
    if (external_) return {{0, 0}, *external_};
    const bool tablet = Device::currentDevice().userInterfaceIdiom() == UserInterfaceIdiom::Tablet;
    const Size portrait = tablet ? Size{768, 1024} : Size{320, 568};
    // In landscape the portrait size is swapped: a tablet reports 1024 × 768.
    if (isLandscape(Application::sharedApplication().statusBarOrientation()))
        return {{0, 0}, {portrait.height, portrait.width}};
    return {{0, 0}, portrait};
}

std::shared_ptr<Screen> Screen::simulateConnectExternalScreen(Size size) {
    auto screen = std::make_shared<Screen>(size);
    externalScreens().push_back(screen);
    fnd::NotificationCenter::defaultCenter().postNotificationName(kScreenDidConnectNotification,
                                                                  screen);
    return screen;
}

void Screen::simulateDisconnectExternalScreen(const std::shared_ptr<Screen>& screen) {
    auto& external = externalScreens();
    const auto it = std::find(external.begin(), external.end(), screen);
    // A screen not in the list, such as the main screen or one already removed, is ignored and
    // posts nothing.
    if (it == external.end()) return;
    external.erase(it);
    fnd::NotificationCenter::defaultCenter().postNotificationName(kScreenDidDisconnectNotification,
                                                                  screen);
}

}  // namespace platform::ui
