/*
 * Tests the passcode screen in its three modes by typing into its hidden text field and moving a
 * fake clock that fires the screen's delayed steps. The fixture puts the screen inside a
 * navigation controller and window and registers a recording delegate. It also has helpers that
 * count filled digit cells and read the warning label. Later tests cover the recovery-address row,
 * which opens a separate screen and keeps the address in the credential store. The last tests
 * cover the forgotten-passcode flow, which posts the stored address and passcode to a routed web
 * service and shows the reply in an alert.
 */
#include "core/passcode/PassCodeViewController.h"

#include <gtest/gtest.h>

#include "core/names/SettingsKeys.h"
#include "core/settings/OPTNSettingsStore.h"
#include "core/updates/MakerWebService.h"
#include "core/util/UtilitiesManager.h"
#include "platform/foundation/CredentialStore.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/Window.h"
#include "tests/core/updates/UpdateServiceFixture.h"

namespace corvanella::test {
namespace {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

// Keeps every passcode the screen reports and counts cancellations, so tests can check both what
// was reported and how often.
class RecordingPasscodeDelegate : public PassCodeViewControllerDelegate {
  public:
    void passCodeViewControllerDissmissedWithPasscode(PassCodeViewController&,
                                                      const std::string& code) override {
        codes.push_back(code);
    }
    void passCodeViewControllerCancelled(PassCodeViewController&) override { ++cancelled; }
    std::vector<std::string> codes;
    int cancelled = 0;
};

class PassCodeTest : public MakerServiceFixture {
  protected:
    // Mode, compare string and delegate are all set before the window makes the screen visible.
    // runFor(0) then lets work queued with no delay during appearance run before the test inspects
    // the screen. The default compare string "1234" is the code that enter and turn-off modes
    // accept.
    void show(int mode, const std::string& compare = "1234") {
        screen->setMode(mode);
        screen->setPassCodeForCompareString(compare);
        screen->setDelegate(&delegate);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        time.runFor(0);
    }
    ui::TextField& field() { return *screen->inputTextField(); }
    // How many digit cells show a digit.
    std::size_t filledCells() const {
        std::size_t filled = 0;
        // Only the four cells with indexes 0 to 3 are checked. A cell counts only when its image
        // is named pin_cell_full.png, so a missing image counts as empty.
        for (std::size_t i = 0; i < 4; ++i) {
            const auto& image = screen->passCodeCellImageView(i)->image();
            if (image && image->name() == "pin_cell_full.png") ++filled;
        }
        return filled;
    }
    // A hidden label reads as "", so tests can compare the warning with one expectation instead of
    // also checking visibility.
    std::string warning() const {
        return screen->warningLabel()->hidden() ? "" : screen->warningLabel()->text();
    }

    // Each test gets fresh objects. The navigation controller holds the screen it was built with,
    // so replacing the screen also means rebuilding the navigation controller and window, as the
    // first test does.
    std::shared_ptr<PassCodeViewController> screen = std::make_shared<PassCodeViewController>();
    std::shared_ptr<ui::NavigationController> navigation =
        std::make_shared<ui::NavigationController>(screen);
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
    RecordingPasscodeDelegate delegate;
};

TEST_F(PassCodeTest, EachModeShowsItsTitleMessageAndButtons) {
    struct Case {
        int mode;
        const char* title;
        const char* message;
        bool cancel;
        bool recoveryTable;
    };
    // Mode 0 (set) shows a cancel button and the recovery table, mode 1 (enter) shows neither, and
    // mode 2 (turn off) shows cancel without the table. All three start with the field focused and
    // no cells filled.
    for (const Case c : {Case{0, "Set passcode", "Enter a passcode", true, true},
                         Case{1, "Enter passcode", "Enter your passcode", false, false},
                         Case{2, "Turn Off passcode", "Enter your passcode", true, false}}) {
        // Every case gets a new screen, navigation controller and window, so no state from the
        // previous mode carries over.
        screen = std::make_shared<PassCodeViewController>();
        navigation = std::make_shared<ui::NavigationController>(screen);
        window = std::make_shared<ui::Window>();
        show(c.mode);
        EXPECT_EQ(screen->title(), c.title);
        EXPECT_EQ(screen->messageLabel()->text(), c.message);
        EXPECT_EQ(screen->navigationItem()->rightBarButtonItem() != nullptr, c.cancel) << c.mode;
        EXPECT_EQ(!screen->recoveryEmailTableView()->hidden(), c.recoveryTable) << c.mode;
        EXPECT_TRUE(screen->forgotPasswordButton()->hidden()) << c.mode;  // no address stored
        EXPECT_TRUE(field().isFirstResponder());
        EXPECT_TRUE(screen->isShowing());
        EXPECT_EQ(filledCells(), 0u);
    }
    // After the loop the screen is the mode-2 one, which has a cancel button; one tap reaches the
    // delegate exactly once.
    screen->navigationItem()->rightBarButtonItem()->simulateTap();
    EXPECT_EQ(delegate.cancelled, 1);
}

// The fourth digit starts a 0.25 s delay before the screen switches to its re-entry state. The
// second, matching entry is reported at once, without waiting on the clock.
TEST_F(PassCodeTest, SettingTakesTheSameFourDigitsTwice) {
    show(PassCodeViewController::kModeSet);
    field().simulateTyping("4711");
    EXPECT_EQ(filledCells(), 4u);
    EXPECT_FALSE(field().simulateTyping("9"));  // at most four
    // Running 0.24 s and then 0.01 s brackets the 0.25 s delay: the state is still 0 just before
    // it and 1 with emptied cells just after.
    time.runFor(0.24);
    EXPECT_EQ(screen->currentState(), 0);
    time.runFor(0.01);
    EXPECT_EQ(screen->currentState(), 1);
    EXPECT_EQ(filledCells(), 0u);
    EXPECT_EQ(screen->messageLabel()->text(), "Re-enter your passcode");
    field().simulateTyping("4711");
    EXPECT_EQ(delegate.codes, std::vector<std::string>{"4711"});
}

// A mismatched re-entry resets at once, with no clock advance. The screen goes back to state 0
// with the first message, an empty field, empty cells and the mismatch warning. A later matching
// pair still succeeds.
TEST_F(PassCodeTest, TwoDifferentEntriesStartOverAtOnceWithAWarning) {
    show(PassCodeViewController::kModeSet);
    field().simulateTyping("4711");
    time.runFor(0.25);
    field().simulateTyping("4712");
    EXPECT_TRUE(delegate.codes.empty());
    EXPECT_EQ(warning(), "Passcodes did not match. Try again");
    EXPECT_EQ(screen->messageLabel()->text(), "Enter a passcode");
    EXPECT_EQ(screen->currentState(), 0);
    EXPECT_EQ(filledCells(), 0u);
    EXPECT_EQ(field().text(), "");
    field().simulateTyping("1111");
    time.runFor(0.25);
    field().simulateTyping("1111");
    EXPECT_EQ(delegate.codes, std::vector<std::string>{"1111"});
}

// In enter mode the field refuses both resigning and the return key, so the keyboard stays up
// while the screen is locked. A wrong code stays visible for 0.25 s before the cells clear and the
// warning appears. After the right code the field may resign.
TEST_F(PassCodeTest, TheLockKeepsTheKeyboardAndClearsAWrongCodeAfterAQuarterSecond) {
    show(PassCodeViewController::kModeEnter);
    field().simulateTyping("1243");
    EXPECT_EQ(filledCells(), 4u);
    EXPECT_FALSE(field().resignFirstResponder());
    EXPECT_FALSE(field().simulateReturnKey());
    time.runFor(0.24);
    EXPECT_EQ(filledCells(), 4u);
    time.runFor(0.01);
    EXPECT_EQ(filledCells(), 0u);
    EXPECT_EQ(warning(), "Passcodes did not match. Try again");
    EXPECT_TRUE(delegate.codes.empty());

    field().simulateTyping("1234");
    EXPECT_EQ(delegate.codes, std::vector<std::string>{"1234"});
    EXPECT_TRUE(field().resignFirstResponder());
}

// Turn-off mode checks against the compare string and uses its own warning text, different from
// the set-mode mismatch text.
TEST_F(PassCodeTest, TurningOffNeedsTheStoredCode) {
    show(PassCodeViewController::kModeTurnOff);
    field().simulateTyping("9999");
    time.runFor(0.25);
    EXPECT_EQ(warning(), "Wrong Passcode. Try again");
    EXPECT_EQ(filledCells(), 0u);
    field().simulateTyping("1234");
    EXPECT_EQ(delegate.codes, std::vector<std::string>{"1234"});
}

// Only one ASCII digit per change is accepted. Letters, two-character inserts and digits of other
// scripts are refused and leave the count at 0. A backspace removes only the last entered digit,
// so 2 filled cells become 1.
TEST_F(PassCodeTest, OnlySingleDigitsAreTakenAndDeletionEmptiesTheLastCell) {
    show(PassCodeViewController::kModeEnter);
    EXPECT_FALSE(field().simulateTyping("a"));
    EXPECT_FALSE(
        screen->textFieldShouldChangeCharactersInRangeReplacementString(field(), {0, 0}, "12"));
    EXPECT_FALSE(field().simulateTyping("٣"));  // a digit of another script
    EXPECT_EQ(screen->enteredDigitCount(), 0u);
    // A deletion on no digits changes nothing.
    EXPECT_TRUE(
        screen->textFieldShouldChangeCharactersInRangeReplacementString(field(), {0, 0}, ""));
    EXPECT_EQ(screen->enteredDigitCount(), 0u);
    field().simulateTyping("12");
    EXPECT_EQ(filledCells(), 2u);
    field().simulateBackspace();
    EXPECT_EQ(filledCells(), 1u);
    EXPECT_EQ(screen->enteredDigitCount(), 1u);
}

// The recovery address.

TEST_F(PassCodeTest, TheRecoveryRowEditsTheAddressKeptWithTheSecrets) {
    // Tapping the recovery row pushes a recovery screen. A valid address followed by return pops
    // back and stores the address in the credential store under service "Settings", never in the
    // defaults. The row then shows the address; with no address it shows "Disabled".
    show(PassCodeViewController::kModeSet);
    auto& table = *screen->recoveryEmailTableView();
    // The table is laid out before its cells are read, so the rows exist.
    table.layoutIfNeeded();
    EXPECT_EQ(table.titleForHeaderInSection(0), "Recovery Email Address:");
    EXPECT_EQ(table.cellForRowAtIndexPath({0, 0})->textLabel()->text(), "Disabled");

    ASSERT_TRUE(table.simulateTapOnRowAtIndexPath({0, 0}));
    // One second of fake time lets the push finish before the top view controller is read.
    time.runFor(1);
    auto recovery =
        std::dynamic_pointer_cast<PasswordRecoveryViewController>(navigation->topViewController());
    ASSERT_TRUE(recovery);
    EXPECT_TRUE(recovery->emailTextFied()->isFirstResponder());
    recovery->emailTextFied()->simulateTyping("me@example.org");
    EXPECT_TRUE(recovery->emailTextFied()->simulateReturnKey());
    time.runFor(1);
    EXPECT_EQ(navigation->topViewController(), screen);
    EXPECT_EQ(
        fnd::CredentialStore::sharedStore().passwordForServiceAccount("Settings", kPassRecoverKey),
        "me@example.org");
    EXPECT_FALSE(defaults().hasValueForKey(kPassRecoverKey));
    table.layoutIfNeeded();
    EXPECT_EQ(table.cellForRowAtIndexPath({0, 0})->textLabel()->text(), "me@example.org");

    // Opening the row again prefills the field with the stored address.
    table.simulateTapOnRowAtIndexPath({0, 0});
    time.runFor(1);
    recovery =
        std::dynamic_pointer_cast<PasswordRecoveryViewController>(navigation->topViewController());
    ASSERT_TRUE(recovery);
    EXPECT_EQ(recovery->emailTextFied()->text(), "me@example.org");
    recovery->navigationItem()->leftBarButtonItem()->simulateTap();  // Disable
    time.runFor(1);
    // Disabling leaves the settings store returning an empty string for the key, and the row falls
    // back to "Disabled".
    EXPECT_EQ(OPTNSettingsStore().stringForKey(kPassRecoverKey), "");
    table.layoutIfNeeded();
    EXPECT_EQ(table.cellForRowAtIndexPath({0, 0})->textLabel()->text(), "Disabled");
}

// Placed between the bars, turned or on a larger device, the view's size changes: the
// recovery table keeps its place below the digits and fills the rest, so its row stays in view.
TEST_F(PassCodeTest, TheRecoveryTableFollowsTheSizeOfItsView) {
    show(PassCodeViewController::kModeSet);
    auto& table = *screen->recoveryEmailTableView();
    // Three frames, all starting 64 points down, with different widths and heights. In each case
    // the table starts at 185 and ends at the view's bottom; for example, a height of 207 leaves
    // the table 22 points high.
    const ui::Rect sizes[] = {{{0, 64}, {480, 207}}, {{0, 64}, {768, 911}}, {{0, 64}, {320, 455}}};
    for (const ui::Rect& frame : sizes) {
        SCOPED_TRACE(frame.size.width);
        screen->view()->setFrame(frame);
        const ui::Rect bounds = screen->view()->bounds();
        EXPECT_EQ(table.frame().minY(), 185);
        EXPECT_EQ(table.frame().size.width, bounds.width());
        EXPECT_EQ(table.frame().maxY(), bounds.height());
    }
}

// In these cases an address is accepted only with a single @, no underscore in the domain, no
// trailing space, and an ending of a dot plus two to four letters. So ".c" (one letter) and
// ".museum" (six letters) are refused, as are the empty string and "me@example".
TEST(PasswordRecoveryAddress, MustEndInADotAndTwoToFourLetters) {
    struct Case {
        const char* address;
        bool valid;
    };
    for (const Case c :
         {Case{"me@example.org", true}, Case{"first.last+tag@mail.example.info", true},
          Case{"me@example.de", true}, Case{"me@example", false}, Case{"me@example.c", false},
          Case{"me@example.museum", false}, Case{"me@@example.org", false},
          Case{"me@example.org ", false}, Case{"", false}, Case{"me@exa_mple.org", false}})
        EXPECT_EQ(PasswordRecoveryViewController::isValidEmailAddress(c.address), c.valid)
            << c.address;
}

// With the recovery screen as root, an invalid address makes return fail and raises an alert. The
// screen stays in place.
TEST_F(PassCodeTest, AnInvalidAddressIsRefusedWithAnAlert) {
    auto recovery = std::make_shared<PasswordRecoveryViewController>();
    window->setRootViewController(std::make_shared<ui::NavigationController>(recovery));
    window->makeKeyAndVisible();
    time.runFor(1);
    recovery->emailTextFied()->simulateTyping("me@example");
    EXPECT_FALSE(recovery->emailTextFied()->simulateReturnKey());
    const auto alert = ui::AlertView::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Recover Password");
    EXPECT_EQ(alert->message(), "Please enter a valid email address.");
}

// The forgotten passcode.

class RecoveryTest : public PassCodeTest {
  protected:
    // Before each recovery test, an address and the passcode "1234" are stored so the forgot
    // button is shown, and the settings manager is given a settings screen.
    RecoveryTest() {
        OPTNSettingsStore store;
        store.setObjectForKey("me&you@example.org", kPassRecoverKey);
        store.setObjectForKey("1234", kPasscodeVKey);
        SettingsManager::sharedManager().setSettingsViewController(
            std::make_shared<OPTNAppSettingsViewController>());
    }
    // Taps the button and "Recover", then waits until the button is back.
    std::shared_ptr<ui::AlertView> recover() {
        EXPECT_FALSE(screen->forgotPasswordButton()->hidden());
        EXPECT_TRUE(screen->forgotPasswordButton()->simulateTap());
        const auto question = ui::AlertView::visibleAlert();
        EXPECT_TRUE(question);
        // Returning early when no alert appeared keeps the following lines from using a null
        // pointer.
        if (!question) return nullptr;
        EXPECT_EQ(question->message(),
                  "This will send you current password to the following email address\n"
                  "\"me&you@example.org\"");
        question->simulateButtonTap(question->indexOfButtonWithTitle("Recover"));
        // While the request runs, the button is hidden and the sending label and spinner are
        // shown.
        EXPECT_TRUE(screen->forgotPasswordButton()->hidden());
        EXPECT_FALSE(screen->sendingEmailLabel()->hidden());
        EXPECT_TRUE(screen->sendingEmailActivityIndicatorView()->isAnimating());
        // The fake clock runs until the button comes back, with 70 as the limit. After that, the
        // label is hidden and the spinner stops.
        EXPECT_TRUE(time.runUntil([&] { return !screen->forgotPasswordButton()->hidden(); }, 70));
        EXPECT_TRUE(screen->sendingEmailLabel()->hidden());
        EXPECT_FALSE(screen->sendingEmailActivityIndicatorView()->isAnimating());
        // The alert visible at this point is the reply to the request, not the question that was
        // answered.
        return ui::AlertView::visibleAlert();
    }
};

TEST_F(RecoveryTest, TheServiceGetsTheAddressAndPasscodeAndItsReasonIsShown) {
    // The routed reply has status 0 and a reason padded with a newline and spaces. The Info alert
    // shows the reason with that padding trimmed.
    service.route("/services/recover/main.php",
                  HttpReply::bytes(xmlResponse("<status>0</status><reason>\n The passcode was "
                                               "mailed. </reason>"),
                                   "text/xml"));
    show(PassCodeViewController::kModeEnter);
    const auto answer = recover();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->title(), "Info");
    EXPECT_EQ(answer->message(), "The passcode was mailed.");
    const auto request = service.lastRequest("/services/recover/main.php");
    ASSERT_TRUE(request);
    // The expected body is built with the same requestBody helper, so the & in the address is
    // encoded the same way on both sides.
    EXPECT_EQ(request->body, MakerWebService::requestBody(
                                 {{"action", "RecoverPassword"},
                                  {"app_name", "Corvanella PLUS"},
                                  {"app_ver", UtilitiesManager::currentAppVersionString()},
                                  {"email", "me&you@example.org"},
                                  {"password", "1234"}}));
}

// An HTTP 500 reply produces the Error alert, and the forgot button still comes back.
TEST_F(RecoveryTest, NoReplySaysSoAndBringsTheButtonBack) {
    service.route("/services/recover/main.php", HttpReply::status(500, "down"));
    show(PassCodeViewController::kModeEnter);
    const auto answer = recover();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->title(), "Error");
    EXPECT_EQ(answer->message(), "An error occured while sending password recovery email.");
}

}  // namespace
}  // namespace corvanella::test
