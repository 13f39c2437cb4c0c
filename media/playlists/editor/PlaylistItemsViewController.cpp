/*
 * Shows one playlist file's entries in a table headed by a search bar and Edit, Clear, Delete and
 * Done buttons, with a count footer and, for audio playlists of two or more entries, a shuffle row
 * on top. loadPlaylist reads the entries into itemsArray_. Moves, deletions and songs added from
 * the media picker change that array and set savePlaylistToDiskFlag_, and the file is written when
 * Done is tapped, while Clear writes at once. A selected row's entry index goes to the files view
 * controller to play. The same data-source methods serve the search results table, so each one
 * checks which table called.
 */
#include "media/playlists/editor/PlaylistItemsViewController.h"

#include "core/filestore/FileItem.h"
#include "core/names/NotificationNames.h"
#include "core/util/ControllerAdditions.h"
#include "core/util/UtilitiesManager.h"
#include "core/views/TableScreen.h"
#include "media/audio/AudioPlayerViewController.h"
#include "media/audio/GlobalMusicPlayer.h"
#include "media/playlists/PlaylistFile.h"
#include "media/playlists/SongLists.h"
#include "media/playlists/SongsTableViewCell.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/ActionSheet.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/StretchableImage.h"
#include "platform/uikit/TabBarController.h"
#include "platform/uikit/TableView.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

namespace {

// The FileItem type value that marks an audio playlist; only those playlists get the shuffle row.
constexpr std::int32_t kAudioPlaylistType = 31;
constexpr double kRowHeight = 45;
constexpr double kButtonFade = 0.25;
// These titles are localized both when the sheet is built and when the tapped title is matched, so
// the match holds in any language.
constexpr const char* kClearPlaylist = "Clear Playlist";
constexpr const char* kDeletePlaylist = "Delete Playlist";

// The button sits 4 points below the 44-point search bar, at y 48. The callers place the four
// 70-wide buttons at x 10, 90, 170 and 240.
std::shared_ptr<ui::Button> headerButton(const std::string& title, double x) {
    auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom,
                                               ui::Rect{{x, kSongSearchBarHeight + 4}, {70, 31}});
    button->setTitleForState(ui::localizedString(title), ui::kControlStateNormal);
    const auto& utilities = UtilitiesManager::sharedInstance();
    button->setBackgroundImageForState(utilities.tableHeaderButtonNormalImage(),
                                       ui::kControlStateNormal);
    button->setBackgroundImageForState(utilities.tableHeaderButtonPressedImage(),
                                       ui::kControlStateHighlighted);
    return button;
}

}  // namespace

PlaylistItemsViewController::PlaylistItemsViewController() : ui::ViewController(kNibName) {
    // The notification only sets a flag; the file is read again on the next viewWillAppear.
    fnd::NotificationCenter::defaultCenter().addObserver(
        this, kMPMediaDeletedNotification,
        [this](const fnd::Notification&) { shouldReloadPlaylist_ = true; });
}

PlaylistItemsViewController::~PlaylistItemsViewController() {
    // The observer, data sources and delegates are all detached, so no later callback reaches this
    // freed controller.
    fnd::NotificationCenter::defaultCenter().removeObserver(this);
    for (const auto& table :
         {mainTableView_, search_ ? search_->searchResultsTableView() : nullptr})
        if (table) {
            table->setDataSource(nullptr);
            table->setDelegate(nullptr);
        }
    if (search_) search_->setDelegate(nullptr);
}

// ---- Loading ---------------------------------------------------------------------------------

void PlaylistItemsViewController::loadView() {
    mainTableView_ = loadTableScreenView(*this, this, this);
    mainTableView_->setRowHeight(kRowHeight);
    playlistOptionsTableHeaderView_ =
        std::make_shared<ui::View>(ui::Rect{{0, 0}, {320, kSongSearchBarHeight + 39}});
    auto searchBar = makeSongSearchBar();
    playlistOptionsTableHeaderView_->addSubview(searchBar);
    // This controller is the results table's data source and delegate too, which is why the row
    // methods call isSearchTable.
    search_ = std::make_unique<ui::SearchDisplayController>(searchBar, this);
    search_->setSearchResultsDataSource(this);
    search_->setSearchResultsDelegate(this);
    editButton_ = headerButton("Edit", 10);
    clearButton_ = headerButton("Clear", 90);
    deleteButton_ = headerButton("Delete", 170);
    doneButton_ = headerButton("Done", 240);
    // Each button is paired with its handler, so one loop can wire all four and add them to the
    // header.
    const std::pair<const std::shared_ptr<ui::Button>*, void (PlaylistItemsViewController::*)()>
        actions[] = {{&editButton_, &PlaylistItemsViewController::editButtonTapped},
                     {&clearButton_, &PlaylistItemsViewController::clearButtonTapped},
                     {&deleteButton_, &PlaylistItemsViewController::deleteButtonTapped},
                     {&doneButton_, &PlaylistItemsViewController::doneButtonTapped}};
    for (const auto& [button, action] : actions) {
        (*button)->addTargetActionForControlEvents(
            this, [this, action](ui::Control&) { (this->*action)(); },
            ui::kControlEventTouchUpInside);
        playlistOptionsTableHeaderView_->addSubview(*button);
    }
    // The footer and label are handed to setLabelForTotalItems, which attaches the footer only at
    // 20 or more entries.
    totalItemsTableFooterView_ = std::make_shared<ui::View>(ui::Rect{{0, 0}, {320, 44}});
    totalItemsLabel_ = std::make_shared<ui::Label>(ui::Rect{{0, 12}, {320, 20}});
    totalItemsLabel_->setTextAlignment(ui::TextAlignment::Center);
    totalItemsTableFooterView_->addSubview(totalItemsLabel_);
}

void PlaylistItemsViewController::viewDidLoad() {
    // The search delegate is set here rather than in loadView, once the view exists.
    search_->setDelegate(this);
    UtilitiesManager::sharedInstance().addGreyBackgroundToTableView(*mainTableView_);
    addSongBarButton_ = ui::BarButtonItem::withSystemItem(
        ui::BarButtonSystemItem::Add, [this](ui::BarButtonItem&) { addSongButtonTapped(); });
    // The view starts out of edit mode: Edit, Clear and Delete are shown, and Done is hidden.
    editButton_->setAlpha(1);
    clearButton_->setAlpha(1);
    deleteButton_->setAlpha(1);
    doneButton_->setAlpha(0);
    mainTableView_->setTableHeaderView(playlistOptionsTableHeaderView_);
    setLabelForTotalItems();
    mainTableView_->reloadData();
}

void PlaylistItemsViewController::loadPlaylist(std::shared_ptr<FileItem> playlist) {
    // view() forces the view to load, so the table, header and buttons exist before they are used
    // below.
    view();
    playlistFileItem_ = std::move(playlist);
    showHeaderButtons(!mainTableView_->editing());
    // The search bar goes back into the header, and the header is set again, the same way it is
    // after a search ends.
    playlistOptionsTableHeaderView_->addSubview(search_->searchBar());
    mainTableView_->setTableHeaderView(playlistOptionsTableHeaderView_);
    FileItems entries;
    // With no file, or a read that fails, the list stays empty.
    if (playlistFileItem_)
        entries =
            PlaylistFile::readEntries(playlistFileItem_->getRealFilePath()).value_or(FileItems{});
    setTitle(playlistFileItem_ ? fnd::stringByDeletingPathExtension(playlistFileItem_->name())
                               : std::string());
    // The entries are stored before the footer and the shuffle flag are worked out, because both
    // depend on the count.
    itemsArray_ = std::move(entries);
    setLabelForTotalItems();
    setShuffleButton();
    // The file was just read, so a pending deleted-media reload is cleared.
    shouldReloadPlaylist_ = false;
    mainTableView_->reloadData();
    UtilitiesManager::hideSearchBarForTableView2(*mainTableView_);
}

bool PlaylistItemsViewController::isAudioPlaylist() const {
    return playlistFileItem_ && playlistFileItem_->type() == kAudioPlaylistType;
}

void PlaylistItemsViewController::setShuffleButton() {
    // One entry gives no shuffle row, so row 0 is entry 0. Two entries give a shuffle row at row
    // 0, with the entries at rows 1 and 2.
    hasShuffleButton_ = isAudioPlaylist() && itemsArray_.size() >= 2;
}

void PlaylistItemsViewController::setLabelForTotalItems() {
    corvanella::setLabelForTotalItems(*mainTableView_, *totalItemsTableFooterView_,
                                      *totalItemsLabel_, itemsArray_.size());
}

// Only alpha changes, so callers can fade between viewing (Edit, Clear, Delete) and editing (Done)
// inside an animation.
void PlaylistItemsViewController::showHeaderButtons(bool viewing) {
    editButton_->setAlpha(viewing ? 1 : 0);
    clearButton_->setAlpha(viewing ? 1 : 0);
    deleteButton_->setAlpha(viewing ? 1 : 0);
    doneButton_->setAlpha(viewing ? 0 : 1);
}

// ---- Appearing -------------------------------------------------------------------------------

void PlaylistItemsViewController::viewWillAppear(bool) {
    // Outside edit mode the right bar button is removed.
    if (!mainTableView_->editing()) navigationItem()->setRightBarButtonItem(nullptr);
    if (shouldReloadPlaylist_) loadPlaylist(playlistFileItem_);
    mainTableView_->reloadData();
    // Whichever table is in front is reloaded, and its selected row is deselected with animation.
    const auto& table = search_->searchResultsTableViewVisible() ? search_->searchResultsTableView()
                                                                 : mainTableView_;
    table->reloadData();
    if (const auto selected = table->indexPathForSelectedRow())
        table->deselectRowAtIndexPathAnimated(*selected, true);
    UtilitiesManager::hideSearchBarForTableView2(*mainTableView_);
    restoreScrollPosition();
}

void PlaylistItemsViewController::viewDidAppear(bool) {
    mainTableView_->flashScrollIndicators();
}

ui::InterfaceOrientationMask PlaylistItemsViewController::supportedInterfaceOrientations() const {
    return ui::kInterfaceOrientationMaskAll;
}

void PlaylistItemsViewController::viewWillDisappear(bool) {
    const auto visible = mainTableView_->indexPathsForVisibleRows();
    // The saved value is a table row, so it counts the shuffle row. With no visible rows, 0 is
    // saved.
    fnd::UserDefaults::standardUserDefaults().setIntegerForKey(
        visible.empty() ? 0 : std::int64_t(visible.back().row), kScrollIndexKey);
}

void PlaylistItemsViewController::restoreScrollPosition() {
    // The position is restored only when the audio player holds this same playlist file, compared
    // by file path.
    if (!filesViewController_ || !playlistFileItem_) return;
    const auto& player = filesViewController_->audioPlayerViewController();
    if (!player || !player->playlistFileItem() ||
        player->playlistFileItem()->getFilePath() != playlistFileItem_->getFilePath())
        return;
    auto& defaults = fnd::UserDefaults::standardUserDefaults();
    const std::int64_t row = defaults.integerForKey(kScrollIndexKey);
    // A saved row of 0 means the top, so nothing is done. Ten entries plus a shuffle row make 11
    // rows, and a saved row of 10 passes both checks and scrolls to the last row.
    if (row < 1 || row > std::int64_t(itemsArray_.size())) return;
    if (std::size_t(row) < mainTableView_->numberOfRowsInSection(0))
        mainTableView_->scrollToRowAtIndexPathAtScrollPositionAnimated(
            {0, std::size_t(row)}, ui::TableViewScrollPosition::Bottom, false);
    // The key is removed once used, so later appearances do not jump back to the same row.
    defaults.removeObjectForKey(kScrollIndexKey);
}

// ---- Rows ------------------------------------------------------------------------------------

bool PlaylistItemsViewController::isSearchTable(const ui::TableView& table) const {
    // Tables are told apart by address.
    return search_ && search_->searchResultsTableView().get() == &table;
}

long PlaylistItemsViewController::entryIndexOfRow(std::size_t row) const {
    // With a shuffle row, row 0 maps to -1, which stands for the shuffle row, and row 3 maps to
    // entry 2.
    return hasShuffleButton_ ? long(row) - 1 : long(row);
}

std::size_t PlaylistItemsViewController::numberOfSectionsInTableView(ui::TableView&) {
    // Every count of sections posts the content-height fix; the table always has a single section.
    if (mainTableView_) fixContentHeightOnNextTurn(*mainTableView_);
    return 1;
}

std::size_t PlaylistItemsViewController::tableViewNumberOfRowsInSection(ui::TableView& table,
                                                                        std::size_t) {
    if (isSearchTable(table)) return searchItemsArray_.size();
    // The results table lists only matches and has no shuffle row.
    return itemsArray_.size() + (hasShuffleButton_ ? 1 : 0);
}

std::shared_ptr<ui::TableViewCell> PlaylistItemsViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    const bool search = isSearchTable(table);
    // Search rows map straight to searchItemsArray_, because that table has no shuffle row.
    const long entry = search ? long(indexPath.row) : entryIndexOfRow(indexPath.row);
    if (entry < 0) {
        auto cell = std::dynamic_pointer_cast<TableViewShuffleCell>(
            table.dequeueReusableCellWithIdentifier(TableViewShuffleCell::kIdentifier));
        if (!cell) cell = TableViewShuffleCell::make();
        // After Clear or the last deletion, the shuffle row turns grey.
        // tableViewWillSelectRowAtIndexPath then refuses it.
        const bool empty = itemsArray_.empty();
        cell->shuffleLabel()->setTextColor(empty ? ui::Color::lightGrayColor()
                                                 : ui::Color::blackColor());
        cell->shuffleImageView()->setHighlighted(empty);
        cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<SongsTableViewCell>(
        table.dequeueReusableCellWithIdentifier(SongsTableViewCell::kIdentifier));
    if (!cell) cell = SongsTableViewCell::make();
    const auto& items = search ? searchItemsArray_ : itemsArray_;
    // An index past the list returns the cell as it was dequeued or made, without filling it.
    if (std::size_t(entry) >= items.size()) return cell;
    const FileItem& item = *items[std::size_t(entry)];
    cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
    cell->songTitleLabel()->setText(fnd::stringByDeletingPathExtension(item.name()));
    cell->songTitleLabel()->setTextColor(ui::Color::blackColor());
    bool playing = false;
    // The mark needs a files controller with an audio player whose global player is playing and
    // whose current item has this entry's name.
    if (filesViewController_)
        if (const auto& player = filesViewController_->audioPlayerViewController()) {
            const auto& bar = player->globalMusicPlayer();
            const auto& current = player->getCurPlayingFileItem();
            playing =
                bar && bar->playState() == GlobalMusicPlayer::kPlaying && current &&
                current->name() == item.name() &&
                current->folderPath().value_or("").size() == item.folderPath().value_or("").size();
        }
    cell->nowPlayingImageView()->setHidden(!playing);
    ui::Rect title = cell->songTitleLabel()->frame();
    // In a 320-wide content view the title is 300 wide, or 260 when playing, so it ends at 270,
    // before the mark at 280.
    title.size.width = cell->contentView()->frame().size.width - (playing ? 60 : 20);
    cell->songTitleLabel()->setFrame(title);
    return cell;
}

bool PlaylistItemsViewController::tableViewCanEditRowAtIndexPath(ui::TableView& table,
                                                                 const ui::IndexPath& indexPath) {
    // Outside edit mode no row offers a swipe to delete.
    return !isSearchTable(table) && table.editing() && entryIndexOfRow(indexPath.row) >= 0;
}

bool PlaylistItemsViewController::tableViewCanMoveRowAtIndexPath(ui::TableView& table,
                                                                 const ui::IndexPath& indexPath) {
    // Rows can be moved exactly where they can be edited: entry rows of the main table in edit
    // mode.
    return tableViewCanEditRowAtIndexPath(table, indexPath);
}

ui::IndexPath
PlaylistItemsViewController::tableViewTargetIndexPathForMoveFromRowAtIndexPathToProposedIndexPath(
    ui::TableView&, const ui::IndexPath& from, const ui::IndexPath& proposed) {
    // A drop on the shuffle row's place sends the row back to where it started.
    if (entryIndexOfRow(proposed.row) < 0) return from;
    return proposed;
}

void PlaylistItemsViewController::tableViewMoveRowAtIndexPathToIndexPath(ui::TableView&,
                                                                         const ui::IndexPath& from,
                                                                         const ui::IndexPath& to) {
    if (from.row == to.row) return;
    const long source = entryIndexOfRow(from.row);
    const long target = entryIndexOfRow(to.row);
    // The shuffle row, or an index past the list, leaves the array unchanged.
    if (source < 0 || target < 0 || std::size_t(source) >= itemsArray_.size() ||
        std::size_t(target) >= itemsArray_.size())
        return;
    // Removing before inserting matches the table's target index. Moving entry 0 to 2 in [A,B,C,D]
    // gives [B,C,D] and then [B,C,A,D].
    auto moved = itemsArray_[std::size_t(source)];
    itemsArray_.erase(itemsArray_.begin() + source);
    itemsArray_.insert(itemsArray_.begin() + target, std::move(moved));
    // The new order is written only when Done is tapped.
    savePlaylistToDiskFlag_ = true;
}

void PlaylistItemsViewController::tableViewCommitEditingStyleForRowAtIndexPath(
    ui::TableView& table, ui::TableViewCellEditingStyle style, const ui::IndexPath& indexPath) {
    // Only deletion is handled; any other editing style is ignored.
    if (style != ui::TableViewCellEditingStyle::Delete) return;
    const long entry = entryIndexOfRow(indexPath.row);
    // The shuffle row, or a row past the list, shows an error alert instead of deleting.
    if (entry < 0 || std::size_t(entry) >= itemsArray_.size()) {
        std::make_shared<ui::AlertView>(
            ui::localizedString("Error"),
            fnd::formatString("%@%@", {ui::localizedString("An error occurred:\n"),
                                       std::string("no such entry")}),
            nullptr, ui::localizedString("Ok"))
            ->show();
        return;
    }
    // The array shrinks before the table deletes the row, so the row count the table asks for next
    // already agrees.
    itemsArray_.erase(itemsArray_.begin() + entry);
    table.deleteRowsAtIndexPathsWithRowAnimation({indexPath}, ui::TableViewRowAnimation::Right);
    setLabelForTotalItems();
    // The shuffle row stays until Done recomputes it, so it is reloaded here to turn grey once the
    // list is empty.
    if (hasShuffleButton_ && itemsArray_.empty())
        table.reloadRowsAtIndexPathsWithRowAnimation({{0, 0}}, ui::TableViewRowAnimation::None);
    savePlaylistToDiskFlag_ = true;
}

// ---- Playing ---------------------------------------------------------------------------------

std::optional<ui::IndexPath> PlaylistItemsViewController::tableViewWillSelectRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    // The greyed shuffle row of an emptied playlist.
    if (!isSearchTable(table) && entryIndexOfRow(indexPath.row) < 0 && itemsArray_.empty())
        return std::nullopt;
    // Every other row can be selected.
    return indexPath;
}

void PlaylistItemsViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                                                   const ui::IndexPath& indexPath) {
    // A search row is mapped back by name to the first entry with that name. If none matches,
    // entry 0 plays.
    std::int32_t index = 0;
    if (isSearchTable(table)) {
        if (indexPath.row >= searchItemsArray_.size()) return;
        const std::string& name = searchItemsArray_[indexPath.row]->name();
        for (std::size_t i = 0; i < itemsArray_.size(); ++i)
            if (itemsArray_[i]->name() == name) {
                index = std::int32_t(i);
                break;
            }
    } else {
        // On the main table the shuffle row gives -1, which is passed on as the index to play.
        index = std::int32_t(entryIndexOfRow(indexPath.row));
    }
    playEntry(index);
}

void PlaylistItemsViewController::playEntry(std::int32_t index) {
    if (!filesViewController_) return;
    // After a save, the player's playlist is cleared once before the next play. The flag is reset
    // so this happens only once per save.
    if (shouldReloadAudioPlayerPlaylist_) {
        shouldReloadAudioPlayerPlaylist_ = false;
        if (const auto& player = filesViewController_->audioPlayerViewController())
            player->setPlaylistFileItem(nullptr);
    }
    filesViewController_->loadPlaylistWithIndex(playlistFileItem_, index);
}

// ---- Editing ---------------------------------------------------------------------------------

void PlaylistItemsViewController::editButtonTapped() {
    // The header buttons fade over 0.25 seconds.
    ui::View::animateWithDuration(kButtonFade, [this] { showHeaderButtons(false); });
    navigationItem()->setHidesBackButtonAnimated(true, true);
    // In edit mode the back button is hidden, and the add-song button takes its place on the left.
    navigationItem()->setLeftBarButtonItem(addSongBarButton_);
    navigationItem()->setRightBarButtonItemAnimated(nullptr, true);
    mainTableView_->setEditingAnimated(true, true);
}

void PlaylistItemsViewController::doneButtonTapped() {
    ui::View::animateWithDuration(kButtonFade, [this] { showHeaderButtons(true); });
    navigationItem()->setLeftBarButtonItem(nullptr);
    navigationItem()->setHidesBackButtonAnimated(false, true);
    mainTableView_->setEditingAnimated(false, true);
    // Edits may have changed the count, so the shuffle row is recomputed and the table reloaded to
    // match.
    setShuffleButton();
    mainTableView_->reloadData();
    if (!hasShuffleButton_) UtilitiesManager::hideSearchBarForTableView2(*mainTableView_);
    setLabelForTotalItems();
    navigationItem()->setRightBarButtonItemAnimated(nullptr, true);
    // Every change made during this edit session is written in one save.
    if (savePlaylistToDiskFlag_) savePlaylistToDisk();
}

void PlaylistItemsViewController::savePlaylistToDisk() {
    // Each save marks the audio player's playlist for a reload and clears the pending-save flag,
    // even when there is no file to write.
    shouldReloadAudioPlayerPlaylist_ = true;
    savePlaylistToDiskFlag_ = false;
    if (playlistFileItem_) PlaylistFile::writeAllEntries(*playlistFileItem_, itemsArray_);
}

void PlaylistItemsViewController::addSongButtonTapped() {
    // The picker is shown in a navigation controller as a form sheet. Its choices come back
    // through mediaPickerViewControllerWithSelectedItemsArray.
    auto picker = std::make_shared<MediaPickerViewController>();
    picker->setDelegate(this);
    picker->setPlaylistFileItem(playlistFileItem_);
    auto navigation = std::make_shared<ui::NavigationController>(picker);
    navigation->setModalPresentationStyle(ui::ModalPresentationStyle::FormSheet);
    _presentModalViewControllerAnimated(*this, navigation, true);
}

void PlaylistItemsViewController::mediaPickerViewControllerWithSelectedItemsArray(
    MediaPickerViewController& picker, const std::vector<std::string>& paths) {
    // The delegate is detached before the dismissal, so the picker cannot call back again.
    picker.setDelegate(nullptr);
    _dismissModalViewControllerAnimated(*this, true);
    for (const auto& path : paths) {
        // Only files below Documents become entries.
        if (!PlaylistFile::isDocumentsRelativePath(path)) continue;
        itemsArray_.push_back(PlaylistFile::fileItemForEntry(path));
        // A save is marked only when at least one path was added.
        savePlaylistToDiskFlag_ = true;
    }
    setShuffleButton();
    setLabelForTotalItems();
    mainTableView_->reloadData();
}

// ---- Clear and delete ------------------------------------------------------------------------

void PlaylistItemsViewController::clearButtonTapped() {
    askSheet("Are you sure you want to clear this playlist?", kClearPlaylist);
}

void PlaylistItemsViewController::deleteButtonTapped() {
    askSheet("Are you sure you want to delete this playlist?", kDeletePlaylist);
}

void PlaylistItemsViewController::askSheet(const std::string& question,
                                           const std::string& destructiveTitle) {
    auto sheet = std::make_shared<ui::ActionSheet>(ui::localizedString(question), nullptr,
                                                   ui::localizedString("Cancel"),
                                                   ui::localizedString(destructiveTitle));
    // A negative button index is ignored; any other index is acted on by its title.
    sheet->setDidDismissHandler([this](ui::ActionSheet& s, long index) {
        if (index >= 0) actionSheetChose(s.buttonTitleAtIndex(index));
    });
    // On iPad, or with no tab bar controller, the sheet is shown in this view; otherwise it is
    // shown from the tab bar.
    if (UtilitiesManager::sharedInstance().is_iPad() || !tabBarController())
        sheet->showInView(view());
    else
        sheet->showFromTabBar(tabBarController()->tabBar());
}

void PlaylistItemsViewController::actionSheetChose(const std::string& title) {
    if (title == ui::localizedString(kDeletePlaylist)) {
        // Deleting is left entirely to the delegate; this controller neither changes its list nor
        // touches the file.
        if (delegate_)
            delegate_->playlistItemsViewControllerPlaylistDeleted(*this, playlistFileItem_);
        return;
    }
    if (title != ui::localizedString(kClearPlaylist)) return;
    // Clear drops the shuffle row at once and writes the empty list right away, without waiting
    // for Done.
    hasShuffleButton_ = false;
    itemsArray_.clear();
    mainTableView_->reloadData();
    setLabelForTotalItems();
    savePlaylistToDisk();
}

// ---- Search ----------------------------------------------------------------------------------

bool PlaylistItemsViewController::searchDisplayControllerShouldReloadTableForSearchString(
    ui::SearchDisplayController&, const std::string& text) {
    // Empty text keeps the previous results and asks for no reload.
    if (text.empty()) return false;
    const fnd::FoldedSearch search(text);
    // The results are rebuilt from the full list on each change, sharing the entries' pointers.
    searchItemsArray_.clear();
    for (const auto& item : itemsArray_)
        if (search.foundIn(item->name())) searchItemsArray_.push_back(item);
    return true;
}

void PlaylistItemsViewController::searchDisplayControllerDidEndSearch(
    ui::SearchDisplayController&) {
    // The header buttons are set back to match the current edit mode, and the search bar is shown
    // and put back in the header.
    showHeaderButtons(!mainTableView_->editing());
    search_->searchBar()->setHidden(false);
    playlistOptionsTableHeaderView_->addSubview(search_->searchBar());
    mainTableView_->setTableHeaderView(playlistOptionsTableHeaderView_);
}

}  // namespace corvanella
