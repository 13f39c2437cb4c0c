#pragma once
// The main tab bar controller. Beyond the platform's tab bar controller it lays out its content
// area itself while the tab bar slides out of view for full-screen screens, keeps the floating
// mini player bar just above the tab bar (at the lower edge while the bar is away), and applies
// the orientation lock. Its tabs are addressed by their item's tag: 0 browser, 1 downloads,
// 2 files, 6 settings. Main thread only.

#include <memory>

#include "core/hooks/MainTabBar.h"
#include "core/util/ControllerAdditions.h"
#include "platform/uikit/Geometry.h"
#include "platform/uikit/TabBarController.h"

namespace corvanella {

class AudioPlayerViewController;

class VLTabBarController : public platform::ui::TabBarController,
                           public FullScreenViewControllerHost,
                           public MainTabBar {
  public:
    // Seconds the tab bar takes to slide.
    static constexpr double kTabBarSlideDuration = 0.25;

    const std::shared_ptr<AudioPlayerViewController>& audioPlayerViewController() const {
        return audioPlayerViewController_;
    }
    void setAudioPlayerViewController(std::shared_ptr<AudioPlayerViewController> controller) {
        audioPlayerViewController_ = std::move(controller);
    }
    const std::shared_ptr<platform::ui::View>& viewsContainer() const { return viewsContainer_; }
    void setViewsContainer(std::shared_ptr<platform::ui::View> view) {
        viewsContainer_ = std::move(view);
    }
    const platform::ui::Rect& desiredFrame() const { return desiredFrame_; }
    bool tabBarHidden() const override { return tabBarHidden_; }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void viewWillAppear(bool animated) override;
    // Answers by the orientation lock, and re-places the mini player bar 0.1 s later.
    bool shouldAutorotateToInterfaceOrientation(
        platform::ui::InterfaceOrientation orientation) const override;
    void shouldAutorotateToInterfaceOrientationAfterDelay();

    // Re-lays out the content (when a layout is pending) and the mini player bar.
    void selectedIndexChanged() override;
    void hideTabBarAnimated(bool hide, bool animated) override;
    // Puts the mini player bar above the tab bar; `resize` also lays the bar out again.
    void relocateGlobalViewContoller(bool resize) override;
    // Nothing to prepare in this layout; answering it makes a full-screen push wait 0.1 s.
    void willShowFullScreenViewController() override {}

  private:
    void layOutContainer();

    std::shared_ptr<AudioPlayerViewController> audioPlayerViewController_;
    std::shared_ptr<platform::ui::View> viewsContainer_;
    platform::ui::Rect desiredFrame_;
    bool tabBarHidden_ = false;
    bool containerLayoutPending_ = false;
};

}  // namespace corvanella
