/*
 * Checks that a popover controller presents its content controller in a bubble added last to the
 * window, keeps track of visible popovers, and closes on a tap outside unless the tap lands in a
 * passthrough view or the delegate refuses. The placement cases trace where the bubble lands
 * beside its anchor for the chosen arrow while staying inside the window.
 */
#include "platform/uikit/PopoverController.h"

#include <gtest/gtest.h>

#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/View.h"
#include "platform/uikit/Window.h"
#include "tests/platform/uikit/RecordingController.h"

namespace platform::ui {
namespace {

// Its allow flag decides whether a tap outside may dismiss, and it counts the dismissals it is
// told of.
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
    // Of the permitted down and left, down is the arrow chosen.
    EXPECT_EQ(popover->popoverArrowDirection(), kPopoverArrowDirectionDown);
    EXPECT_EQ(popover->popoverContentSize(), (Size{320, 500}));
    EXPECT_EQ(PopoverController::visiblePopovers().size(), 1u);
    EXPECT_EQ(log, (Log{"downloads load", "downloads will appear", "downloads did appear"}));

    // field lies inside bar, a passthrough view, so this tap keeps the popover; with allow false
    // the delegate then refuses the next one.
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

TEST(PopoverController, ItLiesOverTheWindowBesideItsAnchorAndInsideTheWindow) {
    Log log;
    auto window = std::make_shared<Window>(Rect{{0, 0}, {768, 1024}});
    window->makeKeyAndVisible();
    auto screen = std::make_shared<View>(Rect{{0, 20}, {768, 1004}});
    window->addSubview(screen);
    // The anchor is in screen, which starts 20 points down, so {{100, 30}, {40, 30}} spans y 50 to
    // 80 in the window and the bubble hangs from 80; centred on x 120 it would start at -40 and is
    // pushed to 0. At x 700 it would start at 560 and is held at 768 - 320 = 448. Pointing down at
    // y 920, the 500-tall bubble starts at 420 and x 320 - 160 = 160. Right of an anchor ending at
    // x 50, it starts at 50 and, centred on y 435, at 185.
    const struct {
        Rect anchor;
        PopoverArrowDirection arrow;
        Rect bubble;  // in the window
    } cases[] = {
        {{{100, 30}, {40, 30}}, kPopoverArrowDirectionUp, {{0, 80}, {320, 500}}},
        {{{700, 30}, {40, 30}}, kPopoverArrowDirectionUp, {{448, 80}, {320, 500}}},
        {{{300, 900}, {40, 30}}, kPopoverArrowDirectionDown, {{160, 420}, {320, 500}}},
        {{{10, 400}, {40, 30}}, kPopoverArrowDirectionLeft, {{50, 185}, {320, 500}}},
    };
    for (const auto& c : cases) {
        auto content = std::make_shared<RecordingController>("list", log);
        content->setPreferredContentSize({320, 500});
        auto popover = std::make_shared<PopoverController>(content);
        popover->presentPopoverFromRectInViewPermittedArrowDirectionsAnimated(c.anchor, screen,
                                                                              c.arrow, false);
        const auto bubble = popover->popoverView();
        ASSERT_TRUE(bubble);
        EXPECT_EQ(bubble->superview(), window) << "over everything else";
        EXPECT_EQ(window->subviews().back(), bubble);
        EXPECT_EQ(bubble->frame(), c.bubble) << c.anchor.origin.x << "," << c.anchor.origin.y;
        EXPECT_EQ(content->view()->superview(), bubble);
        EXPECT_EQ(content->view()->frame(), (Rect{{0, 0}, {320, 500}}));
        // Dismissing takes the bubble out of the window and the content view out of the bubble.
        popover->dismissPopoverAnimated(false);
        EXPECT_FALSE(popover->popoverView());
        EXPECT_FALSE(bubble->superview());
        EXPECT_FALSE(content->view()->superview());
    }

    // A bar button without a view of its own: from the bars along the window's bottom edge.
    auto content = std::make_shared<RecordingController>("picker", log);
    auto popover = std::make_shared<PopoverController>(content);
    popover->presentPopoverFromBarButtonItemPermittedArrowDirectionsAnimated(
        BarButtonItem::withSystemItem(BarButtonSystemItem::Add), kPopoverArrowDirectionDown, true);
    ASSERT_TRUE(popover->popoverView());
    EXPECT_EQ(popover->popoverView()->superview(), window);
    // The bubble's bottom stops 44 points above the window's 1024-point bottom edge, at 980.
    EXPECT_EQ(popover->popoverView()->frame().maxY(), 1024 - 44);
    popover->dismissPopoverAnimated(true);
}

}  // namespace
}  // namespace platform::ui
