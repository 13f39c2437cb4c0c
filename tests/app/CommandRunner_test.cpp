/*
 * Drives the console end to end through the ConsoleTest fixture. run feeds one command line and
 * returns what the console printed, screen() gives the current screen, and log collects what the
 * test application's delegates saw. time is a clock the test advances, and running tells whether
 * the application still runs. Each test checks the printed screen text, one-line error messages,
 * and that an action reaches the application through the delegate or target a real touch would
 * use. Refusals must leave the log, the screen and the running state unchanged.
 */
#include "app/console/CommandRunner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "tests/app/TestScreens.h"

namespace corvanella::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

// A tab tap goes through the tab bar controller's delegate, which may veto it. The vetoed tap to
// "Store" prints the screen rather than an error, logs nothing, and leaves selectedIndex at 1, the
// second tab.
TEST_F(ConsoleTest, TabsAreSelectedThroughTheTabBarControllersDelegate) {
    EXPECT_THAT(run("tap \"Settings\""), HasSubstr("tab \"Settings\" selected"));
    EXPECT_THAT(run("tap \"Store\""), HasSubstr("tab \"Settings\" selected"));  // refused
    EXPECT_THAT(log, ElementsAre("launched", "selected Settings"));
    EXPECT_EQ(app.delegate.tabs->selectedIndex(), 1u);
}

// A row tap pushes the row's screen, and the back button can be tapped by its title as well as
// with back. On the root screen back fails because no back button is shown. time.runFor(1)
// advances the test clock one second between the steps.
TEST_F(ConsoleTest, ARowTapSelectsThroughTheDelegateAndBackPops) {
    EXPECT_THAT(run("tap \"Beta\""), HasSubstr("title \"Beta\""));
    time.runFor(1);
    EXPECT_THAT(run("back"), HasSubstr("title \"Songs\""));
    time.runFor(1);
    EXPECT_THAT(run("tap \"Gamma\""), HasSubstr("title \"Gamma\""));
    time.runFor(1);
    EXPECT_THAT(run("tap \"Songs\""), HasSubstr("title \"Songs\""));  // the back button by name
    EXPECT_EQ(run("back"), "error: no back button on the screen\n");
}

// The song list is replaced, and tapping "Add" reloads the table so that the new rows show.
// occurrence 2 picks the second "Twin". Asking for the third names the number actually found, here
// 2.
TEST_F(ConsoleTest, TheNthOfSeveralIsTapped) {
    auto& songs = app.delegate.songs->songs;
    songs = {"Twin", "Twin", "Other"};
    run("tap \"Add\"");
    EXPECT_THAT(run("tap \"Twin\" 2"), HasSubstr("title \"Twin\""));
    time.runFor(1);
    run("back");
    EXPECT_EQ(run("tap \"Twin\" 3"), "error: only 2 on the screen are \"Twin\"\n");
}

// Each refusal is exactly one line. Hidden and offscreen views count as not on the screen. A label
// without an action takes no taps, and a disabled control is refused without its action running,
// as the log check confirms. None of these errors stops the console.
TEST_F(ConsoleTest, WhatCannotBeTappedSaysSoInOneLine) {
    run("tap \"Alpha\"");
    const std::vector<std::pair<std::string, std::string>> cases{
        {"tap \"Nowhere\"", "error: nothing on the screen is \"Nowhere\"\n"},
        {"tap \"Hidden\"", "error: nothing on the screen is \"Hidden\"\n"},
        {"tap \"Offscreen\"", "error: nothing on the screen is \"Offscreen\"\n"},
        {"tap \"Song: Alpha\"", "error: \"Song: Alpha\" takes no taps\n"},
        {"tap \"Locked\"", "error: \"Locked\" is disabled\n"},
        {"tap \"Songs\" 2", "error: only 1 on the screen are \"Songs\"\n"},
        {"swipe-delete \"Rename\"", "error: \"Rename\" is no row\n"},
    };
    for (const auto& [line, printed] : cases) EXPECT_EQ(run(line), printed) << line;
    EXPECT_THAT(log, Not(testing::Contains("locked tapped")));
    EXPECT_TRUE(running);
}

// withInfo gives a row a detail-disclosure accessory. withEditButton puts an "Edit" button in its
// place, printed indented under the row. accessory reaches whichever one the row has and logs
// "info" or "edit". A row with neither is refused, and so is an occurrence beyond the matches.
TEST_F(ConsoleTest, TheAccessoryOfARowIsItsInfoButtonOrTheButtonInItsPlace) {
    auto& songs = *app.delegate.songs;
    songs.withInfo = {"Alpha", "Beta"};
    songs.withEditButton = {"Beta"};
    const auto shown = run("tap \"Add\"");  // reloads the table
    EXPECT_THAT(shown, HasSubstr("row \"Alpha\" detail \"3 MB\" detail-disclosure\n"));
    EXPECT_THAT(shown, HasSubstr("row \"Beta\" detail \"3 MB\"\n  button \"Edit\"\n"));
    EXPECT_THAT(run("accessory \"Alpha\""), HasSubstr("title \"Songs\""));
    run("accessory \"Beta\"");
    EXPECT_EQ(run("accessory \"Gamma\""), "error: \"Gamma\" has no accessory button\n");
    EXPECT_EQ(run("accessory \"Alpha\" 2"), "error: only 1 on the screen are \"Alpha\"\n");
    EXPECT_THAT(log, ElementsAre("launched", "info Alpha", "edit Beta"));
}

// display connect adds a second entry to Screen::screens() and disconnect removes it. Connecting
// twice or disconnecting with none connected is an error.
TEST_F(ConsoleTest, AnExternalDisplayIsPluggedInAndTakenOut) {
    EXPECT_EQ(run("display disconnect"), "error: no external display is connected\n");
    run("display connect");
    EXPECT_EQ(platform::ui::Screen::screens().size(), 2u);
    EXPECT_EQ(run("display connect"), "error: an external display is connected already\n");
    run("display disconnect");
    EXPECT_EQ(platform::ui::Screen::screens().size(), 1u);
}

// Only the "Play" button and the sheet's "Copy" button log anything. The row tap and "Options"
// only change what is shown.
TEST_F(ConsoleTest, ButtonsSendTheirActions) {
    run("tap \"Alpha\"");
    run("tap \"Play\"");
    run("tap \"Options\"");
    run("tap \"Copy\"");
    EXPECT_THAT(log, ElementsAre("launched", "play", "sheet Copy"));
}

// "Rename" shows an alert, and while it is up, every tap beneath it, the back button included, is
// refused by name. Typing goes into the alert's field. "OK" dismisses the alert, and the screen
// then shows the new name. The rename reaches the label, not the log.
TEST_F(ConsoleTest, WhileAnAlertIsShownOnlyItTakesTaps) {
    run("tap \"Alpha\"");
    run("tap \"Rename\"");
    EXPECT_EQ(run("tap \"Play\""),
              "error: \"Play\" lies beneath the alert or sheet on the screen\n");
    EXPECT_EQ(run("back"), "error: \"Songs\" lies beneath the alert or sheet on the screen\n");
    run("type \"Omega\"");
    const auto shown = run("tap \"OK\"");
    EXPECT_THAT(shown, Not(HasSubstr("alert")));
    EXPECT_THAT(shown, HasSubstr("label \"Renamed to Omega\""));
    EXPECT_THAT(log, ElementsAre("launched"));
}

// An alert shown over a sheet takes the tap on "Cancel" even though the sheet has a button with
// the same title. The alert goes away and the sheet stays. Only the second "Cancel" reaches the
// sheet and is logged.
TEST_F(ConsoleTest, AButtonOfTheAlertWinsOverOneBeneathWithTheSameTitle) {
    run("tap \"Alpha\"");
    run("tap \"Options\"");  // the sheet has "Cancel"; nothing beneath it has
    auto alert = std::make_shared<platform::ui::AlertView>("Sure?", "", nullptr, "Cancel");
    alert->show();
    EXPECT_THAT(run("tap \"Cancel\""), HasSubstr("sheet \"Options\""));
    EXPECT_FALSE(alert->visible());
    run("tap \"Cancel\"");
    EXPECT_THAT(log, ElementsAre("launched", "sheet Cancel"));
}

// Typing needs a focused field. A newline in the typed text acts as the return key: the field's
// delegate logs the whole text and the focus is released. In "!\nlost", "!" is typed and kept, but
// "lost" finds no focused field, so the command reports an error after its first part has taken
// effect.
TEST_F(ConsoleTest, TypingGoesToTheFocusedFieldAndNewlineIsTheReturnKey) {
    run("tap \"Alpha\"");
    EXPECT_EQ(run("type \"x\""), "error: no field has the focus\n");
    EXPECT_THAT(run("tap \"Name\""), HasSubstr("field \"Name\" focused"));
    EXPECT_THAT(run("type \"Best of\""), HasSubstr("field \"Name\" text \"Best of\" focused"));
    const auto shown = run("type \" ever\\n\"");
    EXPECT_THAT(shown, HasSubstr("field \"Name\" text \"Best of ever\"\n"));
    EXPECT_THAT(log, ElementsAre("launched", "return in Name with Best of ever"));
    // The return key gave the focus up: what follows it has nowhere to go.
    run("tap \"Name\"");
    EXPECT_EQ(run("type \"!\\nlost\""), "error: no field has the focus\n");
    EXPECT_THAT(screen(), HasSubstr("field \"Name\" text \"Best of ever!\"\n"));
}

// In the search bar, the return key logs the search and the bar still prints as focused. In a text
// view, the newline is inserted as a line break and printed escaped as \n after the view's
// existing "Hi".
TEST_F(ConsoleTest, TheSearchBarAndTheTextViewTakeTyping) {
    run("tap \"Search\"");
    EXPECT_THAT(run("type \"be\\n\""), HasSubstr("search \"Search\" text \"be\" focused\n"));
    EXPECT_THAT(log, ElementsAre("launched", "search be"));
    run("tap \"Settings\"");
    run("tap \"Notes\"");
    // In a text view the return key is a line break.
    EXPECT_THAT(run("type \" there\\nyou\""),
                HasSubstr("text-view \"Notes\" text \"Hi there\\nyou\" focused\n"));
}

// A view with a tap gesture recognizer is tapped through the gesture, which logs "artwork". A view
// without one, such as "Volume", is refused.
TEST_F(ConsoleTest, AViewWithATapGestureIsTappedThroughTheGesture) {
    run("tap \"Settings\"");
    run("tap \"Artwork\"");
    EXPECT_THAT(log, ElementsAre("launched", "selected Settings", "artwork"));
    EXPECT_EQ(run("tap \"Volume\""), "error: \"Volume\" takes no taps\n");
}

// hold fires only a long-press gesture. It logs "artwork held" and never the tap action. A button
// without a long press "does nothing when held", while a view that takes no touches at all "cannot
// be held".
TEST_F(ConsoleTest, AHoldReachesALongPressAndSaysWhenNothingTakesIt) {
    run("tap \"Alpha\"");
    EXPECT_EQ(run("hold \"Play\""), "error: \"Play\" does nothing when held\n");
    run("tap \"Settings\"");
    run("hold \"Artwork\"");
    EXPECT_THAT(log, Contains("artwork held"));
    EXPECT_THAT(log, Not(Contains("artwork")));
    EXPECT_EQ(run("hold \"Volume\""), "error: \"Volume\" cannot be held\n");
}

// swipe-delete commits the removal through the table's data source. The song vector loses "Beta",
// the deletion is logged, and the reloaded footer counts the remaining two songs.
TEST_F(ConsoleTest, SwipeDeleteCommitsThroughTheDataSource) {
    EXPECT_THAT(run("swipe-delete \"Beta\""), Not(HasSubstr("\"Beta\"")));
    EXPECT_THAT(app.delegate.songs->songs, ElementsAre("Alpha", "Gamma"));
    EXPECT_THAT(log, ElementsAre("launched", "delete Beta"));
    EXPECT_THAT(screen(), HasSubstr("footer \"2 songs\""));
}

// The first "Sounds" is the row and the second is its switch. Tapping the row selects it but
// leaves the switch off, while tapping the switch turns it on and logs the change. The segment tap
// logs its index, here 1.
TEST_F(ConsoleTest, SwitchesAndSegmentsReportAsTheUsersChanges) {
    run("tap \"Settings\"");
    EXPECT_THAT(run("tap \"Sounds\""),
                HasSubstr("row \"Sounds\" selected\n  switch \"Sounds\" off"));
    EXPECT_THAT(run("tap \"Sounds\" 2"), HasSubstr("switch \"Sounds\" on"));
    EXPECT_THAT(run("tap \"Grid\""), HasSubstr("segment \"Grid\" selected"));
    EXPECT_THAT(log, ElementsAre("launched", "selected Settings", "sounds on", "layout 1"));
}

// Work the tap posts runs before the same command prints, so the new label is already there.
TEST_F(ConsoleTest, PostedWorkRunsBeforeTheScreenIsPrinted) {
    run("tap \"Alpha\"");
    EXPECT_THAT(run("tap \"Post\""), HasSubstr("label \"Posted\""));
}

// "Later" changes the screen one second after the tap. The first half-second wait does not reach
// that moment and the second one does. The clock then stands exactly 1.0 past the tap.
TEST_F(ConsoleTest, WaitRunsDelayedStepsWhenTheirTimeComes) {
    run("tap \"Alpha\"");
    run("tap \"Later\"");
    const double tapped = time.now();
    EXPECT_THAT(run("wait 0.5"), HasSubstr("label \"Song: Alpha\""));
    EXPECT_THAT(run("wait 0.5"), HasSubstr("label \"Done later\""));
    EXPECT_DOUBLE_EQ(time.now(), tapped + 1.0);
}

// The run loop settles after each command: what is due soon has run before the screen is
// printed, so a script needs no wait for it.
TEST_F(ConsoleTest, WhatACommandSetsGoingSoonHasRunWhenTheScreenIsPrinted) {
    // The change from "Soon" shows in the output of the tap itself, without any wait.
    run("tap \"Alpha\"");
    EXPECT_THAT(run("tap \"Soon\""), HasSubstr("label \"Done soon\""));
    // A push ends before the next command: back is ready at once.
    EXPECT_THAT(run("back"), HasSubstr("title \"Songs\""));
    EXPECT_THAT(run("tap \"Gamma\""), HasSubstr("title \"Gamma\""));
}

// Counting "screen " headers: one is printed when the screen changes and one when the wait ends,
// so a three-second wait with a single change prints two. The first block, up to the blank line,
// already shows the change.
TEST_F(ConsoleTest, WaitPrintsTheScreenWhenItChangesAtMostOnceASecond) {
    run("tap \"Alpha\"");
    run("tap \"Later\"");  // changes the screen a second later
    const auto printed = run("wait 3");
    std::size_t screens = 0;
    for (std::size_t at = printed.find("screen "); at != std::string::npos;
         at = printed.find("screen ", at + 1))
        ++screens;
    EXPECT_EQ(screens, 2u);  // the change, then the screen after the wait
    EXPECT_THAT(printed, StartsWith("screen phone portrait active\n"));
    EXPECT_THAT(printed.substr(0, printed.find("\n\n")), HasSubstr("label \"Done later\""));
}

// wait-for ends as soon as the screen shows the text, looking again every kLookInterval; text
// spanning lines is matched as printed.
TEST_F(ConsoleTest, WaitForEndsWhenTheScreenShowsTheText) {
    // When the text is already shown, wait-for returns at once and no time passes. Text with a
    // newline must match consecutive printed lines. Otherwise the screen is looked at every
    // kLookInterval, so the wait ends between 1 s and 1 s plus one interval after the tap. The
    // 1e-9 allows for rounding in the summed clock. Only the screen that matched is printed, and
    // the line counts as successful.
    run("tap \"Alpha\"");
    const double shown = time.now();
    EXPECT_THAT(run(R"(wait-for "title \"Alpha\"\nback \"Songs\"")"),
                StartsWith("screen phone portrait active\n"));
    EXPECT_EQ(time.now(), shown);  // shown already: no time passes
    run("tap \"Later\"");          // changes the screen a second later
    const double tapped = time.now();
    const auto printed = run(R"(wait-for "label \"Done later\"")");
    EXPECT_THAT(printed, StartsWith("screen phone portrait active\n"));
    EXPECT_THAT(printed, HasSubstr("label \"Done later\"\n"));
    EXPECT_EQ(printed.find("screen ", 1), std::string::npos);  // the screen that shows it only
    EXPECT_FALSE(console.lastLineFailed());
    EXPECT_GE(time.now(), tapped + 1.0 - 1e-9);
    EXPECT_LE(time.now(), tapped + 1.0 + console::kLookInterval + 1e-9);
}

// A wait-for that its seconds end prints the change it saw on the way (at most once a second, as
// wait does), then the error, then the screen as it stands.
TEST_F(ConsoleTest, WaitForThatTimesOutSaysSoAndPrintsTheScreen) {
    // A timed-out wait-for marks the line as failed and advances the clock by exactly the given
    // seconds. It prints the change it saw, then the error, then the screen. With 0 seconds, it
    // looks once, prints the error first and lets no time pass, so the clock still reads tapped +
    // 3.
    run("tap \"Alpha\"");
    run("tap \"Later\"");
    const double tapped = time.now();
    const auto printed = run("wait-for \"Done sooner\" 3");
    EXPECT_TRUE(console.lastLineFailed());
    EXPECT_NEAR(time.now(), tapped + 3, 1e-9);
    const auto error = printed.find("error: the screen did not show \"Done sooner\" within 3 s\n");
    ASSERT_NE(error, std::string::npos) << printed;
    const std::string before = printed.substr(0, error);
    const std::string after = printed.substr(error);
    EXPECT_THAT(before, StartsWith("screen phone portrait active\n"));
    EXPECT_THAT(before, HasSubstr("label \"Done later\"\n"));
    EXPECT_THAT(after, HasSubstr("\nscreen phone portrait active\n"));
    EXPECT_THAT(after, HasSubstr("label \"Done later\"\n"));
    // No seconds: it looks once.
    run("tap \"Later\"");
    EXPECT_THAT(run("wait-for \"Nowhere\" 0"),
                StartsWith("error: the screen did not show \"Nowhere\" within 0 s\nscreen "));
    EXPECT_NEAR(time.now(), tapped + 3, 1e-9);
}

TEST_F(ConsoleTest, TypingReachesAFieldThatHasTheKeyboardWithoutBeingShown) {
    // A field that holds the keyboard without being printed shows as "keyboard focused". Each
    // typed character reaches it as a separate keystroke, and \b arrives as the delete key.
    run("tap \"Alpha\"");
    EXPECT_THAT(run("tap \"PIN\""), HasSubstr("keyboard focused\n"));
    run("type \"12\\b34\"");
    EXPECT_THAT(log, ElementsAre("launched", "pin 1", "pin 2", "pin delete", "pin 3", "pin 4"));
}

TEST_F(ConsoleTest, TheDeleteKeyAndClearCorrectWhatWasTyped) {
    // \b deletes the character before the cursor: "Mien" minus two characters is "Mi", and adding
    // "ne" gives "Mine". clear empties the field but keeps the focus. After the return key has
    // released the focus, clear fails.
    run("tap \"Alpha\"");
    run("tap \"Name\"");
    EXPECT_THAT(run("type \"Mien\\b\\bne\""), HasSubstr("field \"Name\" text \"Mine\" focused"));
    EXPECT_THAT(run("clear"), HasSubstr("field \"Name\" focused"));
    EXPECT_THAT(run("type \"Ours\""), HasSubstr("field \"Name\" text \"Ours\" focused"));
    run("tap \"Name\"");
    run("type \"\\n\"");  // the return key ends the editing
    EXPECT_EQ(run("clear"), "error: no field has the focus\n");
}

TEST_F(ConsoleTest, ARowBelowThePageIsScrolledToAndTapped) {
    // Rows beyond the page are reported as a count below, and a tap on such a row scrolls the
    // table to it first. After back, the table stays scrolled near its end. A tap on a missing row
    // leaves the scroll position unchanged. scroll up and down move by pages, scroll to finds a
    // row by title, and both report when they cannot go on.
    auto& songs = app.delegate.songs->songs;
    for (int i = 4; i <= 40; ++i) songs.push_back("Song " + std::to_string(i));
    const auto shown = run("tap \"Add\"");  // reloads the table
    EXPECT_THAT(shown, HasSubstr("\nmore 32 rows below\n"));
    EXPECT_THAT(shown, Not(HasSubstr("more 1 row above")));
    EXPECT_THAT(run("tap \"Song 40\""), HasSubstr("title \"Song 40\""));
    run("back");
    const auto atTheEnd = screen();
    EXPECT_THAT(atTheEnd, HasSubstr("row \"Song 41\""));
    EXPECT_THAT(atTheEnd, HasSubstr("rows above\n"));
    EXPECT_EQ(run("tap \"Song 99\""), "error: nothing on the screen is \"Song 99\"\n");
    EXPECT_THAT(screen(), HasSubstr("row \"Song 41\""));  // left where it was

    EXPECT_THAT(run("scroll up"), HasSubstr("row \"Song 30\""));
    EXPECT_THAT(run("scroll to \"Alpha\""), HasSubstr("row \"Alpha\""));
    EXPECT_EQ(run("scroll up"), "error: the table is at its top\n");
    EXPECT_THAT(run("scroll down"), HasSubstr("rows above\n"));
    EXPECT_EQ(run("scroll to \"Nowhere\""), "error: no table on the screen shows \"Nowhere\"\n");
}

TEST_F(ConsoleTest, RowsWithoutATitleAreNamedAndCaseSlipsAreHinted) {
    // A row with an empty title is named by its detail text, "3 MB". The row titled "-" is printed
    // as "row 3", its position counting from 1, and can be tapped by that name. A match that
    // differs only in letter case is suggested in the error.
    app.delegate.songs->songs = {"Alpha", "", "-"};
    const auto shown = run("tap \"Add\"");
    EXPECT_THAT(shown, HasSubstr("row \"3 MB\" disclosure\nrow \"row 3\" disclosure\n"));
    EXPECT_THAT(run("tap \"row 3\""), HasSubstr("title \"-\""));
    run("back");
    EXPECT_EQ(run("tap \"alpha\""),
              "error: nothing on the screen is \"alpha\" (did you mean \"Alpha\"?)\n");
}

TEST_F(ConsoleTest, TheLifeCycleGoesThroughTheApplicationDelegate) {
    // While the application is in the background, taps are refused. The life-cycle commands reach
    // the application delegate in order, and quit prints nothing, stops the console and logs
    // "terminate".
    run("background");
    EXPECT_THAT(run("tap \"Beta\""), StartsWith("error: the application is in the background"));
    run("foreground");
    EXPECT_THAT(log, ElementsAre("launched", "background", "foreground"));
    EXPECT_EQ(run("quit"), "");
    EXPECT_FALSE(running);
    EXPECT_THAT(log, ElementsAre("launched", "background", "foreground", "terminate"));
}

// A notification shows the moment it comes, also while no command runs, and a tap on it reaches
// the application, which comes forward from the background.
TEST_F(ConsoleTest, ANotificationIsPrintedWhenItComesAndATapReachesTheApplication) {
    auto& application = ui::Application::sharedApplication();
    run("background");
    ui::LocalNotification finished;
    finished.setAlertBody("Download completed for \"a.zip\"");
    finished.setAlertAction("View");
    ui::LocalNotification reminder;
    reminder.setAlertBody("please log back in");
    // Clears the output so that the notification lines are all that is compared. They are printed
    // as soon as they are presented, without any command running. The body is quoted like other
    // text, and the action is appended only when one is set.
    out.str("");
    application.presentLocalNotificationNow(finished);
    application.presentLocalNotificationNow(reminder);
    EXPECT_EQ(out.str(),
              "notification \"Download completed for \\\"a.zip\\\"\" action \"View\"\n"
              "notification \"please log back in\"\n");

    // tap-notification picks a shown notification whose body contains the given text. The tap
    // brings the application to the foreground before the notification reaches it. A tapped
    // notification is no longer shown, so after both are tapped, a second tap finds none.
    EXPECT_EQ(run("tap-notification \"failed\""),
              "error: no notification shown holds \"failed\"\n");
    EXPECT_THAT(run("tap-notification \"a.zip\""), StartsWith("screen phone portrait active\n"));
    EXPECT_THAT(log, ElementsAre("launched", "background", "foreground",
                                 "notification Download completed for \"a.zip\""));
    run("tap-notification \"log back\"");
    EXPECT_EQ(log.back(), "notification please log back in");
    EXPECT_EQ(run("tap-notification \"log back\""), "error: no notification is shown\n");
}

TEST_F(ConsoleTest, HandedOverTextIsNeverRunAsACommand) {
    // Text handed to open-url arrives at the application as one string, newlines included. The
    // embedded "quit" and tap never run, so the application keeps running and the screen stays on
    // "Songs".
    const auto shown = run("open-url \"corvanella-test://x\\nquit\\ntap \\\"Beta\\\"\"");
    EXPECT_THAT(shown, HasSubstr("title \"Songs\""));
    EXPECT_TRUE(running);
    EXPECT_THAT(log, ElementsAre("launched", "open corvanella-test://x\nquit\ntap \"Beta\""));
}

TEST_F(ConsoleTest, LinesThatAreNoCommandsPrintOneErrorLineAndChangeNothing) {
    // An unknown command and a parse error each print one error line. A comment and an empty line
    // print nothing. None of them touches the screen, the log or the running state.
    const auto before = screen();
    EXPECT_EQ(run("fly \"away\""), "error: unknown command \"fly\"\n");
    EXPECT_EQ(run("tap \"Beta"), "error: text without its closing quote\n");
    EXPECT_EQ(run("# just a note"), "");
    EXPECT_EQ(run(""), "");
    EXPECT_EQ(screen(), before);
    EXPECT_TRUE(running);
    EXPECT_THAT(log, ElementsAre("launched"));
}

}  // namespace
}  // namespace corvanella::test
