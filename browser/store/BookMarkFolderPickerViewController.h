#pragma once
// The folder picker of the bookmark editor: the top level ("Bookmarks"), then every folder of
// the store indented by its depth, the marked one checked. A choice is reported at once and
// moves the check. Main thread only.

#include <memory>

#include "browser/store/BookMarkItems.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/ViewController.h"

namespace corvanella {

class BookMarkFolderPickerViewController;
class BookMarkManager;

class BookMarkFolderPickerDelegate {
  public:
    virtual ~BookMarkFolderPickerDelegate() = default;
    // `folder` is none for the top level.
    virtual void bookMarkFolderPickerViewControllerBmFolderItemSelected(
        BookMarkFolderPickerViewController& picker,
        const std::shared_ptr<BookMarkFolderItem>& folder) = 0;
};

// A folder row: its icon and name, placed by the folder's depth.
class BookMarkFolderPickerTablelViewCell : public platform::ui::TableViewCell {
  public:
    // Views take their subviews once shared: a cell is made whole by make().
    static std::shared_ptr<BookMarkFolderPickerTablelViewCell> make(std::string reuseIdentifier);
    explicit BookMarkFolderPickerTablelViewCell(std::string reuseIdentifier);
    const std::shared_ptr<platform::ui::ImageView>& iconLabel() const { return iconLabel_; }
    const std::shared_ptr<platform::ui::Label>& nameLabel() const { return nameLabel_; }

  private:
    std::shared_ptr<platform::ui::ImageView> iconLabel_;
    std::shared_ptr<platform::ui::Label> nameLabel_;
};

class BookMarkFolderPickerViewController : public platform::ui::ViewController,
                                           public platform::ui::TableViewDataSource,
                                           public platform::ui::TableViewDelegate {
  public:
    BookMarkFolderPickerViewController();
    ~BookMarkFolderPickerViewController() override;

    void setPathFolderItem(std::shared_ptr<BookMarkFolderItem> folder) {
        pathFolderItem_ = std::move(folder);
    }
    const std::shared_ptr<BookMarkFolderItem>& pathFolderItem() const { return pathFolderItem_; }
    // Not owned.
    void setDelegate(std::weak_ptr<BookMarkFolderPickerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    const std::shared_ptr<platform::ui::TableView>& mainTableView() const { return mainTableView_; }

    void viewDidLoad() override;
    bool shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation) const override {
        return true;
    }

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
    std::shared_ptr<BookMarkFolderItem> folderAtRow(std::size_t row) const;

    std::shared_ptr<platform::ui::TableView> mainTableView_;
    BookMarkManager& bookMarkManager_;
    std::shared_ptr<BookMarkFolderItem> pathFolderItem_;
    std::weak_ptr<BookMarkFolderPickerDelegate> delegate_;
};

}  // namespace corvanella
