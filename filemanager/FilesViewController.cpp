// The Files screen's life, its views as the interface file lays them out, rotation, and the
// sheets and input alert it shows.
#include "filemanager/FilesViewController.h"

#include "core/names/SettingsKeys.h"
#include "core/util/ControllerAdditions.h"
#include "core/util/UtilitiesManager.h"
#include "filemanager/FileAlerts.h"
#include "filemanager/FileUtilsManager.h"
#include "filemanager/FolderListing.h"
#include "media/audio/AudioPlayerViewController.h"
#include "media/audio/GlobalMusicPlayer.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/PopoverController.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/TabBarController.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/Toolbar.h"
#include "platform/uikit/Window.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

namespace {

// How far below the bottom of the view the edit toolbar waits outside edit mode.
constexpr double kToolbarOffscreen = 200;
// Height of the strip above the toolbar that holds selectedItemsLabel_.
constexpr double kSelectionStripHeight = 30;
constexpr double kSearchBarHeight = 44;
// Seconds after a rotation begins before the layout is redone for the new orientation.
constexpr double kLayoutDelay = 0.1;
// Left untranslated, like the scope title FilesSearch compares with it.
constexpr const char* kCurrentFolderScope = "Current Folder";

}  // namespace

// awakeFromNib runs here, before any view exists, so the lists are empty and observers are
// registered first. The view is built later, in loadView. A shared pointer must own the screen for
// self() and the search worker.
std::shared_ptr<FilesViewController> FilesViewController::make() {
    auto screen = std::make_shared<FilesViewController>();
    screen->awakeFromNib();
    return screen;
}

FilesViewController::FilesViewController() : ui::ViewController("FilesViewController") {}

// Every pending perform request that captures this screen is dropped, including the reveal and the
// relayout. The tables, the search display and the picker in the popover are detached so that none
// of them calls into the screen after it is gone.
FilesViewController::~FilesViewController() {
    stopEverthingBeforeRelease();
    fnd::NotificationCenter::defaultCenter().removeObserver(this);
    fnd::RunLoop::main().cancelPreviousPerformRequests(this);
    if (mainTableView_) {
        mainTableView_->setDataSource(nullptr);
        mainTableView_->setDelegate(nullptr);
    }
    if (searchDisplayController_) {
        searchDisplayController_->setDelegate(nullptr);
        searchDisplayController_->setSearchResultsDataSource(nullptr);
        searchDisplayController_->setSearchResultsDelegate(nullptr);
    }
    if (imagePickerPopoverController_) {
        // The picker in the popover answers to this screen.
        if (const auto picker =
                std::dynamic_pointer_cast<platform::services::ImagePickerController>(
                    imagePickerPopoverController_->contentViewController()))
            picker->setDelegate(nullptr);
        imagePickerPopoverController_->dismissPopoverAnimated(false);
    }
}

// Requires that a shared pointer owns this screen, as make() ensures.
std::shared_ptr<FilesViewController> FilesViewController::self() {
    return std::static_pointer_cast<FilesViewController>(shared_from_this());
}

bool FilesViewController::isTablet() const {
    return UtilitiesManager::sharedInstance().is_iPad();
}

// Empty when no folder is set or the folder has no path. This is the same value the search and
// viewDidLoad use for the root.
std::string FilesViewController::folderShown() const {
    return currentFolderItem_ ? currentFolderItem_->folderPath().value_or("") : std::string();
}

// Compares by pointer with checkAllImage_. Any other image, null included, gets the "Select None"
// label. A null image sets an empty image name.
void FilesViewController::showSelectionImage(const std::shared_ptr<ui::Image>& image) {
    const bool selectsAll = image == checkAllImage_;
    selectionButton_->setImageName(image ? image->name() : std::string());
    selectionButton_->setAccessibilityLabel(
        ui::localizedString(selectsAll ? "Select All" : "Select None"));
}

// A hidden screen only records that a reload is owed; viewWillAppear then reloads.
void FilesViewController::reloadOrMark() {
    if (isViewVisibleFlag_) {
        if (mainTableView_) mainTableView_->reloadData();
    } else {
        shouldRefreshTableViewFlag_ = true;
    }
}

// ---- Life ------------------------------------------------------------------------------------

void FilesViewController::awakeFromNib() {
    itemsArray_->clear();
    audioItemsArray_.clear();
    photosArray_.clear();
    filteredListContent_.clear();
    observeNotifications();
}

// The root spans the main screen. The toolbar and the selection strip start 200 points below its
// bottom and only come in for edit mode. The scope bar shows only on phones.
void FilesViewController::loadView() {
    auto root = std::make_shared<ui::View>(ui::Screen::mainScreen().bounds());
    const ui::Rect bounds = root->bounds();

    mainTableView_ = std::make_shared<ui::TableView>(bounds);
    // The root is placed between the bars: the table follows it, so its last rows can be reached.
    mainTableView_->setAutoresizingMask(ui::kViewAutoresizingFlexibleWidth |
                                        ui::kViewAutoresizingFlexibleHeight);
    mainTableView_->setDataSource(this);
    mainTableView_->setDelegate(this);
    root->addSubview(mainTableView_);

    searchBar_ =
        std::make_shared<ui::SearchBar>(ui::Rect{{0, 0}, {bounds.width(), kSearchBarHeight}});
    searchBar_->setScopeButtonTitles({ui::localizedString("All Files"), kCurrentFolderScope});
    searchBar_->setShowsScopeBar(!isTablet());
    mainTableView_->setTableHeaderView(searchBar_);
    searchActivityIndicatorView_ =
        std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
    searchBar_->addSubview(searchActivityIndicatorView_);

    filesToolBar_ = std::make_shared<ui::Toolbar>(
        ui::Rect{{0, bounds.height() + kToolbarOffscreen}, {bounds.width(), ui::kToolbarHeight}});
    root->addSubview(filesToolBar_);
    selectedLabelContainerView_ = std::make_shared<ui::View>(
        ui::Rect{{0, filesToolBar_->frame().origin.y}, {bounds.width(), kSelectionStripHeight}});
    selectedItemsLabel_ = std::make_shared<ui::Label>(
        ui::Rect{{10, 5}, {bounds.width() - 20, kSelectionStripHeight - 10}});
    selectedItemsLabel_->setTextAlignment(ui::TextAlignment::Center);
    selectedLabelContainerView_->addSubview(selectedItemsLabel_);
    root->addSubview(selectedLabelContainerView_);

    fileUpdateActivityIndicatorView_ =
        std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
    fileUpdateActivityIndicatorView_->setCenter({bounds.width() / 2, bounds.height() / 2});
    root->addSubview(fileUpdateActivityIndicatorView_);

    // Turns a member function into a bar button handler that calls it on this screen.
    const auto action = [this](void (FilesViewController::*tapped)()) {
        return [this, tapped](ui::BarButtonItem&) { (this->*tapped)(); };
    };
    refreshBarButton_ = ui::BarButtonItem::withSystemItem(
        ui::BarButtonSystemItem::Refresh, action(&FilesViewController::refreshButtonTapped));
    editBarButton_ =
        ui::BarButtonItem::withTitle(ui::localizedString("Edit"), ui::BarButtonItemStyle::Bordered,
                                     action(&FilesViewController::editBarButtonTapped));
    backToParentFolderBarButton_ = ui::BarButtonItem::withImageName(
        "Folder_Up_one_level.png", ui::BarButtonItemStyle::Bordered,
        action(&FilesViewController::backToParentFolderBarButtonTapped));
    backToParentFolderBarButton_->setAccessibilityLabel(ui::localizedString("Parent Folder"));
    deleteButton_ = ui::BarButtonItem::withTitle(ui::localizedString("Delete"),
                                                 ui::BarButtonItemStyle::Bordered,
                                                 action(&FilesViewController::deleteButtonTapped));
    // The title comes later, in viewDidLoad.
    moveButton_ = ui::BarButtonItem::withTitle({}, ui::BarButtonItemStyle::Bordered,
                                               action(&FilesViewController::moveButtonTapped));
    selectionButton_ =
        ui::BarButtonItem::withImageName("IsSelected_toolbar.png", ui::BarButtonItemStyle::Plain,
                                         action(&FilesViewController::selectionButtonTapped));
    addToButton_ = ui::BarButtonItem::withSystemItem(
        ui::BarButtonSystemItem::Add, action(&FilesViewController::addToButtonTapped));
    // The flexible space pushes refresh and selection to the right edge.
    filesToolBar_->setItems(
        {deleteButton_, moveButton_, addToButton_,
         ui::BarButtonItem::withSystemItem(ui::BarButtonSystemItem::FlexibleSpace),
         refreshBarButton_, selectionButton_});
    setView(root);
    // The results table covers the screen's view.
    searchDisplayController_ = std::make_unique<ui::SearchDisplayController>(searchBar_, this);
}

// Hands the music bar to the audio player and makes that player its delegate. The toolbar is
// unhidden but placed offscreen, so it stays out of sight until edit mode. The ".." item becomes
// the parent-folder row. With no current folder the root is used. Folders with more than
// kLargeFolderEntries subitems go through refreshFileManager, and others through
// _refreshFileManagerInternal.
void FilesViewController::viewDidLoad() {
    instanceHasBeenMarkedForDeallocationFlag_ = false;
    viewJustLoadedFlag_ = true;
    if (audioPlayerViewController_) {
        audioPlayerViewController_->setRootNavigationController(rootNavigationController_);
        audioPlayerViewController_->setTabBarController(tabBarController_);
        const auto bar = FileUtilsManager::sharedInstance().globalMusicPlayer();
        audioPlayerViewController_->setGlobalMusicPlayer(bar);
        if (bar) bar->setDelegate(audioPlayerViewController_.get());
    }
    cellWidth_ = view()->frame().width();
    hightLightCellIndex_ = -1;
    isEditModeFlag_ = false;

    filesToolBar_->setHidden(false);
    placeEditToolbarOffscreen();

    checkAllImage_ = ui::Image::imageNamed("IsSelected_toolbar.png");
    unCheckAllImage_ = ui::Image::imageNamed("NotSelected_toolbar.png");
    moveButton_->setTitle(ui::localizedString("Move"));
    showSelectionImage(checkAllImage_);
    searchBar_->setPlaceholder(ui::localizedString("Search by Name or Extension"));
    selectecdItemsCount_ = 0;

    auto& jobs = FileUtilsManager::sharedInstance();
    if (ui::NavigationController* navigation = navigationController())
        jobs.setParentFilesNavigationController(
            std::static_pointer_cast<ui::NavigationController>(navigation->shared_from_this()));
    jobs.setAudioPlayerViewController(audioPlayerViewController_);

    upOneLevelFolderItem_ = std::make_shared<FolderItem>();
    upOneLevelFolderItem_->setName("..");
    upOneLevelFolderItem_->setIsDummyFlag(true);
    upOneLevelFolderItem_->setFolderType(0);

    if (!currentFolderItem_) currentFolderItem_ = folderlisting::folderItemForPath("");
    if (currentFolderItem_->subItemsCount() > kLargeFolderEntries)
        refreshFileManager();
    else
        _refreshFileManagerInternal();
}

// The search delegates are set again at each appearance. A pending full refresh takes precedence
// and clears both flags, so the table is not reloaded twice. The music bar is shown only when the
// kMusicBarKey setting is on.
void FilesViewController::viewWillAppear(bool) {
    FileUtilsManager::sharedInstance().setParentFilesViewController(
        std::static_pointer_cast<FileJobsScreen>(self()));
    isViewVisibleFlag_ = true;
    backToParentFolderBarButton_->setEnabled(true);
    searchDisplayController_->setDelegate(this);
    searchDisplayController_->setSearchResultsDelegate(this);
    searchDisplayController_->setSearchResultsDataSource(this);
    currentOrientation_ = ui::Application::sharedApplication().statusBarOrientation();
    layoutForOrientation();
    navigationItem()->setRightBarButtonItem(editBarButton_);
    if (shouldRefreshAllFilesFlag_) {
        shouldRefreshAllFilesFlag_ = false;
        shouldRefreshTableViewFlag_ = false;
        refreshFileManager();
    } else if (shouldRefreshTableViewFlag_) {
        shouldRefreshTableViewFlag_ = false;
        mainTableView_->reloadData();
    }
    navigationItem()->setHidesBackButton(false);
    if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(false);
    const auto bar = FileUtilsManager::sharedInstance().globalMusicPlayer();
    if (bar && fnd::UserDefaults::standardUserDefaults().boolForKey(kMusicBarKey))
        bar->setHidden(false);
}

void FilesViewController::viewDidAppear(bool) {
    // Clears the flag that makes layoutForOrientation skip its reload.
    itemWillBeMovedFlag_ = false;
    // A hint that the list scrolls, each time it comes into view.
    if (mainTableView_) mainTableView_->flashScrollIndicators();
}

void FilesViewController::viewDidDisappear(bool) {
    isViewVisibleFlag_ = false;
}

// ---- Rotation --------------------------------------------------------------------------------

ui::InterfaceOrientationMask FilesViewController::supportedInterfaceOrientations() const {
    return ui::kInterfaceOrientationMaskAll;
}

bool FilesViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation) const {
    return true;
}

// The layout waits kLayoutDelay seconds after the new orientation is stored. The rotation is
// passed to the audio player only while its view is visible.
void FilesViewController::willRotateToInterfaceOrientationDuration(
    ui::InterfaceOrientation orientation, double) {
    currentOrientation_ = orientation;
    fnd::RunLoop::main().performAfterDelay(this, "layoutForOrientation", kLayoutDelay,
                                           [this] { layoutForOrientation(); });
    if (audioPlayerViewController_ && audioPlayerViewController_->viewIsVisible())
        _shouldAutorotateToInterfaceOrientation(*audioPlayerViewController_, orientation);
}

// Sets a cell width of 320 in portrait and 480 in landscape; any other orientation, such as face
// up, keeps the old width. Does nothing before the view is loaded. The reload is skipped while an
// item is being moved.
void FilesViewController::layoutForOrientation() {
    if (!isViewLoaded()) return;
    switch (currentOrientation_) {
        case ui::InterfaceOrientation::Portrait:
        case ui::InterfaceOrientation::PortraitUpsideDown:
            cellWidth_ = 320;
            break;
        case ui::InterfaceOrientation::LandscapeLeft:
        case ui::InterfaceOrientation::LandscapeRight:
            cellWidth_ = 480;
            break;
        default:
            break;
    }
    if (!itemWillBeMovedFlag_) mainTableView_->reloadData();
    // Outside edit mode too: a view grown taller by the rotation would bring the toolbar in.
    if (isEditModeFlag_)
        placeEditToolbar();
    else
        placeEditToolbarOffscreen();
}

// The edit toolbar at the bottom of the view, the selection strip above it, the table above both.
void FilesViewController::placeEditToolbar() {
    // With a view 460 high and a toolbar 44 high, the toolbar goes to y 416, the strip to y 386
    // with height 30, and the table gets height 386.
    const ui::Rect bounds = view()->bounds();
    ui::Rect toolbar = filesToolBar_->frame();
    toolbar.origin.y = bounds.height() - toolbar.height();
    filesToolBar_->setFrame(toolbar);
    const double stripHeight = selectedLabelContainerView_->frame().height();
    selectedLabelContainerView_->setFrame(
        {{0, toolbar.origin.y - stripHeight}, {toolbar.width(), stripHeight}});
    mainTableView_->setFrame(
        {{0, 0}, {mainTableView_->frame().width(), toolbar.origin.y - stripHeight}});
}

// Outside edit mode: the toolbar below the bottom of the view, the strip at its top edge, the
// table the view's full height.
void FilesViewController::placeEditToolbarOffscreen() {
    // With a view 460 high, the toolbar and the strip both go to y 660. The table keeps its origin
    // and gets height 460.
    const ui::Rect bounds = view()->bounds();
    ui::Rect toolbar = filesToolBar_->frame();
    toolbar.origin.y = bounds.height() + kToolbarOffscreen;
    filesToolBar_->setFrame(toolbar);
    selectedLabelContainerView_->setFrame(
        {{0, toolbar.origin.y}, {toolbar.width(), selectedLabelContainerView_->frame().height()}});
    mainTableView_->setFrame(
        {mainTableView_->frame().origin, {mainTableView_->frame().width(), bounds.height()}});
}

// ---- Sheets, alerts, pushes ------------------------------------------------------------------

void FilesViewController::showActionSheet(const std::shared_ptr<ui::ActionSheet>& sheet) {
    // Tries the tab bar first, then the root navigation view, then the key window, and shows an
    // error alert when none exists.
    sheet->setActionSheetStyle(ui::ActionSheetStyle::BlackTranslucent);
    if (const auto tabs = tabBarController(); tabs && tabs->tabBar()) {
        sheet->showFromTabBar(tabs->tabBar());
    } else if (const auto root = rootNavigationController()) {
        sheet->showInView(root->view());
    } else if (const auto window = ui::Application::sharedApplication().keyWindow()) {
        sheet->showInView(window);
    } else {
        showFileAlert("Error", "An error occurred");
    }
}

void FilesViewController::showActionSheetFromBarButton(
    const std::shared_ptr<ui::ActionSheet>& sheet,
    const std::shared_ptr<ui::BarButtonItem>& button) {
    // Anchored on the given button, otherwise on the edit toolbar, otherwise on the tab bar.
    if (button) {
        sheet->showFromBarButtonItemAnimated(button, true);
    } else if (filesToolBar_) {
        sheet->showFromToolbar(filesToolBar_);
    } else if (const auto tabs = tabBarController(); tabs && tabs->tabBar()) {
        sheet->showFromTabBar(tabs->tabBar());
    } else {
        showFileAlert("Error", "An error occurred");
    }
}

// The tag tells the alert delegate which input the answer belongs to. The alert shows a single
// text field whose placeholder is "Title".
void FilesViewController::showInputAlertAlertTag(const std::string& title, long tag) {
    auto alert = std::make_shared<ui::AlertView>(
        ui::localizedString(title), "", this, ui::localizedString("Cancel"),
        std::vector<std::string>{ui::localizedString("Ok")});
    alert->setTag(tag);
    alert->setAlertViewStyle(ui::AlertViewStyle::PlainTextInput);
    alert->textFieldAtIndex(0)->setPlaceholder("Title");
    alert->show();
}

// The archive's sheet; its entry "Extract" comes with the extraction job.
void FilesViewController::showExtractMenuForFileItem(const std::shared_ptr<FileItem>& item) {
    // Closes any earlier alerts before the new sheet appears. The record is kept in
    // extractSheetItem_ for the sheet's answer.
    releaseAllAlerts();
    extractSheetItem_ = item;
    extractActionSheet_ = std::make_shared<ui::ActionSheet>(
        item->name(), this, ui::localizedString("Cancel"), std::nullopt,
        std::vector<std::string>{ui::localizedString("Extract")});
    showActionSheet(extractActionSheet_);
}

void FilesViewController::pushViewControllerAnimated(
    const std::shared_ptr<ui::ViewController>& screen, bool animated) {
    // Pushes nothing when there is no navigation controller, the screen is null, or the screen is
    // already on the stack. The current orientation is passed to the screen before the push.
    ui::NavigationController* navigation = navigationController();
    if (!navigation || !screen) return;
    const auto& stack = navigation->viewControllers();
    if (std::find(stack.begin(), stack.end(), screen) != stack.end()) return;
    _shouldAutorotateToInterfaceOrientation(
        *screen, ui::Application::sharedApplication().statusBarOrientation());
    _pushViewControllerAnimated(*navigation, screen, animated);
}

}  // namespace corvanella
