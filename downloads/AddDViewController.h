#pragma once
// The add-download dialog: the address of a file to fetch, optionally its name, and the folder
// of the Documents tree that receives it. On Done it builds a DownloadItem and hands it to its
// delegate, which starts the download (or saves the image) itself. Made with the interface file
// "AddDViewController" as the root of a navigation controller presented modally.
// Main thread only.

#include <memory>
#include <string>

#include "core/views/FolderPickerViewController.h"
#include "platform/uikit/TableViewCell.h"
#include "platform/uikit/TableViewDataSource.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/ViewController.h"

namespace platform::ui {
class TableView;
}

namespace corvanella {

class AddDViewController;
class DownloadItem;
class FolderItem;

// A row of the form: one text field.
class AddDownloadsTableViewCell : public platform::ui::TableViewCell {
    struct PrivateTag {};

  public:
    static constexpr const char* kIdentifier = "AddDownloadsTableViewCell";

    // The cell as its interface file lays it out.
    static std::shared_ptr<AddDownloadsTableViewCell> make();
    explicit AddDownloadsTableViewCell(PrivateTag);

    const std::shared_ptr<platform::ui::TextField>& textField() const { return textField_; }

  private:
    std::shared_ptr<platform::ui::TextField> textField_;
};

class AddDViewControllerDelegate {
  public:
    virtual ~AddDViewControllerDelegate() = default;
    // Whether the delegate takes finished items; without it Done does nothing at all.
    virtual bool respondsToAddDViewControllerWithDownloadItem() const { return false; }
    virtual void addDViewControllerWithDownloadItem(AddDViewController&,
                                                    const std::shared_ptr<DownloadItem>&) {}
    virtual void addDViewControllerCancelled(AddDViewController&) = 0;
};

class AddDViewController : public platform::ui::ViewController,
                           public platform::ui::TableViewDataSource,
                           public platform::ui::TableViewDelegate,
                           public platform::ui::TextFieldDelegate,
                           public FolderPickerViewControllerDelegate {
  public:
    static constexpr const char* kNibName = "AddDViewController";
    static constexpr const char* kDataEncodedImage = "Data Encoded Image";

    AddDViewController();
    ~AddDViewController() override;

    std::shared_ptr<AddDViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<AddDViewControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    // The Address field's text: given by the caller, the finished address after Done.
    const std::string& tempNameString() const { return tempNameString_; }
    void setTempNameString(std::string text) { tempNameString_ = std::move(text); }
    // The Name field's text.
    const std::string& nameString() const { return nameString_; }
    void setNameString(std::string text) { nameString_ = std::move(text); }
    // The Name row is shown.
    bool namingEnabledFlag() const { return namingEnabledFlag_; }
    void setNamingEnabledFlag(bool flag) { namingEnabledFlag_ = flag; }

    const std::shared_ptr<platform::ui::TableView>& mainTableView() const { return mainTableView_; }
    const std::shared_ptr<platform::ui::TextField>& nameTextField() const { return nameTextField_; }
    const std::shared_ptr<platform::ui::TextField>& urlTextField() const { return urlTextField_; }
    const std::shared_ptr<FolderItem>& folderItem() const { return folderItem_; }

    void cancelButtonTapped();
    void doneButtonTapped();

    // The address as the dialog hands it on: "http://" in front of a host name without scheme.
    static std::string fixedAddress(const std::string& text);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    platform::ui::InterfaceOrientationMask supportedInterfaceOrientations() const override;
    bool shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation) const override {
        return true;
    }

    std::size_t numberOfSectionsInTableView(platform::ui::TableView&) override { return 2; }
    std::size_t tableViewNumberOfRowsInSection(platform::ui::TableView&,
                                               std::size_t section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView& table, const platform::ui::IndexPath& indexPath) override;
    std::optional<platform::ui::IndexPath> tableViewWillSelectRowAtIndexPath(
        platform::ui::TableView&, const platform::ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table,
                                          const platform::ui::IndexPath& indexPath) override;
    bool tableViewCanEditRowAtIndexPath(platform::ui::TableView&,
                                        const platform::ui::IndexPath&) override {
        return false;
    }

    bool textFieldShouldReturn(platform::ui::TextField& field) override;

    void folderPickerViewControllerFolderItemSelected(
        FolderPickerViewController& picker, const std::shared_ptr<FolderItem>& folder) override;

  private:
    bool isPhone() const;
    void reloadForm();
    void dismissOnPhone();
    std::shared_ptr<AddDownloadsTableViewCell> textRow(platform::ui::TableView& table,
                                                       const std::string& placeholder);

    std::shared_ptr<platform::ui::TableView> mainTableView_;
    std::shared_ptr<platform::ui::TextField> nameTextField_;
    std::shared_ptr<platform::ui::TextField> urlTextField_;
    std::shared_ptr<FolderItem> folderItem_;
    std::string nameString_;
    std::string tempNameString_;
    bool namingEnabledFlag_ = false;
    bool tempNameEditingEnabled_ = true;
    std::weak_ptr<AddDViewControllerDelegate> delegate_;
};

}  // namespace corvanella
