/*
 * Shows the folder picker's rows from the bookmark store's flat folder list, which is in
 * pre-order, so each folder follows its parent. Row 0 stands for the top level and row k for
 * folder k-1, a mapping kept in one place by folderAtRow. The checked row follows pathFolderItem_,
 * which is compared by identity, not by name. A tap updates that field, moves the check on the
 * visible cells and then tells the weak delegate.
 */
#include "browser/store/BookMarkFolderPickerViewController.h"

#include "browser/store/BookMarkManager.h"
#include "core/util/UtilitiesManager.h"
#include "core/views/TableScreen.h"
#include "platform/uikit/Localization.h"

namespace corvanella {

namespace ui = platform::ui;

namespace {

constexpr const char* kCellIdentifier = "BookMarkFolderPickerTablelViewCell";
constexpr double kIndentPerLevel = 20;
constexpr double kIconX = 12;
constexpr double kNameX = 52;
constexpr double kNameWidth = 254;
constexpr double kIconSize = 30;
// Rows are this tall; the icon is centred in that height, the name fills it.
constexpr double kRowHeight = 44;

}  // namespace

// The icon sits (44 - 30) / 2 = 7 points down, so it is centred vertically in the row.
BookMarkFolderPickerTablelViewCell::BookMarkFolderPickerTablelViewCell(std::string reuseIdentifier)
    : TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)),
      iconLabel_(std::make_shared<ui::ImageView>(
          ui::Rect{{kIconX, (kRowHeight - kIconSize) / 2}, {kIconSize, kIconSize}})),
      nameLabel_(std::make_shared<ui::Label>(ui::Rect{{kNameX, 0}, {kNameWidth, kRowHeight}})) {}

std::shared_ptr<BookMarkFolderPickerTablelViewCell> BookMarkFolderPickerTablelViewCell::make(
    std::string reuseIdentifier) {
    // Subviews are added only after the cell is shared, which is why callers go through make().
    auto cell = std::make_shared<BookMarkFolderPickerTablelViewCell>(std::move(reuseIdentifier));
    cell->contentView()->addSubview(cell->iconLabel_);
    cell->contentView()->addSubview(cell->nameLabel_);
    return cell;
}

BookMarkFolderPickerViewController::BookMarkFolderPickerViewController()
    : ViewController("BookMarkFolderPickerViewController"),
      bookMarkManager_(BookMarkManager::sharedManager()) {}

BookMarkFolderPickerViewController::~BookMarkFolderPickerViewController() {
    // The table is held by a shared pointer and can outlive this controller, so its links back
    // here are cleared first.
    if (mainTableView_) {
        mainTableView_->setDataSource(nullptr);
        mainTableView_->setDelegate(nullptr);
    }
}

void BookMarkFolderPickerViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    mainTableView_ = loadTableScreenView(*this, this, this);
    setTitle("Folders");
    // On iPad the picker asks for a fixed 320 by 500 content size.
    if (UtilitiesManager::sharedInstance().is_iPad()) setPreferredContentSize({320, 500});
}

std::shared_ptr<BookMarkFolderItem> BookMarkFolderPickerViewController::folderAtRow(
    std::size_t row) const {
    const auto& folders = *bookMarkManager_.bookMarkFolderItemsArray();
    // Row 0 and any row past the last folder give no folder, for example row 3 with two folders.
    return row >= 1 && row - 1 < folders.size() ? folders[row - 1] : nullptr;
}

std::size_t BookMarkFolderPickerViewController::tableViewNumberOfRowsInSection(ui::TableView&,
                                                                               std::size_t) {
    // One extra row for the top level.
    return 1 + bookMarkManager_.bookMarkFolderItemsArray()->size();
}

std::shared_ptr<ui::TableViewCell>
BookMarkFolderPickerViewController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                   const ui::IndexPath& indexPath) {
    auto reused = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    auto cell = std::dynamic_pointer_cast<BookMarkFolderPickerTablelViewCell>(reused);
    if (!cell) cell = BookMarkFolderPickerTablelViewCell::make(kCellIdentifier);
    const auto folder = folderAtRow(indexPath.row);
    // The top row has level 0, so it keeps the base positions.
    const double level = folder ? folder->indentationLevel() : 0;
    auto icon = cell->iconLabel()->frame();
    icon.origin.x = kIconX + kIndentPerLevel * level;
    cell->iconLabel()->setFrame(icon);
    auto name = cell->nameLabel()->frame();
    name.origin.x = kNameX + kIndentPerLevel * level;
    // Both views shift right by 20 points a level and the name narrows by as much. A level 2
    // folder puts the icon at 52, the name at 92 and gives the name 214 points.
    name.size.width = kNameWidth - kIndentPerLevel * level;
    cell->nameLabel()->setFrame(name);
    if (indexPath.row == 0) {
        // The large folder image is scaled into the 30 point frame, while folder rows show the
        // small image centred.
        cell->iconLabel()->setContentMode(ui::ViewContentMode::ScaleToFill);
        cell->iconLabel()->setImage(bookMarkManager_.getBookmarkLargeFolderImage());
        cell->nameLabel()->setText("Bookmarks");
    } else {
        cell->iconLabel()->setContentMode(ui::ViewContentMode::Center);
        cell->iconLabel()->setImage(bookMarkManager_.getBookmarkFolderImage());
        cell->nameLabel()->setText(folder ? folder->name() : std::string());
    }
    // The top row is checked when no folder is marked; any other row is checked only when its
    // folder is the marked one.
    const bool marked = indexPath.row == 0 ? !pathFolderItem_ : folder && folder == pathFolderItem_;
    cell->setAccessoryType(marked ? ui::TableViewCellAccessoryType::Checkmark
                                  : ui::TableViewCellAccessoryType::None);
    return cell;
}

void BookMarkFolderPickerViewController::tableViewDidSelectRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    const auto folder = folderAtRow(indexPath.row);
    // A row with no folder behind it, other than the top row, is ignored, so neither the mark nor
    // the delegate changes.
    if (indexPath.row != 0 && !folder) return;
    pathFolderItem_ = folder;
    // Only visible cells are updated here; cells shown later take their check from pathFolderItem_
    // when they are configured.
    for (const auto& shown : table.indexPathsForVisibleRows())
        if (const auto cell = table.cellForRowAtIndexPath(shown))
            cell->setAccessoryType(shown == indexPath ? ui::TableViewCellAccessoryType::Checkmark
                                                      : ui::TableViewCellAccessoryType::None);
    table.deselectRowAtIndexPathAnimated(indexPath, true);
    // The delegate pops the picker: it reports last.
    if (const auto delegate = delegate_.lock())
        delegate->bookMarkFolderPickerViewControllerBmFolderItemSelected(*this, folder);
}

}  // namespace corvanella
