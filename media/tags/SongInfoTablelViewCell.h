#pragma once
// A read-only tag row of the song info screen: the key, the value and a search button that asks
// the delegate to search the web for the value. Main thread only.

#include <cstdint>
#include <memory>

#include "platform/uikit/TableViewCell.h"

namespace platform::ui {
class Button;
class Label;
class TextView;
}  // namespace platform::ui

namespace corvanella {

class SongInfoTablelViewCell;

class SongInfoTablelViewCellDelegate {
  public:
    virtual ~SongInfoTablelViewCellDelegate() = default;
    virtual void searchButtonTappedForSongInfoTablelViewCell(SongInfoTablelViewCell& cell) = 0;
};

class SongInfoTablelViewCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "SongInfoTablelViewCell";

    static std::shared_ptr<SongInfoTablelViewCell> make();
    SongInfoTablelViewCell();

    const std::shared_ptr<platform::ui::Label>& leftLabel() const { return leftLabel_; }
    const std::shared_ptr<platform::ui::TextView>& valueTextView() const { return valueTextView_; }
    const std::shared_ptr<platform::ui::Button>& searchButton() const { return searchButton_; }
    std::int32_t cellIndex() const { return cellIndex_; }
    void setCellIndex(std::int32_t index) { cellIndex_ = index; }
    void setDelegate(SongInfoTablelViewCellDelegate* delegate) { delegate_ = delegate; }

  private:
    std::shared_ptr<platform::ui::Label> leftLabel_;
    std::shared_ptr<platform::ui::TextView> valueTextView_;
    std::shared_ptr<platform::ui::Button> searchButton_;
    std::int32_t cellIndex_ = 0;
    SongInfoTablelViewCellDelegate* delegate_ = nullptr;
};

}  // namespace corvanella
