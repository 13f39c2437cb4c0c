/*
 * Drives the history list screen. viewDidLoad builds the table with this object as its data source
 * and delegate, titles it, adds a Done button and, on the iPad, sets a fixed size. viewWillAppear
 * reloads the rows from itemsArray_, and each row shows an item's title over its address. A tapped
 * row is deselected and, when it is in range and the delegate still lives, handed to that
 * delegate. Done dismisses whatever was presented.
 */
#include "browser/BackForwardListViewController.h"

#include "core/util/ControllerAdditions.h"
#include "core/util/UtilitiesManager.h"
#include "core/views/TableScreen.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/NavigationItem.h"

namespace corvanella {

namespace ui = platform::ui;

namespace {

constexpr const char* kCellIdentifier = "BackForwardListViewCell";

}  // namespace

BackForwardListViewController::BackForwardListViewController()
    : ViewController("BackForwardListViewController") {}

BackForwardListViewController::~BackForwardListViewController() {
    // Any delayed call still aimed at this object is cancelled, so none runs after destruction.
    platform::fnd::RunLoop::main().cancelPreviousPerformRequests(this);
    // The table is detached from this object so it cannot call back into a destroyed controller.
    if (mainTableView_) {
        mainTableView_->setDataSource(nullptr);
        mainTableView_->setDelegate(nullptr);
    }
}

void BackForwardListViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    mainTableView_ = loadTableScreenView(*this, this, this);
    setTitle(ui::localizedString("History"));
    // The button's handler holds only a weak reference, so the button never keeps the screen
    // alive; a tap after the screen is gone does nothing.
    const std::weak_ptr<BackForwardListViewController> weak =
        std::static_pointer_cast<BackForwardListViewController>(shared_from_this());
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withSystemItem(
        ui::BarButtonSystemItem::Done, [weak](ui::BarButtonItem&) {
            if (const auto self = weak.lock()) self->doneButtonTapped();
        }));
    if (UtilitiesManager::sharedInstance().is_iPad()) setPreferredContentSize({320, 500});
}

void BackForwardListViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    mainTableView_->reloadData();
}

void BackForwardListViewController::doneButtonTapped() {
    // When the list sits in a navigation controller, that controller is what was presented, so its
    // presenter is the one that dismisses.
    ui::ViewController* shown = navigationController();
    if (!shown) shown = this;
    if (auto* presenter = shown->presentingViewController())
        _dismissModalViewControllerAnimated(*presenter, true);
}

std::shared_ptr<ui::TableViewCell> BackForwardListViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell)
        cell =
            std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, kCellIdentifier);
    // A reused cell may still carry another row's text, so both labels are cleared first; a row
    // past the items then shows blank.
    cell->textLabel()->setText({});
    cell->detailTextLabel()->setText({});
    if (indexPath.row < itemsArray_.size()) {
        const auto& item = itemsArray_[indexPath.row];
        cell->textLabel()->setText(item.title);
        cell->detailTextLabel()->setText(item.url);
    }
    return cell;
}

void BackForwardListViewController::tableViewDidSelectRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    table.deselectRowAtIndexPathAnimated(indexPath, true);
    // The items may have been replaced since the table loaded, so a row past their end selects
    // nothing.
    if (indexPath.row >= itemsArray_.size()) return;
    if (const auto delegate = delegate_.lock())
        delegate->backForwardListViewControllerItemSelected(*this, itemsArray_[indexPath.row]);
}

}  // namespace corvanella
