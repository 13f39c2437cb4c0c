#pragma once
// The application's one window. It turns remote-control events (headphone and lock-screen
// controls) into the "ReceivedRemoteControlEvent" notification, whose object is the event, for
// the audio player. Main thread only.

#include "platform/uikit/Window.h"

namespace corvanella {

class VLWindow : public platform::ui::Window {
  public:
    using Window::Window;

    void remoteControlReceivedWithEvent(const std::shared_ptr<platform::ui::Event>& event) override;
};

}  // namespace corvanella
