/*
 * Implements the naming screen. viewWillAppear picks the title, and whether the extension warning
 * footer shows, from the record's kind and the mode. The table builds one name row, plus an
 * extension row only when a file's name is edited. Each built cell's field is kept in
 * nameTextField_ or extensionTextField_, so pressing return reads whichever fields were built last
 * and passes their text to the delegate. For a file in ZIP mode the extension sent is "zip", and
 * an empty file name raises an alert instead of reaching the delegate.
 */
#include "filemanager/FileEditViewController.h"

#include "core/views/TableScreen.h"
#include "filemanager/FileAlerts.h"
#include "platform/foundation/Strings.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/TableView.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

namespace {

constexpr const char* kExtensionWarning =
    "If you change or remove the file extension, the file may become unusable.";

// Each word is localized on its own and then joined with a space, so a pair like "New" "Folder" is
// translated word by word.
std::string twoWords(const char* first, const char* second) {
    return fnd::formatString("%@ %@", {ui::localizedString(first), ui::localizedString(second)});
}

// The text after the last ".", unless that "." is the first character (".profile" has none).
std::size_t extensionDot(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return dot == 0 ? std::string::npos : dot;
}

// With npos, substr(0, npos) keeps the whole name, so "noext" and ".profile" come back unchanged.
std::string nameWithoutExtension(const std::string& name) {
    return name.substr(0, extensionDot(name));
}

std::string extensionOf(const std::string& name) {
    const std::size_t dot = extensionDot(name);
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

}  // namespace

std::shared_ptr<FileEditNameFooterView> FileEditNameFooterView::make() {
    auto footer = std::make_shared<FileEditNameFooterView>();
    footer->addSubview(footer->label_);
    return footer;
}

// The footer has a fixed 320x60 frame, with the label inset 20 points. Zero lines lets the warning
// wrap inside the label's 40-point height.
FileEditNameFooterView::FileEditNameFooterView()
    : ui::View(ui::Rect{{0, 0}, {320, 60}}),
      label_(std::make_shared<ui::Label>(ui::Rect{{20, 10}, {280, 40}})) {
    label_->setNumberOfLines(0);
}

FileEditViewController::FileEditViewController() : ui::ViewController(kNibName) {}

// The table and text fields hold this controller as data source and delegates. Clearing those
// links stops views that outlive it from calling back into it.
FileEditViewController::~FileEditViewController() {
    if (mainTableView_) {
        mainTableView_->setDataSource(nullptr);
        mainTableView_->setDelegate(nullptr);
    }
    if (nameTextField_) nameTextField_->setDelegate(nullptr);
    if (extensionTextField_) extensionTextField_->setDelegate(nullptr);
}

void FileEditViewController::loadView() {
    mainTableView_ = loadTableScreenView(*this, this, this, ui::TableViewStyle::Grouped);
    fileEditNameFooterView_ = FileEditNameFooterView::make();
}

void FileEditViewController::viewDidLoad() {
    setHidesBottomBarWhenPushed(true);
    fileEditNameFooterView_->setBackgroundColor(mainTableView_->backgroundColor());
    mainTableView_->setTableFooterView(fileEditNameFooterView_);
}

ui::InterfaceOrientationMask FileEditViewController::supportedInterfaceOrientations() const {
    return ui::kInterfaceOrientationMaskAll;
}

// True only for a file record in name mode. This decides the second (extension) section, the
// warning footer and the "File Name" placeholder.
bool FileEditViewController::editsFileName() const {
    return item_ && fileOf(*item_) && mode_ == kNameMode;
}

void FileEditViewController::viewWillAppear(bool) {
    bool footer = false;
    // A folder with a name is being renamed, and one without a name is new. Any other case,
    // including no record at all, counts as a new archive.
    if (item_ && folderOf(*item_)) {
        setTitle(folderOf(*item_)->name() ? twoWords("Edit", "Name") : twoWords("New", "Folder"));
    } else if (editsFileName()) {
        setTitle(twoWords("Edit", "Name"));
        footer = true;
    } else {
        setTitle(twoWords("New", "Zip File"));
    }
    // When the footer is hidden its text is also cleared, so a screen reused for another record
    // shows no stale warning.
    fileEditNameFooterView_->setHidden(!footer);
    fileEditNameFooterView_->label()->setText(footer ? ui::localizedString(kExtensionWarning)
                                                     : std::string());
    mainTableView_->reloadData();
}

// The name row's cell is made before the screen is in the window, where no field can take the
// keyboard; it takes it now, so typing can follow at once.
void FileEditViewController::viewDidAppear(bool) {
    if (nameTextField_) nameTextField_->becomeFirstResponder();
}

std::size_t FileEditViewController::numberOfSectionsInTableView(ui::TableView&) {
    return editsFileName() ? 2 : 1;
}

std::shared_ptr<ui::TableViewCell> FileEditViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<FileEditTablelViewCell>(
        table.dequeueReusableCellWithIdentifier(FileEditTablelViewCell::kIdentifier));
    if (!cell) cell = FileEditTablelViewCell::make();
    const auto& field = cell->textField();
    field->setDelegate(this);
    const std::string name = item_ ? nameOf(*item_) : std::string();
    // Section 1 exists only when editsFileName() is true, so this row is always the extension.
    if (indexPath.section == 1) {
        field->setText(extensionOf(name));
        field->setPlaceholder(twoWords("File", "Extension"));
        extensionTextField_ = field;
        return cell;
    }
    // A folder's whole name, dots included, is edited as one string. A file's name field holds
    // only the part before the extension dot.
    if (item_ && folderOf(*item_)) {
        field->setText(name);
        field->setPlaceholder(twoWords("Folder", "Name"));
    } else {
        field->setText(nameWithoutExtension(name));
        field->setPlaceholder(editsFileName() ? twoWords("File", "Name")
                                              : twoWords("Zip File", "Name"));
    }
    nameTextField_ = field;
    field->becomeFirstResponder();
    return cell;
}

void FileEditViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                                              const ui::IndexPath& indexPath) {
    table.deselectRowAtIndexPathAnimated(indexPath, true);
}

bool FileEditViewController::textFieldShouldReturn(ui::TextField& field) {
    field.resignFirstResponder();
    // Without a record nothing is sent; the keyboard is still dismissed.
    if (!item_) return true;
    const std::string name = nameTextField_ ? nameTextField_->text() : std::string();
    std::string extension;
    if (fileOf(*item_)) {
        // In ZIP mode the extension field is never built, so "zip" is supplied here. In name mode
        // a missing extension field yields an empty extension.
        extension = mode_ == kZipMode
                        ? "zip"
                        : (extensionTextField_ ? extensionTextField_->text() : std::string());
        if (name.empty()) {
            showFileAlert("Error", "Please enter a valid file name");
            return true;
        }
    }
    // The delegate is held weakly. If it is gone, return does nothing more than close the
    // keyboard.
    if (const auto listener = delegate_.lock())
        listener->fileEditViewControllerNewItemNameNewItemExtensionForItem(*this, name, extension,
                                                                           *item_);
    return true;
}

}  // namespace corvanella
