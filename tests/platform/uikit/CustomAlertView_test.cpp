/*
 * Shows a custom alert that places a content view above a row of equal-width buttons in a window
 * of its own. The tests check the layout, the static list of shown dialogs, and how button taps
 * and the handler close the dialog. A shown dialog stays alive with no outside reference until it
 * is closed.
 */
#include "platform/uikit/CustomAlertView.h"

#include <gtest/gtest.h>

namespace platform::ui {
namespace {

std::shared_ptr<CustomAlertView> dialogWithContent(std::vector<std::string> titles) {
    auto dialog = std::make_shared<CustomAlertView>();
    dialog->setContentView(std::make_shared<View>(Rect{{0, 0}, {290, 160}}));
    dialog->setButtonTitles(std::move(titles));
    return dialog;
}

TEST(CustomAlertView, ShowingPutsTheContentAboveARowOfButtonsInAWindowOfItsOwn) {
    const auto dialog = dialogWithContent({"Cancel", "Retry"});
    // Buttons are built only when the dialog is shown.
    EXPECT_TRUE(dialog->buttons().empty());
    dialog->show();
    ASSERT_TRUE(dialog->visible());
    ASSERT_TRUE(dialog->window());
    EXPECT_EQ(dialog->center(), dialog->window()->bounds().center());
    EXPECT_EQ(dialog->bounds().size, (Size{290, 160 + CustomAlertView::kButtonHeight}));
    EXPECT_EQ(dialog->contentView()->superview(), dialog);
    ASSERT_EQ(dialog->buttons().size(), 2u);
    EXPECT_EQ(dialog->buttons()[1]->currentTitle(), "Retry");
    // The 290-point width is split between two buttons of 145 each, placed below the 160-point
    // content.
    EXPECT_EQ(dialog->buttons()[1]->frame(), (Rect{{145, 160}, {145, 50}}));
    EXPECT_EQ(CustomAlertView::shownDialogs(), std::vector{dialog});
    dialog->close();
    EXPECT_TRUE(CustomAlertView::shownDialogs().empty());
}

TEST(CustomAlertView, ATapCallsTheHandlerWhichDecidesWhetherTheDialogCloses) {
    std::vector<long> taps;
    std::weak_ptr<CustomAlertView> weak;
    {
        const auto dialog = dialogWithContent({"Cancel", "Retry"});
        dialog->setOnButtonTouchUpInside([&](CustomAlertView& tapped, long index) {
            taps.push_back(index);
            if (index == 0) tapped.close();
        });
        dialog->show();
        weak = dialog;
    }
    const auto dialog = weak.lock();
    ASSERT_TRUE(dialog) << "a shown dialog keeps itself alive";
    // Index 1 leaves the dialog open because the handler closes it only on index 0.
    EXPECT_TRUE(dialog->simulateButtonTap(1));
    EXPECT_TRUE(dialog->visible());
    EXPECT_TRUE(dialog->simulateButtonTap(0));
    EXPECT_EQ(taps, (std::vector<long>{1, 0}));
    EXPECT_FALSE(dialog->visible());
    EXPECT_TRUE(CustomAlertView::shownDialogs().empty());
    // Once the dialog is closed, taps are refused.
    EXPECT_FALSE(dialog->simulateButtonTap(0));
}

TEST(CustomAlertView, WithoutAHandlerATapCloses) {
    const auto dialog = dialogWithContent({"Ok"});
    dialog->show();
    EXPECT_TRUE(dialog->simulateButtonTap(0));
    EXPECT_FALSE(dialog->visible());
    EXPECT_FALSE(dialog->simulateButtonTap(3));
}

}  // namespace
}  // namespace platform::ui
