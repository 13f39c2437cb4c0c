/*
 * Declares a final DownloadEngine that has no fields. Each override hands its call to the
 * downloads manager, so any number of these objects behave as one.
 */
#pragma once
// The download engine itself behind the shell's calls into it.

#include "core/hooks/DownloadEngine.h"

namespace corvanella {

class DownloadsReceiver final : public DownloadEngine {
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
