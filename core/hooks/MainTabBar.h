#pragma once
// The application's tab bar controller as the screens below the shell see it: the shell's tab bar
// controller answers this besides the platform's (a screen finds it through its own
// `tabBarController()`). It hides the tab bar for full-screen screens and keeps the floating mini
// player bar above itself. Main thread only.

namespace corvanella {

class MainTabBar {
  public:
    virtual ~MainTabBar() = default;
    virtual bool tabBarHidden() const = 0;
    virtual void hideTabBarAnimated(bool hide, bool animated) = 0;
    // Re-lays out the content for the selected tab and places the mini player bar.
    virtual void selectedIndexChanged() = 0;
    // Puts the mini player bar above the tab bar; `resize` also lays the bar out again.
    virtual void relocateGlobalViewContoller(bool resize) = 0;
};

// A tab's screen that sits on a bar of its own lifts the mini player bar by that bar's height
// while its tab is selected.
class GlobalMusicPlayerViewDecrement {
  public:
    virtual ~GlobalMusicPlayerViewDecrement() = default;
    virtual double decrementValueForGlobalMusicPlayerView() const = 0;
};

}  // namespace corvanella
