/*
 * Asks for a new playlist's name and folder in a grouped table. The name section holds an editable
 * text field, and the other row shows the chosen folder and opens a folder picker. The folder
 * starts as a root item named "Files" with an empty path, and each pick replaces it. Pressing
 * return with a non-empty name creates the playlist in that folder for the current mode's type,
 * pops the screen and hands the new playlist to the delegate.
 */
#include "media/playlists/CreatePlayListViewController.h"

#include "core/filestore/FolderItem.h"
#include "core/util/ControllerAdditions.h"
#include "core/util/UtilitiesManager.h"
#include "core/views/FileEditTablelViewCell.h"
#include "core/views/TableScreen.h"
#include "media/playlists/PlayListItem.h"
#include "media/playlists/PlaylistFile.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TableView.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

namespace {

// Section 0 holds the name; any other section is the location row.
constexpr std::size_t kNameSection = 0;
constexpr const char* kRootFolderName = "Files";

// The root is the folder with an empty path, the same test
// folderPickerViewControllerFolderItemSelected uses to relabel it.
std::shared_ptr<FolderItem> rootFolder() {
    auto folder = std::make_shared<FolderItem>();
    folder->setName(std::string(kRootFolderName));
    folder->setFolderPath(std::string());
    return folder;
}

}  // namespace

CreatePlayListViewController::CreatePlayListViewController()
    : ui::ViewController("CreatePlayListViewController") {}

CreatePlayListViewController::~CreatePlayListViewController() {
    // The field and table hold this as delegate, so both are cleared on destruction.
    if (nameTextField_) nameTextField_->setDelegate(nullptr);
    if (mainTableView_) {
        mainTableView_->setDataSource(nullptr);
        mainTableView_->setDelegate(nullptr);
    }
}

std::shared_ptr<FolderPickerViewController>
CreatePlayListViewController::folderPickerViewController() {
    // Made on first use and reused afterwards.
    if (!folderPickerViewController_)
        folderPickerViewController_ = std::make_shared<FolderPickerViewController>();
    return folderPickerViewController_;
}

void CreatePlayListViewController::loadView() {
    mainTableView_ = loadTableScreenView(*this, this, this, ui::TableViewStyle::Grouped);
}

void CreatePlayListViewController::viewDidLoad() {
    setTitle(
        fnd::formatString("%@ %@", {ui::localizedString("New"), ui::localizedString("Playlist")}));
    // Each load resets to the root folder and audio mode, so a setMode made before the view loads
    // is overwritten.
    folderItem_ = rootFolder();
    mode_ = kAudioPlaylistMode;
    playListType_ = PlayListItem::kAudio;
}

// The name field takes the keyboard as soon as it can: a cell made before the screen was shown
// had no window to take it in.
void CreatePlayListViewController::viewDidAppear(bool) {
    if (nameTextField_ && !nameTextField_->isFirstResponder())
        nameTextField_->becomeFirstResponder();
}

ui::InterfaceOrientationMask CreatePlayListViewController::supportedInterfaceOrientations() const {
    return ui::kInterfaceOrientationMaskAll;
}

void CreatePlayListViewController::viewWillDisappear(bool) {
    // Only on an iPad is the keyboard dismissed as the screen leaves.
    if (UtilitiesManager::sharedInstance().is_iPad() && nameTextField_)
        nameTextField_->resignFirstResponder();
}

void CreatePlayListViewController::setMode(int mode) {
    // Any other value is ignored, and mode and type stay as they were.
    if (mode == kAudioPlaylistMode) {
        mode_ = mode;
        playListType_ = PlayListItem::kAudio;
    } else if (mode == kVideoPlaylistMode) {
        mode_ = mode;
        playListType_ = PlayListItem::kVideo;
    }
}

void CreatePlayListViewController::reload() {
    // Clears a typed name before redrawing.
    if (nameTextField_) nameTextField_->setText("");
    if (mainTableView_) mainTableView_->reloadData();
}

std::shared_ptr<ui::TableViewCell> CreatePlayListViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<FileEditTablelViewCell>(
        table.dequeueReusableCellWithIdentifier(FileEditTablelViewCell::kIdentifier));
    if (!cell) cell = FileEditTablelViewCell::make();
    const auto& field = cell->textField();
    if (indexPath.section == kNameSection) {
        field->setEnabled(true);
        field->setClearButtonMode(ui::TextFieldViewMode::Always);
        field->setPlaceholder(fnd::formatString(
            "%@ %@", {ui::localizedString("Playlist"), ui::localizedString("Name")}));
        field->setDelegate(this);
        // A different field, new or reused, takes over the typed text, and the old one stops
        // reporting here, so one field at a time is the name field.
        if (nameTextField_ && nameTextField_ != field) {
            field->setText(nameTextField_->text());
            nameTextField_->setDelegate(nullptr);
        }
        nameTextField_ = field;
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
        // A cell made before it lies in a window takes the keyboard on the loop's next turn.
        if (!field->becomeFirstResponder())
            fnd::RunLoop::main().post([weak = std::weak_ptr<ui::Responder>(field)] {
                // The weak reference lets the request lapse if the field is gone, and the check
                // avoids asking twice.
                if (const auto f = weak.lock(); f && !f->isFirstResponder())
                    f->becomeFirstResponder();
            });
        return cell;
    }
    // A nameless folder shows "Location: " with nothing after it.
    field->setText(fnd::formatString("Location: %@", {folderItem_->name().value_or("")}));
    field->setEnabled(false);
    field->setPlaceholder("");
    field->setClearButtonMode(ui::TextFieldViewMode::Never);
    field->setDelegate(nullptr);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Blue);
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

std::optional<ui::IndexPath> CreatePlayListViewController::tableViewWillSelectRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
    // Returning nullopt makes the name row unselectable, so taps go to its text field.
    if (indexPath.section == kNameSection) return std::nullopt;
    return indexPath;
}

void CreatePlayListViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                                                    const ui::IndexPath& path) {
    table.deselectRowAtIndexPathAnimated(path, true);
    const auto picker = folderPickerViewController();
    // Touching view loads the picker's view before its folder and delegate are set; viewWillAppear
    // is then called by hand before the push.
    picker->view();
    picker->setSelectedFolderItem(folderItem_);
    picker->setDelegate(
        std::dynamic_pointer_cast<FolderPickerViewControllerDelegate>(shared_from_this()));
    picker->viewWillAppear(true);
    if (auto* navigation = navigationController())
        _pushViewControllerAnimated(*navigation, picker, true);
}

void CreatePlayListViewController::folderPickerViewControllerFolderItemSelected(
    FolderPickerViewController&, const std::shared_ptr<FolderItem>& folder) {
    // A null pick keeps the current folder.
    if (!folder) return;
    folderItem_ = std::make_shared<FolderItem>();
    folderItem_->replaceDataByDataFromItem(*folder);
    // A picked root, with no path or an empty one, is labelled "Files" as at start.
    if (folderItem_->folderPath().value_or("").empty())
        folderItem_->setName(std::string(kRootFolderName));
    if (mainTableView_) mainTableView_->reloadData();
}

bool CreatePlayListViewController::textFieldShouldReturn(ui::TextField& field) {
    // The keyboard goes away even when nothing is created.
    field.resignFirstResponder();
    const std::string name = field.text();
    // An empty name or a failed creation leaves the screen open; every path returns true.
    if (name.empty()) return true;
    const auto playlist =
        PlaylistFile::createPlaylist(name, playListType_, folderItem_->folderPath());
    if (!playlist) return true;
    // The screen may go with the pop; the delegate is told after it.
    const auto keep = shared_from_this();
    if (auto* navigation = navigationController()) navigation->popViewControllerAnimated(true);
    // The delegate hears of the playlist after the pop has begun; keep holds the controller alive
    // through this call.
    if (delegate_) delegate_->createPlayListViewControllerNewPlayListCreated(*this, playlist);
    return true;
}

}  // namespace corvanella
