#pragma once
// The buttons of an alert or an action sheet, by index in the order they were added, with the
// cancel and destructive ones marked (-1: none).

#include <string>
#include <vector>

namespace platform::ui {

class ButtonList {
  public:
    long addButtonWithTitle(std::string title) {
        titles_.push_back(std::move(title));
        return long(titles_.size()) - 1;
    }
    long numberOfButtons() const { return long(titles_.size()); }
    // Empty outside the buttons.
    std::string buttonTitleAtIndex(long index) const {
        return index >= 0 && index < numberOfButtons() ? titles_[std::size_t(index)]
                                                       : std::string();
    }
    // -1 when no button has the title.
    long indexOfButtonWithTitle(const std::string& title) const {
        for (std::size_t i = 0; i < titles_.size(); ++i)
            if (titles_[i] == title) return long(i);
        return -1;
    }
    long cancelButtonIndex() const { return cancelButtonIndex_; }
    void setCancelButtonIndex(long index) { cancelButtonIndex_ = index; }
    long destructiveButtonIndex() const { return destructiveButtonIndex_; }
    void setDestructiveButtonIndex(long index) { destructiveButtonIndex_ = index; }
    // The first button that is neither cancel nor destructive; -1 when there is none.
    long firstOtherButtonIndex() const {
        for (long i = 0; i < numberOfButtons(); ++i)
            if (i != cancelButtonIndex_ && i != destructiveButtonIndex_) return i;
        return -1;
    }
    bool contains(long index) const { return index >= 0 && index < numberOfButtons(); }

  private:
    std::vector<std::string> titles_;
    long cancelButtonIndex_ = -1;
    long destructiveButtonIndex_ = -1;
};

}  // namespace platform::ui
