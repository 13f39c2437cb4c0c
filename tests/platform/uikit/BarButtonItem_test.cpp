/*
 * Checks that a bar button item runs its action on a simulated tap only when it is enabled, has an
 * action and is not a space. It also checks that an image-only item keeps its image name, has an
 * empty title and carries an accessibility label for screen readers.
 */
#include "platform/uikit/BarButtonItem.h"

#include <gtest/gtest.h>

namespace platform::ui {
namespace {

TEST(BarButtonItem, ATapRunsTheActionOnlyOnAnEnabledButton) {
    int taps = 0;
    auto add =
        BarButtonItem::withSystemItem(BarButtonSystemItem::Add, [&](BarButtonItem&) { ++taps; });
    EXPECT_EQ(BarButtonItem::nameOfSystemItem(*add->systemItem()), "Add");
    // The first tap runs the action and counts one. The tap after disabling returns false without
    // counting, so taps ends at 1.
    EXPECT_TRUE(add->simulateTap());
    add->setEnabled(false);
    EXPECT_FALSE(add->simulateTap());
    EXPECT_EQ(taps, 1);

    auto space = BarButtonItem::withSystemItem(BarButtonSystemItem::FlexibleSpace,
                                               [&](BarButtonItem&) { ++taps; });
    EXPECT_TRUE(space->isSpace());
    // A flexible space refuses the tap even though it was given an action.
    EXPECT_FALSE(space->simulateTap());
    EXPECT_FALSE(BarButtonItem::withTitle("Clear", BarButtonItemStyle::Bordered)->simulateTap())
        << "no action";
}

TEST(BarButtonItem, AnImageOnlyButtonNamesItselfForTheScreenReader) {
    auto refresh = BarButtonItem::withImageName("refresh.png", BarButtonItemStyle::Plain);
    refresh->setAccessibilityLabel("Refresh");
    EXPECT_EQ(refresh->imageName(), "refresh.png");
    EXPECT_TRUE(refresh->title().empty());
    EXPECT_EQ(refresh->accessibilityLabel(), "Refresh");
    EXPECT_EQ(BarButtonItem::nameOfSystemItem(BarButtonSystemItem::Redo), "Redo");
}

}  // namespace
}  // namespace platform::ui
