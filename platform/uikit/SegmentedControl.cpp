/*
 * Keeps the segments in a vector and the selection as a signed index, so kNoSegment (-1) can mean
 * none. Inserting and removing shift the selection so it stays on the same segment. Out-of-range
 * indexes are ignored, or read as an empty title or a disabled segment. A tap must pass the
 * control's enabled, hidden and interaction checks before it selects and sends value-changed.
 */
#include "platform/uikit/SegmentedControl.h"

#include <algorithm>

namespace platform::ui {

SegmentedControl::SegmentedControl(std::vector<std::string> titles) {
    for (auto& title : titles) segments_.push_back({std::move(title)});
}

std::string SegmentedControl::titleForSegmentAtIndex(std::size_t index) const {
    return index < segments_.size() ? segments_[index].title : std::string();
}

void SegmentedControl::setTitleForSegmentAtIndex(std::string title, std::size_t index) {
    if (index < segments_.size()) segments_[index].title = std::move(title);
}

void SegmentedControl::insertSegmentWithTitleAtIndexAnimated(std::string title, std::size_t index,
                                                             bool) {
    // An index past the end appends: with three segments, index 9 becomes 3.
    index = std::min(index, segments_.size());
    segments_.insert(segments_.begin() + long(index), {std::move(title)});
    // The selection moves right when a segment goes in at or before it: selected 1, insert at 1,
    // selection 2. kNoSegment (-1) is never >= an index, so no selection stays none.
    if (selectedSegmentIndex_ >= long(index)) ++selectedSegmentIndex_;
}

void SegmentedControl::removeSegmentAtIndexAnimated(std::size_t index, bool) {
    if (index >= segments_.size()) return;
    segments_.erase(segments_.begin() + long(index));
    // Removing the selected segment clears the selection, and removing one before it shifts it
    // left: selected 2, remove 0, selection 1.
    if (selectedSegmentIndex_ == long(index))
        selectedSegmentIndex_ = kNoSegment;
    else if (selectedSegmentIndex_ > long(index))
        --selectedSegmentIndex_;
}

void SegmentedControl::removeAllSegments() {
    segments_.clear();
    selectedSegmentIndex_ = kNoSegment;
}

bool SegmentedControl::isEnabledForSegmentAtIndex(std::size_t index) const {
    return index < segments_.size() && segments_[index].enabled;
}

void SegmentedControl::setEnabledForSegmentAtIndex(bool enabled, std::size_t index) {
    if (index < segments_.size()) segments_[index].enabled = enabled;
}

void SegmentedControl::setSelectedSegmentIndex(long index) {
    // Any negative or too-large index selects nothing rather than failing.
    selectedSegmentIndex_ =
        index >= 0 && std::size_t(index) < segments_.size() ? index : kNoSegment;
}

bool SegmentedControl::simulateTapOnSegment(std::size_t index) {
    if (!enabled() || hidden() || !userInteractionEnabled() || !isEnabledForSegmentAtIndex(index))
        return false;
    selectedSegmentIndex_ = long(index);
    sendActionsForControlEvents(kControlEventValueChanged);
    // A momentary control keeps the tapped segment selected while the targets run, then clears it.
    if (momentary_) selectedSegmentIndex_ = kNoSegment;
    return true;
}

}  // namespace platform::ui
