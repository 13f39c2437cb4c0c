#pragma once
// The bookmark list: one screen per folder level, the top level led by a "History" row. In
// normal mode a folder opens its own list and a bookmark goes to the delegate; in edit mode
// (the toolbar's "Edit", then "Done") rows are moved and deleted in place in the store's lists,
// a row opens the editor and "New Folder" creates a folder here. Main thread only.

#include <memory>
#include <string>

#include "browser/store/BookMarkItems.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/ViewController.h"

namespace platform::ui {
class BarButtonItem;
class Toolbar;
}  // namespace platform::ui

namespace corvanella {

class BookMarkManager;
class BookMarkScreensDelegate;
class HistoryManager;

class BookMarksViewController : public platform::ui::ViewController,
                                public platform::ui::TableViewDataSource,
                                public platform::ui::TableViewDelegate {
  public:
    BookMarksViewController();
    ~BookMarksViewController() override;

    void setItemsArray(std::shared_ptr<BookMarkList> items) { itemsArray_ = std::move(items); }
    void setNavBartitle(std::string title) { navBartitle_ = std::move(title); }
    void setCanShowHistoryRow(bool show) { canShowHistoryRow_ = show; }
    void setMainBookMarkFolderItem(std::shared_ptr<BookMarkFolderItem> folder) {
        mainBookMarkFolderItem_ = std::move(folder);
    }
    void setDelegate(std::weak_ptr<BookMarkScreensDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    // Back to the top of the stack, out of edit mode, table reloaded.
    void reload();
    // The phone's Done: the modal presentation closes.
    void doneButtonTapped();
    void editButtonTapped();
    void newFolderButtonTapped();
    bool isEditing() const;

    const std::shared_ptr<platform::ui::TableView>& mainTableView() const { return mainTableView_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation) const override {
        return true;
    }

    std::size_t tableViewNumberOfRowsInSection(platform::ui::TableView&, std::size_t) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView& table, const platform::ui::IndexPath& indexPath) override;
    bool tableViewCanEditRowAtIndexPath(platform::ui::TableView&,
                                        const platform::ui::IndexPath& indexPath) override;
    bool tableViewCanMoveRowAtIndexPath(platform::ui::TableView&,
                                        const platform::ui::IndexPath& indexPath) override;
    void tableViewCommitEditingStyleForRowAtIndexPath(
        platform::ui::TableView& table, platform::ui::TableViewCellEditingStyle style,
        const platform::ui::IndexPath& indexPath) override;
    void tableViewMoveRowAtIndexPathToIndexPath(platform::ui::TableView&,
                                                const platform::ui::IndexPath& from,
                                                const platform::ui::IndexPath& to) override;
    platform::ui::IndexPath tableViewTargetIndexPathForMoveFromRowAtIndexPathToProposedIndexPath(
        platform::ui::TableView&, const platform::ui::IndexPath& from,
        const platform::ui::IndexPath& proposed) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table,
                                          const platform::ui::IndexPath& indexPath) override;

  private:
    // The item a row shows; none for the history row or outside the list.
    std::shared_ptr<BookMarkNode> itemAtRow(std::size_t row) const;
    std::size_t firstItemRow() const { return canShowHistoryRow_ ? 1 : 0; }
    void showToolbarItems();
    void leaveEditMode();
    void push(std::shared_ptr<platform::ui::ViewController> screen);

    std::shared_ptr<platform::ui::TableView> mainTableView_;
    std::shared_ptr<platform::ui::Toolbar> bottomToolBar_;
    std::shared_ptr<platform::ui::BarButtonItem> editButton_;
    std::shared_ptr<platform::ui::BarButtonItem> newFolderButton_;
    std::shared_ptr<platform::ui::BarButtonItem> flexItem_;
    HistoryManager& historyManager_;
    BookMarkManager& bookMarkManager_;
    std::shared_ptr<BookMarkList> itemsArray_;
    std::string navBartitle_;
    bool canShowHistoryRow_ = false;
    std::shared_ptr<BookMarkFolderItem> mainBookMarkFolderItem_;
    std::weak_ptr<BookMarkScreensDelegate> delegate_;
};

}  // namespace corvanella
