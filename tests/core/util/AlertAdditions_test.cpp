/*
 * Checks the builders of login and password alerts. loginAlert builds a login alert whose closures
 * record into an Answers, and each case then inspects the alert on screen or taps one of its
 * buttons. The cases fix how the alert's own button index maps to the index passed to the dismiss
 * closure: cancel takes index 0, so each other button arrives one lower. Closing with -1 reaches
 * neither closure, and the password variant is also checked with no cancel title at all.
 */
#include "core/util/AlertAdditions.h"

#include <gtest/gtest.h>

namespace corvanella {
namespace {

namespace ui = platform::ui;

// Records what the closures saw: the other-button indices in tap order, how many times cancel ran,
// and both field texts joined by a colon.
struct Answers {
    std::vector<long> dismissed;
    int cancelled = 0;
    std::string typed;
};

// The closures capture answers by reference, so the Answers must outlive every tap on the returned
// alert. The dismiss closure reads the fields when the tap happens, so it sees text set after the
// alert was built.
std::shared_ptr<ui::AlertView> loginAlert(Answers& answers) {
    return loginAlertViewWithTitle(
        "Authentication", "site.test asks for a login", "Cancel", {"Log In", "Remember"},
        [&](ui::AlertView& alert, long index) {
            answers.dismissed.push_back(index);
            answers.typed =
                alert.textFieldAtIndex(0)->text() + ":" + alert.textFieldAtIndex(1)->text();
        },
        [&](ui::AlertView&) { ++answers.cancelled; });
}

TEST(AlertAdditions, TheLoginAlertIsShownWithItsTwoFields) {
    Answers answers;
    const auto alert = loginAlert(answers);
    EXPECT_EQ(ui::AlertView::visibleAlert(), alert);
    EXPECT_EQ(alert->alertViewStyle(), ui::AlertViewStyle::LoginAndPasswordInput);
    EXPECT_EQ(alert->textFieldAtIndex(0)->placeholder(), "user name");
    EXPECT_FALSE(alert->textFieldAtIndex(0)->secureTextEntry());
    EXPECT_EQ(alert->textFieldAtIndex(1)->placeholder(), "password");
    EXPECT_TRUE(alert->textFieldAtIndex(1)->secureTextEntry());
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "Cancel");
    // The cancel title takes index 0, which puts the second other button at index 2.
    EXPECT_EQ(alert->buttonTitleAtIndex(2), "Remember");
}

TEST(AlertAdditions, OtherButtonsAreCountedFromZeroAndTheClosureReadsTheFields) {
    Answers answers;
    const auto alert = loginAlert(answers);
    alert->textFieldAtIndex(0)->setText("ann");
    alert->textFieldAtIndex(1)->setText("secret");
    // Tapping button 2, "Remember", gives the closure 2 - 1 = 1, because the cancel button sits
    // before the other buttons.
    ASSERT_TRUE(alert->simulateButtonTap(2));
    EXPECT_EQ(answers.dismissed, std::vector<long>{1});
    EXPECT_EQ(answers.typed, "ann:secret");
    EXPECT_EQ(answers.cancelled, 0);
    EXPECT_FALSE(alert->visible());
}

TEST(AlertAdditions, TheCancelButtonCallsOnlyTheCancelClosure) {
    Answers answers;
    const auto alert = loginAlert(answers);
    ASSERT_TRUE(alert->simulateButtonTap(alert->cancelButtonIndex()));
    EXPECT_EQ(answers.cancelled, 1);
    EXPECT_TRUE(answers.dismissed.empty());
}

TEST(AlertAdditions, ClosingWithoutAChoiceCallsNeither) {
    Answers answers;
    const auto alert = loginAlert(answers);
    // -1 names no button, so the alert closes without running either closure.
    alert->dismissWithClickedButtonIndexAnimated(-1, false);
    EXPECT_EQ(answers.cancelled, 0);
    EXPECT_TRUE(answers.dismissed.empty());
}

TEST(AlertAdditions, ThePasswordAlertHasOneSecureFieldAndMayLackACancelButton) {
    std::vector<long> dismissed;
    const auto alert = passwordAlertViewWithTitle(
        "Password", "report.pdf is protected", std::nullopt, {"Open", "Skip"},
        [&](ui::AlertView&, long index) { dismissed.push_back(index); }, nullptr);
    EXPECT_EQ(alert->alertViewStyle(), ui::AlertViewStyle::SecureTextInput);
    EXPECT_TRUE(alert->textFieldAtIndex(0)->secureTextEntry());
    // The secure-input style has a single field, so index 1 gives null.
    EXPECT_EQ(alert->textFieldAtIndex(1), nullptr);
    // With no cancel title, button 0 is already the first other button and reaches the closure as
    // index 0.
    ASSERT_TRUE(alert->simulateButtonTap(0));
    EXPECT_EQ(dismissed, std::vector<long>{0});
}

}  // namespace
}  // namespace corvanella
