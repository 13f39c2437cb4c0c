#pragma once
// The cloud client's web login screen: while a login waits for the service to send the
// browser back, it shows the address to open in a web browser, and a Cancel button that ends
// the login. Presented inside a navigation controller. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "platform/uikit/ViewController.h"

namespace platform::ui {
class Label;
}

namespace platform::services {

class CloudWebLoginViewController : public ui::ViewController {
  public:
    CloudWebLoginViewController(std::string serviceName, std::string loginAddress,
                                std::function<void()> cancelled);

    const std::string& loginAddress() const { return loginAddress_; }
    const std::shared_ptr<ui::Label>& addressLabel() const { return addressLabel_; }

    void viewDidLoad() override;

  private:
    std::string serviceName_;
    std::string loginAddress_;
    std::function<void()> cancelled_;
    std::shared_ptr<ui::Label> addressLabel_;
};

}  // namespace platform::services
