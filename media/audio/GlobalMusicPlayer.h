#pragma once
// The mini player bar that floats above the tab bar on every tab while the audio player screen
// is not shown: the song's title, the elapsed time and a progress bar, a play/pause control, a
// control that opens the player and one that collapses the bar to a small button. Collapsed,
// the button shows a three-frame equalizer that turns while music plays.
//
// Its life: made hidden and expanded; 0.1 s later collapsed; 0.6 s after it was made it reads
// "No song selected" (when no song has given it a title yet) and shows itself when the setting
// "kMusicBarKey" is on. From then on a tap on the action control expands it, the close control
// collapses it, and the audio player writes its title, time, progress and play state.
// Visibility is separate from the form: the tab bar controller, the player screen and the
// settings show and hide it.
//
// Main thread only.

#include <memory>

#include "core/hooks/MusicBar.h"
#include "platform/uikit/View.h"

namespace platform::fnd {
class Timer;
}

namespace platform::ui {
class Button;
class Control;
class Image;
class ImageView;
class Label;
}  // namespace platform::ui

namespace corvanella {

class GlobalMusicPlayer;

// The audio player answers the bar's two controls.
class GlobalMusicPlayerDelegate {
  public:
    virtual ~GlobalMusicPlayerDelegate() = default;
    virtual void globalMusicPlayerPlayButtonTapped(GlobalMusicPlayer&, platform::ui::Control&) {}
    virtual void globalMusicPlayerHomeButtonTapped(GlobalMusicPlayer&, platform::ui::Control&) {}
};

class GlobalMusicPlayer : public platform::ui::View, public MusicBar {
  public:
    static constexpr double kBarHeight = 44;
    // Play states; any other value is kept as 0.
    static constexpr int kPlaying = 1;
    static constexpr int kPaused = 2;
    static constexpr int kStopped = 3;

    // As the main interface file makes it.
    static std::shared_ptr<GlobalMusicPlayer> make();
    ~GlobalMusicPlayer() override;

    const std::shared_ptr<platform::ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<platform::ui::Label>& timeLabel() const { return timeLabel_; }
    GlobalMusicPlayerDelegate* delegate() const { return delegate_; }
    void setDelegate(GlobalMusicPlayerDelegate* delegate) { delegate_ = delegate; }

    int playState() const { return playState_; }
    void setPlayingState(int state);
    // The mini player bar setting: hidden, or shown in its playing state (paused when none).
    void setMusicBarShown(bool shown) override;
    float progressValue() const { return progressValue_; }
    void setSongProgress(float progress);
    void setNewFrame(const platform::ui::Rect& frame);
    void resize();
    void showPlayerWithAnimation(bool animated);
    void hidePlayerWithAnimation(bool animated);
    bool isMaximizedFlag() const { return isMaximizedFlag_; }

    // The controls.
    void playButtonTapped(platform::ui::Control& sender);
    void homeButtonTapped(platform::ui::Control& sender);
    void closeButtonTapped(platform::ui::Control& sender);

    // The views, for the screen's layout and for tests.
    const std::shared_ptr<platform::ui::ImageView>& backgroundImageView() const {
        return backgroundImageView_;
    }
    const std::shared_ptr<platform::ui::ImageView>& actionImageView() const {
        return actionImageView_;
    }
    const std::shared_ptr<platform::ui::Button>& actionButton() const { return actionButton_; }
    const std::shared_ptr<platform::ui::Button>& nextButton() const { return nextButton_; }
    const std::shared_ptr<platform::ui::Button>& closeButton() const { return closeButton_; }
    const std::shared_ptr<platform::ui::Button>& homeButton() const { return homeButton_; }
    const std::shared_ptr<platform::ui::View>& progressBackgroundView() const {
        return progressBackgroundView_;
    }
    const std::shared_ptr<platform::ui::View>& progressValueView() const {
        return progressValueView_;
    }
    bool equalizerRunning() const { return animationTimer_ != nullptr; }

    struct PrivateTag {};
    explicit GlobalMusicPlayer(PrivateTag);

  private:
    void initialize();
    void initialize_lazy();
    void startEqualizerAnimation();
    void stopEqualizerAnimation();
    void animateEqualizer();
    void showAnimationWillStart(bool animated);
    void hideAnimationWillStart(bool animated);
    void hideAnimationFinished();

    std::shared_ptr<platform::ui::ImageView> backgroundImageView_;
    std::shared_ptr<platform::ui::ImageView> actionImageView_;
    std::shared_ptr<platform::ui::Button> actionButton_;
    std::shared_ptr<platform::ui::Button> nextButton_;
    std::shared_ptr<platform::ui::Button> closeButton_;
    std::shared_ptr<platform::ui::Label> titleLabel_;
    std::shared_ptr<platform::ui::Label> timeLabel_;
    std::shared_ptr<platform::ui::View> progressBackgroundView_;
    std::shared_ptr<platform::ui::View> progressValueView_;
    // The open-player control over the title.
    std::shared_ptr<platform::ui::Button> homeButton_;
    std::shared_ptr<platform::ui::Image> playImage_, pauseImage_, equalizerImage1_,
        equalizerImage2_, equalizerImage3_;
    std::shared_ptr<platform::fnd::Timer> animationTimer_;
    bool isMaximizedFlag_ = true;
    int playState_ = 0;
    float progressValue_ = 0;
    float progress_x_marker_ = 0;
    GlobalMusicPlayerDelegate* delegate_ = nullptr;
};

}  // namespace corvanella
