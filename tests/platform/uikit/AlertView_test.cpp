#include "platform/uikit/AlertView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/uikit/ActionSheet.h"
#include "platform/uikit/BarButtonItem.h"

namespace platform::ui {
namespace {

using Log = std::vector<std::string>;

class AlertLog : public AlertViewDelegate, public ActionSheetDelegate {
  public:
    void alertViewClickedButtonAtIndex(AlertView&, long i) override { add("clicked", i); }
    void willPresentAlertView(AlertView&) override { log.push_back("will present"); }
    void alertViewWillDismissWithButtonIndex(AlertView&, long i) override {
        add("will dismiss", i);
    }
    void alertViewDidDismissWithButtonIndex(AlertView&, long i) override { add("did dismiss", i); }
    bool alertViewShouldEnableFirstOtherButton(AlertView& alert) override {
        const auto field = alert.textFieldAtIndex(0);
        return !field || !field->text().empty();
    }
    void actionSheetClickedButtonAtIndex(ActionSheet&, long i) override { add("sheet clicked", i); }
    void actionSheetDidDismissWithButtonIndex(ActionSheet&, long i) override {
        add("sheet did dismiss", i);
    }

    void add(const std::string& what, long index) {
        log.push_back(what + " " + std::to_string(index));
    }
    Log log;
};

TEST(AlertView, AButtonTapClicksThenDismissesAndTheAlertLeavesTheScreen) {
    AlertLog delegate;
    auto alert = std::make_shared<AlertView>("Error", "An error occurred", &delegate, "Cancel",
                                             std::vector<std::string>{"Retry", "Details"});
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(2), "Details");
    EXPECT_FALSE(alert->simulateButtonTap(1)) << "not shown yet";

    long handled = -5;
    alert->setClickedButtonHandler([&](AlertView&, long i) { handled = i; });
    alert->show();
    EXPECT_EQ(AlertView::visibleAlert(), alert);
    EXPECT_TRUE(alert->simulateButtonTap(2));
    EXPECT_EQ(delegate.log, (Log{"will present", "clicked 2", "will dismiss 2", "did dismiss 2"}));
    EXPECT_EQ(handled, 2);
    EXPECT_FALSE(alert->visible());
    EXPECT_TRUE(AlertView::shownAlerts().empty());
}

TEST(AlertView, DismissingFromCodeWithMinusOneClosesWithoutAChoice) {
    AlertLog delegate;
    auto first = std::make_shared<AlertView>("Update", "", &delegate, "Later");
    auto second = std::make_shared<AlertView>("Disk is almost Full", "", nullptr, "Ok");
    long dismissedWith = 0;
    first->setDidDismissHandler([&](AlertView&, long i) { dismissedWith = i; });
    first->show();
    second->show();
    EXPECT_EQ(AlertView::visibleAlert(), second) << "the last one shown is on top";

    first->dismissWithClickedButtonIndexAnimated(-1, false);
    EXPECT_EQ(delegate.log, (Log{"will present", "will dismiss -1", "did dismiss -1"}));
    EXPECT_EQ(dismissedWith, -1);
    EXPECT_EQ(AlertView::shownAlerts(), (std::vector<std::shared_ptr<AlertView>>{second}));
    // Shown alerts are listed for the whole process: the next case starts with none.
    second->dismissWithClickedButtonIndexAnimated(-1, false);
}

TEST(AlertView, ALoginAlertTakesTypingInItsFieldsAndGatesItsFirstOtherButton) {
    AlertLog delegate;
    auto alert = std::make_shared<AlertView>("Sign in", "", &delegate, "Cancel",
                                             std::vector<std::string>{"Log In"});
    alert->setAlertViewStyle(AlertViewStyle::LoginAndPasswordInput);
    ASSERT_TRUE(alert->textFieldAtIndex(1));
    EXPECT_TRUE(alert->textFieldAtIndex(1)->secureTextEntry());
    EXPECT_EQ(alert->textFieldAtIndex(2), nullptr);
    alert->show();
    const auto user = alert->textFieldAtIndex(0);
    EXPECT_TRUE(user->isFirstResponder());
    EXPECT_FALSE(alert->simulateButtonTap(1)) << "the delegate keeps it off while empty";
    EXPECT_TRUE(user->simulateTyping("anna"));
    ASSERT_TRUE(alert->textFieldAtIndex(1)->becomeFirstResponder());
    EXPECT_FALSE(user->isFirstResponder());
    alert->textFieldAtIndex(1)->simulateTyping("pässword");
    EXPECT_TRUE(alert->simulateButtonTap(1));
    EXPECT_EQ(user->text(), "anna");
    EXPECT_EQ(alert->textFieldAtIndex(1)->text(), "pässword");
}

TEST(ActionSheet, ButtonsComeDestructiveFirstAndCancelLast) {
    AlertLog delegate;
    auto sheet = std::make_shared<ActionSheet>("file.zip", &delegate, "Cancel", "Delete",
                                               std::vector<std::string>{"Reveal", "Get Info"});
    EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
    EXPECT_EQ(sheet->firstOtherButtonIndex(), 1);
    EXPECT_EQ(sheet->cancelButtonIndex(), 3);
    EXPECT_EQ(sheet->numberOfButtons(), 4);

    auto clear = BarButtonItem::withTitle("Clear", BarButtonItemStyle::Bordered);
    sheet->showFromBarButtonItemAnimated(clear, true);
    ASSERT_TRUE(sheet->origin());
    EXPECT_EQ(sheet->origin()->kind, ActionSheet::Origin::Kind::BarButtonItem);
    EXPECT_EQ(sheet->origin()->barButtonItem.lock(), clear);
    EXPECT_EQ(ActionSheet::visibleSheet(), sheet);

    EXPECT_TRUE(sheet->simulateButtonTap(sheet->cancelButtonIndex()));
    EXPECT_EQ(delegate.log, (Log{"sheet clicked 3", "sheet did dismiss 3"}));
    EXPECT_EQ(ActionSheet::visibleSheet(), nullptr);
    EXPECT_FALSE(sheet->simulateButtonTap(0)) << "gone";
}

}  // namespace
}  // namespace platform::ui
