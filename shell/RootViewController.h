#pragma once
// The root of the window's navigation stack: a screen that is never seen itself. The main tab
// bar controller is pushed above it at launch, and the application's own video player above
// that, so the player covers the whole window. It serves as the delegate of both players: it
// shows the audio player in the Files tab when asked and reveals the files the player saves.
// Main thread only.

#include <memory>
#include <string>

#include "media/audio/AudioPlayerViewController.h"
#include "media/video/VLCRMoviePlayerController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/ViewController.h"

namespace platform::ui {
class Application;
}

namespace corvanella {

class BrowserViewController;
class FileItem;
class VLTabBarController;

class RootViewController : public platform::ui::ViewController,
                           public AudioPlayerViewControllerDelegate,
                           public CustomMoviePlayerControllerDelegate {
  public:
    ~RootViewController() override;

    // Connected by the main interface file.
    const std::shared_ptr<BrowserViewController>& browserViewController() const {
        return browserViewController_;
    }
    void setBrowserViewController(std::shared_ptr<BrowserViewController> controller) {
        browserViewController_ = std::move(controller);
    }
    const std::shared_ptr<platform::ui::ViewController>& filesViewController() const {
        return filesViewController_;
    }
    void setFilesViewController(std::shared_ptr<platform::ui::ViewController> controller) {
        filesViewController_ = std::move(controller);
    }
    const std::shared_ptr<AudioPlayerViewController>& audioPlayerViewController() const {
        return audioPlayerViewController_;
    }
    void setAudioPlayerViewController(std::shared_ptr<AudioPlayerViewController> controller) {
        audioPlayerViewController_ = std::move(controller);
    }
    const std::shared_ptr<VLTabBarController>& tabBarController() const {
        return tabBarController_;
    }
    void setTabBarController(std::shared_ptr<VLTabBarController> controller) {
        tabBarController_ = std::move(controller);
    }
    // From the push of the video player until it reports that it finished or failed.
    bool playingMovie() const { return playingMovie_; }

    void awakeFromNib() override;
    void viewWillAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation) const override {
        return true;
    }
    void applicationWillResignActive(platform::ui::Application& application);

    void playMovieAfterDelay(const platform::fnd::Notification& notification);
    void closeMoviePlayer(const platform::fnd::Notification& notification);
    void revealInFilesTabAfterDelay(const std::shared_ptr<FileItem>& item);

    void customMoviePlayerControllerFinishedPlayingMovie(
        VLCRMoviePlayerController& player) override;
    void customMoviePlayerControllerPlayingMovieFailed(VLCRMoviePlayerController& player) override;
    void audioPlayerViewControllerHasToShow(AudioPlayerViewController& player) override;
    void audioPlayerViewControllerHasToRevealFile(AudioPlayerViewController& player,
                                                  const std::string& path) override;

  private:
    // The video player on top of the root stack, while one is showing there.
    VLCRMoviePlayerController* visibleMoviePlayer() const;
    void closeMovie(VLCRMoviePlayerController& player);

    std::shared_ptr<BrowserViewController> browserViewController_;
    std::shared_ptr<platform::ui::ViewController> filesViewController_;
    std::shared_ptr<AudioPlayerViewController> audioPlayerViewController_;
    std::shared_ptr<VLTabBarController> tabBarController_;
    bool playingMovie_ = false;
};

}  // namespace corvanella
