/*
 * Visibility follows two flags: starting always shows the view, stopping hides it only when
 * hidesWhenStopped is set, and changing that flag while stopped applies it at once.
 */
#pragma once
// Stands in for the platform's spinner. With hidesWhenStopped (the default) it is hidden while
// it does not turn.

#include "platform/uikit/View.h"

namespace platform::ui {

enum class ActivityIndicatorViewStyle { WhiteLarge = 0, White = 1, Gray = 2 };

class ActivityIndicatorView : public View {
  public:
    // The size comes from the style: WhiteLarge gets 37 by 37 and the other styles 20 by 20.
    // Changing the style later does not resize the view.
    explicit ActivityIndicatorView(
        ActivityIndicatorViewStyle style = ActivityIndicatorViewStyle::White)
        : View(Rect{{0, 0},
                    style == ActivityIndicatorViewStyle::WhiteLarge ? Size{37, 37} : Size{20, 20}}),
          activityIndicatorViewStyle_(style) {
        // It starts hidden because it starts stopped with hidesWhenStopped true.
        setHidden(true);
    }

    ActivityIndicatorViewStyle activityIndicatorViewStyle() const {
        return activityIndicatorViewStyle_;
    }
    void setActivityIndicatorViewStyle(ActivityIndicatorViewStyle style) {
        activityIndicatorViewStyle_ = style;
    }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides) {
        hidesWhenStopped_ = hides;
        // While turning, the view stays shown, and the new setting applies at the next
        // stopAnimating.
        if (!animating_) setHidden(hides);
    }
    void startAnimating() {
        animating_ = true;
        setHidden(false);
    }
    void stopAnimating() {
        animating_ = false;
        // With hidesWhenStopped off, the view keeps whatever hidden state it had.
        if (hidesWhenStopped_) setHidden(true);
    }
    bool isAnimating() const { return animating_; }

  private:
    ActivityIndicatorViewStyle activityIndicatorViewStyle_;
    bool hidesWhenStopped_ = true;
    bool animating_ = false;
};

}  // namespace platform::ui
