#pragma once
// Stands in for the platform's screen. The main screen is 320 × 568 points on a phone and
// 768 × 1024 on a tablet, in portrait; with the interface in landscape its bounds turn (width
// and height swap), as on the platform. External displays (TV-out) can be connected and
// disconnected by tests and the console, which posts the connect and disconnect notifications
// with the screen as the object.

#include <memory>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/uikit/Geometry.h"

namespace platform::ui {

inline constexpr const char* kScreenDidConnectNotification = "ScreenDidConnectNotification";
inline constexpr const char* kScreenDidDisconnectNotification = "ScreenDidDisconnectNotification";

class Screen : public fnd::Object {
  public:
    static Screen& mainScreen();
    // The main screen first, then the connected external ones.
    static std::vector<std::shared_ptr<Screen>> screens();

    Rect bounds() const;
    double scale() const { return external_ ? 1 : 2; }

    static std::shared_ptr<Screen> simulateConnectExternalScreen(Size size);
    static void simulateDisconnectExternalScreen(const std::shared_ptr<Screen>& screen);

    explicit Screen(std::optional<Size> externalSize = std::nullopt) : external_(externalSize) {}

  private:
    std::optional<Size> external_;
};

}  // namespace platform::ui
