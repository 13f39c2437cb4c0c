#pragma once
// Stands in for the platform's music picker and its multi-select photo and video picker: a
// list that scrolls, one row per item titled with the item's name, that a tap selects or
// deselects (a selected row has a check mark), at most `maximumCount` at a time, in the order
// tapped; "Done" hands the selection over and "Cancel" gives up. The items may come later
// (setItemNames), when they take long to gather. A row's picture, which may take long to make,
// is made on a worker when the row first shows, kept, and shown once made. Main thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/services/PickerTable.h"
#include "platform/uikit/ViewController.h"

namespace platform::services {

class ItemsPickerController : public ui::ViewController {
  public:
    using Done = std::function<void(ItemsPickerController&, const std::vector<std::size_t>&)>;
    using Cancel = std::function<void(ItemsPickerController&)>;
    // The work that makes a row's picture (run on a worker), asked for on the main thread.
    using RowImageWork = std::function<std::shared_ptr<ui::Image>()>;
    using RowImage = std::function<RowImageWork(std::size_t)>;

    ItemsPickerController(std::string prompt, std::vector<std::string> itemNames,
                          std::size_t maximumCount, Done done, Cancel cancel,
                          RowImage rowImage = {});

    const std::string& prompt() const { return prompt_; }
    // Replaces the items; nothing stays selected.
    void setItemNames(std::vector<std::string> itemNames);
    // Indexes into the names, in the order picked.
    const std::vector<std::size_t>& selection() const { return selection_; }
    void loadView() override;

  private:
    void toggle(std::size_t index);
    // The row's picture once made; none until then (its making is then started).
    std::shared_ptr<ui::Image> pictureOfRow(std::size_t index);

    std::string prompt_;
    std::vector<std::string> itemNames_;
    std::size_t maximumCount_;
    Done done_;
    Cancel cancel_;
    RowImage rowImage_;
    std::map<std::size_t, std::shared_ptr<ui::Image>> rowPictures_;
    std::set<std::size_t> rowPicturesAsked_;
    std::uint64_t itemsSet_ = 0;  // a picture made for items since replaced is dropped
    std::vector<std::size_t> selection_;
    PickerTable list_;
};

}  // namespace platform::services
