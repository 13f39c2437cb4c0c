#pragma once
// The "Get Info" screen of one download: its full address, which can be selected and copied,
// and the name of its destination folder. It shows the download as it was when the screen
// appeared. Pushed by the Downloads screen. Main thread only.

#include <memory>

#include "platform/uikit/TableViewCell.h"
#include "platform/uikit/TableViewDataSource.h"
#include "platform/uikit/ViewController.h"

namespace platform::ui {
class TableView;
class TextView;
}  // namespace platform::ui

namespace corvanella {

class DownloadItem;

class DownloadInfoTablelViewCell : public platform::ui::TableViewCell {
    struct PrivateTag {};

  public:
    static constexpr const char* kIdentifier = "DownloadInfoTablelViewCell";

    // The cell as its interface file lays it out.
    static std::shared_ptr<DownloadInfoTablelViewCell> make();
    explicit DownloadInfoTablelViewCell(PrivateTag);

    const std::shared_ptr<platform::ui::TextView>& linkLabel() const { return linkLabel_; }

  private:
    std::shared_ptr<platform::ui::TextView> linkLabel_;
};

class DownloadInfoViewController : public platform::ui::ViewController,
                                   public platform::ui::TableViewDataSource,
                                   public platform::ui::TableViewDelegate {
  public:
    static constexpr double kTextWidth = 280;

    DownloadInfoViewController();
    ~DownloadInfoViewController() override;

    const std::shared_ptr<DownloadItem>& downloadItem() const { return downloadItem_; }
    void setDownloadItem(std::shared_ptr<DownloadItem> item) { downloadItem_ = std::move(item); }
    // The address's measured size, its height with 10 points added.
    platform::ui::Size linkLabelSize() const { return linkLabelSize_; }
    const std::shared_ptr<platform::ui::TableView>& mainTableView() const { return mainTableView_; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    platform::ui::InterfaceOrientationMask supportedInterfaceOrientations() const override;
    bool shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation) const override {
        return true;
    }

    std::size_t numberOfSectionsInTableView(platform::ui::TableView&) override { return 2; }
    std::size_t tableViewNumberOfRowsInSection(platform::ui::TableView&, std::size_t) override {
        return 1;
    }
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView& table, const platform::ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(
        platform::ui::TableView&, const platform::ui::IndexPath& indexPath) override;
    std::optional<platform::ui::IndexPath> tableViewWillSelectRowAtIndexPath(
        platform::ui::TableView&, const platform::ui::IndexPath&) override {
        return std::nullopt;
    }
    bool tableViewCanEditRowAtIndexPath(platform::ui::TableView&,
                                        const platform::ui::IndexPath&) override {
        return false;
    }

  private:
    std::shared_ptr<platform::ui::TableView> mainTableView_;
    std::shared_ptr<DownloadItem> downloadItem_;
    platform::ui::Size linkLabelSize_;
};

}  // namespace corvanella
