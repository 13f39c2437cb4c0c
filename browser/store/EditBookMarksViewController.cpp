/*
 * Editor for a single bookmark or folder, used in one of three modes set through flags before it
 * is pushed: adding a bookmark (with Cancel and Save buttons), creating a folder, or editing an
 * existing item. A grouped table shows the text fields in section 0 and one row in section 1
 * naming the target folder. Tapping that row opens BookMarkFolderPickerViewController, whose
 * callback stores the chosen folder in pathFolderItem_. The fields are captured as cells are built
 * and read at commit time. Save adds the bookmark and tells the delegate; Return in the other
 * modes commits through doneButtonTapped and pops back to the list.
 */
#include "browser/store/EditBookMarksViewController.h"

#include "browser/store/BookMarkManager.h"
#include "browser/store/BookMarkScreensDelegate.h"
#include "core/util/ControllerAdditions.h"
#include "core/util/UtilitiesManager.h"
#include "core/views/TableScreen.h"
#include "platform/foundation/Strings.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/NavigationItem.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

namespace {

constexpr const char* kCellIdentifier = "EditBookMarksTableViewCell";

}  // namespace

// The field has a fixed frame inside the cell.
EditBookMarksTableViewCell::EditBookMarksTableViewCell(std::string reuseIdentifier)
    : TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)),
      textField_(std::make_shared<ui::TextField>(ui::Rect{{10, 7}, {280, 30}})) {}

// Cells must come from here: the field joins the content view only after construction.
std::shared_ptr<EditBookMarksTableViewCell> EditBookMarksTableViewCell::make(
    std::string reuseIdentifier) {
    auto cell = std::make_shared<EditBookMarksTableViewCell>(std::move(reuseIdentifier));
    cell->contentView()->addSubview(cell->textField_);
    return cell;
}

EditBookMarksViewController::EditBookMarksViewController()
    : ViewController("EditBookMarksViewController") {}

EditBookMarksViewController::~EditBookMarksViewController() {
    // Fields belong to reusable cells that may outlive this screen, so each drops this screen as
    // delegate, but only when still set to it.
    for (const auto& field : {nameTextField_, linkTextField_})
        if (field && field->delegate() == this) field->setDelegate(nullptr);
    if (mainTableView_) {
        mainTableView_->setDataSource(nullptr);
        mainTableView_->setDelegate(nullptr);
    }
}

void EditBookMarksViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    mainTableView_ = loadTableScreenView(*this, this, this, ui::TableViewStyle::Grouped);
    // Stays in add mode; viewWillAppear replaces it in the other two modes.
    setTitle("Add Bookmark");
    if (UtilitiesManager::sharedInstance().is_iPad()) setPreferredContentSize({320, 500});
}

void EditBookMarksViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    const auto& item = navigationItem();
    const std::weak_ptr<EditBookMarksViewController> weak =
        std::static_pointer_cast<EditBookMarksViewController>(shared_from_this());
    if (isAddNewBookMarkFlag_) {
        // Buttons are made only once, since this runs again when the picker is popped.
        if (!item->leftBarButtonItem())
            item->setLeftBarButtonItem(ui::BarButtonItem::withSystemItem(
                ui::BarButtonSystemItem::Cancel, [weak](ui::BarButtonItem&) {
                    if (const auto self = weak.lock()) self->cancelBarButtonTapped();
                }));
        if (!item->rightBarButtonItem())
            item->setRightBarButtonItem(ui::BarButtonItem::withTitle(
                "Save", ui::BarButtonItemStyle::Done, [weak](ui::BarButtonItem&) {
                    if (const auto self = weak.lock()) self->saveBarButtonItemTapped();
                }));
    } else if (item_ && item_->isFolder()) {
        setTitle(fnd::formatString("%@ Folder", {ui::localizedString("Edit")}));
    } else {
        setTitle(fnd::formatString(
            "%@ %@", {ui::localizedString("Edit"), ui::localizedString("Bookmarks")}));
    }
    // Set just before the picker is pushed. Coming back without choosing then skips the reload,
    // which would refill the fields from item_ and lose typed text.
    if (canSkipReloadFlag_)
        canSkipReloadFlag_ = false;
    else
        mainTableView_->reloadData();
}

// --- Rows ---

std::size_t EditBookMarksViewController::tableViewNumberOfRowsInSection(ui::TableView&,
                                                                        std::size_t section) {
    if (section == 1) return 1;
    // Section 1 has only the folder row. Section 0 adds an address row when editsBookmark() holds,
    // so 2 rows for a bookmark and 1 for a folder.
    return editsBookmark() ? 2 : 1;
}

std::shared_ptr<ui::TableViewCell> EditBookMarksViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<EditBookMarksTableViewCell>(
        table.dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (!cell) cell = EditBookMarksTableViewCell::make(kCellIdentifier);
    const auto& field = cell->textField();
    // Enabled state, accessory and selection style are reset because cells are reused.
    field->setEnabled(true);
    cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    if (indexPath.section == 1) {
        field->setEnabled(false);
        field->setPlaceholder("");
        // A null target means the top level, shown as "Bookmarks".
        field->setText(pathFolderItem_ ? pathFolderItem_->name() : std::string("Bookmarks"));
        cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Default);
    } else if (indexPath.row == 0) {
        field->setPlaceholder("title");
        field->setText(item_ ? item_->name() : std::string());
        // Kept so the typed name can be read at commit time.
        nameTextField_ = field;
    } else {
        field->setPlaceholder("Address");
        field->setKeyboardType(ui::KeyboardType::URL);
        // The address is shown only when editsBookmark() holds.
        field->setText(editsBookmark() ? static_cast<BookMarkItem&>(*item_).link() : std::string());
        linkTextField_ = field;
    }
    // Every captured field reports Return to this screen.
    for (const auto& each : {nameTextField_, linkTextField_})
        if (each) each->setDelegate(this);
    // The name field takes focus each time a cell is built.
    if (nameTextField_) nameTextField_->becomeFirstResponder();
    return cell;
}

std::optional<ui::IndexPath> EditBookMarksViewController::tableViewWillSelectRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
    // Only the folder row in section 1 can be selected.
    if (indexPath.section != 1) return std::nullopt;
    return indexPath;
}

void EditBookMarksViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                                                   const ui::IndexPath& indexPath) {
    table.deselectRowAtIndexPathAnimated(indexPath, true);
    if (indexPath.section != 1) return;
    auto picker = std::make_shared<BookMarkFolderPickerViewController>();
    picker->setDelegate(std::static_pointer_cast<EditBookMarksViewController>(shared_from_this()));
    // Picks the folder the picker marks. A new folder or a new bookmark uses the current target.
    // An existing bookmark uses its parent. An existing folder uses its parent only when a target
    // is set.
    std::shared_ptr<BookMarkFolderItem> marked = pathFolderItem_;
    if (item_ && item_->isFolder()) {
        if (!isNewFolderFlag_ && pathFolderItem_) marked = item_->parentFolder();
    } else if (!isAddNewBookMarkFlag_ && item_) {
        marked = item_->parentFolder();
    }
    picker->setPathFolderItem(marked);
    canSkipReloadFlag_ = true;
    if (auto* navigation = navigationController())
        _pushViewControllerAnimated(*navigation, std::move(picker), true);
}

void EditBookMarksViewController::bookMarkFolderPickerViewControllerBmFolderItemSelected(
    BookMarkFolderPickerViewController&, const std::shared_ptr<BookMarkFolderItem>& folder) {
    // Stores the choice, redraws the folder row, and pops the picker.
    pathFolderItem_ = folder;
    mainTableView_->reloadData();
    if (auto* navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

// --- Committing ---

std::string EditBookMarksViewController::typed(const std::shared_ptr<ui::TextField>& field) const {
    // A field that was never built reads as empty.
    return field ? field->text() : std::string();
}

// In add mode Return saves. Otherwise it commits and goes back to the list.
bool EditBookMarksViewController::textFieldShouldReturn(ui::TextField& field) {
    field.resignFirstResponder();
    if (isAddNewBookMarkFlag_) {
        saveBarButtonItemTapped();
        return true;
    }
    doneButtonTapped();
    if (auto* navigation = navigationController()) navigation->popViewControllerAnimated(true);
    return true;
}

void EditBookMarksViewController::cancelBarButtonTapped() {
    auto* navigation = navigationController();
    // Closes the presentation without adding anything.
    if (auto* presenter = navigation ? navigation->presentingViewController() : nullptr)
        _dismissModalViewControllerAnimated(*presenter, true);
}

void EditBookMarksViewController::saveBarButtonItemTapped() {
    const auto bookmark = std::dynamic_pointer_cast<BookMarkItem>(item_);
    // Only bookmark items are saved. Once item_ is reset, every later call stops here.
    if (!bookmark) return;
    BookMarkManager::sharedManager().addBookMark(bookmark, typed(nameTextField_),
                                                 typed(linkTextField_), pathFolderItem_);
    // Saved once: a second Save or Return while the editor closes adds nothing more.
    item_.reset();
    if (const auto delegate = delegate_.lock())
        delegate->EditBookMarksViewControllerBookMarkItemSelected(*this, bookmark);
}

void EditBookMarksViewController::doneButtonTapped() {
    // Nothing to commit once item_ is gone.
    if (!item_) return;
    auto& store = BookMarkManager::sharedManager();
    const std::string name = typed(nameTextField_);
    // A bookmark gets its name, address and target folder through changeBookMark.
    if (!item_->isFolder()) {
        store.changeBookMark(std::static_pointer_cast<BookMarkItem>(item_), name,
                             typed(linkTextField_), pathFolderItem_);
        return;
    }
    auto folder = std::static_pointer_cast<BookMarkFolderItem>(item_);
    if (isNewFolderFlag_) {
        // Created once, even when Return is pressed again.
        if (store.createFolder(folder, name, pathFolderItem_)) isNewFolderFlag_ = false;
    } else {
        // An existing folder is only renamed; pathFolderItem_ is not used here.
        store.renameFolder(*folder, name);
    }
}

}  // namespace corvanella
