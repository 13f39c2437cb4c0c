/*
 * Table and button helpers that work only on the view they are given or make, using the shared
 * images, and keep no state.
 */
#include "core/util/UtilitiesManager.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/TableView.h"

namespace corvanella {

namespace ui = platform::ui;

namespace {

constexpr double kSearchBarHeight = 44;
constexpr double kAccessoryButtonSide = 29;

}  // namespace

void UtilitiesManager::hideSearchBarForTableView2(ui::TableView& table) {
    // Example: an offset of 10, or a pulled-down −30, becomes 44, while an offset of 120 stays;
    // any horizontal offset is reset to 0.
    if (table.contentOffset().y < kSearchBarHeight) table.setContentOffset({0, kSearchBarHeight});
}

std::shared_ptr<ui::Button> UtilitiesManager::createBlueAddAccessoryButtonWithTargetSelector(
    const void* target, ui::Control::Action action) const {
    auto button = std::make_shared<ui::Button>(
        ui::ButtonType::Custom, ui::Rect{{0, 0}, {kAccessoryButtonSide, kAccessoryButtonSide}});
    button->setBackgroundImageForState(blueAddButtonImage_, ui::kControlStateNormal);
    button->setBackgroundImageForState(blueAddPressedImage_, ui::kControlStateHighlighted);
    button->addTargetActionForControlEvents(target, std::move(action),
                                            ui::kControlEventTouchUpInside);
    return button;
}

void UtilitiesManager::addGreyBackgroundToTableView(ui::TableView& table) const {
    const ui::Rect bounds = table.bounds();
    auto grey =
        std::make_shared<ui::View>(ui::Rect{{bounds.minX(), -bounds.height()}, bounds.size});
    grey->setBackgroundColor(
        ui::Color::colorWithRedGreenBlueAlpha(224 / 255.0, 229 / 255.0, 235 / 255.0, 1));
    grey->setOpaque(true);
    grey->setAutoresizingMask(ui::kViewAutoresizingFlexibleWidth);
    table.addSubview(std::move(grey));
}

}  // namespace corvanella
