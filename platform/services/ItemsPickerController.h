#pragma once
// Stands in for the platform's music picker and its multi-select photo and video picker: a
// screen with one button per item, titled with the item's name, that a tap selects or deselects
// (a selected one reads "✓ name"), at most `maximumCount` at a time, in the order tapped;
// "Done" hands the selection over and "Cancel" gives up. Main thread only.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/uikit/ViewController.h"

namespace platform::services {

class ItemsPickerController : public ui::ViewController {
  public:
    using Done = std::function<void(ItemsPickerController&, const std::vector<std::size_t>&)>;
    using Cancel = std::function<void(ItemsPickerController&)>;

    ItemsPickerController(std::string prompt, std::vector<std::string> itemNames,
                          std::size_t maximumCount, Done done, Cancel cancel);

    const std::string& prompt() const { return prompt_; }
    // Indexes into the names, in the order picked.
    const std::vector<std::size_t>& selection() const { return selection_; }
    void loadView() override;

  private:
    void toggle(std::size_t index);
    void showSelection();

    std::string prompt_;
    std::vector<std::string> itemNames_;
    std::size_t maximumCount_;
    Done done_;
    Cancel cancel_;
    std::vector<std::size_t> selection_;
};

}  // namespace platform::services
