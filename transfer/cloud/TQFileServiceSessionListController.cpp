/*
 * Shows the linked cloud accounts as one table section per service, with sections sorted by URL
 * scheme and each section holding that service's user-visible sessions sorted by base URL.
 * updateTableData rebuilds this on load and each time the screen appears. Tapping a session pushes
 * a TQFileListViewController on the session's canonical root URL, with this screen's file manager
 * and folder-selection mode, and a swipe-delete unlinks the session. Two notifications posted by
 * file lists come back here: a chosen folder is passed to delegate_, and an expired session is
 * unlinked before the add-account screen is opened again.
 */
#include "transfer/cloud/TQFileServiceSessionListController.h"

#include <algorithm>
#include <mutex>

#include "core/views/TableScreen.h"
#include "platform/cloud/CloudFileManager.h"
#include "platform/cloud/CloudServiceManager.h"
#include "platform/cloud/CloudServiceSession.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/TableView.h"
#include "transfer/cloud/CloudNotificationNames.h"
#include "transfer/cloud/CloudServiceRegistration.h"
#include "transfer/cloud/TQFileListViewController.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace svc = platform::services;
namespace ui = platform::ui;

TQFileServiceSessionListController::TQFileServiceSessionListController(std::string nibName)
    : ui::ViewController(std::move(nibName)) {}

TQFileServiceSessionListController::~TQFileServiceSessionListController() {
    // The observers and the delayed add capture this, so both are removed before the controller is
    // gone.
    fnd::NotificationCenter::defaultCenter().removeObserver(this);
    fnd::RunLoop::main().cancelPreviousPerformRequests(this);
    if (tableView_) {
        tableView_->setDataSource(nullptr);
        tableView_->setDelegate(nullptr);
    }
}

void TQFileServiceSessionListController::setup() {
    // The once_flag runs registration from defaults once per process, however many session lists
    // are made.
    static std::once_flag registered;
    std::call_once(registered, initCloudServices);
}

void TQFileServiceSessionListController::initCloudServices() {
    registerCloudServicesFromDefaults();
}

void TQFileServiceSessionListController::loadView() {
    tableView_ = loadTableScreenView(*this, this, this);
}

void TQFileServiceSessionListController::viewDidLoad() {
    setup();
    if (auto* navigation = navigationController())
        navigation->navigationBar()->setTranslucent(false);
    // Set before updateTableData, which returns early while serviceManager_ is null.
    serviceManager_ = &svc::CloudServiceManager::sharedManager();
    if (!fileManager_) fileManager_ = &svc::CloudFileManager::sharedManager();
    updateTableData();
    // As the upload's picker, the screen gets its own title and a Cancel that dismisses it through
    // its presenter.
    if (folderSelectionMode_) {
        setTitle(ui::localizedString("Select Destination Folder"));
        navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::withSystemItem(
            ui::BarButtonSystemItem::Cancel, [this](ui::BarButtonItem&) { cancelButtonTapped(); }));
    }
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withSystemItem(
        ui::BarButtonSystemItem::Add, [this](ui::BarButtonItem&) { addButtonTapped(); }));
    auto& center = fnd::NotificationCenter::defaultCenter();
    // The notification carries a URL as a string; a string that does not parse is ignored by both
    // observers.
    const auto urlOf = [](const fnd::Notification& notification) {
        return fnd::URL::fromString(notification.object.stringValue());
    };
    center.addObserver(this, kFileServiceSessionListFolderSelected,
                       [this, urlOf](const fnd::Notification& notification) {
                           if (const auto url = urlOf(notification)) folderSelected(*url);
                       });
    center.addObserver(this, kFileServiceSessionExpired,
                       [this, urlOf](const fnd::Notification& notification) {
                           if (const auto url = urlOf(notification)) sessionExpired(*url);
                       });
}

void TQFileServiceSessionListController::viewWillAppear(bool) {
    // Rebuilt on each appearance, so sessions added or unlinked elsewhere show up.
    updateTableData();
    tableView_->reloadData();
}

void TQFileServiceSessionListController::updateTableData() {
    if (!serviceManager_) return;
    // Sections are ordered alphabetically by URL scheme, so their order does not depend on the
    // order of registration.
    auto services = serviceManager_->services();
    std::sort(services.begin(), services.end(),
              [](const auto* a, const auto* b) { return a->urlScheme() < b->urlScheme(); });
    tableData_.clear();
    for (auto* service : services) {
        Sessions sessions;
        // A service with no visible sessions still gets an empty section, so section indexes stay
        // aligned with the sorted services.
        for (auto& session : service->sessions())
            if (session->isUserVisible()) sessions.push_back(std::move(session));
        std::sort(sessions.begin(), sessions.end(), [](const auto& a, const auto& b) {
            return a->baseURL().absoluteString() < b->baseURL().absoluteString();
        });
        tableData_.push_back(std::move(sessions));
    }
}

void TQFileServiceSessionListController::cancelButtonTapped() {
    if (auto* presenter = presentingViewController())
        presenter->dismissViewControllerAnimatedCompletion(true);
}

void TQFileServiceSessionListController::addButtonTapped() {
    auto* navigation = navigationController();
    if (!navigation) return;
    auto add = std::make_shared<TQFileServiceViewController>(serviceManager_);
    add->setDelegate(
        std::dynamic_pointer_cast<TQFileServiceViewControllerDelegate>(shared_from_this()));
    navigation->pushViewControllerAnimated(add, true);
}

// ---- Table ----------------------------------------------------------------------------------

std::size_t TQFileServiceSessionListController::numberOfSectionsInTableView(ui::TableView&) {
    return tableData_.size();
}

std::size_t TQFileServiceSessionListController::tableViewNumberOfRowsInSection(
    ui::TableView&, std::size_t section) {
    // A section past the end reports no rows instead of failing.
    return section < tableData_.size() ? tableData_[section].size() : 0;
}

std::shared_ptr<ui::TableViewCell>
TQFileServiceSessionListController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                   const ui::IndexPath& indexPath) {
    auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell)
        cell =
            std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, kCellIdentifier);
    // at() throws on an index outside the data, rather than reading past it.
    const Sessions& sessions = tableData_.at(indexPath.section);
    const auto& session = sessions.at(indexPath.row);
    const std::string& name = session->userDescription();
    // An empty user description falls back to the service's name.
    cell->textLabel()->setText(name.empty() ? session->service().name() : name);
    // Accounts of one service are told apart by their detail.
    cell->detailTextLabel()->setText(sessions.size() >= 2 ? session->detailDescription() : "");
    cell->detailTextLabel()->setTextColor(ui::Color::grayColor());
    cell->imageView()->setImage(session->service().iconImage());
    return cell;
}

void TQFileServiceSessionListController::tableViewCommitEditingStyleForRowAtIndexPath(
    ui::TableView& table, ui::TableViewCellEditingStyle, const ui::IndexPath& indexPath) {
    // Out-of-range paths are ignored.
    if (indexPath.section >= tableData_.size() ||
        indexPath.row >= tableData_[indexPath.section].size())
        return;
    // Copies the shared pointer, so the session stays alive while it is unlinked and the data is
    // rebuilt.
    const auto session = tableData_[indexPath.section][indexPath.row];
    session->service().unlinkSession(*session);
    // The data is rebuilt before the row is removed, so the row count the table reads afterwards
    // is already one lower.
    updateTableData();
    table.deleteRowsAtIndexPathsWithRowAnimation({indexPath}, ui::TableViewRowAnimation::Automatic);
}

void TQFileServiceSessionListController::tableViewDidSelectRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
    if (indexPath.section >= tableData_.size() ||
        indexPath.row >= tableData_[indexPath.section].size())
        return;
    const auto& session = tableData_[indexPath.section][indexPath.row];
    auto list = std::make_shared<TQFileListViewController>(TQFileListViewController::kNibName);
    list->setFileManager(fileManager_);
    // The list starts at the session's root, in canonical form, which is the same form
    // sessionExpired matches against.
    list->setUrl(session->canonicalURLForURL(session->baseURL()));
    list->setFolderSelectionMode(folderSelectionMode_);
    if (auto* navigation = navigationController())
        navigation->pushViewControllerAnimated(list, true);
}

// ---- What the other screens report -----------------------------------------------------------

void TQFileServiceSessionListController::fileServiceViewControllerDidAddFileServiceSession(
    TQFileServiceViewController& controller, const std::shared_ptr<svc::CloudServiceSession>&) {
    auto* navigation = navigationController();
    // Pops only while the add screen is still on top, so a late report cannot pop some other
    // screen.
    if (navigation && navigation->topViewController().get() == &controller)
        navigation->popViewControllerAnimated(true);
}

void TQFileServiceSessionListController::folderSelected(const fnd::URL& url) {
    // With no delegate a chosen folder is dropped.
    if (delegate_) delegate_->fileServiceSessionListControllerFolderPathURL(*this, url);
}

void TQFileServiceSessionListController::sessionExpired(const fnd::URL& url) {
    // The upload's picker, presented over everything, leaves this to the list in the tab bar.
    if (!tabBarController()) return;
    // Returns to this root list before the expired account is removed from it.
    if (auto* navigation = navigationController())
        navigation->popToRootViewControllerAnimated(true);
    for (const Sessions& sessions : tableData_) {
        const auto expired = std::find_if(sessions.begin(), sessions.end(), [&](const auto& s) {
            // The posted address matches a session only when it equals that session's canonical
            // root URL string.
            return s->canonicalURLForURL(s->baseURL()).absoluteString() == url.absoluteString();
        });
        if (expired != sessions.end()) (*expired)->service().unlinkSession(**expired);
    }
    updateTableData();
    tableView_->reloadData();
    // The delayed call is registered under this controller, so the destructor's
    // cancelPreviousPerformRequests can still cancel it.
    fnd::RunLoop::main().performAfterDelay(this, "addButtonTapped", kAddAccountDelay,
                                           [this] { addButtonTapped(); });
}

// ---- The maker the shell installs ------------------------------------------------------------

std::shared_ptr<ui::ViewController> SessionListMaker::makeSessionList() {
    // Returned as a plain view controller; the two setters below cast it back and do nothing for
    // any other kind of controller.
    return std::make_shared<TQFileServiceSessionListController>(
        TQFileServiceSessionListController::kNibName);
}

void SessionListMaker::setSessionListDelegate(
    ui::ViewController& list, TQFileServiceSessionListControllerDelegate* delegate) {
    if (auto* sessions = dynamic_cast<TQFileServiceSessionListController*>(&list))
        sessions->setDelegate(delegate);
}

void SessionListMaker::setSessionListFolderSelectionMode(ui::ViewController& list, bool mode) {
    if (auto* sessions = dynamic_cast<TQFileServiceSessionListController*>(&list))
        sessions->setFolderSelectionMode(mode);
}

}  // namespace corvanella
