#pragma once
// The shell's calls into the download engine, gathered in one place so that the core stays
// below the engine: the program installs the engine as the receiver before the main interface
// file is loaded (a test may install a recorder); with none installed the calls do nothing.
// Main thread only.

#include <memory>

namespace platform::ui {
class TabBarController;
class ViewController;
}  // namespace platform::ui

namespace corvanella {

class DownloadsSeam {
  public:
    // The download manager's side.
    class Receiver {
      public:
        virtual ~Receiver() = default;
        // The Downloads screen of the main interface.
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
        // Any thread (the flag is atomic).
        virtual bool isDownloadingInProgress() const { return false; }
    };

    // Not owned; nullptr removes the receiver.
    static void install(Receiver* receiver);

    // The engine's Downloads screen, or nullptr when no engine is installed.
    static std::shared_ptr<platform::ui::ViewController> makeDownloadsViewController();

    static void setDownloadsViewController(
        std::shared_ptr<platform::ui::ViewController> controller);
    static void setTabBarController(std::shared_ptr<platform::ui::TabBarController> controller);
    static void refreshDownloadTabBadges();
    static void savePlistsToDisk();
    static void pauseAllActiveDownloads();
    // Whether a download is transferring; NO while no engine is installed.
    static bool isDownloadingInProgress();
};

}  // namespace corvanella
