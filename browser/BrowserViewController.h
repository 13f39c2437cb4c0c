#pragma once
// Stands for the browser screen until the browser lands: a screen that shows the text it was
// last asked to open, and the browser's part in the shell (the tab bar it can slide away, the
// mini player bar it would lift). It opens no pages and keeps no tabs. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "core/VLTabBarController.h"
#include "platform/uikit/ViewController.h"

namespace platform::ui {
class Application;
class Label;
}  // namespace platform::ui

namespace corvanella {

class BrowserViewController : public platform::ui::ViewController,
                              public GlobalMusicPlayerViewDecrement {
  public:
    BrowserViewController();

    // Opens the text in the current tab; nothing, or an empty text, is ignored.
    void viewStringMode1(const std::optional<std::string>& text);
    // With no tabs there are no open tabs to save.
    void applicationDidEnterBackground(platform::ui::Application&) {}
    // The tab bar controller's state: the tab bar slid away for full screen.
    bool isTabBarHidden() const;
    void showTabBar(bool show);
    // The height of the bar the browser sits on; it has none yet.
    double decrementValueForGlobalMusicPlayerView() const override { return 0; }

    // The text last asked to open.
    const std::shared_ptr<platform::ui::Label>& addressLabel();

    void viewDidLoad() override;

  private:
    VLTabBarController* mainTabBarController() const;

    std::shared_ptr<platform::ui::Label> addressLabel_;
};

}  // namespace corvanella
