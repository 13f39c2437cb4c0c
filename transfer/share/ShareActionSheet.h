#pragma once
// Stands for the sharing kit's share sheet until the sharing subsystem lands: a sheet made for
// one item, shown from a tab bar or a toolbar, that offers no service yet (only its cancel
// button). It also installs the program's sharing configuration, and the kit's central object
// logs out of every service (no service keeps a login here yet). Main thread only.

#include <memory>

#include "platform/uikit/ActionSheet.h"
#include "transfer/share/ShareItem.h"

namespace platform::ui {
class ViewController;
}

namespace corvanella {

class ShareActionSheet : public platform::ui::ActionSheet {
  public:
    explicit ShareActionSheet(ShareItem item);

    // Installs the configuration once per process; later calls do nothing.
    static void initSelf();

    const ShareItem& item() const { return item_; }

  private:
    ShareItem item_;
};

class ShareCenter {
  public:
    static ShareCenter& sharedCenter();

    // The controller the kit presents its forms from (not owned).
    platform::ui::ViewController* rootViewController() const { return rootViewController_; }
    void setRootViewController(platform::ui::ViewController* controller) {
        rootViewController_ = controller;
    }
    // Forgets the login of every service.
    void logoutOfAllServices() {}

  private:
    ShareCenter() = default;
    platform::ui::ViewController* rootViewController_ = nullptr;
};

}  // namespace corvanella
