#pragma once
// The download engine as the shell drives it through the application's life: the Downloads
// screen, the badges, saving and pausing. The shell installs the engine at start-up; the shell's
// own tests stand in for it, so that the life-cycle steps can be followed one by one. Main
// thread only, but for isDownloadingInProgress (any thread).

#include <memory>

namespace platform::ui {
class TabBarController;
class ViewController;
}  // namespace platform::ui

namespace corvanella {

class DownloadEngine {
  public:
    virtual ~DownloadEngine() = default;
    // The Downloads screen of the main interface; nullptr leaves the tab to a placeholder.
    virtual std::shared_ptr<platform::ui::ViewController> makeDownloadsViewController() {
        return nullptr;
    }
    virtual void setDownloadsViewController(
        std::shared_ptr<platform::ui::ViewController> controller) = 0;
    virtual void setTabBarController(
        std::shared_ptr<platform::ui::TabBarController> controller) = 0;
    virtual void refreshDownloadTabBadges() = 0;
    virtual void savePlistsToDisk() = 0;
    virtual void pauseAllActiveDownloads() = 0;
    virtual bool isDownloadingInProgress() const { return false; }
};

}  // namespace corvanella
