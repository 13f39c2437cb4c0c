/*
 * Runs the Downloads screen: a one-section table whose rows mirror DownloadsManager's download
 * list, plus the action sheets, the add-download dialog and the transfer callbacks that keep those
 * rows current. Rows read the manager's array by index each time, so every path that removes items
 * also deletes or reloads table rows and then calls listChanged to refresh the queue and save.
 * Tapping a row stores its index in selectedItemIndex_, and the action sheet's dismissal later
 * reads that index back and acts on the item found there. Sheet buttons are told apart only by
 * their titles. Delayed work is registered against this object, so the destructor can cancel it.
 */
#include "downloads/DownloadsViewController.h"

#include <algorithm>

#include "core/filestore/FileItem.h"
#include "core/hooks/FilesTab.h"
#include "core/hooks/Hook.h"
#include "core/hooks/MainTabBar.h"
#include "core/settings/SettingsManager.h"
#include "core/views/TableScreen.h"
#include "downloads/DownloadFiles.h"
#include "downloads/DownloadInfoViewController.h"
#include "downloads/DownloadItem.h"
#include "downloads/DownloadNotices.h"
#include "downloads/DownloadsManager.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/Pasteboard.h"
#include "platform/uikit/TabBarController.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/Window.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

namespace {

// Used both to build the Clear sheet's button and to recognise that button when the sheet is
// dismissed; the two must match.
constexpr const char* kClearAllDownloads = "Clear all downloads";
// Seconds to wait before the reveal steps run, giving the sheet or the tab switch time to finish.
constexpr double kRevealDelay = 0.25;
constexpr long kFilesTabTag = 2;

}  // namespace

// Whenever the notification fires, the table reloads and scrolls to its last row.
DownloadsViewController::DownloadsViewController() {
    // The manager posts this when it adds a download.
    fnd::NotificationCenter::defaultCenter().addObserver(
        this, "RefreshDownloadsViewController", [this](const fnd::Notification&) { reloadData(); });
}

// Teardown runs in this order: stop notifications, cancel the pending delayed reveals that capture
// this, then detach the table and the sheet. After that, none of them can call back into a
// destroyed controller.
DownloadsViewController::~DownloadsViewController() {
    fnd::NotificationCenter::defaultCenter().removeObserver(this);
    fnd::RunLoop::main().cancelPreviousPerformRequests(this);
    if (mainTableView_) {
        mainTableView_->setDataSource(nullptr);
        mainTableView_->setDelegate(nullptr);
    }
    if (actionSheet_) actionSheet_->setDelegate(nullptr);
}

bool DownloadsViewController::isTablet() const {
    return ui::Device::currentDevice().userInterfaceIdiom() == ui::UserInterfaceIdiom::Tablet;
}

// ---- Screen life -----------------------------------------------------------------------------

void DownloadsViewController::loadView() {
    // The table and both bar buttons are created here, before viewDidLoad and viewWillAppear use
    // clearButton_ and addButton_.
    mainTableView_ = loadTableScreenView(*this, this, this);
    addButton_ = ui::BarButtonItem::withSystemItem(
        ui::BarButtonSystemItem::Add, [this](ui::BarButtonItem&) { addButtonTapped(); });
    clearButton_ =
        ui::BarButtonItem::withTitle("Clear", ui::BarButtonItemStyle::Bordered,
                                     [this](ui::BarButtonItem&) { clearButtonTapped(); });
}

// This can run before the table exists; reloadData then returns at once.
void DownloadsViewController::awakeFromNib() {
    reloadData();
}

void DownloadsViewController::viewDidLoad() {
    setTitle(ui::localizedString("Downloads"));
    // On a tablet the screen asks for a 320 by 500 point size.
    if (isTablet()) setPreferredContentSize({320, 500});
    mainTableView_->reloadData();
    clearButton_->setTitle(ui::localizedString("Clear"));
    navigationItem()->setLeftBarButtonItem(clearButton_);
}

void DownloadsViewController::viewWillAppear(bool) {
    // Clear is enabled only while the manager lists at least one download.
    clearButton_->setEnabled(!DownloadsManager::sharedManager().downloadItemsArray().empty());
    navigationItem()->setRightBarButtonItem(addButton_);
}

ui::InterfaceOrientationMask DownloadsViewController::supportedInterfaceOrientations() const {
    return ui::kInterfaceOrientationMaskAll;
}

// After each reload the list scrolls to its last row.
void DownloadsViewController::reloadData() {
    if (!mainTableView_) return;
    mainTableView_->reloadData();
    scrollToBottom();
}

void DownloadsViewController::scrollToBottom() {
    const std::size_t count = DownloadsManager::sharedManager().downloadItemsArray().size();
    // A count of zero has to return here, because count - 1 on a size_t would wrap to the largest
    // value.
    if (!mainTableView_ || count == 0) return;
    mainTableView_->scrollToRowAtIndexPathAtScrollPositionAnimated(
        {0, count - 1}, ui::TableViewScrollPosition::Middle, true);
}

// ---- Table -----------------------------------------------------------------------------------

std::size_t DownloadsViewController::tableViewNumberOfRowsInSection(ui::TableView&, std::size_t) {
    // Each reload also re-enables or disables Clear, so the button follows the list even while the
    // screen stays open.
    const std::size_t count = DownloadsManager::sharedManager().downloadItemsArray().size();
    if (clearButton_) clearButton_->setEnabled(count > 0);
    return count;
}

std::shared_ptr<ui::TableViewCell> DownloadsViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    // Rows reuse cells by identifier; a cell is built only when none is free.
    auto cell = std::dynamic_pointer_cast<DownloadsTableViewCell>(
        table.dequeueReusableCellWithIdentifier(DownloadsTableViewCell::kIdentifier));
    if (!cell) cell = DownloadsTableViewCell::make();
    cell->setDelegate(this);
    const auto& items = DownloadsManager::sharedManager().downloadItemsArray();
    // A row past the end of the list gets a null item and so draws empty.
    const auto item = indexPath.row < items.size() ? items[indexPath.row] : nullptr;
    cell->setDownloadItem1(item);
    cell->setIconImageForDownloadItem(item);
    // Downloads resumed at launch had no screen to tell.
    if (item && item->connection() && !item->connection()->delegate())
        item->connection()->setDelegate(
            std::static_pointer_cast<DownloadsViewController>(shared_from_this()));
    return cell;
}

void DownloadsViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                                               const ui::IndexPath& indexPath) {
    table.deselectRowAtIndexPathAnimated(indexPath, true);
    // The index is stored for the sheet's answer, which arrives later in
    // actionSheetDidDismissWithButtonIndex.
    selectedItemIndex_ = static_cast<int>(indexPath.row);
    closeActionSheet();
    const auto& items = DownloadsManager::sharedManager().downloadItemsArray();
    if (indexPath.row >= items.size()) return;
    const auto& item = items[indexPath.row];
    std::vector<std::string> others{ui::localizedString("Reveal in File Manager"),
                                    ui::localizedString("Get Info"),
                                    ui::localizedString("Copy URL")};
    const DownloadStatus status = item->downloadStatus();
    // "Re-download" is not localized, and the dismissal handler matches it by the same raw string.
    if (status == DownloadStatus::Cancelled || status == DownloadStatus::Completed)
        others.push_back("Re-download");
    showActionSheet(std::make_shared<ui::ActionSheet>(
        item->fileItem()->name(), this, ui::localizedString("Cancel"),
        ui::localizedString("Delete"), std::move(others)));
}

void DownloadsViewController::tableViewCommitEditingStyleForRowAtIndexPath(
    ui::TableView& table, ui::TableViewCellEditingStyle style, const ui::IndexPath& indexPath) {
    // Only swipe-to-delete is handled; any other editing style does nothing.
    if (style != ui::TableViewCellEditingStyle::Delete) return;
    DownloadsManager& manager = DownloadsManager::sharedManager();
    const auto& items = manager.downloadItemsArray();
    if (indexPath.row >= items.size()) return;
    const auto item = items[indexPath.row];
    // The transfer is stopped before the item leaves the list.
    if (item->connection()) item->connection()->stopDownload();
    const std::size_t before = items.size();
    manager.removeDownloadItem(item);
    // The removal must shrink the list by exactly one. If it held 5 items before and 5 after, an
    // alert shows and the table row stays.
    if (manager.downloadItemsArray().size() + 1 != before) {
        showOkAlert("Error", ui::localizedString("An error occurred while deleting item(s)."));
        return;
    }
    // The cell is emptied before its row fades out, so the animation does not show stale data.
    if (auto cell = std::dynamic_pointer_cast<DownloadsTableViewCell>(
            table.cellForRowAtIndexPath(indexPath)))
        cell->setDownloadItem1(nullptr);
    listChanged();
    // The item is already out of the manager, so the row count the table reads back has dropped by
    // one to match this deletion.
    table.deleteRowsAtIndexPathsWithRowAnimation({indexPath}, ui::TableViewRowAnimation::Fade);
}

// ---- Sheets ----------------------------------------------------------------------------------

void DownloadsViewController::addButtonTapped() {
    // shared_from_this needs this controller to be owned by a shared_ptr.
    auto dialog = std::make_shared<AddDViewController>();
    dialog->setDelegate(std::static_pointer_cast<DownloadsViewController>(shared_from_this()));
    dialog->setTempNameString("");
    auto navigation = std::make_shared<ui::NavigationController>(dialog);
    // On a tablet the dialog is a form sheet presented by this screen. On a phone it is presented
    // from the tab bar controller when there is one, otherwise from this screen.
    if (isTablet()) {
        navigation->setModalPresentationStyle(ui::ModalPresentationStyle::FormSheet);
        presentViewControllerAnimatedCompletion(navigation, true);
    } else if (ui::TabBarController* tabs = tabBarController()) {
        tabs->presentViewControllerAnimatedCompletion(navigation, true);
    } else {
        presentViewControllerAnimatedCompletion(navigation, true);
    }
}

void DownloadsViewController::clearButtonTapped() {
    // An index of -1 closes any open sheet without choosing a button; the dismissal handler
    // returns early for negative indexes.
    if (actionSheet_) actionSheet_->dismissWithClickedButtonIndexAnimated(-1, false);
    auto sheet = std::make_shared<ui::ActionSheet>(
        ui::localizedString("Are you sure you want to stop downloading and clear all downloads?"),
        this, ui::localizedString("Cancel"), ui::localizedString(kClearAllDownloads));
    // On a tablet the sheet points at the Clear button; elsewhere showActionSheet picks a host
    // view.
    if (isTablet()) {
        actionSheet_ = sheet;
        sheet->showFromBarButtonItemAnimated(clearButton_, true);
    } else {
        showActionSheet(sheet);
    }
}

void DownloadsViewController::showActionSheet(const std::shared_ptr<ui::ActionSheet>& sheet) {
    actionSheet_ = sheet;
    sheet->setActionSheetStyle(ui::ActionSheetStyle::BlackTranslucent);
    // Possible hosts are tried in order: the tab bar, then the root navigation controller's view,
    // then the key window. With none of them, the sheet is dropped and an error alert shows
    // instead.
    if (ui::TabBarController* tabs = tabBarController()) {
        sheet->showFromTabBar(tabs->tabBar());
    } else if (const auto root = rootNavigationController_.lock()) {
        sheet->showInView(root->view());
    } else if (const auto window = ui::Application::sharedApplication().keyWindow()) {
        sheet->showInView(window);
    } else {
        actionSheet_.reset();
        showOkAlert("Error", ui::localizedString("An error occurred"));
    }
}

void DownloadsViewController::closeActionSheet() {
    // Dismissing with -1 does not count as choosing a button; the pointer is cleared even when the
    // sheet was already hidden.
    if (actionSheet_ && actionSheet_->visible())
        actionSheet_->dismissWithClickedButtonIndexAnimated(-1, true);
    actionSheet_.reset();
}

void DownloadsViewController::actionSheetDidDismissWithButtonIndex(ui::ActionSheet& sheet,
                                                                   long buttonIndex) {
    // Clear and Delete are checked before the index because clearing needs no selected row and
    // deleteSelectedItem checks the index itself.
    if (buttonIndex < 0) return;
    const std::string title = sheet.buttonTitleAtIndex(buttonIndex);
    if (title == ui::localizedString(kClearAllDownloads)) return clearAllDownloads();
    if (title == ui::localizedString("Delete")) return deleteSelectedItem();

    const auto& items = DownloadsManager::sharedManager().downloadItemsArray();
    // The list may have changed while the sheet was open, so the stored index is checked against
    // it again.
    if (selectedItemIndex_ < 0 || static_cast<std::size_t>(selectedItemIndex_) >= items.size())
        return;
    const auto item = items[static_cast<std::size_t>(selectedItemIndex_)];
    if (title == ui::localizedString("Reveal in File Manager")) {
        // The reveal is registered under this object, so the destructor's cancel also drops it.
        fnd::RunLoop::main().performAfterDelay(this, "revealSelectedFile", kRevealDelay,
                                               [this] { revealSelectedFile(); });
    } else if (title == ui::localizedString("Get Info")) {
        auto info = std::make_shared<DownloadInfoViewController>();
        // Info is pushed only when this screen sits inside a navigation controller; otherwise
        // nothing happens.
        info->setDownloadItem(item);
        if (ui::NavigationController* navigation = navigationController())
            navigation->pushViewControllerAnimated(info, true);
    } else if (title == ui::localizedString("Copy URL")) {
        ui::Pasteboard::generalPasteboard().setString(item->urlString());
    } else if (title == "Re-download") {
        DownloadsManager::sharedManager().restartDownloadForDownloadItem(item);
    }
}

// The Files tab shows the file, unless it is gone.
void DownloadsViewController::revealSelectedFile() {
    // The index is checked again here because the list can change during the delay.
    DownloadsManager& manager = DownloadsManager::sharedManager();
    const auto& items = manager.downloadItemsArray();
    if (selectedItemIndex_ < 0 || static_cast<std::size_t>(selectedItemIndex_) >= items.size())
        return;
    const auto file = items[static_cast<std::size_t>(selectedItemIndex_)]->fileItem();
    // If the tab bar is hidden, it is shown again before the tab switch.
    if (auto* tabs = dynamic_cast<MainTabBar*>(tabBarController()); tabs && tabs->tabBarHidden())
        tabs->hideTabBarAnimated(false, true);
    const auto path = downloadFilePath(*file);
    // A file with no path, or one whose path no longer exists, shows an alert instead of switching
    // tabs.
    if (!path || !fnd::FileManager::fileExistsAtPath(*path)) {
        showOkAlert("Error",
                    ui::localizedString(
                        "File does not exist anymore or has been moved to another location"));
        return;
    }
    // The tab switch happens only if the manager holds a tab bar controller.
    if (const auto& tabs = manager.tabBarController())
        SettingsManager::sharedManager().gotoTabBarItemWithTabBarController(kFilesTabTag, *tabs);
    // The delayed step captures only the file, not this, and does nothing when no Files tab hook
    // is installed.
    fnd::RunLoop::main().performAfterDelay(this, "revealInFilesTabAfterDelay", kRevealDelay,
                                           [file] {
                                               if (auto* files = Hook<FilesTab>::installed())
                                                   files->revealItemShouldPopOut(file, true);
                                           });
}

void DownloadsViewController::deleteSelectedItem() {
    DownloadsManager& manager = DownloadsManager::sharedManager();
    const auto& items = manager.downloadItemsArray();
    if (selectedItemIndex_ < 0 || static_cast<std::size_t>(selectedItemIndex_) >= items.size())
        return;
    const auto index = static_cast<std::size_t>(selectedItemIndex_);
    const auto item = items[index];
    // The transfer is stopped before the item is removed, as in swipe-to-delete.
    if (item->connection()) item->connection()->stopDownload();
    const std::size_t before = items.size();
    const ui::IndexPath indexPath{0, index};
    // When any rows are visible, the row is cleared, removed and faded out after the same one-item
    // count check. Otherwise the item is removed and the whole table reloads.
    if (!mainTableView_->indexPathsForVisibleRows().empty()) {
        if (auto cell = std::dynamic_pointer_cast<DownloadsTableViewCell>(
                mainTableView_->cellForRowAtIndexPath(indexPath)))
            cell->setDownloadItem1(nullptr);
        manager.removeDownloadItem(item);
        if (manager.downloadItemsArray().size() + 1 != before) {
            showOkAlert("Error", ui::localizedString("An error occurred while deleting items."));
            return;
        }
        mainTableView_->deleteRowsAtIndexPathsWithRowAnimation({indexPath},
                                                               ui::TableViewRowAnimation::Fade);
    } else {
        manager.removeDownloadItem(item);
        mainTableView_->reloadData();
    }
    listChanged();
}

void DownloadsViewController::clearAllDownloads() {
    DownloadsManager& manager = DownloadsManager::sharedManager();
    // The loop runs over a copy of the list, so it does not rely on the manager's array staying
    // the same while transfers stop.
    for (const auto& item : std::vector(manager.downloadItemsArray())) {
        if (item->connection()) item->connection()->stopDownload();
    }
    // Of the visible cells, only the first is emptied before the section reloads.
    if (const auto visible = mainTableView_->visibleCells(); !visible.empty()) {
        if (auto cell = std::dynamic_pointer_cast<DownloadsTableViewCell>(visible.front()))
            cell->setDownloadItem1(nullptr);
    }
    manager.removeAllDownloadItems();
    // Section 0 is the table's only section; reloading it with a fade replaces every row at once.
    mainTableView_->reloadSectionsWithRowAnimation({0}, ui::TableViewRowAnimation::Fade);
    listChanged();
}

// A removed download may have held a slot of the queue: the next waiting one takes it.
void DownloadsViewController::listChanged() {
    // The queue is refreshed first, then saving is allowed and the lists are written out.
    DownloadsManager& manager = DownloadsManager::sharedManager();
    manager.refreshDownloadQueue();
    manager.setCanSavePlistFlag(true);
    manager.savePlistsToDisk();
}

// ---- Transfers -------------------------------------------------------------------------------

std::shared_ptr<DownloadsTableViewCell> DownloadsViewController::visibleCellForItem(
    const DownloadItem& item) {
    // Items are matched by pointer identity, and the row number is the item's position in the
    // list.
    if (!mainTableView_) return nullptr;
    const auto& items = DownloadsManager::sharedManager().downloadItemsArray();
    const auto found = std::find_if(items.begin(), items.end(),
                                    [&](const auto& listed) { return listed.get() == &item; });
    if (found == items.end()) return nullptr;
    const ui::IndexPath indexPath{0, static_cast<std::size_t>(found - items.begin())};
    const auto visible = mainTableView_->indexPathsForVisibleRows();
    // A row that is scrolled off returns null, for example an item at index 3 when rows 0 to 2 are
    // visible. Such rows are drawn fresh by tableViewCellForRowAtIndexPath when they come back
    // into view.
    if (std::find(visible.begin(), visible.end(), indexPath) == visible.end()) return nullptr;
    return std::dynamic_pointer_cast<DownloadsTableViewCell>(
        mainTableView_->cellForRowAtIndexPath(indexPath));
}

void DownloadsViewController::connectionShowDataWithDownloadItem(
    URLCacheConnection*, const std::shared_ptr<DownloadItem>& item) {
    // Progress updates redraw only a visible row.
    if (const auto cell = visibleCellForItem(*item)) cell->setDownloadItem1(item);
}

void DownloadsViewController::connectionAcceptedDidReceiveResponseWithDownloadItem(
    URLCacheConnection*, const fnd::URLResponse*, const std::shared_ptr<DownloadItem>& item) {
    DownloadsManager& manager = DownloadsManager::sharedManager();
    const auto& items = manager.downloadItemsArray();
    // An item no longer in the list is ignored.
    if (std::find(items.begin(), items.end(), item) == items.end()) return;
    if (const auto cell = visibleCellForItem(*item)) cell->setIconImageForDownloadItem(item);
    manager.refreshDownloadTabBadges();
    // This only allows a later save; nothing is written here.
    manager.setCanSavePlistFlag(true);
}

// ---- The add-download dialog and the rows' buttons --------------------------------------------

void DownloadsViewController::addDViewControllerWithDownloadItem(
    AddDViewController&, const std::shared_ptr<DownloadItem>& item) {
    // The dialog is dismissed here only on a tablet, and the download starts in either case.
    if (isTablet()) dismissViewControllerAnimatedCompletion(true);
    DownloadsManager::sharedManager().startDownLoadForDownloadItem(item);
}

void DownloadsViewController::addDViewControllerCancelled(AddDViewController&) {
    if (isTablet()) dismissViewControllerAnimatedCompletion(true);
}

void DownloadsViewController::startButtonTappedForDownloadsTableViewCell(
    DownloadsTableViewCell& cell) {
    // The cell's item may be null for an empty row, and then the tap does nothing; the same holds
    // for the three handlers below.
    if (cell.downloadItem())
        DownloadsManager::sharedManager().restartDownloadForDownloadItem(cell.downloadItem());
}

void DownloadsViewController::stopButtonTappedForDownloadsTableViewCell(
    DownloadsTableViewCell& cell) {
    if (cell.downloadItem())
        DownloadsManager::sharedManager().stopDownloadForDownloadItem(cell.downloadItem());
}

void DownloadsViewController::pauseButtonTappedForDownloadsTableViewCell(
    DownloadsTableViewCell& cell) {
    if (cell.downloadItem())
        DownloadsManager::sharedManager().pauseDownloadForDownloadItem(cell.downloadItem());
}

void DownloadsViewController::resumeButtonTappedForDownloadsTableViewCell(
    DownloadsTableViewCell& cell) {
    if (cell.downloadItem())
        DownloadsManager::sharedManager().resumeDownloadForDownloadItem(cell.downloadItem());
}

}  // namespace corvanella
