/*
 * Forwards each DownloadEngine call to the shared DownloadsManager. The receiver keeps no state of
 * its own, so every call reaches the same manager.
 */
#include "shell/DownloadsReceiver.h"

#include "downloads/DownloadsManager.h"
#include "downloads/DownloadsViewController.h"

namespace corvanella {

// A new controller on each call. The manager does not learn of it until
// setDownloadsViewController() is called.
std::shared_ptr<platform::ui::ViewController> DownloadsReceiver::makeDownloadsViewController() {
    return std::make_shared<DownloadsViewController>();
}

void DownloadsReceiver::setDownloadsViewController(
    std::shared_ptr<platform::ui::ViewController> controller) {
    // The cast yields null for any controller that is not a DownloadsViewController, such as a
    // PlaceholderViewController, and the manager then gets a null controller.
    DownloadsManager::sharedManager().setDownloadsViewController(
        std::dynamic_pointer_cast<DownloadsViewController>(controller));
}

void DownloadsReceiver::setTabBarController(
    std::shared_ptr<platform::ui::TabBarController> controller) {
    DownloadsManager::sharedManager().setTabBarController(std::move(controller));
}

void DownloadsReceiver::refreshDownloadTabBadges() {
    DownloadsManager::sharedManager().refreshDownloadTabBadges();
}

void DownloadsReceiver::savePlistsToDisk() {
    DownloadsManager::sharedManager().savePlistsToDisk();
}

void DownloadsReceiver::pauseAllActiveDownloads() {
    DownloadsManager::sharedManager().pauseAllActiveDownloads();
}

bool DownloadsReceiver::isDownloadingInProgress() const {
    return DownloadsManager::sharedManager().isDownloadingInProgress();
}

}  // namespace corvanella
