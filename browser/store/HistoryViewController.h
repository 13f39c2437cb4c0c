#pragma once
// The history screen: today's entries, then one row per earlier day, which opens the same
// screen for that day. Choosing an entry hands it to the delegate; a swipe deletes an entry
// or a day (with its entries) from the store; Clear empties the whole history. Titles are
// shown as text. Main thread only.

#include <memory>
#include <string>

#include "browser/store/HistoryItems.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/ViewController.h"

namespace platform::ui {
class BarButtonItem;
}

namespace corvanella {

class BookMarkScreensDelegate;
class HistoryManager;

class HistoryViewController : public platform::ui::ViewController,
                              public platform::ui::TableViewDataSource,
                              public platform::ui::TableViewDelegate {
  public:
    HistoryViewController();
    ~HistoryViewController() override;

    void setItemsArray(std::shared_ptr<HistoryList> items) { itemsArray_ = std::move(items); }
    void setNavBartitle(std::string title) { navBartitle_ = std::move(title); }
    void setDelegate(std::weak_ptr<BookMarkScreensDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    void clearButtonTapped();

    const std::shared_ptr<platform::ui::TableView>& mainTableView() const { return mainTableView_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation) const override {
        return true;
    }

    std::size_t tableViewNumberOfRowsInSection(platform::ui::TableView&, std::size_t) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView& table, const platform::ui::IndexPath& indexPath) override;
    void tableViewCommitEditingStyleForRowAtIndexPath(
        platform::ui::TableView& table, platform::ui::TableViewCellEditingStyle style,
        const platform::ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table,
                                          const platform::ui::IndexPath& indexPath) override;

  private:
    std::shared_ptr<HistoryNode> itemAtRow(std::size_t row) const;

    std::shared_ptr<platform::ui::TableView> mainTableView_;
    std::shared_ptr<platform::ui::BarButtonItem> clearButton_;
    HistoryManager& historyManager_;
    std::shared_ptr<HistoryList> itemsArray_;
    std::string navBartitle_;
    std::weak_ptr<BookMarkScreensDelegate> delegate_;
};

}  // namespace corvanella
