#pragma once
// The folder tree of the Documents folder as one indented list: the root row "Files", then
// every folder below in depth-first, file-system order. The folder the user taps goes to the
// delegate 0.5 s after the tap, when the picker has already popped itself; the root arrives as
// a FolderItem named "Documents" with an empty path. The rows are rebuilt at each appearance,
// so one picker may be shown again. Made with the interface file "FolderPickerViewController"
// and pushed by its caller. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/TableViewCell.h"
#include "platform/uikit/TableViewDataSource.h"
#include "platform/uikit/ViewController.h"

namespace platform::ui {
class ImageView;
class Label;
class TableView;
}  // namespace platform::ui

namespace corvanella {

class FolderItem;
class FolderPickerViewController;

class FolderPickerViewControllerDelegate {
  public:
    virtual ~FolderPickerViewControllerDelegate() = default;
    virtual void folderPickerViewControllerFolderItemSelected(
        FolderPickerViewController& picker, const std::shared_ptr<FolderItem>& folder) = 0;
};

// A row of the picker (and of the media players' playlist picker).
class FolderPickerTablelViewCell : public platform::ui::TableViewCell {
    struct PrivateTag {};

  public:
    static constexpr const char* kIdentifier = "FolderPickerTablelViewCell";

    // The cell as its interface file lays it out.
    static std::shared_ptr<FolderPickerTablelViewCell> make();
    explicit FolderPickerTablelViewCell(PrivateTag);

    const std::shared_ptr<platform::ui::ImageView>& folderImageView() const {
        return folderImageView_;
    }
    const std::shared_ptr<platform::ui::Label>& folderNameLabel() const { return folderNameLabel_; }
    // A second line under the name that tells where the item lives; empty (as made) leaves the
    // name alone in the middle of the row.
    void setLocation(const std::string& location);
    const std::shared_ptr<platform::ui::Label>& folderLocationLabel() const {
        return folderLocationLabel_;
    }

  private:
    std::shared_ptr<platform::ui::ImageView> folderImageView_;
    std::shared_ptr<platform::ui::Label> folderNameLabel_;
    std::shared_ptr<platform::ui::Label> folderLocationLabel_;
};

class FolderPickerViewController : public platform::ui::ViewController,
                                   public platform::ui::TableViewDataSource,
                                   public platform::ui::TableViewDelegate {
  public:
    static constexpr const char* kNibName = "FolderPickerViewController";
    static constexpr double kDelegateDelay = 0.5;

    FolderPickerViewController();
    ~FolderPickerViewController() override;

    // The folder to mark; one named "Files" marks the root row.
    const std::shared_ptr<FolderItem>& selectedFolderItem() const { return selectedFolderItem_; }
    void setSelectedFolderItem(std::shared_ptr<FolderItem> item) {
        selectedFolderItem_ = std::move(item);
    }
    std::shared_ptr<FolderPickerViewControllerDelegate> delegate() const {
        return delegate_.lock();
    }
    void setDelegate(std::weak_ptr<FolderPickerViewControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    const std::vector<std::shared_ptr<FolderItem>>& folderItemsArray() const {
        return folderItemsArray_;
    }
    // The marked row, -1 for none.
    int selectedFolderIndex() const { return selectedFolderIndex_; }
    const std::shared_ptr<platform::ui::TableView>& mainTableView() const { return mainTableView_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    platform::ui::InterfaceOrientationMask supportedInterfaceOrientations() const override;
    bool shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation) const override;
    void willRotateToInterfaceOrientationDuration(platform::ui::InterfaceOrientation,
                                                  double) override;
    // Shown where the platform's rotation calls do not reach (over a flipped panel), the picker
    // follows the device's orientation changes itself between these two.
    void addRotationListener();
    void removeRotationListener();
    bool listensForRotation() const { return listensForRotation_; }

    std::size_t tableViewNumberOfRowsInSection(platform::ui::TableView&, std::size_t) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView& table, const platform::ui::IndexPath& indexPath) override;
    void tableViewWillDisplayCellForRowAtIndexPath(
        platform::ui::TableView&, platform::ui::TableViewCell& cell,
        const platform::ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table,
                                          const platform::ui::IndexPath& indexPath) override;
    bool tableViewCanEditRowAtIndexPath(platform::ui::TableView&,
                                        const platform::ui::IndexPath&) override {
        return false;
    }

  private:
    // Appends the folders below `path` (Documents-relative, none for the root) at `level`;
    // while `canSearchForSelecedFolder`, marks the selected folder when it is met.
    void getFoldersFromPathIndentationLevelCanSearchForSelecedFolder(
        const std::optional<std::string>& path, int level, bool canSearchForSelecedFolder);
    void callDelegateAfterDelay(const std::shared_ptr<FolderItem>& folder);
    void reloadTableAfterDelay(double seconds);

    std::shared_ptr<platform::ui::TableView> mainTableView_;
    std::vector<std::shared_ptr<FolderItem>> folderItemsArray_;
    std::shared_ptr<FolderItem> selectedFolderItem_;
    int selectedFolderIndex_ = -1;
    std::weak_ptr<FolderPickerViewControllerDelegate> delegate_;
    bool listensForRotation_ = false;
};

}  // namespace corvanella
