#pragma once
// Stands in for the platform's progress bar: a fraction from 0 to 1 (values outside are taken
// as the nearest limit).

#include <algorithm>

#include "platform/uikit/View.h"

namespace platform::ui {

enum class ProgressViewStyle { Default = 0, Bar = 1 };

class ProgressView : public View {
  public:
    explicit ProgressView(ProgressViewStyle style = ProgressViewStyle::Default)
        : View(Rect{{0, 0}, {150, 2}}), progressViewStyle_(style) {}

    double progress() const { return progress_; }
    void setProgress(double progress) { progress_ = std::clamp(progress, 0.0, 1.0); }
    void setProgressAnimated(double progress, bool) { setProgress(progress); }
    ProgressViewStyle progressViewStyle() const { return progressViewStyle_; }
    void setProgressViewStyle(ProgressViewStyle style) { progressViewStyle_ = style; }

  private:
    double progress_ = 0;
    ProgressViewStyle progressViewStyle_;
};

}  // namespace platform::ui
