/*
 * Forwards each static call to the one receiver held in a file-level pointer; until install sets
 * one, or after nullptr is installed, calls do nothing and queries answer nullptr or false.
 */
#include "core/DownloadsSeam.h"

namespace corvanella {

namespace {

// Installing again replaces it; the seam never deletes the receiver.
DownloadsSeam::Receiver* receiver = nullptr;

}  // namespace

void DownloadsSeam::install(Receiver* newReceiver) {
    receiver = newReceiver;
}

std::shared_ptr<platform::ui::ViewController> DownloadsSeam::makeDownloadsViewController() {
    return receiver ? receiver->makeDownloadsViewController() : nullptr;
}

void DownloadsSeam::setDownloadsViewController(
    std::shared_ptr<platform::ui::ViewController> controller) {
    if (receiver) receiver->setDownloadsViewController(std::move(controller));
}

void DownloadsSeam::setTabBarController(
    std::shared_ptr<platform::ui::TabBarController> controller) {
    if (receiver) receiver->setTabBarController(std::move(controller));
}

void DownloadsSeam::refreshDownloadTabBadges() {
    if (receiver) receiver->refreshDownloadTabBadges();
}

void DownloadsSeam::savePlistsToDisk() {
    if (receiver) receiver->savePlistsToDisk();
}

void DownloadsSeam::pauseAllActiveDownloads() {
    if (receiver) receiver->pauseAllActiveDownloads();
}

// Short-circuits, so a missing receiver reads as no download in progress.
bool DownloadsSeam::isDownloadingInProgress() {
    return receiver && receiver->isDownloadingInProgress();
}

}  // namespace corvanella
