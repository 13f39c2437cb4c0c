#pragma once
// Connects the shell's calls into the download engine to the engine itself.

#include "core/DownloadsSeam.h"

namespace corvanella {

class DownloadsReceiver final : public DownloadsSeam::Receiver {
  public:
    std::shared_ptr<platform::ui::ViewController> makeDownloadsViewController() override;
    void setDownloadsViewController(
        std::shared_ptr<platform::ui::ViewController> controller) override;
    void setTabBarController(std::shared_ptr<platform::ui::TabBarController> controller) override;
    void refreshDownloadTabBadges() override;
    void savePlistsToDisk() override;
    void pauseAllActiveDownloads() override;
    bool isDownloadingInProgress() const override;
};

}  // namespace corvanella
