#pragma once
// Stands in for the platform's segmented control: a row of titled segments, at most one
// selected (kNoSegment: none). A finger's tap on a segment selects it and sends value-changed;
// a momentary control forgets the selection again right after.

#include <string>
#include <vector>

#include "platform/uikit/Control.h"

namespace platform::ui {

class SegmentedControl : public Control {
  public:
    static constexpr long kNoSegment = -1;

    explicit SegmentedControl(std::vector<std::string> titles = {});

    std::size_t numberOfSegments() const { return segments_.size(); }
    std::string titleForSegmentAtIndex(std::size_t index) const;
    void setTitleForSegmentAtIndex(std::string title, std::size_t index);
    void insertSegmentWithTitleAtIndexAnimated(std::string title, std::size_t index, bool animated);
    void removeSegmentAtIndexAnimated(std::size_t index, bool animated);
    void removeAllSegments();
    bool isEnabledForSegmentAtIndex(std::size_t index) const;
    void setEnabledForSegmentAtIndex(bool enabled, std::size_t index);

    long selectedSegmentIndex() const { return selectedSegmentIndex_; }
    void setSelectedSegmentIndex(long index);
    bool momentary() const { return momentary_; }
    void setMomentary(bool momentary) { momentary_ = momentary; }

    bool simulateTapOnSegment(std::size_t index);

  private:
    struct Segment {
        std::string title;
        bool enabled = true;
    };

    std::vector<Segment> segments_;
    long selectedSegmentIndex_ = kNoSegment;
    bool momentary_ = false;
};

}  // namespace platform::ui
