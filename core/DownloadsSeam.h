#pragma once
// The shell's calls into the download engine, gathered in one place while the engine is not
// part of the program: the engine (or a test) installs itself as the receiver, and with none
// installed the calls do nothing. Main thread only.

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
        virtual void setDownloadsViewController(
            std::shared_ptr<platform::ui::ViewController> controller) = 0;
        virtual void setTabBarController(
            std::shared_ptr<platform::ui::TabBarController> controller) = 0;
        virtual void refreshDownloadTabBadges() = 0;
        virtual void savePlistsToDisk() = 0;
        virtual void pauseAllActiveDownloads() = 0;
    };

    // Not owned; nullptr removes the receiver.
    static void install(Receiver* receiver);

    static void setDownloadsViewController(
        std::shared_ptr<platform::ui::ViewController> controller);
    static void setTabBarController(std::shared_ptr<platform::ui::TabBarController> controller);
    static void refreshDownloadTabBadges();
    static void savePlistsToDisk();
    static void pauseAllActiveDownloads();
};

}  // namespace corvanella
