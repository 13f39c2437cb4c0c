#pragma once
// The pages a tab can go back or forward to, as titles with their addresses, shown when the
// back or forward control is held; the row chosen goes to the delegate. It knows nothing of
// the browser: its items are the web view's. Titles and addresses are shown as text.
// Main thread only.

#include <memory>
#include <vector>

#include "platform/uikit/TableView.h"
#include "platform/uikit/ViewController.h"
#include "platform/webkit/WebEngine.h"

namespace corvanella {

class BackForwardListViewController;

class BackForwardListViewControllerDelegate {
  public:
    virtual ~BackForwardListViewControllerDelegate() = default;
    virtual void backForwardListViewControllerItemSelected(
        BackForwardListViewController& list, const platform::web::BackForwardItem& item) = 0;
};

class BackForwardListViewController : public platform::ui::ViewController,
                                      public platform::ui::TableViewDataSource,
                                      public platform::ui::TableViewDelegate {
  public:
    BackForwardListViewController();
    ~BackForwardListViewController() override;

    const std::vector<platform::web::BackForwardItem>& itemsArray() const { return itemsArray_; }
    void setItemsArray(std::vector<platform::web::BackForwardItem> items) {
        itemsArray_ = std::move(items);
    }
    // Not owned; none makes a choice only deselect its row.
    void setDelegate(std::weak_ptr<BackForwardListViewControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    void doneButtonTapped();

    const std::shared_ptr<platform::ui::TableView>& mainTableView() const { return mainTableView_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation) const override {
        return true;
    }

    std::size_t tableViewNumberOfRowsInSection(platform::ui::TableView&, std::size_t) override {
        return itemsArray_.size();
    }
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView& table, const platform::ui::IndexPath& indexPath) override;
    bool tableViewCanEditRowAtIndexPath(platform::ui::TableView&,
                                        const platform::ui::IndexPath&) override {
        return false;
    }
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table,
                                          const platform::ui::IndexPath& indexPath) override;

  private:
    std::shared_ptr<platform::ui::TableView> mainTableView_;
    std::vector<platform::web::BackForwardItem> itemsArray_;
    std::weak_ptr<BackForwardListViewControllerDelegate> delegate_;
};

}  // namespace corvanella
