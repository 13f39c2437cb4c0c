#pragma once
// The lyrics over the player's artwork: a text view that reports single and double taps and
// left and right swipes to its touch delegate (the player, which answers the two taps). A
// single tap is reported once a double tap can no longer follow. Main thread only.

#include "platform/uikit/TextView.h"

namespace corvanella {

class VLLyricsView;

class VLLyricsViewTouchDelegate {
  public:
    virtual ~VLLyricsViewTouchDelegate() = default;
    virtual void vlLyricsViewSingleTapped(VLLyricsView&) {}
    virtual void vlLyricsViewDoubleTapped(VLLyricsView&) {}
    virtual void vlLyricsViewLeftSwipeGestureOccured(VLLyricsView&) {}
    virtual void vlLyricsViewRightSwipeGestureOccured(VLLyricsView&) {}
};

class VLLyricsView : public platform::ui::TextView {
  public:
    explicit VLLyricsView(const platform::ui::Rect& frame = {});

    // Not owned.
    VLLyricsViewTouchDelegate* touchDelegate() const { return touchDelegate_; }
    void setTouchDelegate(VLLyricsViewTouchDelegate* delegate) { touchDelegate_ = delegate; }

  private:
    VLLyricsViewTouchDelegate* touchDelegate_ = nullptr;
};

}  // namespace corvanella
