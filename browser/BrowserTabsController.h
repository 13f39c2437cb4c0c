#pragma once
// The browser's tab strip: a horizontally scrolling row of overlapping tabs with an add button.
// It owns the tabs, their order, the selection, their layout and animations and the gestures
// on them, and tells its delegate (the browser screen) of every tab made, selected, closed or
// moved, so that the screen keeps one page view per tab in the same order. Closing the last
// tab makes a new empty one: once it has a tab the strip is never empty. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "browser/BrowserTabItem.h"
#include "platform/uikit/Orientation.h"
#include "platform/uikit/ScrollView.h"

namespace platform::ui {
class Button;
class ImageView;
}  // namespace platform::ui

namespace corvanella {

class BrowserTabsController;

class BrowserTabsControllerDelegate {
  public:
    virtual ~BrowserTabsControllerDelegate() = default;
    virtual void browserTabControllerNewTabCreatedAtIndexWithURString(
        BrowserTabsController&, long, const std::optional<std::string>&) {}
    virtual void browserTabControllerTabSelectedAtIndex(BrowserTabsController& strip,
                                                        long index) = 0;
    virtual void browserTabControllerTabClosedAtIndex(BrowserTabsController& strip, long index) = 0;
    // Without it tabs cannot be dragged into another order.
    virtual bool respondsToTabExchanged() const { return false; }
    virtual void browserTabControllerTabExchangedAtIndexWithTabAtIndex(BrowserTabsController&, long,
                                                                       long) {}
};

// The strip's scroll view: a touch that ends without a drag also reaches the strip.
class VLCRScrollView : public platform::ui::ScrollView {
  public:
    using ScrollView::ScrollView;
    bool dragging() const { return dragging_; }
    void setDragging(bool dragging) { dragging_ = dragging; }
    void touchesEndedWithEvent(const platform::ui::Touches& touches,
                               const std::shared_ptr<platform::ui::Event>& event) override;

  private:
    bool dragging_ = false;
};

class BrowserTabsController : public platform::ui::View, public BrowserTabItemDelegate {
  public:
    static std::shared_ptr<BrowserTabsController> make(const platform::ui::Rect& frame);
    explicit BrowserTabsController(const platform::ui::Rect& frame);
    ~BrowserTabsController() override;

    // With `addToEnd` the tab is appended and selected, else opened behind, after the
    // selected tab. Answers its index.
    long makeNewTabAddTabTotheEnd(const std::optional<std::string>& url, bool addToEnd);
    void selectBrowserTabItemAtIndex(long index);
    std::shared_ptr<BrowserTabItem> getBrowserTabItemAtIndex(long index) const;
    void removeAllTabs();
    bool shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation);

    BrowserTabsControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(BrowserTabsControllerDelegate* delegate) { delegate_ = delegate; }

    const std::vector<std::shared_ptr<BrowserTabItem>>& tabsArray() const { return tabsArray_; }
    long activeTabItemIndex() const { return activeTabItemIndex_; }
    BrowserTabItem* activeTabItem() const { return activeTabItem_; }
    double tabBarItemWidth() const { return tabBarItemWidth_; }
    const std::shared_ptr<VLCRScrollView>& tabsContainerScrollerView() const {
        return tabsContainerScrollerView_;
    }
    const std::shared_ptr<platform::ui::Button>& addTabButton() const { return addTabButton_; }

    void addTabButtonTapped();

    void browserTabItemTapped(BrowserTabItem& tab) override;
    void browserTabItemTapEnded(BrowserTabItem& tab) override;
    void browserTabItemTapMovedWithTouches(
        BrowserTabItem& tab, const platform::ui::Touches& touches,
        const std::shared_ptr<platform::ui::Event>& event) override;
    bool closeButtonTappedForBrowserTabItem(BrowserTabItem& tab) override;
    void touchesEndedWithEvent(const platform::ui::Touches& touches,
                               const std::shared_ptr<platform::ui::Event>& event) override;

  private:
    void initialize();
    long indexOf(const BrowserTabItem& tab) const;
    double slotX(long index) const;
    void setContentWidthForCount();
    void bringWebViewAtIndexToViewIfNeed(long index);
    void browserTabItemSelected(BrowserTabItem& tab);
    void selectedbrowserTabItemAtIndex(BrowserTabItem& tab, long index);
    void callTapAndHoldActionAfterDelay(BrowserTabItem& tab);
    void tabItemDeleteAnimationCompleted();
    bool isTablet() const;

    std::shared_ptr<platform::ui::ImageView> backgroundImageView_;
    std::shared_ptr<VLCRScrollView> tabsContainerScrollerView_;
    std::shared_ptr<platform::ui::Button> addTabButton_;
    BrowserTabItem* activeTabItem_ = nullptr;
    long activeTabItemIndex_ = 0;
    double tabBarItemWidth_;
    std::vector<std::shared_ptr<BrowserTabItem>> tabsArray_;
    long selectedTabForDeletion_ = -1;
    bool deleteTabAnimationCompleted_ = true;
    BrowserTabsControllerDelegate* delegate_ = nullptr;
    // A removed tab stays alive until its animations are over.
    std::vector<std::shared_ptr<BrowserTabItem>> releasing_;
};

}  // namespace corvanella
