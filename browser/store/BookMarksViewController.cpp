/*
 * Drives one level of the bookmark list: a table whose rows are an optional History row followed
 * by the items of itemsArray_, above a bottom toolbar holding Edit, plus New Folder while editing.
 * Every table callback turns a row into a list index through firstItemRow(), which is 1 when the
 * History row is shown and 0 otherwise. Moves and deletes go through BookMarkManager, which
 * changes the shared list in place. In normal mode a folder pushes a new instance of this screen
 * on that folder's child list, and a bookmark goes to the delegate. In edit mode any item opens
 * EditBookMarksViewController.
 */
#include "browser/store/BookMarksViewController.h"

#include "browser/store/BookMarkManager.h"
#include "browser/store/BookMarkScreensDelegate.h"
#include "browser/store/EditBookMarksViewController.h"
#include "browser/store/HistoryManager.h"
#include "browser/store/HistoryViewController.h"
#include "browser/store/ScreenSteps.h"
#include "core/util/ControllerAdditions.h"
#include "core/util/UtilitiesManager.h"
#include "core/views/TableScreen.h"
#include "platform/foundation/Strings.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/Toolbar.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

namespace {

// Reuse identifier for the list's cells. Each cell is reconfigured on dequeue, so a reused History
// cell turns back into an item cell.
constexpr const char* kCellIdentifier = "BookMarksTableViewCell";
// Height of the bottom toolbar; the table is shortened by the same amount. For a 460-point-tall
// view, the table is 416 tall and the toolbar sits at y = 416.
constexpr double kToolbarHeight = 44;

}  // namespace

// Both managers are shared instances, bound by reference once, at construction.
BookMarksViewController::BookMarksViewController()
    : ViewController("BookMarksViewController"),
      historyManager_(HistoryManager::sharedManager()),
      bookMarkManager_(BookMarkManager::sharedManager()) {}

BookMarksViewController::~BookMarksViewController() {
    // Drops any main-run-loop requests still pending for this object before it goes away.
    fnd::RunLoop::main().cancelPreviousPerformRequests(this);
    if (mainTableView_) {
        // The table is shared, so it may outlive this screen; clearing both hooks keeps it from
        // calling back into a destroyed object.
        mainTableView_->setDataSource(nullptr);
        mainTableView_->setDelegate(nullptr);
    }
}

void BookMarksViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    mainTableView_ = loadTableScreenView(*this, this, this);
    // Needed because in edit mode a tap on a row opens the editor through
    // tableViewDidSelectRowAtIndexPath.
    mainTableView_->setAllowsSelectionDuringEditing(true);
    const auto bounds = view()->bounds();
    mainTableView_->setFrame({{0, 0}, {bounds.width(), bounds.height() - kToolbarHeight}});
    mainTableView_->setAutoresizingMask(ui::kViewAutoresizingFlexibleWidth |
                                        ui::kViewAutoresizingFlexibleHeight);
    bottomToolBar_ = std::make_shared<ui::Toolbar>(
        ui::Rect{{0, bounds.height() - kToolbarHeight}, {bounds.width(), kToolbarHeight}});
    // The view takes its size from the navigation controller after it loads.
    bottomToolBar_->setAutoresizingMask(ui::kViewAutoresizingFlexibleWidth |
                                        ui::kViewAutoresizingFlexibleTopMargin);
    view()->addSubview(bottomToolBar_);
    // Returns a shared pointer to this screen. Each button closure keeps only a weak_ptr made from
    // it, so the buttons this screen owns do not keep it alive. This requires the screen to be
    // owned by a shared_ptr before its view loads.
    const auto weakSelf = [this] {
        return std::static_pointer_cast<BookMarksViewController>(shared_from_this());
    };
    editButton_ =
        ui::BarButtonItem::withTitle(ui::localizedString("Edit"), ui::BarButtonItemStyle::Bordered,
                                     [weak = std::weak_ptr(weakSelf())](ui::BarButtonItem&) {
                                         if (const auto self = weak.lock())
                                             self->editButtonTapped();
                                     });
    newFolderButton_ = ui::BarButtonItem::withTitle(
        fnd::formatString("%@ %@", {ui::localizedString("New"), ui::localizedString("Folder")}),
        ui::BarButtonItemStyle::Bordered, [weak = std::weak_ptr(weakSelf())](ui::BarButtonItem&) {
            if (const auto self = weak.lock()) self->newFolderButtonTapped();
        });
    flexItem_ = ui::BarButtonItem::withSystemItem(ui::BarButtonSystemItem::FlexibleSpace);
    // Starts with Edit alone; showToolbarItems sets the full set on every appearance.
    bottomToolBar_->setItems({editButton_});
    // On iPad only a content size is set. On the phone a Done button closes the modal
    // presentation.
    if (UtilitiesManager::sharedInstance().is_iPad()) {
        setPreferredContentSize({320, 500});
    } else {
        navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withSystemItem(
            ui::BarButtonSystemItem::Done, [weak = std::weak_ptr(weakSelf())](ui::BarButtonItem&) {
                if (const auto self = weak.lock()) self->doneButtonTapped();
            }));
    }
}

void BookMarksViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // Title and rows are refreshed on each appearance, so changes made in the editor or in a child
    // folder's screen show here.
    setTitle(navBartitle_);
    mainTableView_->reloadData();
    showToolbarItems();
}

bool BookMarksViewController::isEditing() const {
    // The edit state lives only in the Edit button's title, so title and mode must always change
    // together. Before viewDidLoad the button is null and this answers false.
    return editButton_ && editButton_->title() == ui::localizedString("Done");
}

void BookMarksViewController::showToolbarItems() {
    if (isEditing())
        bottomToolBar_->setItems({editButton_, flexItem_, newFolderButton_});
    else
        bottomToolBar_->setItems({editButton_});
}

void BookMarksViewController::editButtonTapped() {
    const bool editing = !isEditing();
    // The title changes first because showToolbarItems reads the mode back from it.
    editButton_->setTitle(ui::localizedString(editing ? "Done" : "Edit"));
    showToolbarItems();
    mainTableView_->setEditingAnimated(editing, true);
    // Hides the back button while editing, so the screen cannot be left in the middle of an edit.
    navigationItem()->setHidesBackButtonAnimated(editing, true);
}

void BookMarksViewController::leaveEditMode() {
    if (isEditing()) editButtonTapped();
}

void BookMarksViewController::reload() {
    if (auto* navigation = navigationController())
        navigation->popToRootViewControllerAnimated(false);
    // Without a loaded view the table is null, so only the pop is done.
    if (!isViewLoaded()) return;
    leaveEditMode();
    mainTableView_->reloadData();
}

// Closes the presentation, then resets the stack and the mode, so the next showing starts at the
// top level in normal mode.
void BookMarksViewController::doneButtonTapped() {
    auto* navigation = navigationController();
    if (auto* presenter = navigation ? navigation->presentingViewController() : nullptr)
        _dismissModalViewControllerAnimated(*presenter, true);
    if (navigation) navigation->popToRootViewControllerAnimated(false);
    leaveEditMode();
}

// --- Rows ---

std::shared_ptr<BookMarkNode> BookMarksViewController::itemAtRow(std::size_t row) const {
    // With the History row shown, row 0 gives null and row 3 gives index 2. Without it, row 0
    // gives index 0. A row past the list's end gives null.
    if (!itemsArray_ || row < firstItemRow()) return nullptr;
    const std::size_t index = row - firstItemRow();
    return index < itemsArray_->size() ? (*itemsArray_)[index] : nullptr;
}

std::size_t BookMarksViewController::tableViewNumberOfRowsInSection(ui::TableView&, std::size_t) {
    // With the History row shown and 5 items this is 6 rows. A null list leaves just the History
    // row.
    return firstItemRow() + (itemsArray_ ? itemsArray_->size() : 0);
}

std::shared_ptr<ui::TableViewCell> BookMarksViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell)
        cell =
            std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
    // Set before the branch so a reused cell is reset; the History row overrides it with None.
    cell->setEditingAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    if (canShowHistoryRow_ && indexPath.row == 0) {
        cell->imageView()->setImage(historyManager_.historyFolderImage());
        cell->textLabel()->setText(ui::localizedString("History"));
        cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
        cell->setEditingAccessoryType(ui::TableViewCellAccessoryType::None);
        return cell;
    }
    const auto item = itemAtRow(indexPath.row);
    if (!item) return cell;
    const bool folder = item->isFolder();
    cell->imageView()->setImage(folder ? bookMarkManager_.getBookmarkFolderImage()
                                       : bookMarkManager_.getBookmarkFileImage());
    cell->textLabel()->setText(item->name());
    cell->setAccessoryType(folder ? ui::TableViewCellAccessoryType::DisclosureIndicator
                                  : ui::TableViewCellAccessoryType::None);
    return cell;
}

// --- Editing ---

bool BookMarksViewController::tableViewCanEditRowAtIndexPath(ui::TableView&,
                                                             const ui::IndexPath& indexPath) {
    // The History row can be neither deleted nor moved.
    return indexPath.row >= firstItemRow();
}

bool BookMarksViewController::tableViewCanMoveRowAtIndexPath(ui::TableView&,
                                                             const ui::IndexPath& indexPath) {
    return indexPath.row >= firstItemRow();
}

ui::IndexPath
BookMarksViewController::tableViewTargetIndexPathForMoveFromRowAtIndexPathToProposedIndexPath(
    ui::TableView&, const ui::IndexPath& from, const ui::IndexPath& proposed) {
    // A drop proposed onto the History row is refused by sending the row back where it started.
    return proposed.row < firstItemRow() ? from : proposed;
}

void BookMarksViewController::tableViewMoveRowAtIndexPathToIndexPath(ui::TableView&,
                                                                     const ui::IndexPath& from,
                                                                     const ui::IndexPath& to) {
    if (!itemsArray_ || from.row < firstItemRow() || to.row < firstItemRow()) return;
    // Rows become list indexes here; the store ignores indexes outside the list and writes the
    // change at once.
    bookMarkManager_.moveItem(*itemsArray_, from.row - firstItemRow(), to.row - firstItemRow());
}

void BookMarksViewController::tableViewCommitEditingStyleForRowAtIndexPath(
    ui::TableView& table, ui::TableViewCellEditingStyle style, const ui::IndexPath& indexPath) {
    // Only deletes are handled, and never on the History row.
    if (style != ui::TableViewCellEditingStyle::Delete || !itemsArray_ ||
        indexPath.row < firstItemRow())
        return;
    // The table row is removed only when the store reports that an item was removed, which keeps
    // the row count equal to the list size.
    if (bookMarkManager_.deleteItem(*itemsArray_, indexPath.row - firstItemRow()))
        table.deleteRowsAtIndexPathsWithRowAnimation({indexPath}, ui::TableViewRowAnimation::Right);
}

// --- Choosing ---

void BookMarksViewController::push(std::shared_ptr<ui::ViewController> screen) {
    // Without a navigation controller nothing is pushed.
    if (auto* navigation = navigationController())
        _pushViewControllerAnimated(*navigation, std::move(screen), true);
}

void BookMarksViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                                               const ui::IndexPath& indexPath) {
    table.deselectRowAtIndexPathAnimated(indexPath, true);
    if (canShowHistoryRow_ && indexPath.row == 0) {
        auto history = std::make_shared<HistoryViewController>();
        history->setNavBartitle(ui::localizedString("History"));
        // Shares this screen's delegate, so choosing a history entry reaches the same browser
        // screen.
        history->setDelegate(delegate_);
        history->setItemsArray(historyManager_.historyItemsArray());
        return push(history);
    }
    const auto item = itemAtRow(indexPath.row);
    if (!item) return;
    // In edit mode folders and bookmarks alike open the editor in edit mode, starting from the
    // item's parent folder.
    if (isEditing()) {
        auto editor = std::make_shared<EditBookMarksViewController>();
        editor->setIsAddNewBookMarkFlag(false);
        editor->setIsNewFolderFlag(false);
        editor->setItem(item);
        editor->setPathFolderItem(item->parentFolder());
        return push(editor);
    }
    if (item->isFolder()) {
        auto folder = std::static_pointer_cast<BookMarkFolderItem>(item);
        // The child screen gets the folder's own child list, so its moves and deletes change the
        // store's tree. It has no History row. Its folder becomes the target for New Folder there.
        auto list = std::make_shared<BookMarksViewController>();
        list->setCanShowHistoryRow(false);
        list->setDelegate(delegate_);
        list->setNavBartitle(folder->name());
        list->setItemsArray(folder->bookMarkItemsArray());
        list->setMainBookMarkFolderItem(folder);
        return push(list);
    }
    auto bookmark = std::static_pointer_cast<BookMarkItem>(item);
    // The delegate hears of the bookmark after 0.25 s, and 0.5 s after that the stack is popped to
    // the root. If the delegate is gone, nothing is reported, but the pop still runs.
    performStepAfterDelay<BookMarksViewController>(
        *this, "bookMarkSelected", 0.25, [bookmark](BookMarksViewController& screen) {
            if (const auto delegate = screen.delegate_.lock())
                delegate->BookMarksViewControllerBookMarkSelected(screen, bookmark);
            performStepAfterDelay<BookMarksViewController>(
                screen, "popToRoot", 0.5, [](BookMarksViewController& shown) {
                    if (auto* navigation = shown.navigationController())
                        navigation->popToRootViewControllerAnimated(false);
                });
        });
}

void BookMarksViewController::newFolderButtonTapped() {
    // The button is shown only while editing; the check also covers a tap that arrives after
    // leaving edit mode.
    if (!isEditing()) return;
    auto editor = std::make_shared<EditBookMarksViewController>();
    // This level's folder becomes the target. At the top level it is null, which the editor shows
    // as "Bookmarks".
    editor->setPathFolderItem(mainBookMarkFolderItem_);
    editor->setIsAddNewBookMarkFlag(false);
    editor->setIsNewFolderFlag(true);
    editor->setItem(std::make_shared<BookMarkFolderItem>());
    push(editor);
}

}  // namespace corvanella
