#pragma once
// Stands in for the platform's scroll view: a window onto content larger than itself. The
// content offset is the bounds' origin, so subviews move with it. A programmatic offset is
// taken as given; a finger's drag stops at the content's edges (with the insets). Animated
// scrolls take their final offset at once and report the end of the animation
// kScrollAnimationDuration later on the run loop's clock.

#include "platform/uikit/View.h"

namespace platform::ui {

class ScrollView;

constexpr double kScrollAnimationDuration = 0.3;

class ScrollViewDelegate {
  public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView&) {}
    virtual void scrollViewWillBeginDragging(ScrollView&) {}
    virtual void scrollViewDidEndDraggingWillDecelerate(ScrollView&, bool) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
};

class ScrollView : public View {
  public:
    explicit ScrollView(const Rect& frame = {});

    Point contentOffset() const { return bounds().origin; }
    void setContentOffset(Point offset) { setContentOffsetAnimated(offset, false); }
    void setContentOffsetAnimated(Point offset, bool animated);
    Size contentSize() const { return contentSize_; }
    void setContentSize(Size size) { contentSize_ = size; }
    const EdgeInsets& contentInset() const { return contentInset_; }
    void setContentInset(const EdgeInsets& inset) { contentInset_ = inset; }
    // How far in from the edges the indicators run (what lies over the content there).
    const EdgeInsets& scrollIndicatorInsets() const { return scrollIndicatorInsets_; }
    void setScrollIndicatorInsets(const EdgeInsets& insets) { scrollIndicatorInsets_ = insets; }
    bool scrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
    bool scrollsToTop() const { return scrollsToTop_; }
    void setScrollsToTop(bool v) { scrollsToTop_ = v; }
    bool pagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool v) { pagingEnabled_ = v; }
    bool bounces() const { return bounces_; }
    void setBounces(bool v) { bounces_ = v; }
    bool showsHorizontalScrollIndicator() const { return showsHorizontalScrollIndicator_; }
    void setShowsHorizontalScrollIndicator(bool v) { showsHorizontalScrollIndicator_ = v; }
    bool showsVerticalScrollIndicator() const { return showsVerticalScrollIndicator_; }
    void setShowsVerticalScrollIndicator(bool v) { showsVerticalScrollIndicator_ = v; }

    ScrollViewDelegate* delegate() const { return delegate_; }
    void setDelegate(ScrollViewDelegate* delegate) { delegate_ = delegate; }

    // The indicators show for a moment, telling that there is more to scroll; counted, since
    // nothing is drawn.
    void flashScrollIndicators() { ++scrollIndicatorFlashes_; }
    int scrollIndicatorFlashes() const { return scrollIndicatorFlashes_; }

    // The largest offset a drag reaches on each axis.
    Point maximumContentOffset() const;
    // A finger drags the content to `offset` (kept inside the content) and lifts without
    // momentum; nothing happens while scrolling is off.
    bool simulateDragToContentOffset(Point offset);

  protected:
    // Subclasses follow the offset (a table shows other rows).
    virtual void contentOffsetChanged() {}

  private:
    Size contentSize_;
    EdgeInsets contentInset_;
    EdgeInsets scrollIndicatorInsets_;
    bool scrollEnabled_ = true;
    bool scrollsToTop_ = true;
    bool pagingEnabled_ = false;
    bool bounces_ = true;
    bool showsHorizontalScrollIndicator_ = true;
    bool showsVerticalScrollIndicator_ = true;
    ScrollViewDelegate* delegate_ = nullptr;
    int scrollIndicatorFlashes_ = 0;
};

}  // namespace platform::ui
