/*
 * Lists a history list: entries get the page image, and days get the folder image and a disclosure
 * mark. A day row pushes another instance of this screen over that day's own list, with the same
 * delegate. An entry row tells the delegate after 0.25 s and pops to the root 0.5 s later. Swipe
 * deletion goes through the store and then the screen's own list; Clear empties the whole history.
 */
#include "browser/store/HistoryViewController.h"

#include <algorithm>

#include "browser/store/BookMarkScreensDelegate.h"
#include "browser/store/HistoryManager.h"
#include "browser/store/ScreenSteps.h"
#include "core/util/ControllerAdditions.h"
#include "core/util/UtilitiesManager.h"
#include "core/views/TableScreen.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/NavigationItem.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

namespace {

constexpr const char* kCellIdentifier = "BookMarksTableViewCell";

}  // namespace

HistoryViewController::HistoryViewController()
    : ViewController("HistoryViewController"), historyManager_(HistoryManager::sharedManager()) {}

HistoryViewController::~HistoryViewController() {
    // Cancels the delayed steps registered on this screen, so none runs after it is gone, and
    // detaches the table from it.
    fnd::RunLoop::main().cancelPreviousPerformRequests(this);
    if (mainTableView_) {
        mainTableView_->setDataSource(nullptr);
        mainTableView_->setDelegate(nullptr);
    }
}

void HistoryViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    mainTableView_ = loadTableScreenView(*this, this, this);
    // The button's closure holds a weak reference because the screen holds the button, and a
    // strong one would keep both alive. A tap after the screen is gone does nothing.
    const std::weak_ptr<HistoryViewController> weak =
        std::static_pointer_cast<HistoryViewController>(shared_from_this());
    clearButton_ = ui::BarButtonItem::withTitle(
        ui::localizedString("Clear"), ui::BarButtonItemStyle::Bordered, [weak](ui::BarButtonItem&) {
            if (const auto self = weak.lock()) self->clearButtonTapped();
        });
    navigationItem()->setRightBarButtonItem(clearButton_);
    if (UtilitiesManager::sharedInstance().is_iPad()) setPreferredContentSize({320, 500});
}

void HistoryViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    setTitle(navBartitle_);
    // The lists change in place while the screen is hidden (visits, deletions on a pushed day
    // screen), so the rows are rebuilt on each appearance.
    mainTableView_->reloadData();
}

std::shared_ptr<HistoryNode> HistoryViewController::itemAtRow(std::size_t row) const {
    // A missing list or a row past its end gives null, and callers then do nothing for that row.
    return itemsArray_ && row < itemsArray_->size() ? (*itemsArray_)[row] : nullptr;
}

std::size_t HistoryViewController::tableViewNumberOfRowsInSection(ui::TableView&, std::size_t) {
    return itemsArray_ ? itemsArray_->size() : 0;
}

std::shared_ptr<ui::TableViewCell> HistoryViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell)
        cell =
            std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
    // Text, image and accessory are set in both branches, because a reused cell keeps those of the
    // row it showed before.
    const auto item = itemAtRow(indexPath.row);
    if (!item) return cell;
    if (item->isFolder()) {
        cell->textLabel()->setText(static_cast<HistoryFolderItem&>(*item).name());
        cell->imageView()->setImage(historyManager_.historyFolderImage());
        cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    } else {
        cell->textLabel()->setText(static_cast<HistoryItem&>(*item).title());
        cell->imageView()->setImage(historyManager_.historyFileImage());
        cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
    }
    return cell;
}

void HistoryViewController::tableViewCommitEditingStyleForRowAtIndexPath(
    ui::TableView& table, ui::TableViewCellEditingStyle style, const ui::IndexPath& indexPath) {
    if (style != ui::TableViewCellEditingStyle::Delete) return;
    try {
        // This copy of the pointer keeps the row's node alive while both lists drop it.
        const auto item = itemAtRow(indexPath.row);
        if (!item) return;
        historyManager_.deleteHistoryItem(item);
        // The top screen shows the store's own list, which the store has already changed.
        std::erase(*itemsArray_, item);
        // The row is removed only after the list has shrunk, so the table's row count matches the
        // list.
        table.deleteRowsAtIndexPathsWithRowAnimation({indexPath}, ui::TableViewRowAnimation::Right);
    } catch (const std::exception&) {
        std::make_shared<ui::AlertView>(
            ui::localizedString("Error"),
            ui::localizedString("An error occurred while deleting items."), nullptr,
            ui::localizedString("Ok"))
            ->show();
    }
}

void HistoryViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& indexPath) {
    table.deselectRowAtIndexPathAnimated(indexPath, true);
    const auto item = itemAtRow(indexPath.row);
    if (!item) return;
    if (item->isFolder()) {
        const auto& day = static_cast<HistoryFolderItem&>(*item);
        auto screen = std::make_shared<HistoryViewController>();
        screen->setDelegate(delegate_);
        screen->setNavBartitle(day.name());
        // The pushed screen shares the day's list, so a deletion there also removes the entry from
        // the folder the store holds.
        screen->setItemsArray(day.itemsArray());
        if (auto* navigation = navigationController())
            _pushViewControllerAnimated(*navigation, std::move(screen), true);
        return;
    }
    auto entry = std::static_pointer_cast<HistoryItem>(item);
    // The step is registered on this screen, so the destructor can cancel it, and the captured
    // entry stays alive even if it is deleted meanwhile. The unanimated pop comes 0.5 s after the
    // delegate call, which is 0.75 s after the tap.
    performStepAfterDelay<HistoryViewController>(
        *this, "historyItemSelected", 0.25, [entry](HistoryViewController& screen) {
            if (const auto delegate = screen.delegate_.lock())
                delegate->HistoryViewControllerHistoryItemSelected(screen, entry);
            performStepAfterDelay<HistoryViewController>(
                screen, "popToRoot", 0.5, [](HistoryViewController& shown) {
                    if (auto* navigation = shown.navigationController())
                        navigation->popToRootViewControllerAnimated(false);
                });
        });
}

void HistoryViewController::clearButtonTapped() {
    // deleteHistory empties the store's lists and writes at once. On the top screen, itemsArray_
    // is the store's shown list, so the clear below finds it already empty.
    historyManager_.deleteHistory();
    // A day screen's own list is not the store's: it empties with the rest.
    if (itemsArray_) itemsArray_->clear();
    mainTableView_->reloadData();
}

}  // namespace corvanella
