#pragma once
// The list of linked cloud accounts: one section per service (by URL scheme), "+" to link
// another account through the "Add Account…" list, swipe to unlink one, a tap to browse its
// folders. In folder-selection mode it is the upload's destination picker: titled "Select
// Destination Folder" with Cancel, its folder lists show folders only, and the folder chosen
// there reaches the delegate. Inside the tab bar it also handles an expired login reported by
// a folder list: back to the top, the account unlinked, the "Add Account…" list again 0.75 s
// later.
//
// Setting up the first list registers the application's service settings with the cloud
// client, once per process. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "core/hooks/CloudAccounts.h"
#include "platform/foundation/URL.h"
#include "platform/uikit/TableViewDataSource.h"
#include "platform/uikit/ViewController.h"
#include "transfer/cloud/TQFileServiceViewController.h"

namespace platform::services {
class CloudFileManager;
class CloudServiceManager;
class CloudServiceSession;
}  // namespace platform::services

namespace corvanella {

class TQFileServiceSessionListController : public platform::ui::ViewController,
                                           public platform::ui::TableViewDataSource,
                                           public platform::ui::TableViewDelegate,
                                           public TQFileServiceViewControllerDelegate {
  public:
    static constexpr const char* kNibName = "CloudServicesViewController";
    static constexpr const char* kCellIdentifier = "ServiceSessionCell";
    static constexpr double kAddAccountDelay = 0.75;
    using Sessions = std::vector<std::shared_ptr<platform::services::CloudServiceSession>>;

    explicit TQFileServiceSessionListController(std::string nibName = kNibName);
    ~TQFileServiceSessionListController() override;

    bool folderSelectionMode() const { return folderSelectionMode_; }
    void setFolderSelectionMode(bool mode) { folderSelectionMode_ = mode; }
    platform::services::CloudServiceManager* serviceManager() const { return serviceManager_; }
    platform::services::CloudFileManager* fileManager() const { return fileManager_; }
    void setFileManager(platform::services::CloudFileManager* manager) { fileManager_ = manager; }
    // Not owned: the owner clears it before the list goes.
    TQFileServiceSessionListControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(TQFileServiceSessionListControllerDelegate* delegate) { delegate_ = delegate; }
    const std::vector<Sessions>& tableData() const { return tableData_; }
    const std::shared_ptr<platform::ui::TableView>& tableView() const { return tableView_; }

    void setup();
    static void initCloudServices();
    void updateTableData();
    void cancelButtonTapped();
    void addButtonTapped();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    std::size_t numberOfSectionsInTableView(platform::ui::TableView&) override;
    std::size_t tableViewNumberOfRowsInSection(platform::ui::TableView&,
                                               std::size_t section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView& table, const platform::ui::IndexPath& indexPath) override;
    void tableViewCommitEditingStyleForRowAtIndexPath(
        platform::ui::TableView& table, platform::ui::TableViewCellEditingStyle style,
        const platform::ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table,
                                          const platform::ui::IndexPath& indexPath) override;

    void fileServiceViewControllerDidAddFileServiceSession(
        TQFileServiceViewController& controller,
        const std::shared_ptr<platform::services::CloudServiceSession>& session) override;
    void fileServiceViewControllerDidFailWithError(TQFileServiceViewController&,
                                                   const platform::fnd::Error&) override {}

  private:
    void folderSelected(const platform::fnd::URL& url);
    void sessionExpired(const platform::fnd::URL& url);

    bool folderSelectionMode_ = false;
    platform::services::CloudServiceManager* serviceManager_ = nullptr;
    platform::services::CloudFileManager* fileManager_ = nullptr;
    TQFileServiceSessionListControllerDelegate* delegate_ = nullptr;
    std::vector<Sessions> tableData_;
    std::shared_ptr<platform::ui::TableView> tableView_;
};

// Makes the account list for the code below the cloud screens (the shell installs it).
class SessionListMaker final : public CloudAccounts {
  public:
    std::shared_ptr<platform::ui::ViewController> makeSessionList() override;
    void setSessionListDelegate(platform::ui::ViewController& list,
                                TQFileServiceSessionListControllerDelegate* delegate) override;
    void setSessionListFolderSelectionMode(platform::ui::ViewController& list, bool mode) override;
};

}  // namespace corvanella
