#pragma once
// The sharing kit as the settings use it: its configuration, its logins and the tell-a-friend
// sheet. Main thread only.

#include <string>

namespace platform::ui {
class NavigationController;
}

namespace corvanella {

// A recommendation of the application: the message, the store link, a title and the body the
// mail sender uses.
struct TellAFriendMessage {
    std::string text;
    std::string url;
    std::string title;
    std::string htmlBody;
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
};

}  // namespace corvanella
