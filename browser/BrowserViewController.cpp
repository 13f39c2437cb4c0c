#include "browser/BrowserViewController.h"

#include "platform/uikit/Label.h"

namespace corvanella {

BrowserViewController::BrowserViewController() : ViewController("BrowserViewController") {
    setTitle("Browser");
}

void BrowserViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    addressLabel_ = std::make_shared<platform::ui::Label>(
        platform::ui::Rect{{0, 0}, {view()->bounds().width(), 44}});
    addressLabel_->setAutoresizingMask(platform::ui::kViewAutoresizingFlexibleWidth);
    view()->addSubview(addressLabel_);
}

const std::shared_ptr<platform::ui::Label>& BrowserViewController::addressLabel() {
    view();
    return addressLabel_;
}

void BrowserViewController::viewStringMode1(const std::optional<std::string>& text) {
    if (!text || text->empty()) return;
    addressLabel()->setText(*text);
}

VLTabBarController* BrowserViewController::mainTabBarController() const {
    return dynamic_cast<VLTabBarController*>(tabBarController());
}

bool BrowserViewController::isTabBarHidden() const {
    const auto* tabs = mainTabBarController();
    return tabs && tabs->tabBarHidden();
}

void BrowserViewController::showTabBar(bool show) {
    if (auto* tabs = mainTabBarController()) tabs->hideTabBarAnimated(!show, true);
}

}  // namespace corvanella
