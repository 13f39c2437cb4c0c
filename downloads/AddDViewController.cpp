/*
 * Runs the add-download dialog as a grouped table. Section 0 holds an optional Name field and the
 * Address field. Section 1 holds one row that shows the destination folder and opens a
 * FolderPickerViewController. The field texts are copied into nameString_ and tempNameString_
 * before the picker is pushed, because the cells are rebuilt when the dialog returns. folderItem_
 * falls back to the root whenever its directory no longer exists. Done checks the texts, passes
 * the address through fixedAddress, builds a DownloadItem for the chosen folder and hands it to
 * the weakly held delegate. On phones, Done and Cancel also dismiss the dialog.
 */
#include "downloads/AddDViewController.h"

#include "core/filestore/FileItem.h"
#include "core/filestore/FileManager.h"
#include "core/filestore/FolderItem.h"
#include "core/views/TableScreen.h"
#include "downloads/DownloadItem.h"
#include "downloads/DownloadNotices.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/Strings.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/TableView.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

namespace {

// The name shown for the root folder, which the picker calls "Documents".
constexpr const char* kRootFolderName = "Files";
// What the dialog fetches, in its "Info" messages.
constexpr const char* kThingFetched = "download";

// The root is the folder whose path is empty.
std::shared_ptr<FolderItem> rootFolder() {
    auto folder = std::make_shared<FolderItem>();
    folder->setName(kRootFolderName);
    folder->setFolderPath("");
    return folder;
}

// Only text is lowercased, so part must already be lowercase.
bool containsIgnoringCase(std::string_view text, std::string_view part) {
    return fnd::lowercaseString(text).find(part) != std::string::npos;
}

}  // namespace

// The text field goes into the content view once, here. A cell taken from the reuse queue already
// contains it.
std::shared_ptr<AddDownloadsTableViewCell> AddDownloadsTableViewCell::make() {
    auto cell = std::make_shared<AddDownloadsTableViewCell>(PrivateTag{});
    cell->contentView()->addSubview(cell->textField_);
    return cell;
}

// The field sits 10 points in from the cell's top-left corner and is 280 by 24 points.
AddDownloadsTableViewCell::AddDownloadsTableViewCell(PrivateTag)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, kIdentifier),
      textField_(std::make_shared<ui::TextField>(ui::Rect{{10, 10}, {280, 24}})) {}

AddDViewController::AddDViewController() : ui::ViewController(kNibName) {}

AddDViewController::~AddDViewController() {
    if (mainTableView_) {
        mainTableView_->setDataSource(nullptr);
        mainTableView_->setDelegate(nullptr);
    }
    for (const auto& field : {nameTextField_, urlTextField_})
        if (field) field->setDelegate(nullptr);
}

// Any idiom other than tablet counts as a phone.
bool AddDViewController::isPhone() const {
    return ui::Device::currentDevice().userInterfaceIdiom() != ui::UserInterfaceIdiom::Tablet;
}

std::string AddDViewController::fixedAddress(const std::string& text) {
    if (containsIgnoringCase(text, "http://") || containsIgnoringCase(text, "://") ||
        text.find('.') == std::string::npos)
        return text;
    return (text.starts_with("//") ? "http:" : "http://") + text;
}

// ---- Screen life -----------------------------------------------------------------------------

void AddDViewController::loadView() {
    // The controller is the table's data source and its delegate.
    mainTableView_ = loadTableScreenView(*this, this, this, ui::TableViewStyle::Grouped);
}

void AddDViewController::viewDidLoad() {
    // Each load starts from the root folder.
    folderItem_ = rootFolder();
    setTitle(
        fnd::formatString("%@ %@", {ui::localizedString("Add"), ui::localizedString("Download")}));
    navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::withSystemItem(
        ui::BarButtonSystemItem::Cancel, [this](ui::BarButtonItem&) { cancelButtonTapped(); }));
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withSystemItem(
        ui::BarButtonSystemItem::Done, [this](ui::BarButtonItem&) { doneButtonTapped(); }));
}

void AddDViewController::viewWillAppear(bool) {
    // The folder may have been removed while the dialog was hidden.
    bool isFolder = false;
    // If the chosen path is missing, or is a file rather than a directory, the dialog falls back
    // to the root folder and recreates the Documents folder.
    if (!fnd::FileManager::fileExistsAtPath(folderItem_->getRealFolderPath(), &isFolder) ||
        !isFolder) {
        folderItem_ = rootFolder();
        fnd::FileManager::createDirectoryAtPath(FileManager::getDocumentsFolderPath(), true);
    }
    // When the caller's address is the kDataEncodedImage text, the Address row is shown locked and
    // grey with no clear button.
    tempNameEditingEnabled_ = tempNameString_ != kDataEncodedImage;
    reloadForm();
}

// The rows are built at once, and the first field takes the keyboard as the dialog comes up,
// so typing can follow straight away.
void AddDViewController::reloadForm() {
    mainTableView_->reloadData();
    mainTableView_->layoutIfNeeded();
    // The field pointers are only set while cells are built, so reloadData and layoutIfNeeded must
    // run first. The Name field takes the keyboard when it is shown, otherwise the Address field
    // does.
    const auto& first = namingEnabledFlag_ ? nameTextField_ : urlTextField_;
    if (first) first->becomeFirstResponder();
}

ui::InterfaceOrientationMask AddDViewController::supportedInterfaceOrientations() const {
    return ui::kInterfaceOrientationMaskAll;
}

// ---- The form --------------------------------------------------------------------------------

std::size_t AddDViewController::tableViewNumberOfRowsInSection(ui::TableView&,
                                                               std::size_t section) {
    // Section 0 has 2 rows with naming on and 1 without. Section 1 always has the folder row.
    return section == 0 && namingEnabledFlag_ ? 2 : 1;
}

std::shared_ptr<AddDownloadsTableViewCell> AddDViewController::textRow(
    ui::TableView& table, const std::string& placeholder) {
    // The reuse queue may return nothing, or a cell of another type. Either way the cast gives
    // null and a new cell is made.
    auto cell = std::dynamic_pointer_cast<AddDownloadsTableViewCell>(
        table.dequeueReusableCellWithIdentifier(AddDownloadsTableViewCell::kIdentifier));
    if (!cell) cell = AddDownloadsTableViewCell::make();
    const auto& field = cell->textField();
    // A reused cell may carry another row's text and settings, so every row starts from these
    // defaults.
    field->setText("");
    field->setPlaceholder(placeholder);
    field->setUserInteractionEnabled(true);
    field->setDelegate(this);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
    return cell;
}

std::shared_ptr<ui::TableViewCell> AddDViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    // With naming on, (0,0) is Name, (0,1) is Address and (1,0) is the folder. With naming off,
    // (0,0) is Address.
    const bool nameRow = indexPath.section == 0 && namingEnabledFlag_ && indexPath.row == 0;
    const bool addressRow = indexPath.section == 0 && !nameRow;
    const std::string placeholder = nameRow      ? ui::localizedString("Name")
                                    : addressRow ? ui::localizedString("Address")
                                                 : std::string();
    auto cell = textRow(table, placeholder);
    const auto& field = cell->textField();
    if (nameRow) {
        field->setClearButtonMode(ui::TextFieldViewMode::Always);
        field->setKeyboardType(ui::KeyboardType::Default);
        // The pointer is replaced each time this row's cell is built, so it tracks the field
        // currently on screen.
        nameTextField_ = field;
        field->setText(nameString_);
    } else if (addressRow) {
        field->setKeyboardType(ui::KeyboardType::URL);
        urlTextField_ = field;
        field->setText(tempNameString_);
        field->setEnabled(tempNameEditingEnabled_);
        field->setTextColor(tempNameEditingEnabled_ ? ui::Color::blackColor()
                                                    : ui::Color::lightGrayColor());
        field->setClearButtonMode(tempNameEditingEnabled_ ? ui::TextFieldViewMode::Always
                                                          : ui::TextFieldViewMode::Never);
    } else {
        // The folder row is read-only text. Tapping it goes through row selection instead of
        // editing.
        field->setText(folderItem_->name().value_or(""));
        field->setUserInteractionEnabled(false);
        field->setClearButtonMode(ui::TextFieldViewMode::Never);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Blue);
        cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    }
    return cell;
}

std::optional<ui::IndexPath> AddDViewController::tableViewWillSelectRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
    // Only the folder row can be selected. Taps on the text rows select nothing.
    if (indexPath.section != 1) return std::nullopt;
    return indexPath;
}

void AddDViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                                          const ui::IndexPath& indexPath) {
    // On tablets the keyboard is dismissed by hand before the picker is pushed.
    if (!isPhone()) {
        for (const auto& field : {nameTextField_, urlTextField_})
            if (field) field->resignFirstResponder();
    }
    // The cells are built anew when the dialog shows again.
    if (namingEnabledFlag_ && nameTextField_) nameString_ = nameTextField_->text();
    if (urlTextField_) tempNameString_ = urlTextField_->text();
    auto picker = std::make_shared<FolderPickerViewController>();
    // shared_from_this needs the dialog to be owned by a shared_ptr.
    picker->setDelegate(std::static_pointer_cast<AddDViewController>(shared_from_this()));
    picker->setSelectedFolderItem(folderItem_);
    if (ui::NavigationController* navigation = navigationController())
        navigation->pushViewControllerAnimated(picker, true);
    table.deselectRowAtIndexPathAnimated(indexPath, true);
}

void AddDViewController::folderPickerViewControllerFolderItemSelected(
    FolderPickerViewController&, const std::shared_ptr<FolderItem>& folder) {
    // The picker's folder is copied into the existing folderItem_, so folderItem_ keeps pointing
    // at the same object.
    folderItem_->replaceDataByDataFromItem(*folder);
    // The picker calls the root "Documents"; the dialog shows it as the Files tab does.
    if (folderItem_->folderPath().value_or("").empty()) folderItem_->setName(kRootFolderName);
    // Rebuilding the form also gives the first field the keyboard again.
    if (mainTableView_) reloadForm();
}

bool AddDViewController::textFieldShouldReturn(ui::TextField& field) {
    // Return acts as Done. If a check fails, an alert shows and the dialog stays open.
    field.resignFirstResponder();
    doneButtonTapped();
    return true;
}

// ---- Cancel and Done -------------------------------------------------------------------------

void AddDViewController::dismissOnPhone() {
    if (isPhone()) dismissViewControllerAnimatedCompletion(true);
}

void AddDViewController::cancelButtonTapped() {
    // Held: the dismissal may release the dialog.
    const auto self = shared_from_this();
    dismissOnPhone();
    if (const auto listener = delegate_.lock()) listener->addDViewControllerCancelled(*this);
}

void AddDViewController::doneButtonTapped() {
    const auto listener = delegate_.lock();
    // With no delegate, or one that takes no items, Done shows no alert and changes nothing.
    if (!listener || !listener->respondsToAddDViewControllerWithDownloadItem()) return;
    // If the cells were never built, the stored texts stand in for the fields.
    const std::string name = nameTextField_ ? nameTextField_->text() : nameString_;
    const std::string address = urlTextField_ ? urlTextField_->text() : tempNameString_;
    // A name is required only while the Name row is shown.
    if (namingEnabledFlag_ && name.empty()) {
        showOkAlert("Info", fnd::formatString("Please enter a name for the %@", {kThingFetched}));
        return;
    }
    if (address.empty()) {
        showOkAlert("Info", fnd::formatString("Please %@ %@ for the %@",
                                              {"enter", "a URL", kThingFetched}));
        return;
    }
    if (namingEnabledFlag_) nameString_ = name;
    // Stored so that tempNameString() returns the finished address after Done.
    tempNameString_ = fixedAddress(address);

    auto item = std::make_shared<DownloadItem>();
    item->setUrlString(tempNameString_);
    item->fileItem()->setName(fnd::lastPathComponent(tempNameString_));
    // The root folder gives an empty path.
    item->fileItem()->setFolderPath(folderItem_->folderPath().value_or(""));
    const auto self = shared_from_this();
    listener->addDViewControllerWithDownloadItem(*this, item);
    // On tablets the dialog is not dismissed here.
    dismissOnPhone();
}

}  // namespace corvanella
