/*
 * Lists each remote service of a cloud service manager, sorted by name, as rows showing its logo
 * and name, and starts that service's login when a row is tapped. setFileServiceManager builds
 * services_, the table callbacks read it by row index, and the tap handler reports the linked
 * session or the error to the weakly held delegate. The table view exists only after loadView, so
 * code that touches tableView_ either checks it first or runs after loading.
 */
#include "transfer/cloud/TQFileServiceViewController.h"

#include <algorithm>

#include "core/views/TableScreen.h"
#include "platform/cloud/CloudImageCell.h"
#include "platform/cloud/CloudServiceManager.h"
#include "platform/cloud/CloudServiceSession.h"
#include "platform/foundation/Log.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/TableView.h"
#include "transfer/cloud/CloudServiceRegistration.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace svc = platform::services;
namespace ui = platform::ui;

TQFileServiceViewController::TQFileServiceViewController(svc::CloudServiceManager* manager) {
    setTitle("Add Account\u2026");
    // A null manager falls back to the shared one, so services_ is filled at construction.
    setFileServiceManager(manager ? manager : &svc::CloudServiceManager::sharedManager());
}

TQFileServiceViewController::~TQFileServiceViewController() {
    // Detaches the table from this controller's data source and delegate roles so it makes no
    // calls back into a controller being destroyed.
    if (tableView_) {
        tableView_->setDataSource(nullptr);
        tableView_->setDelegate(nullptr);
    }
}

void TQFileServiceViewController::setFileServiceManager(svc::CloudServiceManager* manager) {
    manager_ = manager;
    // Cleared first, so a null manager leaves an empty list rather than a stale one.
    services_.clear();
    if (manager_) {
        for (auto* service : manager_->services())
            if (service->isRemoteService()) services_.push_back(service);
        // Row indexes follow this order: services named Dropbox and Box become rows Box, then
        // Dropbox.
        std::sort(services_.begin(), services_.end(),
                  [](const auto* a, const auto* b) { return a->name() < b->name(); });
    }
    // Before loadView there is no table; the first load reads services_ itself.
    if (tableView_) tableView_->reloadData();
}

void TQFileServiceViewController::loadView() {
    tableView_ = loadTableScreenView(*this, this, this, ui::TableViewStyle::Grouped);
}

void TQFileServiceViewController::viewDidLoad() {
    tableView_->setRowHeight(kRowHeight);
}

void TQFileServiceViewController::configureCellForIndexPath(ui::TableViewCell& cell,
                                                            const ui::IndexPath& indexPath) {
    // A row past the list leaves the cell unconfigured rather than indexing out of range.
    if (indexPath.row >= services_.size()) return;
    const svc::CloudService& service = *services_[indexPath.row];
    cell.imageView()->setImage(service.logoImage());
    cell.textLabel()->setText(service.name());
}

std::size_t TQFileServiceViewController::tableViewNumberOfRowsInSection(ui::TableView&,
                                                                        std::size_t) {
    return services_.size();
}

std::shared_ptr<ui::TableViewCell> TQFileServiceViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    auto cell = table.dequeueReusableCellWithIdentifier(svc::CloudImageCell::kIdentifier);
    if (!cell) cell = std::make_shared<svc::CloudImageCell>();
    configureCellForIndexPath(*cell, indexPath);
    return cell;
}

void TQFileServiceViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                                                   const ui::IndexPath& indexPath) {
    if (indexPath.row < services_.size()) {
        // The callback holds only a weak reference, so a login still running does not keep this
        // screen alive; once the screen is gone, the result reaches no delegate.
        const auto self = std::static_pointer_cast<TQFileServiceViewController>(shared_from_this());
        svc::CloudService& service = *services_[indexPath.row];
        // Settings written since the first list showed count from this login on.
        service.setSettings(cloudServiceSettingsFromDefaults(service.kind()));
        // A login that cannot even begin (no client id set) shows no login screen: the user
        // is told why, not the log alone.
        auto beginning = std::make_shared<bool>(true);
        // beginning is true only while this call runs, so an error reported before it returns gets
        // an alert, and one reported later goes only to the log and the delegate.
        service.linkSessionFromViewController(
            *this, [weak = std::weak_ptr(self), beginning](
                       std::shared_ptr<svc::CloudServiceSession> session, const fnd::Error* error) {
                const auto screen = weak.lock();
                const auto delegate = screen ? screen->delegate() : nullptr;
                if (session) {
                    fnd::logLine("fileServiceSession: " + session->description());
                    if (delegate)
                        delegate->fileServiceViewControllerDidAddFileServiceSession(*screen,
                                                                                    session);
                } else if (error) {
                    fnd::logLine("Error: " + error->localizedDescription);
                    if (*beginning)
                        std::make_shared<ui::AlertView>(ui::localizedString("Error"),
                                                        error->localizedDescription, nullptr,
                                                        ui::localizedString("Ok"))
                            ->show();
                    if (delegate)
                        delegate->fileServiceViewControllerDidFailWithError(*screen, *error);
                }
            });
        *beginning = false;
    }
    // Deselects every tapped row, in range or not, so none stays highlighted.
    table.deselectRowAtIndexPathAnimated(indexPath, true);
}

}  // namespace corvanella
