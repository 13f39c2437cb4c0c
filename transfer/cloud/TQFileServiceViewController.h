#pragma once
// The "Add Account…" list: the cloud services that can be linked, one row each showing the
// service's logo. A tap runs the service's web login from this screen; the delegate hears of
// the linked account or of the failure (which is only logged otherwise). Main thread only.

#include <memory>

#include "platform/foundation/Error.h"
#include "platform/uikit/TableViewDataSource.h"
#include "platform/uikit/ViewController.h"

namespace platform::services {
class CloudService;
class CloudServiceManager;
class CloudServiceSession;
}  // namespace platform::services

namespace platform::ui {
class TableView;
}

namespace corvanella {

class TQFileServiceViewController;

class TQFileServiceViewControllerDelegate {
  public:
    virtual ~TQFileServiceViewControllerDelegate() = default;
    virtual void fileServiceViewControllerDidAddFileServiceSession(
        TQFileServiceViewController&,
        const std::shared_ptr<platform::services::CloudServiceSession>&) {}
    virtual void fileServiceViewControllerDidFailWithError(TQFileServiceViewController&,
                                                           const platform::fnd::Error&) {}
};

class TQFileServiceViewController : public platform::ui::ViewController,
                                    public platform::ui::TableViewDataSource,
                                    public platform::ui::TableViewDelegate {
  public:
    static constexpr double kRowHeight = 70;

    // The shared registry when none is given.
    explicit TQFileServiceViewController(
        platform::services::CloudServiceManager* manager = nullptr);
    ~TQFileServiceViewController() override;

    platform::services::CloudServiceManager* fileServiceManager() const { return manager_; }
    // Rebuilds the offered services and reloads the table.
    void setFileServiceManager(platform::services::CloudServiceManager* manager);
    std::shared_ptr<TQFileServiceViewControllerDelegate> delegate() const {
        return delegate_.lock();
    }
    void setDelegate(std::weak_ptr<TQFileServiceViewControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    const std::vector<platform::services::CloudService*>& services() const { return services_; }
    const std::shared_ptr<platform::ui::TableView>& tableView() const { return tableView_; }

    void loadView() override;
    void viewDidLoad() override;

    void configureCellForIndexPath(platform::ui::TableViewCell& cell,
                                   const platform::ui::IndexPath& indexPath);
    std::size_t tableViewNumberOfRowsInSection(platform::ui::TableView&, std::size_t) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView& table, const platform::ui::IndexPath& indexPath) override;
    bool tableViewCanEditRowAtIndexPath(platform::ui::TableView&,
                                        const platform::ui::IndexPath&) override {
        return false;
    }
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table,
                                          const platform::ui::IndexPath& indexPath) override;

  private:
    platform::services::CloudServiceManager* manager_ = nullptr;
    std::weak_ptr<TQFileServiceViewControllerDelegate> delegate_;
    std::vector<platform::services::CloudService*> services_;
    std::shared_ptr<platform::ui::TableView> tableView_;
};

}  // namespace corvanella
