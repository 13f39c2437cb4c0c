#include "platform/uikit/PopoverController.h"

#include <gtest/gtest.h>

#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/View.h"
#include "tests/platform/uikit/RecordingController.h"

namespace platform::ui {
namespace {

class Dismissals : public PopoverControllerDelegate {
  public:
    bool popoverControllerShouldDismissPopover(PopoverController&) override { return allow; }
    void popoverControllerDidDismissPopover(PopoverController&) override { ++dismissed; }
    bool allow = true;
    int dismissed = 0;
};

TEST(PopoverController, ATapOutsideClosesItUnlessPassedThroughOrRefused) {
    Log log;
    auto content = std::make_shared<RecordingController>("downloads", log);
    content->setPreferredContentSize({320, 500});
    auto popover = std::make_shared<PopoverController>(content);
    Dismissals delegate;
    popover->setDelegate(&delegate);
    auto bar = std::make_shared<View>(Rect{{0, 0}, {768, 44}});
    auto field = std::make_shared<View>(Rect{{0, 0}, {300, 30}});
    bar->addSubview(field);
    popover->setPassthroughViews({bar});
    auto button = BarButtonItem::withSystemItem(BarButtonSystemItem::Bookmarks);

    popover->presentPopoverFromBarButtonItemPermittedArrowDirectionsAnimated(
        button, kPopoverArrowDirectionDown | kPopoverArrowDirectionLeft, true);
    EXPECT_TRUE(popover->popoverVisible());
    EXPECT_EQ(popover->popoverArrowDirection(), kPopoverArrowDirectionDown);
    EXPECT_EQ(popover->popoverContentSize(), (Size{320, 500}));
    EXPECT_EQ(PopoverController::visiblePopovers().size(), 1u);
    EXPECT_EQ(log, (Log{"downloads load", "downloads will appear", "downloads did appear"}));

    EXPECT_FALSE(popover->simulateTapOutside(field.get())) << "inside a passthrough view";
    delegate.allow = false;
    EXPECT_FALSE(popover->simulateTapOutside());
    delegate.allow = true;
    EXPECT_TRUE(popover->simulateTapOutside());
    EXPECT_EQ(delegate.dismissed, 1);
    EXPECT_TRUE(PopoverController::visiblePopovers().empty());
    EXPECT_EQ(content->appearanceState(), AppearanceState::Disappeared);

    popover->presentPopoverFromRectInViewPermittedArrowDirectionsAnimated(
        {{10, 10}, {20, 20}}, bar, kPopoverArrowDirectionAny, false);
    popover->dismissPopoverAnimated(false);
    EXPECT_EQ(delegate.dismissed, 1) << "closing from code tells the delegate nothing";
}

}  // namespace
}  // namespace platform::ui
