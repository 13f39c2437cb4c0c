/*
 * Lists the Documents folder and every folder beneath it as one flat, indented table and hands the
 * chosen row to a delegate. viewWillAppear rebuilds the rows each time: first a root row, then a
 * depth-first walk. The walk records each folder's level and relative path, and the index of the
 * row that matches the earlier selection, which gets the checkmark. Table reloads run through
 * delayed main-loop requests, both after the view appears and on rotation, and the delegate is
 * told after a delay as well. The destructor cancels those requests, since their blocks hold this.
 */
#include "core/views/FolderPickerViewController.h"

#include "core/filestore/FileManager.h"
#include "core/filestore/FolderItem.h"
#include "core/views/TableScreen.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TableView.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

namespace {

// Both the root row's label and the mark by which the root is recognised, on arrival and on
// selection.
constexpr const char* kRootRowName = "Files";
constexpr double kIndentPerLevel = 20;
constexpr double kTextIndentPerLevel = 30;
constexpr double kRotationReloadDelay = 0.1;
constexpr double kNameTop = 11;
constexpr double kNameTopAboveLocation = 3;

}  // namespace

std::shared_ptr<FolderPickerTablelViewCell> FolderPickerTablelViewCell::make() {
    auto cell = std::make_shared<FolderPickerTablelViewCell>(PrivateTag{});
    cell->contentView()->addSubview(cell->folderImageView_);
    cell->contentView()->addSubview(cell->folderNameLabel_);
    cell->contentView()->addSubview(cell->folderLocationLabel_);
    return cell;
}

FolderPickerTablelViewCell::FolderPickerTablelViewCell(PrivateTag)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, kIdentifier),
      folderImageView_(std::make_shared<ui::ImageView>(ui::Rect{{10, 7}, {30, 30}})),
      folderNameLabel_(std::make_shared<ui::Label>(ui::Rect{{55, kNameTop}, {241, 21}})),
      folderLocationLabel_(std::make_shared<ui::Label>(ui::Rect{{55, 25}, {241, 16}})) {
    folderLocationLabel_->setFont(ui::Font::systemFontOfSize(12));
    folderLocationLabel_->setTextColor(ui::Color::grayColor());
}

void FolderPickerTablelViewCell::setLocation(const std::string& location) {
    folderLocationLabel_->setText(location);
    ui::Rect name = folderNameLabel_->frame();
    // With a location shown, the name moves up to y 3 to leave room below it; with none, it goes
    // back to 11.
    name.origin.y = location.empty() ? kNameTop : kNameTopAboveLocation;
    folderNameLabel_->setFrame(name);
}

FolderPickerViewController::FolderPickerViewController() : ui::ViewController(kNibName) {}

// Pending delayed calls capture this, so they are cancelled before it goes, and the table's data
// source and delegate are cleared so that the table holds no pointer to it.
FolderPickerViewController::~FolderPickerViewController() {
    removeRotationListener();
    fnd::RunLoop::main().cancelPreviousPerformRequests(this);
    if (mainTableView_) {
        mainTableView_->setDataSource(nullptr);
        mainTableView_->setDelegate(nullptr);
    }
}

void FolderPickerViewController::loadView() {
    mainTableView_ = loadTableScreenView(*this, this, this);
}

void FolderPickerViewController::viewDidLoad() {
    setTitle(ui::localizedString("Folders"));
    folderItemsArray_.clear();
}

void FolderPickerViewController::viewWillAppear(bool) {
    // Rebuilt from the disk on each appearance, so folders made or removed elsewhere show.
    folderItemsArray_.clear();
    auto root = std::make_shared<FolderItem>();
    root->setIndentationLevel(0);
    root->setName(kRootRowName);
    root->setFolderPath("");
    folderItemsArray_.push_back(root);

    // -1 means no row is checked. A selected root is found by its name alone, with no walk needed;
    // otherwise the walk searches only when a selection exists.
    selectedFolderIndex_ = -1;
    bool search = selectedFolderItem_ != nullptr;
    if (search && selectedFolderItem_->name() == kRootRowName) {
        selectedFolderIndex_ = 0;
        search = false;
    }
    getFoldersFromPathIndentationLevelCanSearchForSelecedFolder(std::nullopt, 1, search);
    mainTableView_->reloadData();
    // The immediate reload shows the rows at once; the delayed one goes through
    // reloadTableAfterDelay, which replaces any reload still pending.
    reloadTableAfterDelay(0.25);
}

void FolderPickerViewController::getFoldersFromPathIndentationLevelCanSearchForSelecedFolder(
    const std::optional<std::string>& path, int level, bool canSearchForSelecedFolder) {
    // The walk is pre-order: each folder's row comes just before its subfolders' rows. Example:
    // Documents/A/B gives the rows Files (level 0), A (level 1, path "A") and B (level 2, path
    // "A/B"). Paths are relative to Documents, and the root's own path is empty.
    const std::string folder =
        FileManager::getDocumentsFolderPath() + (path ? "/" + *path : std::string());
    for (const auto& entry : fnd::FileManager::contentsOfDirectoryWithKindsAtPath(folder)) {
        if (!entry.isDirectory) continue;
        auto item = std::make_shared<FolderItem>();
        item->setIndentationLevel(level);
        item->setName(entry.name);
        item->setFolderPath(path ? *path + "/" + entry.name : entry.name);
        folderItemsArray_.push_back(item);
        // The flag is true only when viewWillAppear found a selection, so selectedFolderItem_ is
        // not null here. A match needs both the name and the relative path, and it ends the search
        // for the rest of this folder's entries and their subfolders.
        if (canSearchForSelecedFolder && item->name() == selectedFolderItem_->name() &&
            item->folderPath() == selectedFolderItem_->folderPath()) {
            selectedFolderIndex_ = static_cast<int>(folderItemsArray_.size()) - 1;
            canSearchForSelecedFolder = false;
        }
        getFoldersFromPathIndentationLevelCanSearchForSelecedFolder(item->folderPath(), level + 1,
                                                                    canSearchForSelecedFolder);
    }
}

void FolderPickerViewController::reloadTableAfterDelay(double seconds) {
    // Cancelling the pending request first folds a burst of calls into one reload, timed from the
    // last call.
    fnd::RunLoop::main().cancelPreviousPerformRequests(this, "reloadTable");
    fnd::RunLoop::main().performAfterDelay(this, "reloadTable", seconds, [this] {
        // Skipped when the view has no table.
        if (mainTableView_) mainTableView_->reloadData();
    });
}

ui::InterfaceOrientationMask FolderPickerViewController::supportedInterfaceOrientations() const {
    return ui::kInterfaceOrientationMaskAll;
}

bool FolderPickerViewController::shouldAutorotateToInterfaceOrientation(
    ui::InterfaceOrientation) const {
    return true;
}

void FolderPickerViewController::willRotateToInterfaceOrientationDuration(ui::InterfaceOrientation,
                                                                          double) {
    reloadTableAfterDelay(kRotationReloadDelay);
}

void FolderPickerViewController::addRotationListener() {
    // Removing first keeps at most one observer for this controller.
    removeRotationListener();
    fnd::NotificationCenter::defaultCenter().addObserver(
        this, ui::kDeviceOrientationDidChangeNotification,
        [this](const fnd::Notification&) { reloadTableAfterDelay(kRotationReloadDelay); });
    listensForRotation_ = true;
}

void FolderPickerViewController::removeRotationListener() {
    fnd::NotificationCenter::defaultCenter().removeObserver(
        this, ui::kDeviceOrientationDidChangeNotification);
    listensForRotation_ = false;
}

// ---- Rows ------------------------------------------------------------------------------------

std::size_t FolderPickerViewController::tableViewNumberOfRowsInSection(ui::TableView&,
                                                                       std::size_t) {
    return folderItemsArray_.size();
}

std::shared_ptr<ui::TableViewCell> FolderPickerViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<FolderPickerTablelViewCell>(
        table.dequeueReusableCellWithIdentifier(FolderPickerTablelViewCell::kIdentifier));
    if (!cell) cell = FolderPickerTablelViewCell::make();
    // A row past the list, if asked for, gets the reused cell unfilled.
    if (indexPath.row >= folderItemsArray_.size()) return cell;
    const FolderItem& folder = *folderItemsArray_[indexPath.row];
    // Example: level 2 indents by 40, so the image sits at x 50 and the name at x 95, with a width
    // of 201.
    const double indent = kIndentPerLevel * folder.indentationLevel();
    ui::Rect image = cell->folderImageView()->frame();
    image.origin.x = 10 + indent;
    cell->folderImageView()->setFrame(image);
    cell->folderImageView()->setImage(FileManager::sharedInstance().folderImage());
    ui::Rect label = cell->folderNameLabel()->frame();
    label.origin.x = 55 + indent;
    label.size.width = 241 - indent;
    cell->folderNameLabel()->setFrame(label);
    cell->folderNameLabel()->setText(folder.name().value_or(""));
    // Only the row found by viewWillAppear's search is checked.
    cell->setAccessoryType(static_cast<int>(indexPath.row) == selectedFolderIndex_
                               ? ui::TableViewCellAccessoryType::Checkmark
                               : ui::TableViewCellAccessoryType::None);
    return cell;
}

void FolderPickerViewController::tableViewWillDisplayCellForRowAtIndexPath(
    ui::TableView&, ui::TableViewCell& cell, const ui::IndexPath& indexPath) {
    if (indexPath.row >= folderItemsArray_.size()) return;
    // Shifts the cell's built-in text label right by 30 points per level and narrows it by the
    // same amount, starting from whatever frame it has at that moment.
    const double indent =
        kTextIndentPerLevel * folderItemsArray_[indexPath.row]->indentationLevel();
    ui::Rect text = cell.textLabel()->frame();
    text.origin.x += indent;
    text.size.width -= indent;
    cell.textLabel()->setFrame(text);
}

void FolderPickerViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                                                  const ui::IndexPath& indexPath) {
    if (indexPath.row >= folderItemsArray_.size()) return;
    const auto folder = folderItemsArray_[indexPath.row];
    // The root row is handed on under the name "Documents"; the rename is made on the stored item
    // itself.
    if (folder->name() == kRootRowName) folder->setName("Documents");
    callDelegateAfterDelay(folder);
    table.deselectRowAtIndexPathAnimated(indexPath, true);
    if (ui::NavigationController* navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

// The delegate hears of the choice when the picker has gone.
void FolderPickerViewController::callDelegateAfterDelay(const std::shared_ptr<FolderItem>& folder) {
    // The block holds its own reference to the folder item; the delegate is held weakly and is
    // skipped when it no longer exists.
    fnd::RunLoop::main().performAfterDelay(
        this, "callDelegateAfterDelay", kDelegateDelay,
        [this, folder] {
            if (const auto listener = delegate_.lock())
                listener->folderPickerViewControllerFolderItemSelected(*this, folder);
        },
        fnd::Value(folder), shared_from_this());
}

}  // namespace corvanella
