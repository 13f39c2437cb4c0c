#include "platform/services/ItemsPickerController.h"

#include <algorithm>

#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/Screen.h"

namespace platform::services {

namespace {

constexpr double kRowHeight = 44;

std::shared_ptr<ui::Button> addButton(ui::View& root, const std::string& title, ui::Rect frame,
                                      const void* target, std::function<void(ui::Control&)> tap) {
    const auto button = std::make_shared<ui::Button>(ui::ButtonType::System, frame);
    button->setTitleForState(title, ui::kControlStateNormal);
    button->addTargetActionForControlEvents(target, std::move(tap), ui::kControlEventTouchUpInside);
    root.addSubview(button);
    return button;
}

}  // namespace

ItemsPickerController::ItemsPickerController(std::string prompt, std::vector<std::string> itemNames,
                                             std::size_t maximumCount, Done done, Cancel cancel)
    : ViewController("ItemsPickerController"),
      prompt_(std::move(prompt)),
      itemNames_(std::move(itemNames)),
      maximumCount_(maximumCount),
      done_(std::move(done)),
      cancel_(std::move(cancel)) {
    setTitle(prompt_);
}

void ItemsPickerController::loadView() {
    const auto root = std::make_shared<ui::View>(ui::Screen::mainScreen().bounds());
    setView(root);
    addButton(*root, ui::localizedString("Cancel"), {{10, 20}, {80, kRowHeight}}, this,
              [this](ui::Control&) {
                  if (cancel_) cancel_(*this);
              });
    addButton(*root, ui::localizedString("Done"), {{230, 20}, {80, kRowHeight}}, this,
              [this](ui::Control&) {
                  if (done_) done_(*this, selection_);
              });
    for (std::size_t index = 0; index < itemNames_.size(); ++index)
        addButton(*root, itemNames_[index],
                  {{10, 64 + kRowHeight * double(index)}, {300, kRowHeight}}, this,
                  [this, index](ui::Control&) { toggle(index); });
}

void ItemsPickerController::toggle(std::size_t index) {
    const auto found = std::find(selection_.begin(), selection_.end(), index);
    if (found != selection_.end())
        selection_.erase(found);
    else if (selection_.size() < maximumCount_)
        selection_.push_back(index);
    showSelection();
}

void ItemsPickerController::showSelection() {
    const auto& subviews = view()->subviews();
    // The item buttons follow Cancel and Done.
    for (std::size_t index = 0; index < itemNames_.size() && index + 2 < subviews.size(); ++index)
        if (const auto button = std::dynamic_pointer_cast<ui::Button>(subviews[index + 2])) {
            const bool picked =
                std::find(selection_.begin(), selection_.end(), index) != selection_.end();
            button->setTitleForState(picked ? "✓ " + itemNames_[index] : itemNames_[index],
                                     ui::kControlStateNormal);
        }
}

}  // namespace platform::services
