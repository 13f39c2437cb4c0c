/*
 * Forwards each remote-control event to observers as a notification whose object is the event
 * itself.
 */
#include "shell/VLWindow.h"

#include "core/names/NotificationNames.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Event.h"

namespace corvanella {

void VLWindow::remoteControlReceivedWithEvent(const std::shared_ptr<platform::ui::Event>& event) {
    platform::fnd::NotificationCenter::defaultCenter().postNotificationName(
        kReceivedRemoteControlEventNotification, event);
}

}  // namespace corvanella
