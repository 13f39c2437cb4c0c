#pragma once
// Stands in for the platform's movie player screen: presented for one movie file, it starts
// playing when it appears if asked to, and closes with its Done button. It shows the file's name
// and the Done button; it keeps the file and the playing state and decodes nothing. Main thread
// only.

#include <string>

#include "platform/uikit/ViewController.h"

namespace platform::media {

class MoviePlayerViewController : public ui::ViewController {
  public:
    explicit MoviePlayerViewController(std::string contentPath);

    const std::string& contentPath() const { return contentPath_; }
    bool shouldAutoplay() const { return shouldAutoplay_; }
    void setShouldAutoplay(bool autoplay) { shouldAutoplay_ = autoplay; }
    bool playing() const { return playing_; }

    void loadView() override;
    void viewDidAppear(bool animated) override;
    // The Done button: playing stops and the player is dismissed.
    bool simulateDoneButtonTap();

  private:
    std::string contentPath_;
    bool shouldAutoplay_ = true;
    bool playing_ = false;
};

}  // namespace platform::media
