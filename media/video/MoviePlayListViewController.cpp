/*
 * Shows the video player's queue (filesListArray_) as a table, marking the playing row, and lets
 * the queue be reordered or trimmed in edit mode. When playlistFileItem_ is set, edits mark the
 * queue as worth saving, and Done or leaving edit mode writes it to the playlist file. Without a
 * playlist, each row offers Insert to add that entry to a chosen playlist, and Done pushes the
 * new-playlist screen. playingItemIndex_ follows the playing item through moves and deletions and
 * is reported to delegate_ on every change. intoPlaylists_ drives the playlist screens, which call
 * back into this controller.
 */
#include "media/video/MoviePlayListViewController.h"

#include <algorithm>

#include "core/filestore/FileItem.h"
#include "core/util/ControllerAdditions.h"
#include "media/playlists/CreatePlayListViewController.h"
#include "media/playlists/PlayListItem.h"
#include "media/playlists/PlaylistFile.h"
#include "media/video/MoviePlayListTablelViewCell.h"
#include "media/video/OrientedScreenFrame.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/TableView.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

namespace {
// Seconds before the rows are rebuilt after leaving edit mode; the rebuild renumbers rows whose
// "n:" labels went stale through moves or deletions.
constexpr double kReloadAfterEditingDelay = 0.5;
constexpr double kRotationLayoutDelay = 0.1;
}  // namespace

MoviePlayListViewController::MoviePlayListViewController()
    : ViewController("MoviePlayListViewController"),
      intoPlaylists_(PlayListItem::kVideo, this, this) {
    setTitle(ui::localizedString("Playlist"));
}

// Pending delayed reload and layout calls capture this, so they are cancelled first. The
// controller is then unhooked from the navigation controller and the table so neither calls into a
// destroyed object.
MoviePlayListViewController::~MoviePlayListViewController() {
    fnd::RunLoop::main().cancelPreviousPerformRequests(this);
    // Clears the navigation delegate only while it is still this controller; doneButtonTapped sets
    // it and the return to this screen clears it.
    if (auto* navigation = navigationController(); navigation && navigation->delegate() == this)
        navigation->setDelegate(nullptr);
    if (mainTableView_) {
        mainTableView_->setDataSource(nullptr);
        mainTableView_->setDelegate(nullptr);
    }
}

void MoviePlayListViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    mainTableView_ = std::make_shared<ui::TableView>(view()->bounds());
    mainTableView_->setAutoresizingMask(ui::kViewAutoresizingFlexibleWidth |
                                        ui::kViewAutoresizingFlexibleHeight);
    mainTableView_->setDataSource(this);
    mainTableView_->setDelegate(this);
    view()->addSubview(mainTableView_);
    doneBarButton_ =
        ui::BarButtonItem::withTitle(ui::localizedString("Done"), ui::BarButtonItemStyle::Done,
                                     [this](ui::BarButtonItem&) { doneButtonTapped(); });
    editBarButton_ =
        ui::BarButtonItem::withTitle(ui::localizedString("Edit"), ui::BarButtonItemStyle::Bordered,
                                     [this](ui::BarButtonItem&) { editButtonTapped(); });
    navigationItem()->setRightBarButtonItem(doneBarButton_);
    navigationItem()->setLeftBarButtonItem(editBarButton_);
}

void MoviePlayListViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    reload();
}

void MoviePlayListViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    reload();
}

void MoviePlayListViewController::reload() {
    if (mainTableView_) mainTableView_->reloadData();
}

// Outside edit mode, Done asks the delegate to close the screen. In edit mode without a playlist,
// the controller becomes the navigation delegate so it can catch the return from the new-playlist
// screen. With a playlist, Done saves and stays disabled until the next change.
void MoviePlayListViewController::doneButtonTapped() {
    if (!editFlag_) {
        if (delegate_) delegate_->moviePlayListViewControllerDoneButtonTapped(*this);
        return;
    }
    if (!playlistFileItem_) {
        auto* navigation = navigationController();
        if (navigation) navigation->setDelegate(this);
        intoPlaylists_.pushNewPlaylistScreen(navigation);
        return;
    }
    savePlaylist();
    doneBarButton_->setEnabled(false);
}

// On leaving edit mode, the button titles are restored, a renumbering reload is scheduled, and a
// pending change is saved.
void MoviePlayListViewController::editButtonTapped() {
    if (!editFlag_) {
        editFlag_ = true;
        QueueIntoPlaylists::showSaveButton(*doneBarButton_, playlistFileItem_ != nullptr,
                                           canSaveFlag_,
                                           filesListArray_ ? filesListArray_->size() : 0);
        editBarButton_->setTitle(ui::localizedString("Done"));
        if (mainTableView_) mainTableView_->setEditingAnimated(true, true);
        return;
    }
    editFlag_ = false;
    doneBarButton_->setTitle(ui::localizedString("Done"));
    doneBarButton_->setEnabled(true);
    editBarButton_->setTitle(ui::localizedString("Edit"));
    if (mainTableView_) mainTableView_->setEditingAnimated(false, true);
    fnd::RunLoop::main().performAfterDelay(this, "reload", kReloadAfterEditingDelay,
                                           [this] { reload(); });
    if (canSaveFlag_) savePlaylist();
}

// The queue's entries, in order, become the playlist file; its size the entry count.
void MoviePlayListViewController::savePlaylist() {
    if (playlistFileItem_ && filesListArray_)
        PlaylistFile::writeAllEntries(*playlistFileItem_, *filesListArray_);
    // Cleared even when there was nothing to write.
    canSaveFlag_ = false;
}

// A move or removal in edit mode with a playlist makes it worth saving.
void MoviePlayListViewController::changed() {
    // The delegate learns the playing index on every move or deletion, in any mode.
    if (delegate_) delegate_->setCurPlayingFileItemIndex(playingItemIndex_);
    if (!editFlag_ || !playlistFileItem_) return;
    doneBarButton_->setEnabled(true);
    canSaveFlag_ = true;
}

ui::TableViewCellEditingStyle MoviePlayListViewController::tableViewEditingStyleForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
    // Without a playlist, rows can only be offered for adding to a playlist, never deleted. The
    // playing row cannot be deleted.
    if (!playlistFileItem_) return ui::TableViewCellEditingStyle::Insert;
    if (int(indexPath.row) == playingItemIndex_) return ui::TableViewCellEditingStyle::None;
    return ui::TableViewCellEditingStyle::Delete;
}

void MoviePlayListViewController::tableViewCommitEditingStyleForRowAtIndexPath(
    ui::TableView& table, ui::TableViewCellEditingStyle style, const ui::IndexPath& indexPath) {
    if (style == ui::TableViewCellEditingStyle::Insert && filesListArray_ &&
        indexPath.row < filesListArray_->size()) {
        // Remembers the row so playListPickerViewControllerPlaylistSelected adds that entry to the
        // playlist picked next.
        selectedItemIndex_ = int(indexPath.row);
        intoPlaylists_.pushPickerForOneEntry(navigationController());
        return;
    }
    // Deletion needs a playlist and a row in range, and the row must not be the playing one.
    if (style != ui::TableViewCellEditingStyle::Delete || !filesListArray_ || !playlistFileItem_ ||
        indexPath.row >= filesListArray_->size() || int(indexPath.row) == playingItemIndex_)
        return;
    filesListArray_->erase(filesListArray_->begin() + std::ptrdiff_t(indexPath.row));
    table.deleteRowsAtIndexPathsWithRowAnimation({indexPath}, ui::TableViewRowAnimation::Fade);
    // Rows before the playing one shift it up. For example, with row 4 playing, deleting row 1
    // leaves row 3 playing.
    if (int(indexPath.row) < playingItemIndex_) --playingItemIndex_;
    changed();
}

void MoviePlayListViewController::tableViewMoveRowAtIndexPathToIndexPath(ui::TableView&,
                                                                         const ui::IndexPath& from,
                                                                         const ui::IndexPath& to) {
    if (!filesListArray_ || from.row == to.row || from.row >= filesListArray_->size() ||
        to.row >= filesListArray_->size())
        return;
    auto& queue = *filesListArray_;
    // The playing item is captured before the move and found again by pointer afterwards. For
    // example, with A B C and 2 (C) playing, moving row 2 to row 0 gives C A B with 0 playing. A
    // move without a playlist still reorders the queue; changed() then only reports the index.
    const auto playing = playingItemIndex_ >= 0 && playingItemIndex_ < int(queue.size())
                             ? queue[std::size_t(playingItemIndex_)]
                             : nullptr;
    auto moved = queue[from.row];
    queue.erase(queue.begin() + std::ptrdiff_t(from.row));
    queue.insert(queue.begin() + std::ptrdiff_t(to.row), std::move(moved));
    if (playing)
        playingItemIndex_ = int(std::find(queue.begin(), queue.end(), playing) - queue.begin());
    changed();
}

std::size_t MoviePlayListViewController::tableViewNumberOfRowsInSection(ui::TableView&,
                                                                        std::size_t) {
    return filesListArray_ ? filesListArray_->size() : 0;
}

std::shared_ptr<ui::TableViewCell> MoviePlayListViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<MoviePlayListTablelViewCell>(
        table.dequeueReusableCellWithIdentifier(MoviePlayListTablelViewCell::kIdentifier));
    if (!cell) {
        cell = MoviePlayListTablelViewCell::make();
        // The number colour is set only on new cells, so reused cells keep it.
        cell->numberLabel()->setTextColor(ui::Color::blackColor());
    }
    // filesListArray_ is non-null here, because the row count is 0 without it.
    const auto& item = (*filesListArray_)[indexPath.row];
    const bool playing = int(indexPath.row) == playingItemIndex_;
    cell->nameLabel()->setText(fnd::stringByDeletingPathExtension(item->name()));
    cell->nameLabel()->setTextColor(item->isCorruptFlag() ? ui::Color::redColor()
                                                          : ui::Color::blackColor());
    // Numbers are 1-based. The playing row shows the playing mark in place of its number.
    cell->numberLabel()->setText(fnd::formatString("%ld:", {long(indexPath.row + 1)}));
    cell->numberLabel()->setHidden(playing);
    cell->playingImageView()->setHidden(!playing);
    return cell;
}

void MoviePlayListViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                                                   const ui::IndexPath& indexPath) {
    table.deselectRowAtIndexPathAnimated(indexPath, true);
    if (!filesListArray_ || indexPath.row >= filesListArray_->size() || !delegate_) return;
    delegate_->moviePlayListViewControllerDidSelectFileItem(*this,
                                                            (*filesListArray_)[indexPath.row]);
}

void MoviePlayListViewController::playListPickerViewControllerPlaylistSelected(
    PlayListPickerViewController& picker, const std::shared_ptr<PlayListItem>& playlist) {
    // If the queue shrank after the Insert tap, or no row was tapped, no entry is passed.
    const bool known = filesListArray_ && selectedItemIndex_ >= 0 &&
                       std::size_t(selectedItemIndex_) < filesListArray_->size();
    QueueIntoPlaylists::addEntryToChosenPlaylist(
        picker, playlist, known ? (*filesListArray_)[std::size_t(selectedItemIndex_)] : nullptr);
}

// The new playlist stays apart: the queue remains a folder queue.
void MoviePlayListViewController::createPlayListViewControllerNewPlayListCreated(
    CreatePlayListViewController&, const std::shared_ptr<PlayListItem>& playlist) {
    if (filesListArray_) QueueIntoPlaylists::addQueueToNewPlaylist(playlist, *filesListArray_);
    // Leaves edit mode, with its reload and any pending save.
    if (editFlag_) editButtonTapped();
}

// --- Rotation and the navigation of the new-playlist screen ---

bool MoviePlayListViewController::shouldAutorotateToInterfaceOrientation(
    ui::InterfaceOrientation orientation) const {
    // Accepts only the orientation the status bar already has. Because the method is const, the
    // orientation is stored in a mutable field. The navigation frame is resized after
    // kRotationLayoutDelay, and the rows are reloaded now.
    if (orientation != ui::Application::sharedApplication().statusBarOrientation()) return false;
    currentOrientation_ = orientation;
    auto* self = const_cast<MoviePlayListViewController*>(this);
    fnd::RunLoop::main().performAfterDelay(
        self, "shouldAutorotateToInterfaceOrientationAfterDelay", kRotationLayoutDelay,
        [self] { self->shouldAutorotateToInterfaceOrientationAfterDelay(); });
    self->reload();
    return true;
}

void MoviePlayListViewController::shouldAutorotateToInterfaceOrientationAfterDelay() {
    auto* navigation = navigationController();
    // Skipped when the view isn't loaded or the screen isn't inside a navigation controller.
    if (!isViewLoaded() || !navigation) return;
    navigation->view()->setFrame(orientedScreenFrame(ui::isLandscape(currentOrientation_)));
}

void MoviePlayListViewController::navigationControllerWillShowViewControllerAnimated(
    ui::NavigationController& navigation, ui::ViewController& shown, bool) {
    // On the return to this screen, the status-bar orientation is re-applied, the rows are
    // reloaded, and the delegate link set in doneButtonTapped is dropped.
    if (&shown == this) {
        _shouldAutorotateToInterfaceOrientation(
            *this, ui::Application::sharedApplication().statusBarOrientation());
        reload();
        navigation.setDelegate(nullptr);
        return;
    }
    const auto& screen = playListPickerViewController()->createPlayListViewController();
    // The folder picker listens for rotation only while it is the shown screen: it stops when the
    // new-playlist screen shows and starts again when it is shown itself.
    if (&shown == screen.get())
        screen->folderPickerViewController()->removeRotationListener();
    else if (&shown == screen->folderPickerViewController().get())
        screen->folderPickerViewController()->addRotationListener();
}

}  // namespace corvanella
