/*
 * Lists the saved audio or video playlists that PlaylistRegistry reads, and reports the row the
 * user picks to its delegate. mode_ decides whether one kind is shown or both; with both, the
 * Audio/Video switch chooses which list shownPlaylists returns to the table. The New button pushes
 * a reused CreatePlayListViewController, whose callback appends the new playlist to the registry
 * and rereads it. Rescans go through workThread_ as a start-spinner, reload, stop-spinner
 * sequence, and the thread is cancelled when the screen disappears or is destroyed.
 */
#include "media/playlists/PlayListPickerViewController.h"

#include "core/filestore/FileManager.h"
#include "core/util/ControllerAdditions.h"
#include "core/util/UtilitiesManager.h"
#include "core/views/TableScreen.h"
#include "media/playlists/PlayListItem.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/SegmentedControl.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/Toolbar.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

namespace {

// Heights taken off the view when the tab bar is visible, larger on phones than on tablets.
constexpr double kPhoneTabBarAllowance = 93;
constexpr double kTabletTabBarAllowance = 44;
// The name the Files tab gives the Documents folder.
constexpr const char* kRootFolderName = "Files";
// An empty list returned by reference when nothing has been read, so shownPlaylists can return a
// reference in every case.
const PlaylistRegistry::PlayListItems kNoPlaylists;

}  // namespace

// The create screen is made once here and reused for every New tap.
PlayListPickerViewController::PlayListPickerViewController()
    : ui::ViewController(kNibName),
      createPlayListViewController_(std::make_shared<CreatePlayListViewController>()) {}

PlayListPickerViewController::~PlayListPickerViewController() {
    fnd::RunLoop::main().cancelPreviousPerformRequests(this);
    workThread_.cancel();
    // The delegate is cleared only while it is still this screen, so any other delegate is left in
    // place.
    if (createPlayListViewController_->delegate() == this)
        createPlayListViewController_->setDelegate(nullptr);
    if (mainTableView_) {
        mainTableView_->setDataSource(nullptr);
        mainTableView_->setDelegate(nullptr);
    }
}

// The table above a toolbar that holds the audio/video switch, the rescan button and the
// activity indicator; the empty-list label over the table.
void PlayListPickerViewController::loadView() {
    mainTableView_ = loadTableScreenView(*this, this, this);
    const ui::Rect bounds = view()->bounds();
    ui::Rect tableFrame = bounds;
    // The table gives up the toolbar's height, and the toolbar sits just below it.
    tableFrame.size.height -= ui::kToolbarHeight;
    mainTableView_->setFrame(tableFrame);
    bottomToolbar_ = std::make_shared<ui::Toolbar>(
        ui::Rect{{0, tableFrame.size.height}, {bounds.size.width, ui::kToolbarHeight}});
    playlistSegment_ = std::make_shared<ui::SegmentedControl>(
        std::vector<std::string>{ui::localizedString("Audio"), ui::localizedString("Video")});
    playlistSegment_->setSelectedSegmentIndex(0);
    // Both lists are already loaded, so switching segments only redraws the table.
    playlistSegment_->addTargetActionForControlEvents(
        this, [this](ui::Control&) { mainTableView_->reloadData(); },
        ui::kControlEventValueChanged);
    activityIndicatorView_ =
        std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
    bottomToolbar_->setItems(
        {ui::BarButtonItem::withSystemItem(ui::BarButtonSystemItem::Refresh,
                                           [this](ui::BarButtonItem&) {
                                               // The rescan is deferred through the run loop and
                                               // keyed on this object, so the destructor's cancel
                                               // drops it if the screen goes away first.
                                               fnd::RunLoop::main().performAfterDelay(
                                                   this, "reScanPlaylists", kRescanDelay,
                                                   [this] { reScanPlaylists(); });
                                           }),
         ui::BarButtonItem::withSystemItem(ui::BarButtonSystemItem::FlexibleSpace),
         ui::BarButtonItem::withCustomView(playlistSegment_),
         ui::BarButtonItem::withSystemItem(ui::BarButtonSystemItem::FlexibleSpace),
         ui::BarButtonItem::withCustomView(activityIndicatorView_)});
    view()->addSubview(bottomToolbar_);
    noItemsLabel_ = std::make_shared<ui::Label>(ui::Rect{{20, 100}, {bounds.size.width - 40, 30}});
    noItemsLabel_->setTextAlignment(ui::TextAlignment::Center);
    view()->addSubview(noItemsLabel_);
}

void PlayListPickerViewController::viewDidLoad() {
    setTitle(ui::localizedString("Select Playlist"));
    newPlayListBarButton_ = ui::BarButtonItem::withTitle(
        fnd::formatString("%@ %@", {ui::localizedString("New"), ui::localizedString("Playlist")}),
        ui::BarButtonItemStyle::Bordered,
        [this](ui::BarButtonItem&) { newPlayListButtonTapped(); });
    cancelBarButton_ = ui::BarButtonItem::withSystemItem(
        ui::BarButtonSystemItem::Cancel,
        [this](ui::BarButtonItem&) { _dismissModalViewControllerAnimated(*this, true); });
    noItemsLabel_->setText(ui::localizedString("No playlists found"));
    playListItemsArray_.clear();
    navigationItem()->setLeftBarButtonItem(cancelBarButton_);
    navigationItem()->setRightBarButtonItem(newPlayListBarButton_);
    // The registry is first read here; viewDidAppear reads it again on every appearance.
    reScanPlaylists();
}

void PlayListPickerViewController::viewDidAppear(bool) {
    reload();
}

ui::InterfaceOrientationMask PlayListPickerViewController::supportedInterfaceOrientations() const {
    return ui::kInterfaceOrientationMaskAll;
}

void PlayListPickerViewController::viewWillDisappear(bool) {
    workThread_.cancel();
}

void PlayListPickerViewController::reload() {
    // Calling view() makes sure the view and its subviews are loaded before they are laid out.
    view();
    navigationItem()->setLeftBarButtonItem(hideCancelButton_ ? nullptr : cancelBarButton_);
    navigationItem()->setRightBarButtonItem(newPlayListBarButton_);
    // With one kind only, the switch is hidden and set to that kind's index.
    if (mode_ == kBothMode) {
        playlistSegment_->setHidden(false);
    } else {
        playlistSegment_->setHidden(true);
        playlistSegment_->setSelectedSegmentIndex(mode_ == kVideoMode ? 1 : 0);
    }
    const ui::Rect bounds = view()->bounds();
    ui::Rect table = mainTableView_->frame();
    // E.g. a 480-point-tall view on a phone with the tab bar visible gives a 387-point table.
    if (isTabBarVisible_)
        table.size.height = bounds.size.height - (UtilitiesManager::sharedInstance().is_iPad()
                                                      ? kTabletTabBarAllowance
                                                      : kPhoneTabBarAllowance);
    else
        table.size.height = bounds.size.height - bottomToolbar_->frame().size.height;
    mainTableView_->setFrame(table);
    ui::Rect toolbar = bottomToolbar_->frame();
    // The toolbar is moved to start where the table ends.
    toolbar.origin.y = table.origin.y + table.size.height;
    bottomToolbar_->setFrame(toolbar);
    reloadData();
}

void PlayListPickerViewController::reloadData() {
    playListItemsArray_.clear();
    // Audio goes first and video second, matching switch indices 0 and 1.
    if (mode_ == kBothMode) {
        playListItemsArray_.push_back(PlaylistRegistry::readRegistry(PlayListItem::kAudio));
        playListItemsArray_.push_back(PlaylistRegistry::readRegistry(PlayListItem::kVideo));
    } else {
        playListItemsArray_.push_back(PlaylistRegistry::readRegistry(
            mode_ == kVideoMode ? PlayListItem::kVideo : PlayListItem::kAudio));
    }
    if (mainTableView_) mainTableView_->reloadData();
}

void PlayListPickerViewController::reScanPlaylists() {
    // Steps hold only a weak reference, so a step that runs after the screen is gone does nothing.
    const std::weak_ptr<ui::Responder> weak = weak_from_this();
    const auto withScreen = [weak](void (*step)(PlayListPickerViewController&)) {
        return [weak, step] {
            if (auto screen = std::dynamic_pointer_cast<PlayListPickerViewController>(weak.lock()))
                step(*screen);
        };
    };
    // The steps are given in order: start the spinner, reread and relayout, then stop the spinner.
    workThread_.start({withScreen([](auto& s) { s.activityIndicatorView_->startAnimating(); }),
                       withScreen([](auto& s) { s.reload(); }),
                       withScreen([](auto& s) { s.activityIndicatorView_->stopAnimating(); })});
}

const PlaylistRegistry::PlayListItems& PlayListPickerViewController::shownPlaylists() const {
    // Returns the empty list before any read; in both mode, switch index 1 shows video and any
    // other index shows audio.
    if (playListItemsArray_.empty()) return kNoPlaylists;
    if (mode_ != kBothMode) return playListItemsArray_.front();
    if (playListItemsArray_.size() < 2) return kNoPlaylists;
    return playListItemsArray_[playlistSegment_->selectedSegmentIndex() == 1 ? 1 : 0];
}

std::size_t PlayListPickerViewController::tableViewNumberOfRowsInSection(ui::TableView&,
                                                                         std::size_t) {
    const std::size_t rows = shownPlaylists().size();
    // Showing or hiding the empty-list label is a side effect of the row-count query.
    noItemsLabel_->setHidden(rows != 0);
    return rows;
}

std::shared_ptr<ui::TableViewCell> PlayListPickerViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<FolderPickerTablelViewCell>(
        table.dequeueReusableCellWithIdentifier(FolderPickerTablelViewCell::kIdentifier));
    if (!cell) cell = FolderPickerTablelViewCell::make();
    const auto& playlists = shownPlaylists();
    // A row past the end of the list gets the dequeued cell unfilled.
    if (indexPath.row >= playlists.size()) return cell;
    cell->folderImageView()->setImage(FileManager::sharedInstance().playlistFileImage());
    const PlayListItem& playlist = *playlists[indexPath.row];
    // The name includes its extension; the location set below puts kRootFolderName in front of the
    // folder, e.g. a playlist in Music/Rock reads Files/Music/Rock.
    cell->folderNameLabel()->setText(playlist.name());
    // Playlists of one name in two folders are told apart by where they live.
    cell->setLocation(
        fnd::stringByAppendingPathComponent(kRootFolderName, playlist.folderPath().value_or("")));
    return cell;
}

void PlayListPickerViewController::tableViewDidSelectRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    const auto& playlists = shownPlaylists();
    if (indexPath.row < playlists.size() && delegate_) {
        // The chosen item is passed as its shared pointer, so the delegate may keep it.
        const auto chosen = playlists[indexPath.row];
        delegate_->playListPickerViewControllerPlaylistSelected(*this, chosen);
    }
    // The row is deselected after the delegate has been told.
    table.deselectRowAtIndexPathAnimated(indexPath, true);
}

void PlayListPickerViewController::newPlayListButtonTapped() {
    auto& screen = *createPlayListViewController_;
    // The create screen's view is loaded first, so setMode and reload act on loaded controls.
    screen.view();
    screen.setDelegate(this);
    // In both mode the switch picks the kind; otherwise mode_ does.
    if (mode_ == kBothMode)
        screen.setMode(playlistSegment_->selectedSegmentIndex() == 1
                           ? CreatePlayListViewController::kVideoPlaylistMode
                           : CreatePlayListViewController::kAudioPlaylistMode);
    else
        screen.setMode(mode_ == kVideoMode ? CreatePlayListViewController::kVideoPlaylistMode
                                           : CreatePlayListViewController::kAudioPlaylistMode);
    screen.reload();
    if (auto* navigation = navigationController())
        _pushViewControllerAnimated(*navigation, createPlayListViewController_, true);
}

void PlayListPickerViewController::createPlayListViewControllerNewPlayListCreated(
    CreatePlayListViewController&, const std::shared_ptr<PlayListItem>& playlist) {
    // A null playlist is ignored; otherwise it is appended to the registry and the lists are
    // reread so it shows at once.
    if (!playlist) return;
    PlaylistRegistry::appendToRegistry(*playlist);
    reloadData();
}

}  // namespace corvanella
