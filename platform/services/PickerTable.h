#pragma once
// The list of a stand-in picker: a table that scrolls, one row per item, below the picker's
// own buttons. A row is made only when it shows, so what it shows (its title, its check mark,
// its picture) is asked for then; a tap on a row goes to the picker. Main thread only.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/uikit/TableView.h"
#include "platform/uikit/TableViewDataSource.h"

namespace platform::ui {
class Image;
}

namespace platform::services {

class PickerTable : public ui::TableViewDataSource, public ui::TableViewDelegate {
  public:
    struct Row {
        std::string title;
        bool checked = false;
        std::shared_ptr<ui::Image> image;
    };
    using RowAt = std::function<Row(std::size_t)>;
    using Tapped = std::function<void(std::size_t)>;

    PickerTable(RowAt rowAt, Tapped tapped);
    ~PickerTable() override;
    PickerTable(const PickerTable&) = delete;
    PickerTable& operator=(const PickerTable&) = delete;

    // Puts the table into `root`, filling it below `top`.
    void addTo(ui::View& root, double top);
    void setCount(std::size_t count);
    void reloadRow(std::size_t index);
    const std::shared_ptr<ui::TableView>& tableView() const { return table_; }

    std::size_t tableViewNumberOfRowsInSection(ui::TableView&, std::size_t) override {
        return count_;
    }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& table, const ui::IndexPath& indexPath) override;
    bool tableViewCanEditRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
        return false;
    }
    void tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                          const ui::IndexPath& indexPath) override;

  private:
    RowAt rowAt_;
    Tapped tapped_;
    std::size_t count_ = 0;
    std::shared_ptr<ui::TableView> table_;
};

}  // namespace platform::services
