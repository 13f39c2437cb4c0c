#pragma once
// The sharing kit as the settings and the file screens use it: its configuration, its logins,
// the tell-a-friend sheet and the share sheet of a file. Main thread only.

#include <string>

#include "platform/foundation/Value.h"

namespace platform::ui {
class NavigationController;
class ViewController;
}  // namespace platform::ui

namespace corvanella {

// A recommendation of the application: the message, the store link, a title and the body the
// mail sender uses.
struct TellAFriendMessage {
    std::string text;
    std::string url;
    std::string title;
    std::string htmlBody;
};

// A file as the share sheet hands it to a sender.
struct SharedFile {
    platform::fnd::Value::Data data;
    std::string fileName;
    std::string mimeType;
    std::string title;
};

class SharingKit {
  public:
    virtual ~SharingKit() = default;
    // Installs the program's sharing configuration once per process.
    virtual void initSelf() = 0;
    virtual void logoutOfAllServices() = 0;
    // Shows the share sheet from the navigation's tab bar, else its toolbar.
    virtual void showTellAFriendSheet(TellAFriendMessage message,
                                      platform::ui::NavigationController* navigation) = 0;
    // Shows the share sheet of a file in the screen's view; senders are presented from the
    // screen's navigation controller.
    virtual void showFileShareSheet(SharedFile file, platform::ui::ViewController& screen) = 0;
};

}  // namespace corvanella
