/*
 * Checks View's geometry, autoresizing, subview ordering and ownership, coordinate conversion
 * through a scroll view, hit testing, deferred layout, animation and transition timing, and
 * first-responder resignation when views leave the tree. makeView builds a tagged view and tags
 * reads a view's subviews back as their tags, so each order check is a plain vector comparison.
 * Tests that depend on the run loop create a VirtualTime first, so time moves only when runFor is
 * called and completion times can be compared exactly.
 */
#include "platform/uikit/View.h"

#include <gtest/gtest.h>

#include <functional>
#include <numbers>
#include <vector>

#include "platform/uikit/ScrollView.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"
#include "tests/support/VirtualTime.h"

namespace platform::ui {
namespace {

using corvanella::test::VirtualTime;

// The tag is the only identity the ordering checks use, so views whose tag is left at 0 are never
// told apart by tags().
std::shared_ptr<View> makeView(Rect frame, long tag = 0) {
    auto view = std::make_shared<View>(frame);
    view->setTag(tag);
    return view;
}

// Tags come out in subviews() order, from back to front: addSubview puts a view last, and the
// tests call that the front.
std::vector<long> tags(const View& view) {
    std::vector<long> result;
    for (const auto& s : view.subviews()) result.push_back(s->tag());
    return result;
}

// Worked numbers: frame origin (10, 20) and size 100 × 40 give center (60, 40). A quarter turn
// about that center gives a 40 × 100 frame at (60 − 20, 40 − 50) = (40, −10). Setting a frame on
// the turned view then only moves the center to (5, 5).
TEST(View, FrameFollowsCenterBoundsAndATransformAroundTheCenter) {
    auto view = makeView({{10, 20}, {100, 40}});
    EXPECT_EQ(view->center(), (Point{60, 40}));
    EXPECT_EQ(view->bounds(), (Rect{{0, 0}, {100, 40}}));
    view->setTransform(AffineTransform::makeRotation(std::numbers::pi / 2));
    EXPECT_EQ(view->frame(), (Rect{{40, -10}, {40, 100}}));
    EXPECT_EQ(view->bounds().size, (Size{100, 40})) << "bounds do not turn";
    view->setFrame({{0, 0}, {10, 10}});
    EXPECT_EQ(view->center(), (Point{5, 5}));
    EXPECT_EQ(view->bounds().size, (Size{100, 40})) << "a turned view only moves";
}

TEST(View, AutoresizingSharesTheChangeAmongTheFlexibleParts) {
    struct Case {
        AutoresizingMask mask;
        Rect after;  // when the parent grows from 100 × 50 to 200 × 80
    };
    // The parent grows by 100 in width and 30 in height. FlexibleWidth gives 20 + 100 = 120.
    // FlexibleLeftMargin gives x = 10 + 100 = 110. In the last case the right margin is 100 − 10 −
    // 20 = 70, so the left margin takes 10/80 of 100, which is 12.5, and x becomes 22.5.
    const Case cases[] = {
        {kViewAutoresizingNone, {{10, 10}, {20, 20}}},
        {kViewAutoresizingFlexibleWidth, {{10, 10}, {120, 20}}},
        {kViewAutoresizingFlexibleLeftMargin, {{110, 10}, {20, 20}}},
        // Top margin 10 and height 20 take the 30 points in that ratio.
        {kViewAutoresizingFlexibleTopMargin | kViewAutoresizingFlexibleHeight,
         {{10, 20}, {20, 40}}},
        // Margins 10 and 70: they take the 100 points in that ratio.
        {kViewAutoresizingFlexibleLeftMargin | kViewAutoresizingFlexibleRightMargin,
         {{22.5, 10}, {20, 20}}},
    };
    // Each case builds a fresh parent and child, so one mask never sees another case's frame. The
    // mask is set before addSubview, and only the parent's setFrame drives the resize.
    for (const auto& c : cases) {
        auto parent = makeView({{0, 0}, {100, 50}});
        auto child = makeView({{10, 10}, {20, 20}});
        child->setAutoresizingMask(c.mask);
        parent->addSubview(child);
        parent->setFrame({{0, 0}, {200, 80}});
        EXPECT_EQ(child->frame(), c.after) << "mask " << c.mask;
    }
}

TEST(View, SubviewOrderAndOwnership) {
    auto parent = makeView({}, 0);
    auto a = makeView({}, 1), b = makeView({}, 2), c = makeView({}, 3);
    parent->addSubview(a);
    parent->addSubview(b);
    parent->insertSubviewAtIndex(c, 0);
    EXPECT_EQ(tags(*parent), (std::vector<long>{3, 1, 2}));
    parent->addSubview(c);  // already there: to the front
    EXPECT_EQ(tags(*parent), (std::vector<long>{1, 2, 3}));
    // Trace from [1, 2, 3]: sending b to the back gives [2, 1, 3], bringing a to the front gives
    // [2, 3, 1], and inserting a below b then gives [1, 2, 3].
    parent->sendSubviewToBack(b.get());
    parent->bringSubviewToFront(a.get());
    EXPECT_EQ(tags(*parent), (std::vector<long>{2, 3, 1}));
    parent->insertSubviewBelowSubview(a, b.get());
    EXPECT_EQ(tags(*parent), (std::vector<long>{1, 2, 3}));

    b->addSubview(parent);  // an ancestor cannot become a subview
    EXPECT_TRUE(b->subviews().empty());

    // A view has one superview: adding b to `other` takes it out of `parent`, and the order of the
    // remaining subviews is kept.
    auto other = makeView({}, 9);
    other->addSubview(b);
    EXPECT_EQ(tags(*parent), (std::vector<long>{1, 3}));
    EXPECT_EQ(b->superview(), other);
    EXPECT_EQ(parent->viewWithTag(3), c);
    EXPECT_EQ(parent->viewWithTag(2), nullptr);

    // `parent` is held only by this local pointer, since a subview's superview link does not own
    // it. After reset the parent is destroyed and `a` reads a null superview.
    std::weak_ptr<View> weakParent = parent;
    parent.reset();
    EXPECT_TRUE(weakParent.expired()) << "subviews do not keep their superview";
    EXPECT_EQ(a->superview(), nullptr);
}

// Worked numbers: row y 0 lies at y 300 in the scroll view's content. With content offset 250 that
// is 50 inside the scroll view, which sits at y 100, so it is y 150 in root. The reverse
// conversion undoes the same steps. Root sits at the origin, so converting to nullptr gives the
// same 150.
TEST(View, ConvertsRectanglesThroughOffsetsAndScrolledBounds) {
    auto root = makeView({{0, 0}, {320, 480}});
    auto scroll = std::make_shared<ScrollView>(Rect{{0, 100}, {320, 200}});
    auto row = makeView({{0, 300}, {320, 44}});
    root->addSubview(scroll);
    scroll->addSubview(row);
    scroll->setContentOffset({0, 250});
    EXPECT_EQ(row->convertRectToView({{10, 0}, {20, 44}}, root.get()), (Rect{{10, 150}, {20, 44}}));
    EXPECT_EQ(root->convertRectToView({{10, 150}, {20, 44}}, row.get()), (Rect{{10, 0}, {20, 44}}));
    EXPECT_EQ(row->convertPointToView({0, 0}, nullptr), (Point{0, 150}));
}

// The point (30, 30) lies in both `back` (0–50) and `front` (25–75), and the later-added `front`
// wins. A hidden view is skipped, a view with interaction disabled falls back to its parent, and a
// point outside root gives null.
TEST(View, HitTestingFindsTheFrontmostTouchableView) {
    auto root = makeView({{0, 0}, {100, 100}}, 1);
    auto back = makeView({{0, 0}, {50, 50}}, 2);
    auto front = makeView({{25, 25}, {50, 50}}, 3);
    root->addSubview(back);
    root->addSubview(front);
    EXPECT_EQ(root->hitTestWithEvent({30, 30})->tag(), 3);
    front->setHidden(true);
    EXPECT_EQ(root->hitTestWithEvent({30, 30})->tag(), 2);
    back->setUserInteractionEnabled(false);
    EXPECT_EQ(root->hitTestWithEvent({30, 30})->tag(), 1);
    EXPECT_EQ(root->hitTestWithEvent({150, 30}), nullptr);
}

// Counts viewDidLayoutSubviews calls, so the test can see how many layout passes reached the
// controller.
class LayoutCounting : public ViewController {
  public:
    void viewDidLayoutSubviews() override { ++layouts; }
    int layouts = 0;
};

// setNeedsLayout and the following setFrame are merged into one pass that runs only when the run
// loop turns.
TEST(View, ALayoutPassRunsOnceOnTheRunLoopAndTellsTheController) {
    VirtualTime time;
    auto controller = std::make_shared<LayoutCounting>();
    auto view = controller->view();
    view->setNeedsLayout();
    view->setFrame({{0, 0}, {10, 10}});
    EXPECT_EQ(controller->layouts, 0);
    time.runFor(0);
    EXPECT_EQ(controller->layouts, 1);
    view->setNeedsLayout();
    // layoutIfNeeded lays out at once and clears the pending request, so the later turn adds no
    // third pass.
    view->layoutIfNeeded();
    time.runFor(0);
    EXPECT_EQ(controller->layouts, 2);
}

// Final values are set when the block is called. Completions come later: the zero-duration one at
// 0, the 0.3 s one at 0.3, and the delayed one at 0.5 + 0.25 = 0.75. Only the first falls inside
// runFor(0.29).
TEST(View, AnimationsSetFinalValuesAtOnceAndCompleteAfterDurationAndDelay) {
    VirtualTime time;
    auto view = makeView({{0, 0}, {10, 10}});
    std::vector<double> completed;
    View::animateWithDuration(
        0.3, [&] { view->setAlpha(0); },
        [&](bool finished) {
            EXPECT_TRUE(finished);
            completed.push_back(time.now());
        });
    View::animateWithDuration(
        0.25, 0.5, kViewAnimationOptionBeginFromCurrentState,
        [&] {
            view->setCenter({50, 50});
        },
        [&](bool) { completed.push_back(time.now()); });
    View::animateWithDuration(
        0, [] {}, [&](bool) { completed.push_back(time.now()); });
    EXPECT_EQ(view->alpha(), 0);
    EXPECT_EQ(view->center(), (Point{50, 50}));
    EXPECT_TRUE(completed.empty()) << "never inside the call";
    time.runFor(0.29);
    EXPECT_EQ(completed, (std::vector<double>{0}));
    time.runFor(1);
    EXPECT_EQ(completed, (std::vector<double>{0, 0.3, 0.75}));
}

// The subview is added as soon as the transition starts. runningTransition reports only the
// transition kind and drops the curve option.
TEST(View, ATransitionChangesTheContentAtOnceAndRunsUntilItsCompletion) {
    VirtualTime time;
    auto container = makeView({{0, 0}, {10, 10}});
    auto page = makeView({{0, 0}, {10, 10}}, 7);
    int completed = 0;
    View::transitionWithView(
        container, 1.0,
        kViewAnimationOptionTransitionFlipFromRight | kViewAnimationOptionCurveEaseOut,
        [&] { container->addSubview(page); }, [&](bool) { ++completed; });
    EXPECT_EQ(tags(*container), (std::vector<long>{7}));
    EXPECT_EQ(container->runningTransition(), kViewAnimationOptionTransitionFlipFromRight);
    time.runFor(0.5);
    // A newer transition replaces the running one; the older one's end leaves it running.
    View::transitionWithView(container, 1.0, kViewAnimationOptionTransitionFlipFromLeft,
                             [&] { page->removeFromSuperview(); });
    EXPECT_TRUE(container->subviews().empty());
    // At t = 1.0 the first transition's completion runs (completed becomes 1), but the replacing
    // FlipFromLeft, started at 0.5, keeps running until 1.5.
    time.runFor(0.5);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(container->runningTransition(), kViewAnimationOptionTransitionFlipFromLeft);
    time.runFor(0.5);
    EXPECT_EQ(container->runningTransition(), kViewAnimationOptionTransitionNone);
}

// The field is two levels below the window. Removing its ancestor, not the field itself, must
// still clear the window's first responder.
TEST(View, RemovingAViewResignsTheFirstResponderInside) {
    class Focusable : public View {
      public:
        bool canBecomeFirstResponder() const override { return true; }
    };
    auto window = std::make_shared<Window>();
    auto container = makeView({{0, 0}, {100, 100}});
    auto field = std::make_shared<Focusable>();
    window->addSubview(container);
    container->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    container->removeFromSuperview();
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(window->firstResponder(), nullptr);
}

// The focused field's delegate moves the view that holds it while that view is being moved
// (a bar that puts itself back where it belongs when its editing ends).
TEST(View, AViewMovedAgainWhileItsFocusedFieldResignsEndsInOnePlace) {
    // A field whose resign callback moves its holder again while that holder is already being
    // moved, so removal is re-entered.
    class FieldThatMovesItsHolder : public View {
      public:
        bool canBecomeFirstResponder() const override { return true; }
        bool resignFirstResponder() override {
            // The callback runs only after the base resign has succeeded, so a refused resign
            // leaves the holder where it is.
            if (!View::resignFirstResponder()) return false;
            if (onResign) onResign();
            return true;
        }
        std::function<void()> onResign;
    };
    struct Case {
        const char* name;
        bool outerRemovesOnly;  // else the outer step moves the holder to `target`
    };
    for (const Case& c : {Case{"removed", true}, Case{"moved", false}}) {
        SCOPED_TRACE(c.name);
        auto window = std::make_shared<Window>();
        auto first = makeView({{0, 0}, {100, 100}}, 1);
        auto elsewhere = makeView({{0, 0}, {100, 100}}, 2);
        auto target = makeView({{0, 0}, {100, 100}}, 3);
        auto holder = makeView({{0, 0}, {50, 50}}, 9);
        auto field = std::make_shared<FieldThatMovesItsHolder>();
        for (const auto& v : {first, elsewhere, target}) window->addSubview(v);
        first->addSubview(makeView({}, 7));
        first->addSubview(holder);
        first->addSubview(makeView({}, 8));
        holder->addSubview(field);
        // This inner move runs from inside the outer removeFromSuperview or addSubview, through
        // the resign that the move triggers.
        field->onResign = [&] { elsewhere->addSubview(holder); };
        ASSERT_TRUE(field->becomeFirstResponder());

        if (c.outerRemovesOnly)
            holder->removeFromSuperview();
        else
            target->addSubview(holder);

        EXPECT_FALSE(field->isFirstResponder());
        // Siblings 7 and 8 both remain and keep their order, so only the holder left `first`.
        EXPECT_EQ(tags(*first), (std::vector<long>{7, 8}));
        // The inner move to `elsewhere` does not last: the outer step decides where the holder
        // ends.
        EXPECT_EQ(tags(*elsewhere), std::vector<long>{});
        EXPECT_EQ(tags(*target), c.outerRemovesOnly ? std::vector<long>{} : std::vector<long>{9});
        EXPECT_EQ(holder->superview(), c.outerRemovesOnly ? nullptr : target);
    }
}

}  // namespace
}  // namespace platform::ui
