/*
 * Lists one remote folder in two table sections, folders then files, each sorted by itemOrder, and
 * handles taps on them. viewDidLoad builds the bar buttons and toolbar, then calls setup and, when
 * a URL is set, starts the pull-to-refresh control, whose action fetchMetadataManager asks the
 * cloud file manager for the folder's contents. Rows map back to items through
 * metadataForIndexPath. Selection lives in each item's own selected flag, and selectedItemsCount_
 * is kept in step with it, so the two must always change together. A folder tap pushes a new list
 * that shares this one's file manager and mode; a file tap offers download through the AddD dialog
 * into the downloads manager, or deletion through confirmDeletion.
 */
#include "transfer/cloud/TQFileListViewController.h"

#include <algorithm>

#include "core/filestore/FileItem.h"
#include "core/filestore/FileManager.h"
#include "core/settings/RemoteOptions.h"
#include "core/settings/SettingsManager.h"
#include "core/util/UtilitiesManager.h"
#include "core/views/TableScreen.h"
#include "downloads/DownloadItem.h"
#include "downloads/DownloadsManager.h"
#include "platform/cloud/CloudError.h"
#include "platform/cloud/CloudFileManager.h"
#include "platform/cloud/CloudItemMetadata.h"
#include "platform/cloud/CloudServiceManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/Thread.h"
#include "platform/services/PullToRefreshControl.h"
#include "platform/uikit/ActionSheet.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/TabBarController.h"
#include "platform/uikit/TableView.h"
#include "transfer/cloud/CloudNotificationNames.h"
#include "transfer/cloud/CloudServicesFilesTableViewCell.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace svc = platform::services;
namespace ui = platform::ui;
using ui::localizedString;

namespace {

// Frame of the selection-count label in the toolbar: 21 high at y 11 and 100 narrower than the
// view, so a 320-wide view gives a 220-wide label.
constexpr double kLabelHeight = 21;
constexpr double kLabelY = 11;
constexpr double kLabelMargin = 100;
constexpr double kLabelFontSize = 16;
// The select-all button's image name doubles as its state: selectAllButtonTapped compares it with
// kCheckAllImageName to decide whether the next tap selects or clears.
constexpr const char* kCheckAllImageName = "IsSelected_toolbar.png";
constexpr const char* kUnCheckAllImageName = "NotSelected_toolbar.png";

// Names as a person expects them ("A1", "a2", "a10", "b"); one item of two that compare
// equal comes first by its canonical address.
bool itemOrder(const TQFileListViewController::Item& a, const TQFileListViewController::Item& b) {
    const auto order = fnd::localizedStandardCompare(a->filename(), b->filename());
    if (order != 0) return order < 0;
    // std::sort is not stable, so without this tie-break two items with the same name could swap
    // places between refreshes.
    return a->canonicalURL().absoluteString() < b->canonicalURL().absoluteString();
}

bool startsWithIgnoringCase(const std::string& text, std::string_view prefix) {
    // rfind starting at 0 can only match at the start, so "Video/mp4" matches "video/". The prefix
    // must already be lowercase, since only the text is lowered.
    return fnd::lowercaseString(text).rfind(prefix, 0) == 0;
}

}  // namespace

TQFileListViewController::TQFileListViewController(std::string nibName)
    : ui::ViewController(std::move(nibName)) {}

// Clears the table's pointers back to this controller, because the table is shared and can outlive
// it.
TQFileListViewController::~TQFileListViewController() {
    if (tableView_) {
        tableView_->setDataSource(nullptr);
        tableView_->setDelegate(nullptr);
    }
}

// Keeps a file manager that was passed in, so a pushed sub-list uses its parent's manager; only a
// list with none falls back to the shared one.
void TQFileListViewController::setup() {
    folders_.clear();
    files_.clear();
    if (!fileManager_) fileManager_ = &svc::CloudFileManager::sharedManager();
}

void TQFileListViewController::loadView() {
    tableView_ = loadTableScreenView(*this, this, this);
}

void TQFileListViewController::viewDidLoad() {
    if (auto* navigation = navigationController())
        navigation->navigationBar()->setTranslucent(false);
    // Folder-selection mode shows Select instead of Edit. editBarButton_ and doneBarButton_ then
    // stay null, so no button can enter edit mode.
    if (folderSelectionMode_) {
        navigationItem()->setRightBarButtonItem(
            ui::BarButtonItem::withTitle(localizedString("Select"), ui::BarButtonItemStyle::Plain,
                                         [this](ui::BarButtonItem&) { selectButtonTapped(); }));
    } else {
        editBarButton_ = ui::BarButtonItem::withSystemItem(
            ui::BarButtonSystemItem::Edit, [this](ui::BarButtonItem&) { editBarButtonTapped(); });
        navigationItem()->setRightBarButtonItem(editBarButton_);
        // Created now but not shown; editBarButtonTapped swaps it in for Edit.
        doneBarButton_ = ui::BarButtonItem::withSystemItem(
            ui::BarButtonSystemItem::Done, [this](ui::BarButtonItem&) { doneBarButtonTapped(); });
    }

    checkAllImage_ = ui::Image::imageNamed(kCheckAllImageName);
    unCheckAllImage_ = ui::Image::imageNamed(kUnCheckAllImageName);
    const double width = view()->bounds().size.width;
    selectionTotalLabel_ =
        std::make_shared<ui::Label>(ui::Rect{{0, kLabelY}, {width - kLabelMargin, kLabelHeight}});
    selectionTotalLabel_->setFont(ui::Font::systemFontOfSize(kLabelFontSize));
    selectionTotalLabel_->setBackgroundColor(ui::Color::clearColor());
    selectionTotalLabel_->setTextColor(ui::Color::blackColor());
    selectionTotalLabel_->setTextAlignment(ui::TextAlignment::Center);
    trashBarButton_ = ui::BarButtonItem::withSystemItem(
        ui::BarButtonSystemItem::Trash, [this](ui::BarButtonItem&) { trashBarButtonTapped(); });
    // Starts disabled; updateSelectionItemsCountLabel enables it once the count is above zero.
    trashBarButton_->setEnabled(false);
    selectAllBarButton_ =
        ui::BarButtonItem::withImageName(kCheckAllImageName, ui::BarButtonItemStyle::Plain,
                                         [this](ui::BarButtonItem&) { selectAllButtonTapped(); });
    // Sets the initial image and the matching "Select All" accessibility label.
    showSelectAllImage(kCheckAllImageName);
    auto tenPoints = ui::BarButtonItem::withSystemItem(ui::BarButtonSystemItem::FixedSpace);
    tenPoints->setWidth(10);
    auto fivePoints = ui::BarButtonItem::withSystemItem(ui::BarButtonSystemItem::FixedSpace);
    fivePoints->setWidth(5);
    // The two flexible spaces centre the count label; then come trash, a 10-point gap, select-all
    // and a 5-point trailing gap.
    setToolbarItems({ui::BarButtonItem::withSystemItem(ui::BarButtonSystemItem::FlexibleSpace),
                     ui::BarButtonItem::withCustomView(selectionTotalLabel_),
                     ui::BarButtonItem::withSystemItem(ui::BarButtonSystemItem::FlexibleSpace),
                     trashBarButton_, tenPoints, selectAllBarButton_, fivePoints});
    // Shows "0 item(s) selected" before anything is listed.
    updateSelectionItemsCountLabel();

    pullToRefresh_ = svc::PullToRefreshControl::addToTable(*tableView_);
    pullToRefresh_->addTargetActionForControlEvents(
        this, [this](ui::Control&) { fetchMetadataManager(); }, ui::kControlEventValueChanged);

    // Must run before the refresh below, because fetchMetadataManager returns without doing
    // anything while fileManager_ is null.
    setup();
    // A root list is titled with its service's name; without a URL nothing is fetched and the list
    // stays empty.
    if (url_) {
        if (auto* service =
                svc::CloudServiceManager::sharedManager().serviceForURLScheme(url_->scheme()))
            setTitle(service->name());
        pullToRefresh_->triggerRefresh();
    }
    // Runs after the service title, so a sub-folder list shows the folder's own name instead.
    if (metadata_) setTitle(metadata_->filename());
}

TQFileListViewController::Item TQFileListViewController::metadataForIndexPath(
    const ui::IndexPath& indexPath) const {
    const Items& items = indexPath.section == 0 ? folders_ : files_;
    // A row past the end returns null rather than indexing out of range;
    // tableViewDidSelectRowAtIndexPath returns on null.
    return indexPath.row < items.size() ? items[indexPath.row] : nullptr;
}

TQFileListViewController::Items& TQFileListViewController::metadataArrayForSection(
    std::size_t section) {
    // Every section other than 0 maps to files; numberOfSectionsInTableView reports 2, so only
    // sections 0 and 1 are asked for.
    return section == 0 ? folders_ : files_;
}

// ---- Listing --------------------------------------------------------------------------------

void TQFileListViewController::fetchMetadataManager() {
    fnd::logLine("Refreshing....");
    if (!url_ || !fileManager_) return;
    // The handlers hold only a weak pointer, so a pending request does not keep a popped list
    // alive, and a reply that arrives after the list is gone does nothing. shared_from_this
    // requires this controller to be owned by a shared_ptr.
    const auto weak =
        std::weak_ptr(std::static_pointer_cast<TQFileListViewController>(shared_from_this()));
    fileManager_->contentsOfDirectoryAtURL(
        *url_,
        [weak](svc::CloudItems items) {
            const auto list = weak.lock();
            if (!list) return;
            fnd::logLine("Refreshed");
            // Each reply replaces both lists wholesale instead of merging them with the old ones.
            list->folders_.clear();
            list->files_.clear();
            for (auto& item : items) {
                // In folder-selection mode files are dropped, so only section 0 is filled.
                if (list->folderSelectionMode_ && !item->isDirectory()) continue;
                (item->isDirectory() ? list->folders_ : list->files_).push_back(std::move(item));
            }
            std::sort(list->folders_.begin(), list->folders_.end(), itemOrder);
            std::sort(list->files_.begin(), list->files_.end(), itemOrder);
            // Reloads the table before the spinner stops, so the new rows are there when it hides.
            list->didLoadDirectoryContents();
            list->pullToRefresh_->stopAnimating();
        },
        [weak](const fnd::Error& error) {
            const auto list = weak.lock();
            if (!list) return;
            list->didFailToLoadDirectoryContentsWithError(error);
            list->pullToRefresh_->stopAnimating();
            // HTTP 401 means the login was refused, so besides stopping the spinner the user is
            // offered a new login.
            if (svc::isCloudHTTPStatusError(error, 401)) list->showSessionExpiredAlert();
            fnd::logLine("error: " + error.localizedDescription);
        });
}

void TQFileListViewController::didLoadDirectoryContents() {
    // Each new listing advances the generation, so a delete job that recorded an older value can
    // tell that its rows may have moved.
    ++tableGeneration_;
    tableView_->reloadData();
}

void TQFileListViewController::showSessionExpiredAlert() {
    auto alert = std::make_shared<ui::AlertView>(
        localizedString("Session Expired"),
        localizedString("You session seems to have been expired. Please login again."), nullptr,
        localizedString("Later"), std::vector<std::string>{localizedString("Login")});
    // Captures the address string and not this, so the handler still works after the list is gone;
    // a list with no URL posts an empty address.
    const std::string address = url_ ? url_->absoluteString() : std::string();
    alert->setClickedButtonHandler([address](ui::AlertView& shown, long index) {
        // Matches the button by its title, so "Later" or a dismissal (a negative index) posts
        // nothing. The session list observes this name and unlinks the matching session.
        if (index >= 0 && shown.buttonTitleAtIndex(index) == localizedString("Login"))
            fnd::NotificationCenter::defaultCenter().postNotificationName(
                kFileServiceSessionExpired, address);
    });
    alert->show();
}

// ---- Table ----------------------------------------------------------------------------------

std::size_t TQFileListViewController::tableViewNumberOfRowsInSection(ui::TableView&,
                                                                     std::size_t section) {
    return metadataArrayForSection(section).size();
}

std::shared_ptr<ui::TableViewCell> TQFileListViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    // A reused cell of any other type fails the cast, so a fresh one is made.
    auto cell = std::dynamic_pointer_cast<CloudServicesFilesTableViewCell>(
        table.dequeueReusableCellWithIdentifier(CloudServicesFilesTableViewCell::kIdentifier));
    if (!cell) cell = CloudServicesFilesTableViewCell::make();
    cell->setMetaDataItem(metadataForIndexPath(indexPath));
    // Every cell takes its width from the current edit mode, which is why entering and leaving
    // edit mode reload the whole table.
    cell->setEditModeCellWidthAnimated(isEditModeFlag_, view()->bounds().size.width, true);
    return cell;
}

void TQFileListViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                                                const ui::IndexPath& indexPath) {
    // The row highlight is dropped at once; selection is kept in the item's flag and not in the
    // table.
    table.deselectRowAtIndexPathAnimated(indexPath, true);
    const Item item = metadataForIndexPath(indexPath);
    if (!item) return;
    if (isEditModeFlag_) {
        item->setSelected(!item->selected());
        // The flag and the count move together: with 2 selected, tapping a selected row leaves 1.
        selectedItemsCount_ += item->selected() ? 1 : -1;
        table.reloadData();
        updateSelectionItemsCountLabel();
        return;
    }
    if (item->isDirectory()) {
        // The sub-list gets the item as its metadata, for its title, and the item's URL, for its
        // listing, and it keeps this list's manager and mode.
        auto list = std::make_shared<TQFileListViewController>(kNibName);
        list->setMetadata(item);
        list->setUrl(item->url());
        list->setFileManager(fileManager_);
        list->setFolderSelectionMode(folderSelectionMode_);
        if (auto* navigation = navigationController())
            navigation->pushViewControllerAnimated(list, true);
        return;
    }
    // Remembered so that the download callback can set the total bytes; a later file tap
    // overwrites it.
    selectedItemFileSize_ = item->size();
    showFileActions(item);
}

std::shared_ptr<ui::View> TQFileListViewController::sheetView() {
    // The sheet is shown over the tab bar's view when there is one, otherwise over this list.
    if (auto* tabs = tabBarController()) return tabs->view();
    return view();
}

void TQFileListViewController::showFileActions(const Item& item) {
    const std::string& mimeType = item->mimeType();
    // Download is hidden only when the setting is on and the MIME type starts with audio/ or
    // video/ in any case, so "Audio/MPEG" hides it and an empty type always keeps it.
    const bool hideDownload =
        SettingsManager::logevent(RemoteOptions::kNoMediaDownloadFromCloud) && !mimeType.empty() &&
        (startsWithIgnoringCase(mimeType, "audio/") || startsWithIgnoringCase(mimeType, "video/"));
    std::vector<std::string> buttons;
    if (!hideDownload) buttons.push_back(localizedString("Download"));
    buttons.push_back(localizedString("Delete"));
    auto sheet = std::make_shared<ui::ActionSheet>(
        item->filename(), nullptr, localizedString("Cancel"), std::nullopt, buttons);
    const auto weak =
        std::weak_ptr(std::static_pointer_cast<TQFileListViewController>(shared_from_this()));
    // Holds the item strongly and the list weakly; the button is found by its localized title, and
    // a negative index or a vanished list does nothing.
    sheet->setClickedButtonHandler([weak, item](ui::ActionSheet& shown, long index) {
        const auto list = weak.lock();
        if (!list || index < 0) return;
        const std::string title = shown.buttonTitleAtIndex(index);
        if (title == localizedString("Delete")) {
            // The item is marked selected and counted so that confirmDeletion sees it the way it
            // sees an edit-mode selection: with 0 selected the count becomes 1, and a cancel
            // undoes both only if this sheet made the selection.
            const bool wasSelected = item->selected();
            item->setSelected(true);
            if (!wasSelected) ++list->selectedItemsCount_;
            // Only this item is asked about; a cancel leaves the selection as it was.
            list->confirmDeletion({item}, [weak, item, wasSelected] {
                const auto shown = weak.lock();
                if (!shown || wasSelected) return;
                item->setSelected(false);
                --shown->selectedItemsCount_;
                shown->updateSelectionItemsCountLabel();
            });
        } else if (title == localizedString("Download")) {
            list->showDownloadDialog(item);
        }
    });
    sheet->showInView(sheetView());
}

// ---- Download -------------------------------------------------------------------------------

void TQFileListViewController::showDownloadDialog(const Item& item) {
    // The dialog is wrapped in its own navigation controller and shown as a form sheet, with this
    // list as its delegate.
    auto dialog = std::make_shared<AddDViewController>();
    auto navigation = std::make_shared<ui::NavigationController>(dialog);
    navigation->setModalPresentationStyle(ui::ModalPresentationStyle::FormSheet);
    dialog->setDelegate(std::dynamic_pointer_cast<AddDViewControllerDelegate>(shared_from_this()));
    dialog->setNameString(item->filename());
    // The remote URL is passed as the temporary name and the filename as the editable suggested
    // name.
    dialog->setTempNameString(item->url().absoluteString());
    dialog->setNamingEnabledFlag(true);
    presentViewControllerAnimatedCompletion(navigation, true);
}

void TQFileListViewController::addDViewControllerCancelled(AddDViewController& dialog) {
    // The dialog is dismissed here only on iPad; on other devices this handler leaves it as it is.
    if (UtilitiesManager::sharedInstance().is_iPad())
        dialog.dismissViewControllerAnimatedCompletion(true);
}

void TQFileListViewController::addDViewControllerWithDownloadItem(
    AddDViewController& dialog, const std::shared_ptr<DownloadItem>& item) {
    if (UtilitiesManager::sharedInstance().is_iPad())
        dialog.dismissViewControllerAnimatedCompletion(true);
    FileItem& file = *item->fileItem();
    // The typed name is used only when naming is on and the name is not empty, and the flag set
    // here keeps that name from being replaced later.
    if (dialog.namingEnabledFlag() && !dialog.nameString().empty()) {
        item->setCanNotOverRideFileNameFlag(true);
        file.setName(dialog.nameString());
    }
    // The type comes from the extension of the name now in place.
    file.setType(FileManager::getFileTypeForExtension(fnd::pathExtension(file.name())));
    // A remote name is data: the free name is always one component of the chosen folder.
    file.setName(FileManager::getValidDownloadFileNameForFileNamePath(
        fnd::formatString("%@.%@", {file.name(), "download"}), file.getRealFolderPath()));
    // Uses the size remembered when the file row was tapped.
    item->setTotalBytes(selectedItemFileSize_);
    DownloadsManager::sharedManager().startCloudDownLoadForDownloadItem(item);
}

// ---- Selection ------------------------------------------------------------------------------

void TQFileListViewController::updateSelectionItemsCountLabel() {
    // Both controls are null before viewDidLoad, so calling this earlier changes nothing.
    if (trashBarButton_) trashBarButton_->setEnabled(selectedItemsCount_ > 0);
    if (selectionTotalLabel_)
        selectionTotalLabel_->setText(
            fnd::formatString("%ld item(s) selected", {selectedItemsCount_}));
}

void TQFileListViewController::setSelectionForAllItems(bool selected) {
    for (const Items* items : {&folders_, &files_})
        for (const auto& item : *items) item->setSelected(selected);
    // Sets the count straight from the list sizes: 4 folders and 6 files give 10, and clearing
    // gives 0.
    selectedItemsCount_ = selected ? static_cast<long>(folders_.size() + files_.size()) : 0;
    updateSelectionItemsCountLabel();
}

void TQFileListViewController::selectAllButtonTapped() {
    // If the check image is showing, this tap selects everything and switches to the uncheck
    // image; otherwise it clears everything and switches back.
    const bool all = selectAllBarButton_->imageName() == kCheckAllImageName;
    setSelectionForAllItems(all);
    showSelectAllImage(all ? kUnCheckAllImageName : kCheckAllImageName);
    tableView_->reloadData();
}

void TQFileListViewController::showSelectAllImage(const char* imageName) {
    selectAllBarButton_->setImageName(imageName);
    // The spoken label follows the image: the check image reads "Select All", any other reads
    // "Select None".
    selectAllBarButton_->setAccessibilityLabel(ui::localizedString(
        std::string_view(imageName) == kCheckAllImageName ? "Select All" : "Select None"));
}

void TQFileListViewController::editBarButtonTapped() {
    // Shows the selection toolbar, swaps in Done and reloads so every cell takes its edit-mode
    // width.
    isEditModeFlag_ = true;
    if (auto* navigation = navigationController())
        navigation->setToolbarHiddenAnimated(false, true);
    navigationItem()->setRightBarButtonItemAnimated(doneBarButton_, true);
    tableView_->reloadData();
}

void TQFileListViewController::doneBarButtonTapped() {
    isEditModeFlag_ = false;
    // Leaving edit mode clears every item's flag and sets the count to 0, so no selection survives
    // into the next edit.
    setSelectionForAllItems(false);
    if (auto* navigation = navigationController()) navigation->setToolbarHiddenAnimated(true, true);
    navigationItem()->setRightBarButtonItemAnimated(editBarButton_, true);
    tableView_->reloadData();
}

void TQFileListViewController::selectButtonTapped() {
    // Posts this list's URL string; the session list's observer parses it back and hands it to its
    // delegate.
    if (!url_) return;
    fnd::NotificationCenter::defaultCenter().postNotificationName(
        kFileServiceSessionListFolderSelected, url_->absoluteString());
}

}  // namespace corvanella
