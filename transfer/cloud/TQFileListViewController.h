#pragma once
// One remote folder of a linked cloud account: its subfolders, then its files, each list in the
// order a person expects of names. A tap opens a subfolder in a new list, or offers a file for
// download into the download engine or for deletion; an edit mode selects several items, which
// a worker deletes behind the progress dialog, one remote deletion at a time. In folder-selection
// mode (the upload's picker) only folders are listed and "Select" reports the listed folder. A
// listing refused because the login expired offers to log in again.
//
// The screen and the cloud client's handlers run on the main thread; the delete worker on its
// own thread, which waits for each deletion the main thread reports. Cancel in the "Deleting"
// dialog stops the deletions after the one in flight and reports how many were done.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "downloads/AddDViewController.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/URL.h"
#include "platform/uikit/TableViewDataSource.h"
#include "platform/uikit/ViewController.h"

namespace platform::fnd {
class Thread;
}

namespace platform::services {
class CloudFileManager;
class CloudItemMetadata;
class PullToRefreshControl;
}  // namespace platform::services

namespace platform::ui {
class BarButtonItem;
class Image;
class Label;
class TableView;
}  // namespace platform::ui

namespace corvanella {

class TQFileListViewController : public platform::ui::ViewController,
                                 public platform::ui::TableViewDataSource,
                                 public platform::ui::TableViewDelegate,
                                 public AddDViewControllerDelegate {
  public:
    using Item = std::shared_ptr<platform::services::CloudItemMetadata>;
    using Items = std::vector<Item>;

    static constexpr const char* kNibName = "TQFileListViewController";
    static constexpr double kRowHeight = 60;

    explicit TQFileListViewController(std::string nibName = kNibName);
    ~TQFileListViewController() override;

    void setup();
    void loadView() override;
    void viewDidLoad() override;

    // Item at a row, or none past the end of its section; section 0 folders, else files.
    Item metadataForIndexPath(const platform::ui::IndexPath& indexPath) const;
    Items& metadataArrayForSection(std::size_t section);

    void addDViewControllerCancelled(AddDViewController& dialog) override;
    bool respondsToAddDViewControllerWithDownloadItem() const override { return true; }
    void addDViewControllerWithDownloadItem(AddDViewController& dialog,
                                            const std::shared_ptr<DownloadItem>& item) override;

    // Deletes the selected items.
    void deleteItemsInBackground();
    void updateSelectionItemsCountLabel();
    void setSelectionForAllItems(bool selected);
    void selectButtonTapped();
    void trashBarButtonTapped();
    void selectAllButtonTapped();
    void editBarButtonTapped();
    void doneBarButtonTapped();
    void fetchMetadataManager();
    void didLoadDirectoryContents();
    void didFailToLoadDirectoryContentsWithError(const platform::fnd::Error&) {}

    std::size_t numberOfSectionsInTableView(platform::ui::TableView&) override { return 2; }
    std::size_t tableViewNumberOfRowsInSection(platform::ui::TableView&,
                                               std::size_t section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView& table, const platform::ui::IndexPath& indexPath) override;
    bool tableViewCanEditRowAtIndexPath(platform::ui::TableView&,
                                        const platform::ui::IndexPath&) override {
        return false;
    }
    std::optional<double> tableViewHeightForRowAtIndexPath(
        platform::ui::TableView&, const platform::ui::IndexPath&) override {
        return kRowHeight;
    }
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table,
                                          const platform::ui::IndexPath& indexPath) override;

    bool isEditModeFlag() const { return isEditModeFlag_; }
    std::int64_t selectedItemFileSize() const { return selectedItemFileSize_; }
    long selectedItemsCount() const { return selectedItemsCount_; }
    bool folderSelectionMode() const { return folderSelectionMode_; }
    void setFolderSelectionMode(bool mode) { folderSelectionMode_ = mode; }
    const std::optional<platform::fnd::URL>& url() const { return url_; }
    void setUrl(platform::fnd::URL url) { url_ = std::move(url); }
    const Item& metadata() const { return metadata_; }
    void setMetadata(Item metadata) { metadata_ = std::move(metadata); }
    platform::services::CloudFileManager* fileManager() const { return fileManager_; }
    void setFileManager(platform::services::CloudFileManager* manager) { fileManager_ = manager; }
    const Items& folders() const { return folders_; }
    const Items& files() const { return files_; }
    const std::shared_ptr<platform::ui::Label>& selectionTotalLabel() const {
        return selectionTotalLabel_;
    }
    const std::shared_ptr<platform::ui::BarButtonItem>& editBarButton() const {
        return editBarButton_;
    }
    const std::shared_ptr<platform::ui::BarButtonItem>& doneBarButton() const {
        return doneBarButton_;
    }
    const std::shared_ptr<platform::ui::BarButtonItem>& trashBarButton() const {
        return trashBarButton_;
    }
    const std::shared_ptr<platform::ui::BarButtonItem>& selectAllBarButton() const {
        return selectAllBarButton_;
    }
    const std::shared_ptr<platform::ui::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<platform::services::PullToRefreshControl>& pullToRefresh() const {
        return pullToRefresh_;
    }
    const std::shared_ptr<platform::fnd::Thread>& workThread() const { return workThread_; }

    // One delete job's state, shared by its worker and the handlers on the main thread.
    struct DeleteJob;

  private:
    // The image of the select-all button and the label it is read by.
    void showSelectAllImage(const char* imageName);
    Items selectedItems() const;
    // Asks before deleting `confirmed` (what is selected as the sheet shows): Delete deletes
    // those and no other; anything else runs `cancelled`.
    void confirmDeletion(Items confirmed, std::function<void()> cancelled);
    void deleteItems(const Items& items);
    void deleteItemsInBackgroundMethod(const std::shared_ptr<DeleteJob>& job);
    void deleteJobEnded(const std::shared_ptr<DeleteJob>& job);
    void showFileActions(const Item& item);
    void showDownloadDialog(const Item& item);
    void showSessionExpiredAlert();
    std::shared_ptr<platform::ui::View> sheetView();

    bool isEditModeFlag_ = false;
    std::int64_t selectedItemFileSize_ = 0;
    long selectedItemsCount_ = 0;
    std::shared_ptr<platform::ui::Image> checkAllImage_;
    std::shared_ptr<platform::ui::Image> unCheckAllImage_;
    std::shared_ptr<platform::fnd::Thread> workThread_;
    bool folderSelectionMode_ = false;
    std::optional<platform::fnd::URL> url_;
    Item metadata_;
    platform::services::CloudFileManager* fileManager_ = nullptr;
    Items folders_;
    Items files_;
    std::shared_ptr<platform::ui::Label> selectionTotalLabel_;
    std::shared_ptr<platform::ui::BarButtonItem> editBarButton_;
    std::shared_ptr<platform::ui::BarButtonItem> doneBarButton_;
    std::shared_ptr<platform::ui::BarButtonItem> trashBarButton_;
    std::shared_ptr<platform::ui::BarButtonItem> selectAllBarButton_;
    std::shared_ptr<platform::ui::TableView> tableView_;
    std::shared_ptr<platform::services::PullToRefreshControl> pullToRefresh_;
    // Counts the reloads of the table, so a delete job can tell whether the rows it removes
    // are still where it found them.
    unsigned tableGeneration_ = 0;
};

}  // namespace corvanella
