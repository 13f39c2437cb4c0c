/*
 * A horizontal tab strip. It keeps BrowserTabItems in a scroll view with an add button at the
 * right, and tabsArray_'s order is the left-to-right slot order. Each slot starts at index × (tab
 * width − 15), so neighbours overlap, and the stacking order decides which edges show. New tabs
 * drop in from above. On the tablet a tab dragged with two or more open swaps slots with the tab
 * under the finger. A close first animates, and tabItemDeleteAnimationCompleted then removes the
 * tab and picks the next active one. The delegate hears of creation, selection, exchange and
 * closing by index.
 */
#include "browser/BrowserTabsController.h"

#include <algorithm>

#include "core/util/UtilitiesManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Event.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"

namespace corvanella {

namespace ui = platform::ui;
using platform::fnd::RunLoop;

namespace {
// Neighbouring tabs overlap by this much, so a slot is 15 pt narrower than a tab.
constexpr double kOverlap = 15;
// The space at the right edge reserved for the add button. The scroll view is narrower by this
// amount.
constexpr double kAddButtonWidth = 35;
}  // namespace

void VLCRScrollView::touchesEndedWithEvent(const ui::Touches& touches,
                                           const std::shared_ptr<ui::Event>& event) {
    // The scroll view's own handling keeps the touch; only a tap reaches the strip.
    if (!dragging_) {
        if (auto* next = nextResponder()) next->touchesEndedWithEvent(touches, event);
    }
}

std::shared_ptr<BrowserTabsController> BrowserTabsController::make(const ui::Rect& frame) {
    auto strip = std::make_shared<BrowserTabsController>(frame);
    strip->initialize();
    return strip;
}

BrowserTabsController::BrowserTabsController(const ui::Rect& frame)
    : View(frame), tabBarItemWidth_(UtilitiesManager::sharedInstance().is_iPad() ? 170 : 130) {}

void BrowserTabsController::initialize() {
    const double width = frame().width();
    const double height = frame().height();
    backgroundImageView_ = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, {width, height}});
    backgroundImageView_->setAutoresizingMask(ui::kViewAutoresizingFlexibleLeftMargin |
                                              ui::kViewAutoresizingFlexibleWidth);
    backgroundImageView_->setImage(ui::Image::imageNamed(
        UtilitiesManager::sharedInstance().is_iPad() ? "InactiveTabBG-iPad.png"
                                                     : "InactiveTabBG.png"));
    addSubview(backgroundImageView_);

    tabsContainerScrollerView_ =
        std::make_shared<VLCRScrollView>(ui::Rect{{0, 0}, {width - kAddButtonWidth, height}});
    tabsContainerScrollerView_->setBounces(true);
    tabsContainerScrollerView_->setScrollsToTop(false);
    tabsContainerScrollerView_->setAutoresizingMask(ui::kViewAutoresizingFlexibleLeftMargin |
                                                    ui::kViewAutoresizingFlexibleWidth |
                                                    ui::kViewAutoresizingFlexibleTopMargin);
    addSubview(tabsContainerScrollerView_);

    addTabButton_ = std::make_shared<ui::Button>(ui::ButtonType::Custom,
                                                 ui::Rect{{width - kAddButtonWidth, 2}, {30, 30}});
    addTabButton_->setBackgroundImageForState(ui::Image::imageNamed("AddTabButton.png"),
                                              ui::kControlStateNormal);
    addTabButton_->setAccessibilityLabel("New Tab");
    addTabButton_->setAutoresizingMask(ui::kViewAutoresizingFlexibleLeftMargin |
                                       ui::kViewAutoresizingFlexibleTopMargin);
    addTabButton_->addTargetActionForControlEvents(
        this, [this](ui::Control&) { addTabButtonTapped(); }, ui::kControlEventTouchUpInside);
    addSubview(addTabButton_);
}

BrowserTabsController::~BrowserTabsController() {
    RunLoop::main().cancelPreviousPerformRequests(this);
    // Tabs may still point at this strip, so their back pointers are cleared before it goes away.
    for (const auto& tab : tabsArray_) tab->setDelegate(nullptr);
}

bool BrowserTabsController::isTablet() const {
    return UtilitiesManager::sharedInstance().is_iPad();
}

long BrowserTabsController::indexOf(const BrowserTabItem& tab) const {
    for (std::size_t i = 0; i < tabsArray_.size(); ++i)
        if (tabsArray_[i].get() == &tab) return static_cast<long>(i);
    // Returns −1 when the tab is not in the strip. Callers check for this before using the index.
    return -1;
}

double BrowserTabsController::slotX(long index) const {
    // The x position of a slot. For example, with 130 pt tabs slot 2 starts at 2×130 − 2×15 = 230.
    return index * tabBarItemWidth_ - index * kOverlap;
}

void BrowserTabsController::setContentWidthForCount() {
    const auto n = static_cast<double>(tabsArray_.size());
    // The total content width counts n tabs minus the n−1 overlaps. For example, 3 phone tabs give
    // 390 − 30 = 360, and no tabs gives 0. A height of 0 leaves only horizontal scrolling.
    const double width = n >= 1 ? n * tabBarItemWidth_ - (n - 1) * kOverlap : 0;
    tabsContainerScrollerView_->setContentSize({width, 0});
}

void BrowserTabsController::bringWebViewAtIndexToViewIfNeed(long index) {
    if (index < 0 || index >= static_cast<long>(tabsArray_.size())) return;
    const auto frame = tabsArray_[index]->frame();
    const double x = frame.origin.x;
    const double w = frame.width();
    const double o = tabsContainerScrollerView_->contentOffset().x;
    const double v = tabsContainerScrollerView_->bounds().width();
    const double c = tabsContainerScrollerView_->contentSize().width;
    double offset;
    // A tab left of the view is scrolled to with 100 pt of room before it, clamped at 0. A tab
    // past the right edge has its right edge plus the overlap aligned to the view's edge, capped
    // at the maximum offset. For example, x 460, w 130, view 400 and content 875 give min(205,
    // 475) = 205.
    if (x < o) {
        offset = std::max(0.0, x - 100);
    } else if (x + w > o + v) {
        offset = std::min(x - v + w + kOverlap, c - v);
    } else {
        return;
    }
    tabsContainerScrollerView_->setContentOffsetAnimated({offset, 0}, true);
}

long BrowserTabsController::makeNewTabAddTabTotheEnd(const std::optional<std::string>& url,
                                                     bool addToEnd) {
    long activeIndex = -1;
    std::shared_ptr<BrowserTabItem> activeTab;
    // Finds the active tab. If several are active, the last one wins.
    for (std::size_t i = 0; i < tabsArray_.size(); ++i) {
        if (tabsArray_[i]->active()) {
            activeIndex = static_cast<long>(i);
            activeTab = tabsArray_[i];
        }
    }
    // Opening at the end deactivates every tab first. The first tab's background is hidden and the
    // rest are restored.
    if (addToEnd) {
        for (std::size_t i = 0; i < tabsArray_.size(); ++i) {
            tabsArray_[i]->setHideBackground(i == 0);
            tabsArray_[i]->setActive(false);
        }
    }
    // The new tab starts 32 pt above the strip. It is then appended, or placed right after the
    // active tab when it opens in the background.
    auto tab = BrowserTabItem::make(
        ui::Rect{{0, -BrowserTabItem::kHeight}, {tabBarItemWidth_, BrowserTabItem::kHeight}});
    tab->setDelegate(this);
    tabsContainerScrollerView_->addSubview(tab);
    long index;
    if (addToEnd || activeIndex < 0) {
        tabsArray_.push_back(tab);
        index = static_cast<long>(tabsArray_.size()) - 1;
    } else {
        index = activeIndex + 1;
        tabsArray_.insert(tabsArray_.begin() + index, tab);
    }
    tab->setFrame(
        {{slotX(index), -BrowserTabItem::kHeight}, {tabBarItemWidth_, BrowserTabItem::kHeight}});
    setContentWidthForCount();
    // Drops the new tab to y 0 and slides each later tab one slot right. The captures are by
    // reference, which holds only because the animation block runs during this call.
    View::animateWithDuration(0.2, [&] {
        for (long i = index; i < static_cast<long>(tabsArray_.size()); ++i)
            tabsArray_[i]->setFrame({{slotX(i), 0}, {tabBarItemWidth_, BrowserTabItem::kHeight}});
    });
    bringWebViewAtIndexToViewIfNeed(index);
    // A tab opened in the background stays inactive, unless it is the only tab.
    tab->setActive(tabsArray_.size() == 1 ? true : addToEnd);
    // The delegate hears of the new index before any selection is reported for it.
    if (delegate_)
        delegate_->browserTabControllerNewTabCreatedAtIndexWithURString(*this, index, url);
    if (addToEnd) {
        selectedbrowserTabItemAtIndex(*tab, index);
    } else if (isTablet() && activeTab) {
        tabsContainerScrollerView_->bringSubviewToFront(activeTab.get());
    }
    return index;
}

void BrowserTabsController::addTabButtonTapped() {
    makeNewTabAddTabTotheEnd(std::nullopt, true);
}

// Only touches on the strip's own empty space count here. A single tap only schedules a 0.25 s
// request that does nothing. A double tap cancels that request and opens a new tab, just as the
// add button does.
void BrowserTabsController::touchesEndedWithEvent(const ui::Touches& touches,
                                                  const std::shared_ptr<ui::Event>&) {
    if (touches.empty()) return;
    const auto& touch = touches.front();
    if (touch->view() != tabsContainerScrollerView_.get()) return;
    if (touch->tapCount() == 1) {
        RunLoop::main().performAfterDelay(this, "singleTapOccured", 0.25, [] {});
    } else if (touch->tapCount() == 2) {
        RunLoop::main().cancelPreviousPerformRequests(this, "singleTapOccured");
        addTabButtonTapped();
    }
}

void BrowserTabsController::browserTabItemSelected(BrowserTabItem& tab) {
    for (std::size_t i = 0; i < tabsArray_.size(); ++i) {
        auto& item = *tabsArray_[i];
        // Every other tab goes inactive, and the first slot's background is hidden. Choosing the
        // tab that is already active changes nothing and notifies no one.
        if (&item != &tab) {
            item.setActive(false);
            item.setHideBackground(i == 0);
        } else if (!item.active()) {
            item.setActive(true);
            selectedbrowserTabItemAtIndex(item, static_cast<long>(i));
        }
    }
}

void BrowserTabsController::selectedbrowserTabItemAtIndex(BrowserTabItem& tab, long index) {
    activeTabItem_ = &tab;
    activeTabItemIndex_ = index;
    // Saves the active tab and its index, then reports the selection.
    if (delegate_) delegate_->browserTabControllerTabSelectedAtIndex(*this, index);
    // Restacks the tabs: each one is raised in array order, so each tab overlaps the one before
    // it, and then the chosen tab goes on top.
    for (const auto& item : tabsArray_) tabsContainerScrollerView_->bringSubviewToFront(item.get());
    tabsContainerScrollerView_->bringSubviewToFront(&tab);
}

void BrowserTabsController::selectBrowserTabItemAtIndex(long index) {
    // Out-of-range indexes are ignored.
    if (index < 0 || index >= static_cast<long>(tabsArray_.size())) return;
    browserTabItemSelected(*tabsArray_[index]);
}

std::shared_ptr<BrowserTabItem> BrowserTabsController::getBrowserTabItemAtIndex(long index) const {
    // A negative index cast to unsigned becomes huge and fails the size test. For example, −1
    // returns nullptr.
    if (tabsArray_.empty() || static_cast<unsigned long>(index) >= tabsArray_.size())
        return nullptr;
    return tabsArray_[index];
}

void BrowserTabsController::removeAllTabs() {
    // Tabs are detached silently: the delegate hears of no closing, and the saved active index is
    // left as it was.
    for (const auto& tab : tabsArray_) {
        tab->setDelegate(nullptr);
        tab->removeFromSuperview();
    }
    tabsArray_.clear();
    activeTabItem_ = nullptr;
}

bool BrowserTabsController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation) {
    // Keeps the active tab visible when the device rotates.
    bringWebViewAtIndexToViewIfNeed(activeTabItemIndex_);
    return true;
}

void BrowserTabsController::browserTabItemTapped(BrowserTabItem& tab) {
    // On the tablet with two or more tabs, a hold of 0.5 s starts drag mode. The request is keyed
    // by the tab's address, so each tab withdraws only its own request. The weak pointer skips a
    // tab that was removed before the request fires.
    if (isTablet() && tabsArray_.size() >= 2) {
        RunLoop::main().cancelPreviousPerformRequests(
            this, "callTapAndHoldActionAfterDelay",
            static_cast<long>(reinterpret_cast<std::uintptr_t>(&tab)));
        std::weak_ptr<ui::Responder> weak = tab.shared_from_this();
        RunLoop::main().performAfterDelay(
            this, "callTapAndHoldActionAfterDelay", 0.5,
            [this, weak] {
                if (auto item = std::static_pointer_cast<BrowserTabItem>(weak.lock()))
                    callTapAndHoldActionAfterDelay(*item);
            },
            static_cast<long>(reinterpret_cast<std::uintptr_t>(&tab)));
    }
    // A tap always selects, whether or not a hold follows.
    browserTabItemSelected(tab);
}

void BrowserTabsController::callTapAndHoldActionAfterDelay(BrowserTabItem& tab) {
    // In drag mode the strip stops scrolling, and the held tab is dimmed.
    tabsContainerScrollerView_->setScrollEnabled(false);
    tab.setAlpha(0.6);
}

void BrowserTabsController::browserTabItemTapMovedWithTouches(BrowserTabItem& tab,
                                                              const ui::Touches& touches,
                                                              const std::shared_ptr<ui::Event>&) {
    if (!isTablet() || tabsArray_.size() < 2) return;
    // The first move locks scrolling even when the delegate cannot exchange tabs, and
    // browserTabItemTapEnded unlocks it again.
    tabsContainerScrollerView_->setScrollEnabled(false);
    if (!delegate_ || !delegate_->respondsToTabExchanged() || touches.empty()) return;
    tab.setAlpha(0.7);
    const double x = touches.front()->locationInView(tabsContainerScrollerView_.get()).x;
    const long r = indexOf(tab);
    if (r < 0) return;
    const double w = tab.frame().width();
    const double left = x - w / 2;
    // Because left + w/2 equals x, the target slot is x divided by the tab width, with the
    // fraction dropped. For example, a finger at x 300 with 130 pt tabs gives slot 2.
    const long d = static_cast<long>(left + w / 2) / static_cast<long>(tabBarItemWidth_);
    if (d >= 0 && d != r && d < static_cast<long>(tabsArray_.size())) {
        auto other = tabsArray_[d];
        // If the dragged tab leaves slot 0, the neighbour moving into slot 0 takes the first
        // slot's hidden background.
        other->setHideBackground(r == 0);
        // The array swaps its two entries first, so the delegate can swap its own pages at the
        // same indexes. Only the neighbour is animated to the dragged tab's old slot.
        std::swap(tabsArray_[r], tabsArray_[d]);
        delegate_->browserTabControllerTabExchangedAtIndexWithTabAtIndex(*this, r, d);
        View::animateWithDuration(0.25, [&] {
            other->setFrame({{slotX(r), 0}, {tabBarItemWidth_, BrowserTabItem::kHeight}});
        });
    }
    auto frame = tab.frame();
    // The dragged tab follows the finger, keeping its centre under it. For example, x 300 gives
    // left 235.
    tab.setFrame({{left, frame.origin.y}, frame.size});
}

void BrowserTabsController::browserTabItemTapEnded(BrowserTabItem& tab) {
    if (!isTablet() || tabsArray_.size() < 2) return;
    // Ending the touch withdraws this tab's pending hold request and unlocks scrolling. The tab
    // then settles at its slot's x, fully opaque, over 0.25 s.
    RunLoop::main().cancelPreviousPerformRequests(
        this, "callTapAndHoldActionAfterDelay",
        static_cast<long>(reinterpret_cast<std::uintptr_t>(&tab)));
    tabsContainerScrollerView_->setScrollEnabled(true);
    const long index = indexOf(tab);
    if (index < 0) return;
    View::animateWithDuration(0.25, [&] {
        tab.setAlpha(1.0);
        if (tab.frame().origin.x != slotX(index))
            tab.setFrame({{slotX(index), 0}, {tabBarItemWidth_, BrowserTabItem::kHeight}});
    });
}

bool BrowserTabsController::closeButtonTappedForBrowserTabItem(BrowserTabItem& tab) {
    // The close button of an inactive tab only selects it. The false result tells the caller that
    // nothing was closed.
    if (!tab.active()) {
        browserTabItemSelected(tab);
        return false;
    }
    // While an earlier close is still animating, this close retries every 0.1 s. The weak pointer
    // drops the retry if the tab is gone.
    if (!deleteTabAnimationCompleted_) {
        std::weak_ptr<ui::Responder> weak = tab.shared_from_this();
        RunLoop::main().performAfterDelay(
            this, "closeButtonTappedForBrowserTabItem", 0.1, [this, weak] {
                if (auto item = std::static_pointer_cast<BrowserTabItem>(weak.lock()))
                    closeButtonTappedForBrowserTabItem(*item);
            });
        return true;
    }
    // Closing the last tab has no neighbours to slide. Its 0.2 s lift then finishes the removal.
    // Otherwise the 0.4 s slide finishes it.
    const bool last = !tabsArray_.empty() && tabsArray_.back().get() == &tab;
    selectedTabForDeletion_ = -1;
    deleteTabAnimationCompleted_ = false;
    // Finds the index of the closing tab. Each later tab takes the frame of the tab before it,
    // shifting left one slot. For example, closing index 1 of 4 moves tab 2 into tab 1's frame and
    // tab 3 into tab 2's old frame.
    const auto slide = [&] {
        ui::Rect previous;
        bool after = false;
        for (std::size_t i = 0; i < tabsArray_.size(); ++i) {
            auto& item = *tabsArray_[i];
            const auto frame = item.frame();
            if (&item == &tab) {
                selectedTabForDeletion_ = static_cast<long>(i);
                after = true;
            } else if (after) {
                item.setFrame(previous);
            }
            previous = frame;
        }
    };
    if (last) {
        slide();
    } else {
        View::animateWithDuration(0.4, slide, [this](bool) { tabItemDeleteAnimationCompleted(); });
    }
    const auto frame = tab.frame();
    View::animateWithDuration(
        0.2,
        [&] {
            // Lifts the tab up by its own height, out of the strip.
            tab.setFrame({{frame.origin.x, -frame.height()}, frame.size});
        },
        [this, last](bool) {
            if (last) tabItemDeleteAnimationCompleted();
        });
    return true;
}

void BrowserTabsController::tabItemDeleteAnimationCompleted() {
    // Raising the flag lets queued closes go ahead, even when the closing tab was not found.
    deleteTabAnimationCompleted_ = true;
    if (selectedTabForDeletion_ == -1) return;
    const long k = selectedTabForDeletion_;
    selectedTabForDeletion_ = -1;
    // The delegate is told while k still points at the closing tab in the array.
    if (delegate_) delegate_->browserTabControllerTabClosedAtIndex(*this, k);
    // The delegate call can shrink the array. If it no longer reaches k, the removal stops here.
    if (k >= static_cast<long>(tabsArray_.size())) return;
    auto removed = tabsArray_[k];
    const bool wasActive = removed->active();
    removed->removeFromSuperview();
    tabsArray_.erase(tabsArray_.begin() + k);
    if (activeTabItem_ == removed.get()) activeTabItem_ = nullptr;

    // With one tab left, that tab becomes active and is reported. If the active tab closed among
    // several, the tab now at k takes its place, or the new last tab if k is past the end. For
    // example, closing 3 of 4 picks 2. setActive(true) runs first, so browserTabItemSelected only
    // deactivates the others, and the selection is reported explicitly.
    if (tabsArray_.size() == 1) {
        tabsArray_[0]->setActive(true);
        selectedbrowserTabItemAtIndex(*tabsArray_[0], 0);
    } else if (tabsArray_.size() > 1 && wasActive) {
        const long next = std::min(k, static_cast<long>(tabsArray_.size()) - 1);
        tabsArray_[next]->setActive(true);
        browserTabItemSelected(*tabsArray_[next]);
        selectedbrowserTabItemAtIndex(*tabsArray_[next], next);
    } else if (tabsArray_.size() > 1 && k == 0) {
        // A new first tab takes the first slot's hidden background.
        tabsArray_[0]->setHideBackground(true);
    }

    removed->setDelegate(nullptr);
    // The removed tab is kept in releasing_ for 1 s while its animations finish, and is then
    // dropped.
    releasing_.push_back(removed);
    RunLoop::main().performAfterDelay(this, "releaseBrowserTabItem", 1.0,
                                      [this, removed] { std::erase(releasing_, removed); });

    const double offset = tabsContainerScrollerView_->contentOffset().x;
    setContentWidthForCount();
    const double content = tabsContainerScrollerView_->contentSize().width;
    const double view = tabsContainerScrollerView_->bounds().width();
    // After the content shrinks, the offset is clamped to the new maximum. For example, content
    // 360 in a 400 pt view goes back to 0.
    if (content > view) {
        tabsContainerScrollerView_->setContentOffsetAnimated({std::min(offset, content - view), 0},
                                                             true);
    } else {
        tabsContainerScrollerView_->setContentOffsetAnimated({0, 0}, true);
    }
    // The strip is never left empty: closing the last tab opens a new one.
    if (tabsArray_.empty()) makeNewTabAddTabTotheEnd(std::nullopt, true);
}

}  // namespace corvanella
