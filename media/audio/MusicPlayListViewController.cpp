/*
 * Shows the player's queue as a table and edits that same array in place. Rows come from
 * filesListArray_, and a tap hands the item to the delegate. In edit mode, moves and deletions
 * keep playingItemIndex_ on the same song and tell the player through tellPlayerThePlayingIndex.
 * markEdited arms canSaveFlag_, and savePlaylist clears it after writing the queue to
 * playlistFileItem_. Picking a playlist or creating one goes through intoPlaylists_, whose results
 * come back in the two callbacks at the end. Rotation keeps the orientation, reloads the table and
 * lays out the navigation view a short delay later.
 */
#include "media/audio/MusicPlayListViewController.h"

#include <algorithm>

#include "core/filestore/FileItem.h"
#include "core/names/NotificationNames.h"
#include "core/util/UtilitiesManager.h"
#include "core/views/TableScreen.h"
#include "media/audio/AudioPlayerViewController.h"
#include "media/audio/MusicPlayListTablelViewCell.h"
#include "media/playlists/PlayListItem.h"
#include "media/playlists/PlaylistFile.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/TableView.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

// intoPlaylists_ is set up for audio playlists and given this controller twice, so the picker and
// create-screen results arrive in the callbacks at the end.
MusicPlayListViewController::MusicPlayListViewController()
    : ViewController("MusicPlayListViewController"),
      intoPlaylists_(PlayListItem::kAudio, this, this) {}

MusicPlayListViewController::~MusicPlayListViewController() {
    // Drops the pending delayed reload and layout requests, whose lambdas capture this.
    fnd::RunLoop::main().cancelPreviousPerformRequests(this);
    // The navigation delegate is cleared only while it is still this controller, so a delegate set
    // by another screen stays.
    if (auto* navigation = navigationController(); navigation && navigation->delegate() == this)
        navigation->setDelegate(nullptr);
    if (mainTableView_) {
        mainTableView_->setDataSource(nullptr);
        mainTableView_->setDelegate(nullptr);
    }
}

// Passing nullptr clears both, after which taps and Done reach no one and edits no longer reach
// the player.
void MusicPlayListViewController::setAudioPlayerViewController(AudioPlayerViewController* player) {
    audioPlayer_ = player;
    delegate_ = player;
}

std::shared_ptr<PlayListPickerViewController>
MusicPlayListViewController::playListPickerViewController() {
    return intoPlaylists_.picker();
}

void MusicPlayListViewController::loadView() {
    // The table is built with this controller passed for its callbacks; the background is then put
    // beneath everything at index 0, sized to the view and stretching with it.
    mainTableView_ = loadTableScreenView(*this, this, this);
    backgroundImageView_ = std::make_shared<ui::ImageView>(view()->bounds());
    backgroundImageView_->setAutoresizingMask(ui::kViewAutoresizingFlexibleWidth |
                                              ui::kViewAutoresizingFlexibleHeight);
    view()->insertSubviewAtIndex(backgroundImageView_, 0);
}

void MusicPlayListViewController::viewDidLoad() {
    // As navigation delegate, this controller forwards each screen about to be shown to
    // intoPlaylists_; the destructor undoes it.
    if (auto* navigation = navigationController()) navigation->setDelegate(this);
    setTitle(ui::localizedString("Playlist"));
    // The background shows only where isIOS_7 is false; the same check picks black or white row
    // text.
    backgroundImageView_->setHidden(UtilitiesManager::sharedInstance().isIOS_7());
    doneBarButton_ =
        ui::BarButtonItem::withTitle(ui::localizedString("Done"), ui::BarButtonItemStyle::Done,
                                     [this](ui::BarButtonItem&) { doneBarButtonTapped(); });
    editBarButton_ =
        ui::BarButtonItem::withTitle(ui::localizedString("Edit"), ui::BarButtonItemStyle::Bordered,
                                     [this](ui::BarButtonItem&) { editBarButtonTapped(); });
    // Edit sits on the left; what the right Done button does depends on editFlag_, see
    // doneBarButtonTapped.
    navigationItem()->setLeftBarButtonItem(editBarButton_);
    navigationItem()->setRightBarButtonItem(doneBarButton_);
}

void MusicPlayListViewController::viewDidAppear(bool) {
    // Redraws each time the list appears, so the queue is shown as it now stands.
    reload();
}

void MusicPlayListViewController::reload() {
    // Does nothing before loadView, since the table only exists from then on.
    if (mainTableView_) mainTableView_->reloadData();
}

// ---- Orientation -----------------------------------------------------------------------------

bool MusicPlayListViewController::shouldAutorotateToInterfaceOrientation(
    ui::InterfaceOrientation orientation) const {
    if (UtilitiesManager::sharedInstance().isIOS_5() &&
        orientation != ui::Application::sharedApplication().statusBarOrientation())
        return false;
    currentOrientation_ = orientation;
    // The override is const, so the orientation field is mutable and the reload goes through a
    // non-const pointer.
    auto* self = const_cast<MusicPlayListViewController*>(this);
    self->reload();
    // Keyed to this as target, so the destructor can cancel it; the layout runs kLayoutDelay (0.1
    // s) after the reload.
    fnd::RunLoop::main().performAfterDelay(
        self, "shouldAutorotateToInterfaceOrientationAfterDelay", kLayoutDelay,
        [self] { self->shouldAutorotateToInterfaceOrientationAfterDelay(); });
    return true;
}

// The screen's sides are taken as they stand in portrait, whichever way the screen reports them.
void MusicPlayListViewController::shouldAutorotateToInterfaceOrientationAfterDelay() {
    auto* navigation = navigationController();
    // Nothing is laid out before the view loads, without a navigation, or on an iPad, whose frame
    // this code leaves alone.
    if (!isViewLoaded() || !navigation || UtilitiesManager::sharedInstance().is_iPad()) return;
    const ui::Rect screen = ui::Screen::mainScreen().bounds();
    const double shortSide = std::min(screen.width(), screen.height());
    const double longSide = std::max(screen.width(), screen.height());
    const bool landscape = ui::isLandscape(currentOrientation_);
    // For a 320 by 480 screen in landscape the frame is x 0, y 20, 480 wide and 300 high; in
    // portrait it is 320 wide and 460 high.
    navigation->view()->setFrame({{0, kStatusBarHeight},
                                  {landscape ? longSide : shortSide,
                                   (landscape ? shortSide : longSide) - kStatusBarHeight}});
}

void MusicPlayListViewController::navigationControllerWillShowViewControllerAnimated(
    ui::NavigationController&, ui::ViewController& shown, bool) {
    intoPlaylists_.navigationWillShow(shown);
}

void MusicPlayListViewController::newPlayListLoaded() {
    // A freshly loaded queue has no unsaved edits, so saving is disarmed before redrawing.
    canSaveFlag_ = false;
    reload();
}

void MusicPlayListViewController::playlistEdited() {
    // Posted after each row deletion and again after each save.
    fnd::NotificationCenter::defaultCenter().postNotificationName(kMPMediaDeletedNotification);
}

// ---- Rows ------------------------------------------------------------------------------------

std::size_t MusicPlayListViewController::tableViewNumberOfRowsInSection(ui::TableView&,
                                                                        std::size_t) {
    return queueCount();
}

std::shared_ptr<ui::TableViewCell> MusicPlayListViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    // A cell of another class under the same identifier fails the cast, and a new one is made.
    auto cell = std::dynamic_pointer_cast<MusicPlayListTablelViewCell>(
        table.dequeueReusableCellWithIdentifier(MusicPlayListTablelViewCell::kReuseIdentifier));
    if (!cell) cell = MusicPlayListTablelViewCell::make();
    // A row past the queue's end returns the cell unfilled, so a reused cell keeps its old text.
    if (indexPath.row >= queueCount()) return cell;
    const auto& item = (*filesListArray_)[indexPath.row];
    const bool modern = UtilitiesManager::sharedInstance().isIOS_7();
    const ui::Color text = modern ? ui::Color::blackColor() : ui::Color::whiteColor();
    // Rows are numbered from 1: row 0 reads "1:".
    cell->numberLabel()->setText(fnd::formatString("%ld:", {std::int64_t(indexPath.row) + 1}));
    cell->numberLabel()->setTextColor(text);
    cell->nameLabel()->setText(fnd::stringByDeletingPathExtension(item->name()));
    cell->nameLabel()->setTextColor(item->isCorruptFlag() ? ui::Color::redColor() : text);
    // The playing row swaps its number for the playing image; at -1 no row matches, so every row
    // shows its number.
    const bool playing = long(indexPath.row) == playingItemIndex_;
    cell->numberLabel()->setHidden(playing);
    cell->playingImageView()->setHidden(!playing);
    return cell;
}

void MusicPlayListViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                                                   const ui::IndexPath& indexPath) {
    // Deselects first, so the highlight clears even when the tap is ignored below.
    table.deselectRowAtIndexPathAnimated(indexPath, true);
    if (indexPath.row >= queueCount() || !delegate_) return;
    delegate_->musicPlayListViewControllerDidSelectFileItem(*this,
                                                            (*filesListArray_)[indexPath.row]);
}

// ---- Edit mode -------------------------------------------------------------------------------

void MusicPlayListViewController::editBarButtonTapped() {
    editFlag_ = !editFlag_;
    if (editFlag_) {
        // showSaveButton is given whether there is a playlist file, whether edits await saving,
        // and the queue length.
        QueueIntoPlaylists::showSaveButton(*doneBarButton_, playlistFileItem_ != nullptr,
                                           canSaveFlag_, queueCount());
        editBarButton_->setTitle(ui::localizedString("Done"));
        mainTableView_->setEditingAnimated(true, true);
        return;
    }
    // Leaving edit mode re-enables Done, which a save in edit mode disabled.
    doneBarButton_->setTitle(ui::localizedString("Done"));
    doneBarButton_->setEnabled(true);
    editBarButton_->setTitle(ui::localizedString("Edit"));
    mainTableView_->setEditingAnimated(false, true);
    // The reload waits kReloadAfterEditingDelay (0.5 s) after the table leaves editing; being
    // keyed to this, the destructor cancels it.
    fnd::RunLoop::main().performAfterDelay(this, "reload", kReloadAfterEditingDelay,
                                           [this] { reload(); });
    // Unsaved moves or deletions in a playlist queue are written when edit mode ends.
    if (canSaveFlag_) savePlaylist();
}

void MusicPlayListViewController::doneBarButtonTapped() {
    if (!editFlag_) {
        if (delegate_) delegate_->musicPlayListViewControllerDoneButtonTapped(*this);
        return;
    }
    // In edit mode a playlist queue is saved and Done stays disabled until markEdited enables it;
    // a folder queue opens the new-playlist screen instead.
    if (playlistFileItem_) {
        savePlaylist();
        doneBarButton_->setEnabled(false);
        return;
    }
    intoPlaylists_.pushNewPlaylistScreen(navigationController());
}

bool MusicPlayListViewController::tableViewCanEditRowAtIndexPath(ui::TableView& table,
                                                                 const ui::IndexPath&) {
    // Only the edit mode's controls; no swipe to delete.
    return table.editing() && editFlag_;
}

ui::TableViewCellEditingStyle MusicPlayListViewController::tableViewEditingStyleForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
    // Without a playlist file every row offers insert, which adds that one song to a chosen
    // playlist; a playlist queue offers delete on every row but the playing one.
    if (!playlistFileItem_) return ui::TableViewCellEditingStyle::Insert;
    return long(indexPath.row) == playingItemIndex_ ? ui::TableViewCellEditingStyle::None
                                                    : ui::TableViewCellEditingStyle::Delete;
}

void MusicPlayListViewController::tableViewMoveRowAtIndexPathToIndexPath(ui::TableView&,
                                                                         const ui::IndexPath& from,
                                                                         const ui::IndexPath& to) {
    if (from.row == to.row || from.row >= queueCount() || to.row >= queueCount()) return;
    auto& queue = *filesListArray_;
    // The playing song is held by pointer before the move, so its new index can be found
    // afterwards.
    const bool playingKnown =
        playingItemIndex_ >= 0 && std::size_t(playingItemIndex_) < queue.size();
    const auto playing = playingKnown ? queue[std::size_t(playingItemIndex_)] : nullptr;
    auto moved = queue[from.row];
    // Erase then insert leaves the item at to.row: moving row 1 to row 3 in A B C D E gives A C D
    // B E.
    queue.erase(queue.begin() + std::ptrdiff_t(from.row));
    queue.insert(queue.begin() + std::ptrdiff_t(to.row), std::move(moved));
    if (playingKnown) {
        // If B was playing at 1 it is found at 3, and the player reloads there; when a pointer
        // appears twice, find returns the first.
        playingItemIndex_ = long(std::find(queue.begin(), queue.end(), playing) - queue.begin());
        tellPlayerThePlayingIndex();
    }
    // Only a playlist queue in edit mode arms saving, so a folder queue's new order lives only in
    // the shared array.
    markEdited();
}

void MusicPlayListViewController::tableViewCommitEditingStyleForRowAtIndexPath(
    ui::TableView& table, ui::TableViewCellEditingStyle style, const ui::IndexPath& indexPath) {
    if (indexPath.row >= queueCount()) return;
    if (style == ui::TableViewCellEditingStyle::Insert) {
        // Remembers the row, so the picker's callback knows which song to add.
        selectedItemIndex_ = long(indexPath.row);
        intoPlaylists_.pushPickerForOneEntry(navigationController());
        return;
    }
    // Deletion needs a playlist file and never removes the playing row, matching the editing style
    // offered.
    if (style != ui::TableViewCellEditingStyle::Delete || !playlistFileItem_ ||
        long(indexPath.row) == playingItemIndex_)
        return;
    auto& queue = *filesListArray_;
    queue.erase(queue.begin() + std::ptrdiff_t(indexPath.row));
    table.deleteRowsAtIndexPathsWithRowAnimation({indexPath}, ui::TableViewRowAnimation::Fade);
    // Deleting a row above the playing one shifts it down: removing row 1 while 3 plays makes it
    // 2.
    if (long(indexPath.row) < playingItemIndex_) --playingItemIndex_;
    // The player is told even when the index did not change.
    tellPlayerThePlayingIndex();
    markEdited();
    playlistEdited();
}

void MusicPlayListViewController::tellPlayerThePlayingIndex() {
    if (!audioPlayer_) return;
    // The index is narrowed to 32 bits, -1 included, before the player reloads its music.
    audioPlayer_->setCurPlayingFileItemIndex(std::int32_t(playingItemIndex_));
    audioPlayer_->loadMusic();
}

void MusicPlayListViewController::markEdited() {
    // Done is re-enabled here to offer the save.
    if (!editFlag_ || !playlistFileItem_) return;
    canSaveFlag_ = true;
    doneBarButton_->setEnabled(true);
}

void MusicPlayListViewController::savePlaylist() {
    if (!playlistFileItem_ || !filesListArray_) return;
    // The whole queue replaces the playlist file's entries.
    PlaylistFile::writeAllEntries(*playlistFileItem_, *filesListArray_);
    canSaveFlag_ = false;
    playlistEdited();
}

// ---- Into playlists --------------------------------------------------------------------------

void MusicPlayListViewController::playListPickerViewControllerPlaylistSelected(
    PlayListPickerViewController& picker, const std::shared_ptr<PlayListItem>& playlist) {
    // An index of -1, or one no longer inside the queue, sends nullptr as the entry.
    const bool known = selectedItemIndex_ >= 0 && std::size_t(selectedItemIndex_) < queueCount();
    QueueIntoPlaylists::addEntryToChosenPlaylist(
        picker, playlist, known ? (*filesListArray_)[std::size_t(selectedItemIndex_)] : nullptr);
}

void MusicPlayListViewController::createPlayListViewControllerNewPlayListCreated(
    CreatePlayListViewController&, const std::shared_ptr<PlayListItem>& playlist) {
    // The whole queue, in its current order, goes into the new playlist; with no array, nothing is
    // added.
    if (filesListArray_) QueueIntoPlaylists::addQueueToNewPlaylist(playlist, *filesListArray_);
}

}  // namespace corvanella
