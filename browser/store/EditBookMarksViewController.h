#pragma once
// The bookmark editor: adds a bookmark from the browser (add mode, presented modally, ends by
// Cancel or Save), edits a bookmark, and creates or renames a folder (pushed on a bookmark
// list, committed only by the Return key; the back button discards). Its folder row opens the
// folder picker. Texts are shown and stored as typed, never interpreted. Main thread only.

#include <memory>

#include "browser/store/BookMarkFolderPickerViewController.h"
#include "browser/store/BookMarkItems.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/ViewController.h"

namespace corvanella {

class BookMarkScreensDelegate;

// A row holding one text field.
class EditBookMarksTableViewCell : public platform::ui::TableViewCell {
  public:
    // Views take their subviews once shared: a cell is made whole by make().
    static std::shared_ptr<EditBookMarksTableViewCell> make(std::string reuseIdentifier);
    explicit EditBookMarksTableViewCell(std::string reuseIdentifier);
    const std::shared_ptr<platform::ui::TextField>& textField() const { return textField_; }

  private:
    std::shared_ptr<platform::ui::TextField> textField_;
};

class EditBookMarksViewController : public platform::ui::ViewController,
                                    public platform::ui::TableViewDataSource,
                                    public platform::ui::TableViewDelegate,
                                    public platform::ui::TextFieldDelegate,
                                    public BookMarkFolderPickerDelegate {
  public:
    EditBookMarksViewController();
    ~EditBookMarksViewController() override;

    void setDelegate(std::weak_ptr<BookMarkScreensDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    void setItem(std::shared_ptr<BookMarkNode> item) { item_ = std::move(item); }
    const std::shared_ptr<BookMarkNode>& item() const { return item_; }
    void setPathFolderItem(std::shared_ptr<BookMarkFolderItem> folder) {
        pathFolderItem_ = std::move(folder);
    }
    const std::shared_ptr<BookMarkFolderItem>& pathFolderItem() const { return pathFolderItem_; }
    void setIsAddNewBookMarkFlag(bool flag) { isAddNewBookMarkFlag_ = flag; }
    void setIsNewFolderFlag(bool flag) { isNewFolderFlag_ = flag; }

    void cancelBarButtonTapped();
    void saveBarButtonItemTapped();
    // Commits an edited bookmark or folder.
    void doneButtonTapped();

    const std::shared_ptr<platform::ui::TableView>& mainTableView() const { return mainTableView_; }
    const std::shared_ptr<platform::ui::TextField>& nameTextField() const { return nameTextField_; }
    const std::shared_ptr<platform::ui::TextField>& linkTextField() const { return linkTextField_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation) const override {
        return true;
    }

    std::size_t numberOfSectionsInTableView(platform::ui::TableView&) override { return 2; }
    std::size_t tableViewNumberOfRowsInSection(platform::ui::TableView&,
                                               std::size_t section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView& table, const platform::ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(
        platform::ui::TableView&, const platform::ui::IndexPath&) override {
        return 44;
    }
    bool tableViewCanEditRowAtIndexPath(platform::ui::TableView&,
                                        const platform::ui::IndexPath&) override {
        return false;
    }
    std::optional<platform::ui::IndexPath> tableViewWillSelectRowAtIndexPath(
        platform::ui::TableView&, const platform::ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table,
                                          const platform::ui::IndexPath& indexPath) override;

    bool textFieldShouldReturn(platform::ui::TextField& field) override;
    void bookMarkFolderPickerViewControllerBmFolderItemSelected(
        BookMarkFolderPickerViewController& picker,
        const std::shared_ptr<BookMarkFolderItem>& folder) override;

  private:
    bool editsBookmark() const { return item_ && !item_->isFolder(); }
    std::string typed(const std::shared_ptr<platform::ui::TextField>& field) const;

    std::shared_ptr<platform::ui::TableView> mainTableView_;
    std::shared_ptr<platform::ui::TextField> nameTextField_;
    std::shared_ptr<platform::ui::TextField> linkTextField_;
    std::shared_ptr<BookMarkFolderItem> pathFolderItem_;
    bool isAddNewBookMarkFlag_ = false;
    bool isNewFolderFlag_ = false;
    bool canSkipReloadFlag_ = false;
    std::shared_ptr<BookMarkNode> item_;
    std::weak_ptr<BookMarkScreensDelegate> delegate_;
};

}  // namespace corvanella
