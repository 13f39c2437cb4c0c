#pragma once
// The Downloads tab: every download of the manager's list, oldest first, one row each that
// follows its transfer live. The screen adds downloads through the add-download dialog, clears
// the list, and offers per row Delete, Reveal in File Manager, Get Info, Copy URL and, for
// cancelled or completed downloads, Re-download. It is the delegate of every transfer and of
// every row. Removing a download takes it out of the list only: its file stays in Documents.
// Main thread only.

#include <memory>

#include "downloads/AddDViewController.h"
#include "downloads/DownloadsTableViewCell.h"
#include "downloads/URLCacheConnection.h"
#include "platform/uikit/ActionSheet.h"
#include "platform/uikit/TableViewDataSource.h"
#include "platform/uikit/ViewController.h"

namespace platform::ui {
class BarButtonItem;
class NavigationController;
class PopoverController;
class TableView;
}  // namespace platform::ui

namespace corvanella {

class DownloadsViewController : public platform::ui::ViewController,
                                public platform::ui::TableViewDataSource,
                                public platform::ui::TableViewDelegate,
                                public platform::ui::ActionSheetDelegate,
                                public URLCacheConnectionDelegate,
                                public AddDViewControllerDelegate,
                                public DownloadsTableViewCellDelegate {
  public:
    static constexpr double kRowHeight = 60;

    DownloadsViewController();
    ~DownloadsViewController() override;

    // The host of sheets when the screen is in no tab bar; the main interface file connects it.
    void setRootNavigationController(std::weak_ptr<platform::ui::NavigationController> controller) {
        rootNavigationController_ = std::move(controller);
    }
    // The tablet popover in which the browser shows this screen.
    const std::shared_ptr<platform::ui::PopoverController>& popoverController() const {
        return popoverController_;
    }
    void setPopoverController(std::shared_ptr<platform::ui::PopoverController> popover) {
        popoverController_ = std::move(popover);
    }

    const std::shared_ptr<platform::ui::TableView>& mainTableView() const { return mainTableView_; }
    const std::shared_ptr<platform::ui::BarButtonItem>& addButton() const { return addButton_; }
    const std::shared_ptr<platform::ui::BarButtonItem>& clearButton() const { return clearButton_; }
    const std::shared_ptr<platform::ui::ActionSheet>& actionSheet() const { return actionSheet_; }
    int selectedItemIndex() const { return selectedItemIndex_; }

    void reloadData();
    void scrollToBottom();
    void addButtonTapped();
    void clearButtonTapped();
    void showActionSheet(const std::shared_ptr<platform::ui::ActionSheet>& sheet);

    void loadView() override;
    void awakeFromNib() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    platform::ui::InterfaceOrientationMask supportedInterfaceOrientations() const override;
    bool shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation) const override {
        return true;
    }

    // The table.
    std::size_t tableViewNumberOfRowsInSection(platform::ui::TableView&, std::size_t) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView& table, const platform::ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(
        platform::ui::TableView&, const platform::ui::IndexPath&) override {
        return kRowHeight;
    }
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table,
                                          const platform::ui::IndexPath& indexPath) override;
    void tableViewCommitEditingStyleForRowAtIndexPath(
        platform::ui::TableView& table, platform::ui::TableViewCellEditingStyle style,
        const platform::ui::IndexPath& indexPath) override;

    void actionSheetDidDismissWithButtonIndex(platform::ui::ActionSheet& sheet,
                                              long buttonIndex) override;

    // Transfers.
    bool URLCacheConnectionConnectionDidReceiveResponse(
        URLCacheConnection&, platform::fnd::URLConnection&,
        const platform::fnd::URLResponse&) override {
        return true;
    }
    void connectionShowDataWithDownloadItem(URLCacheConnection*,
                                            const std::shared_ptr<DownloadItem>& item) override;
    void connectionAcceptedDidReceiveResponseWithDownloadItem(
        URLCacheConnection*, const platform::fnd::URLResponse*,
        const std::shared_ptr<DownloadItem>& item) override;

    // The add-download dialog.
    bool respondsToAddDViewControllerWithDownloadItem() const override { return true; }
    void addDViewControllerWithDownloadItem(AddDViewController& dialog,
                                            const std::shared_ptr<DownloadItem>& item) override;
    void addDViewControllerCancelled(AddDViewController& dialog) override;

    // The rows' buttons.
    void startButtonTappedForDownloadsTableViewCell(DownloadsTableViewCell& cell) override;
    void stopButtonTappedForDownloadsTableViewCell(DownloadsTableViewCell& cell) override;
    void pauseButtonTappedForDownloadsTableViewCell(DownloadsTableViewCell& cell) override;
    void resumeButtonTappedForDownloadsTableViewCell(DownloadsTableViewCell& cell) override;

  private:
    bool isTablet() const;
    std::shared_ptr<DownloadsTableViewCell> visibleCellForItem(const DownloadItem& item);
    void closeActionSheet();
    void revealSelectedFile();
    void deleteSelectedItem();
    void clearAllDownloads();
    void listChanged();

    std::weak_ptr<platform::ui::NavigationController> rootNavigationController_;
    std::shared_ptr<platform::ui::TableView> mainTableView_;
    std::shared_ptr<platform::ui::PopoverController> popoverController_;
    std::shared_ptr<platform::ui::BarButtonItem> addButton_;
    std::shared_ptr<platform::ui::BarButtonItem> clearButton_;
    std::shared_ptr<platform::ui::ActionSheet> actionSheet_;
    int selectedItemIndex_ = -1;
};

}  // namespace corvanella
