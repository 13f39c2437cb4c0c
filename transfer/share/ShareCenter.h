#pragma once
// The sharing kit's central object: the senders offered first for each share type (the user's
// favourites, kept in the user defaults), the controller the senders present their forms
// from, and the log-out of every service. Main thread only.

#include <string>
#include <vector>

namespace platform::ui {
class ViewController;
}

namespace corvanella {

class ShareCenter {
  public:
    // The user defaults key of the senders left out everywhere.
    static constexpr const char* kExcludedSharersKey = "ShareExcludedSharers";

    static ShareCenter& sharedCenter();

    // The sender names to offer first for `shareType`, from the stored list (made from the
    // configuration's defaults when there is none), without unknown or excluded senders; a
    // list that loses names is stored again.
    static std::vector<std::string> favoriteSharersForType(int shareType);

    // The controller the kit presents its forms from (not owned).
    platform::ui::ViewController* rootViewController() const { return rootViewController_; }
    void setRootViewController(platform::ui::ViewController* controller) {
        rootViewController_ = controller;
    }
    // Forgets the login of every service.
    void logoutOfAllServices();

  private:
    ShareCenter() = default;
    platform::ui::ViewController* rootViewController_ = nullptr;
};

}  // namespace corvanella
