// A page's script dialogs on an engine the test plays: a dialog that follows the last one
// closely offers to block the page's further dialogs, so that a page opening them in a loop
// cannot hold the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/uikit/AlertView.h"
#include "platform/webkit/ScriptedEngine.h"
#include "platform/webkit/WebView.h"
#include "tests/support/ShownOnScreen.h"
#include "tests/support/VirtualTime.h"

namespace platform::web {
namespace {

using Kind = JavaScriptDialog::Kind;

class WebViewDialogs : public ::testing::Test {
  protected:
    WebViewDialogs() { view->loadRequest(fnd::URLRequest("http://loop.test/")); }
    ~WebViewDialogs() override { corvanella::test::closeShownOverlays(); }

    // The page opens a dialog; its answer lands in `answers`.
    void open(Kind kind) {
        engine->lastPage()->client().pageJavaScriptDialog(
            {kind, "Again!", "", std::nullopt},
            [this](bool accept, std::string) { answers.push_back(accept); });
    }
    // The buttons of the dialog on screen; none when none shows.
    static std::vector<std::string> shownButtons() {
        std::vector<std::string> titles;
        if (const auto alert = ui::AlertView::visibleAlert())
            for (long i = 0; i < alert->numberOfButtons(); ++i)
                titles.push_back(alert->buttonTitleAtIndex(i));
        return titles;
    }
    void tap(const std::string& title) {
        const auto alert = ui::AlertView::visibleAlert();
        ASSERT_TRUE(alert) << title;
        const long index = alert->indexOfButtonWithTitle(title);
        ASSERT_GE(index, 0) << title;
        ASSERT_TRUE(alert->simulateButtonTap(index)) << title;
        time.runFor(0.5);
    }

    corvanella::test::VirtualTime time;
    std::shared_ptr<ScriptedEngine> engine = ScriptedEngine::install();
    std::shared_ptr<WebView> view = WebView::make({{0, 0}, {320, 480}});
    std::vector<bool> answers;
};

TEST_F(WebViewDialogs, ADialogOnTheHeelsOfTheLastOneOffersToBlockTheRest) {
    const std::string block = WebView::kBlockDialogsButtonTitle;
    open(Kind::Alert);
    EXPECT_EQ(shownButtons(), std::vector<std::string>{"OK"});
    tap("OK");
    // Long after the last one: an ordinary dialog.
    time.runFor(WebView::kQuickDialogSeconds + 1);
    open(Kind::Alert);
    EXPECT_EQ(shownButtons(), std::vector<std::string>{"OK"});
    tap("OK");
    // At once after the last one: the way out.
    open(Kind::Alert);
    EXPECT_EQ(shownButtons(), (std::vector<std::string>{"OK", block}));
    tap(block);
    EXPECT_EQ(answers, (std::vector<bool>{true, true, true}));

    // Blocked: answered unseen, a question as cancelled.
    open(Kind::Alert);
    open(Kind::Confirm);
    open(Kind::Prompt);
    EXPECT_FALSE(ui::AlertView::visibleAlert());
    EXPECT_EQ(answers, (std::vector<bool>{true, true, true, true, false, false}));

    // Another page loaded by the program shows its dialogs again; a question blocked in a
    // hurry is cancelled.
    answers.clear();
    view->loadRequest(fnd::URLRequest("http://other.test/"));
    open(Kind::Confirm);
    EXPECT_EQ(shownButtons(), (std::vector<std::string>{"Cancel", "OK"}));
    tap("OK");
    open(Kind::Confirm);
    EXPECT_EQ(shownButtons(), (std::vector<std::string>{"Cancel", "OK", block}));
    tap(block);
    EXPECT_EQ(answers, (std::vector<bool>{true, false}));
    open(Kind::Confirm);
    EXPECT_FALSE(ui::AlertView::visibleAlert());
}

TEST_F(WebViewDialogs, ADialogIsTimedFromWhenThePageOpenedIt) {
    open(Kind::Alert);
    tap("OK");
    const double closedAt = time.now();
    // The page opened its next dialog at once, but the program heard of it long after (busy
    // with a question of its own meanwhile).
    time.runFor(WebView::kQuickDialogSeconds + 5);
    JavaScriptDialog dialog{Kind::Alert, "Again!", "", closedAt};
    engine->lastPage()->client().pageJavaScriptDialog(
        dialog, [this](bool accept, std::string) { answers.push_back(accept); });
    EXPECT_EQ(shownButtons(), (std::vector<std::string>{"OK", WebView::kBlockDialogsButtonTitle}));
}

}  // namespace
}  // namespace platform::web
