/*
 * Keeps the receiver and the two players in one heap object, so they stay reachable to the end of
 * the process; the player setters and getters work with or without a receiver, while the
 * Files-screen calls reach only an installed one.
 */
#include "core/FileManagerSeam.h"

namespace corvanella {

namespace {

struct Held {
    FileManagerSeam::Receiver* receiver = nullptr;
    std::shared_ptr<GlobalMusicPlayer> globalMusicPlayer;
    std::shared_ptr<AudioPlayerViewController> audioPlayerViewController;
};

// Kept to the end of the process, as the job manager is.
Held& held() {
    // Allocated once on first use and never deleted, so no destructor runs for the held players at
    // exit.
    static Held* const instance = new Held();
    return *instance;
}

}  // namespace

void FileManagerSeam::install(Receiver* receiver) {
    held().receiver = receiver;
}

void FileManagerSeam::setGlobalMusicPlayer(std::shared_ptr<GlobalMusicPlayer> player) {
    held().globalMusicPlayer = std::move(player);
}

std::shared_ptr<GlobalMusicPlayer> FileManagerSeam::globalMusicPlayer() {
    return held().globalMusicPlayer;
}

void FileManagerSeam::setAudioPlayerViewController(
    std::shared_ptr<AudioPlayerViewController> player) {
    held().audioPlayerViewController = std::move(player);
}

std::shared_ptr<AudioPlayerViewController> FileManagerSeam::audioPlayerViewController() {
    return held().audioPlayerViewController;
}

void FileManagerSeam::setFilesScreenAudioPlayerViewController(
    std::shared_ptr<AudioPlayerViewController> player) {
    // Goes to the receiver, not to the held player above; without a receiver the controller passed
    // in is dropped.
    if (auto* receiver = held().receiver) receiver->setAudioPlayerViewController(std::move(player));
}

void FileManagerSeam::revealItemShouldPopOut(std::shared_ptr<FileItem> item, bool popOut) {
    if (auto* receiver = held().receiver) receiver->revealItemShouldPopOut(std::move(item), popOut);
}

void FileManagerSeam::executeFileAtURL(const platform::fnd::URL& url) {
    if (auto* receiver = held().receiver) receiver->executeFileAtURL(url);
}

}  // namespace corvanella
