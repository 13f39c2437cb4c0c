/*
 * Lets the user select up to maximumCount items from a list of names, with optional row pictures
 * made on detached threads. The list's row callback reads itemNames_ and selection_ and asks
 * pictureOfRow; its tap callback toggles the selection. Done passes selection_ in the order rows
 * were chosen, Cancel calls cancel_. itemsSet_ counts name lists: setItemNames raises it, so
 * pictures still being made for the old names are dropped when they arrive.
 */
#include "platform/services/ItemsPickerController.h"

#include <algorithm>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/Screen.h"

namespace platform::services {

namespace {

constexpr double kButtonTop = 20;
constexpr double kButtonHeight = 44;

void addButton(ui::View& root, const std::string& title, ui::Rect frame, const void* target,
               std::function<void(ui::Control&)> tap) {
    const auto button = std::make_shared<ui::Button>(ui::ButtonType::System, frame);
    button->setTitleForState(title, ui::kControlStateNormal);
    button->addTargetActionForControlEvents(target, std::move(tap), ui::kControlEventTouchUpInside);
    root.addSubview(button);
}

}  // namespace

ItemsPickerController::ItemsPickerController(std::string prompt, std::vector<std::string> itemNames,
                                             std::size_t maximumCount, Done done, Cancel cancel,
                                             RowImage rowImage)
    : ViewController("ItemsPickerController"),
      prompt_(std::move(prompt)),
      itemNames_(std::move(itemNames)),
      maximumCount_(maximumCount),
      done_(std::move(done)),
      cancel_(std::move(cancel)),
      rowImage_(std::move(rowImage)),
      list_(
          [this](std::size_t index) {
              // The selected check is a linear search of selection_.
              return PickerTable::Row{
                  itemNames_[index],
                  std::find(selection_.begin(), selection_.end(), index) != selection_.end(),
                  pictureOfRow(index)};
          },
          [this](std::size_t index) { toggle(index); }) {
    setTitle(prompt_);
}

void ItemsPickerController::setItemNames(std::vector<std::string> itemNames) {
    itemNames_ = std::move(itemNames);
    // Selection and pictures are keyed by indices of the old names, so they are cleared with them.
    selection_.clear();
    rowPictures_.clear();
    rowPicturesAsked_.clear();
    ++itemsSet_;
    list_.setCount(itemNames_.size());
}

void ItemsPickerController::loadView() {
    const auto root = std::make_shared<ui::View>(ui::Screen::mainScreen().bounds());
    setView(root);
    const double width = root->bounds().width();
    addButton(*root, ui::localizedString("Cancel"), {{10, kButtonTop}, {80, kButtonHeight}}, this,
              [this](ui::Control&) {
                  if (cancel_) cancel_(*this);
              });
    // Placed at width - 90 and 80 wide, it ends 10 from the right edge as Cancel starts 10 from
    // the left: 320 wide gives x 230 to 310.
    addButton(*root, ui::localizedString("Done"), {{width - 90, kButtonTop}, {80, kButtonHeight}},
              this, [this](ui::Control&) {
                  if (done_) done_(*this, selection_);
              });
    // The list begins at 64, directly below the buttons.
    list_.addTo(*root, kButtonTop + kButtonHeight);
    list_.setCount(itemNames_.size());
}

std::shared_ptr<ui::Image> ItemsPickerController::pictureOfRow(std::size_t index) {
    if (!rowImage_) return nullptr;
    if (const auto made = rowPictures_.find(index); made != rowPictures_.end()) return made->second;
    // When the row was already asked, insert fails: a row redrawn while its picture is being made
    // starts no second thread and shows none meanwhile.
    if (!rowPicturesAsked_.insert(index).second) return nullptr;
    fnd::Thread::detach(
        [picker = weak_from_this(), items = itemsSet_, index, work = rowImage_(index)] {
            auto picture = work();
            fnd::RunLoop::main().post([picker, items, index, picture = std::move(picture)] {
                const auto self = std::dynamic_pointer_cast<ItemsPickerController>(picker.lock());
                // Dropped when the picker is gone or its names were replaced since the request.
                if (!self || self->itemsSet_ != items) return;
                // A null picture is stored too, so the row is not asked again.
                self->rowPictures_[index] = picture;
                // Redrawing the row calls the row callback, which now finds the picture in
                // rowPictures_.
                self->list_.reloadRow(index);
            });
        },
        "PickerRowPicture");
    return nullptr;
}

void ItemsPickerController::toggle(std::size_t index) {
    const auto found = std::find(selection_.begin(), selection_.end(), index);
    // A selected row is deselected; an unselected one is added only below maximumCount. With a
    // maximum of 2 and two chosen, a third tap returns without a reload; with 0, nothing can be
    // selected.
    if (found != selection_.end())
        selection_.erase(found);
    else if (selection_.size() < maximumCount_)
        selection_.push_back(index);
    else
        return;
    list_.reloadRow(index);
}

}  // namespace platform::services
