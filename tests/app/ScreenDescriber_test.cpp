/*
 * Tests what the console prints for the test screens, one element per line in the order the screen
 * holds them. `run` sends one console line and returns what it printed, and `screen()` runs the
 * "screen" command. The description opens with a line for device, orientation and application
 * state. The tab lines come next, then the shown page, then any alert, sheet, dialog or popover,
 * and a blank line closes it. The tests also check the structured `describeScreen()` result
 * directly: which elements are covered, and which taps the console refuses.
 */
#include "app/console/ScreenDescriber.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/uikit/AlertView.h"
#include "platform/uikit/CustomAlertView.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/PopoverController.h"
#include "tests/app/TestScreens.h"

namespace corvanella::test {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

// The tabs appear in tab-bar order, with "selected" and the badge as words after each name. Next
// comes the navigation bar, then the table header view (the search bar), the section header, the
// rows and the footer. Each row's detail and "disclosure" come from the Value1 cell and its
// disclosure indicator.
TEST_F(ConsoleTest, TheFirstScreenShowsTabsNavigationBarAndRows) {
    EXPECT_EQ(screen(),
              "screen phone portrait active\n"
              "tab \"Library\" selected\n"
              "tab \"Settings\" badge \"2\"\n"
              "tab \"Store\"\n"
              "title \"Songs\"\n"
              "bar-button \"Add\"\n"
              "search \"Search\"\n"
              "header \"All songs\"\n"
              "row \"Alpha\" detail \"3 MB\" disclosure\n"
              "row \"Beta\" detail \"3 MB\" disclosure\n"
              "row \"Gamma\" detail \"3 MB\" disclosure\n"
              "footer \"3 songs\"\n"
              "\n");
}

// The song page lists the field "Name" by its placeholder and "Password" by its accessibility
// label. "Play" has only an accessibility label, and "Locked" is marked disabled. The hidden
// button, the label at y 2000 and the pin field at y 3000 do not appear.
TEST_F(ConsoleTest, APushedPageReplacesThePageBelowAtOnce) {
    // The push animates; the page below is gone from the screen before the animation ends.
    EXPECT_EQ(run("tap \"Beta\""),
              "screen phone portrait active\n"
              "tab \"Library\" selected\n"
              "tab \"Settings\" badge \"2\"\n"
              "tab \"Store\"\n"
              "title \"Beta\"\n"
              "back \"Songs\"\n"
              "label \"Song: Beta\"\n"
              "field \"Name\"\n"
              "field \"Password\" secure\n"
              "button \"Rename\"\n"
              "button \"Options\"\n"
              "button \"Later\"\n"
              "button \"Post\"\n"
              "button \"Locked\" disabled\n"
              "button \"Play\"\n"
              "button \"Soon\"\n"
              "button \"PIN\"\n"
              "\n");
    // After a second of virtual time the push has finished, and the songs' rows must still not
    // return.
    time.runFor(1);
    EXPECT_THAT(screen(), Not(HasSubstr("row ")));
}

TEST_F(ConsoleTest, OnlyTheRowsOnTheTablesPageShow) {
    // With Song 4 to Song 40 the list holds 40 songs, far more than the screen's height can show.
    auto& songs = app.delegate.songs->songs;
    for (int i = 4; i <= 40; ++i) songs.push_back("Song " + std::to_string(i));
    // Add appends "Song 41" (40 songs plus one) before the reload.
    run("tap \"Add\"");  // reloads the table
    const auto shown = screen();
    EXPECT_THAT(shown, HasSubstr("row \"Song 4\""));
    // Rows below the table's visible height, and the footer after them, are left out of the
    // description.
    EXPECT_THAT(shown, Not(HasSubstr("row \"Song 40\"")));
    EXPECT_THAT(shown, Not(HasSubstr("footer")));
}

// The switch is the row's accessory view. It is printed indented under the row and named by the
// row's text. The slider prints with two decimals (0.5 as 0.50). Only one spinner shows, since the
// stopped indicator is hidden. The artwork image carries gestures and prints as "view".
TEST_F(ConsoleTest, ControlsShowTheirStateAndASwitchInARowIsNamedAfterTheRow) {
    run("tap \"Settings\"");
    EXPECT_THAT(screen(), EndsWith("title \"Settings\"\n"
                                   "bar-button \"Compose\"\n"
                                   "row \"Sounds\"\n"
                                   "  switch \"Sounds\" off\n"
                                   "label \"Version 1\"\n"
                                   "segment \"List\" selected\n"
                                   "segment \"Grid\"\n"
                                   "slider \"Volume\" 0.50\n"
                                   "progress 0.25\n"
                                   "spinner\n"
                                   "view \"Artwork\"\n"
                                   "text-view \"Notes\" text \"Hi\"\n"
                                   "\n"));
}

// The presented navigation controller fills the window, so no tab lines are printed while it
// shows.
TEST_F(ConsoleTest, APresentedScreenCoversTheTabs) {
    run("tap \"Settings\"");
    EXPECT_EQ(run("tap \"Compose\""),
              "screen phone portrait active\n"
              "title \"Composer\"\n"
              "bar-button \"Cancel\"\n"
              "\n");
    // Cancel dismisses the composer. The Settings tab line then shows "selected" before its badge.
    EXPECT_THAT(run("tap \"Cancel\""), HasSubstr("tab \"Settings\" selected badge \"2\"\n"));
}

// The alert is listed after the page's last element ("PIN"). Its text field has no name and is
// printed as "" focused, and the cancel button carries the word "cancel".
TEST_F(ConsoleTest, TheAlertComesLastWithItsFocusedField) {
    run("tap \"Gamma\"");
    const auto shown = run("tap \"Rename\"");
    EXPECT_THAT(shown, HasSubstr("button \"PIN\"\n"
                                 "alert \"Rename\"\n"
                                 "message \"Give the song a new name\"\n"
                                 "field \"\" focused\n"
                                 "alert-button \"Cancel\" cancel\n"
                                 "alert-button \"OK\"\n\n"));
    // In the structured description every element before the alert is covered, and the alert with
    // everything after it is not.
    const auto elements = console::describeScreen().elements;
    const auto alert = std::find_if(elements.begin(), elements.end(),
                                    [](const auto& e) { return e.kind == "alert"; });
    ASSERT_NE(alert, elements.end());
    EXPECT_TRUE(std::all_of(elements.begin(), alert, [](const auto& e) { return e.covered; }));
    EXPECT_TRUE(std::none_of(alert, elements.end(), [](const auto& e) { return e.covered; }));
}

// The sheet lists the destructive button first, then the other titles, then the cancel button
// last.
TEST_F(ConsoleTest, TheSheetShowsItsButtonsInOrder) {
    run("tap \"Alpha\"");
    EXPECT_THAT(run("tap \"Options\""), HasSubstr("sheet \"Options\"\n"
                                                  "sheet-button \"Erase\" destructive\n"
                                                  "sheet-button \"Copy\"\n"
                                                  "sheet-button \"Cancel\" cancel\n\n"));
}

TEST_F(ConsoleTest, ASecureFieldsTextIsMasked) {
    run("tap \"Alpha\"");
    run("tap \"Password\"");
    // "hünter2" is seven characters, though "ü" takes two bytes in UTF-8. The mask is one asterisk
    // per character, so seven, not eight.
    const auto shown = run("type \"hünter2\"");
    EXPECT_THAT(shown, HasSubstr("field \"Password\" secure text \"*******\" focused\n"));
    // No tail of the typed text may leak beside the mask.
    EXPECT_THAT(shown, Not(HasSubstr("nter2")));
}

TEST_F(ConsoleTest, TextThatWouldSteerATerminalIsEscaped) {
    run("tap \"Alpha\"");
    run("tap \"Name\"");
    // The typed text carries an escape byte. The description must print it back as the written
    // \x1b sequence, not as the raw byte.
    EXPECT_THAT(run("type \"\\x1b[2J\""), HasSubstr("field \"Name\" text \"\\x1b[2J\" focused\n"));
}

// The results table covers the rows it searches: only its own rows show, and take the taps.
TEST_F(ConsoleTest, SearchResultsLieOverTheRowsTheySearch) {
    // The search display must be attached after the Library view has loaded, since it takes the
    // table's header search bar. Typing "mm" matches only "Gamma". The footer still says "3 songs"
    // because it counts all songs, not the results.
    app.delegate.songs->attachSearchDisplay();
    run("tap \"Search\"");
    const auto shown = run("type \"mm\"");
    EXPECT_THAT(shown, EndsWith("search \"Search\" text \"mm\" focused\n"
                                "  button \"Cancel\"\n"
                                "header \"All songs\"\n"
                                "row \"Gamma\" detail \"3 MB\" disclosure\n"
                                "footer \"3 songs\"\n"
                                "\n"));
    // The tap lands on the results table's row. That row's selection pushes the song from the
    // filtered list.
    EXPECT_THAT(run("tap \"Gamma\""), HasSubstr("title \"Gamma\""));
    // Let the push animation finish before going back.
    time.runFor(1);
    run("back");
    EXPECT_THAT(run("tap \"Cancel\""), HasSubstr("row \"Alpha\""));
}

TEST_F(ConsoleTest, AnImageNamedForAccessibilityShowsWithItsName) {
    // The image view sits at y 400 on the Songs page and has an accessibility label but no
    // gesture. It shows as "image", yet the console refuses to tap it.
    auto cover = std::make_shared<platform::ui::ImageView>(platform::ui::Rect{{0, 400}, {40, 40}});
    cover->setAccessibilityLabel("Cover");
    app.delegate.songs->view()->addSubview(cover);
    EXPECT_THAT(screen(), EndsWith("image \"Cover\"\n\n"));
    EXPECT_EQ(run("tap \"Cover\""), "error: \"Cover\" takes no taps\n");
}

TEST_F(ConsoleTest, AModalDialogCoversTheScreenAndTakesTheTaps) {
    run("tap \"Alpha\"");
    auto dialog = std::make_shared<platform::ui::CustomAlertView>();
    auto content = std::make_shared<platform::ui::View>(platform::ui::Rect{{0, 0}, {280, 100}});
    content->addSubview(makeLabel("Copying", {{10, 10}, {260, 20}}));
    dialog->setContentView(content);
    dialog->setButtonTitles({"Cancel"});
    // Button index 0 is the only title, "Cancel". The handler logs the index and closes the dialog
    // itself.
    dialog->setOnButtonTouchUpInside([&](platform::ui::CustomAlertView& shown, long button) {
        log.push_back("dialog " + std::to_string(button));
        shown.close();
    });
    dialog->show();
    // The dialog's content view's subviews are listed indented under "dialog", followed by its
    // buttons.
    EXPECT_THAT(screen(), EndsWith("button \"PIN\"\n"
                                   "dialog\n"
                                   "  label \"Copying\"\n"
                                   "  button \"Cancel\"\n\n"));
    EXPECT_EQ(run("tap \"Play\""),
              "error: \"Play\" lies beneath the alert or sheet on the screen\n");
    EXPECT_THAT(run("tap \"Cancel\""), Not(HasSubstr("dialog")));
    // "launched" is always the first entry, written by the application delegate at launch.
    EXPECT_THAT(log, testing::ElementsAre("launched", "dialog 0"));
}

// A list in a popover over the songs, its button noting taps.
class PopoverList : public platform::ui::ViewController {
  public:
    // The content controller shown in the test's popover; its only control logs "inside" when
    // tapped.
    explicit PopoverList(Log& log) : log_(log) {}
    void loadView() override {
        auto view = std::make_shared<platform::ui::View>(platform::ui::Rect{{0, 0}, {200, 100}});
        auto inside = makeButton("Inside", {{10, 10}, {100, 30}});
        inside->addTargetActionForControlEvents(
            this, [this](platform::ui::Control&) { log_.push_back("inside"); },
            platform::ui::kControlEventTouchUpInside);
        view->addSubview(inside);
        setView(std::move(view));
    }

  private:
    // Refers to the test's log, which outlives the popover during each test.
    Log& log_;
};

// The popover is presented unanimated from a 40 by 40 rect on the Songs view, with its arrow up.
TEST_F(ConsoleTest, APopoverShowsOverTheScreenAndATapBesideItOnlyClosesIt) {
    const auto songs = app.delegate.songs->view();
    auto popover =
        std::make_shared<platform::ui::PopoverController>(std::make_shared<PopoverList>(log));
    const auto present = [&] {
        popover->presentPopoverFromRectInViewPermittedArrowDirectionsAnimated(
            {{10, 100}, {40, 40}}, songs, platform::ui::kPopoverArrowDirectionUp, false);
    };
    present();
    EXPECT_THAT(screen(), EndsWith("popover\n  button \"Inside\"\n\n"));
    // A tap inside the popover reaches its button and leaves the popover showing.
    EXPECT_THAT(run("tap \"Inside\""), HasSubstr("popover\n"));

    // What the popover lets through takes the finger; anything else only closes it.
    const auto table =
        std::dynamic_pointer_cast<platform::ui::TableView>(songs->subviews().front());
    ASSERT_TRUE(table);
    // The table's header view is the search bar, so taps on it pass through the popover.
    popover->setPassthroughViews({table->tableHeaderView()});
    EXPECT_THAT(run("tap \"Search\""), HasSubstr("search \"Search\" focused\n"));
    EXPECT_TRUE(popover->popoverVisible());
    // The first tap on a row outside the popover only closes the popover. No push happens and
    // nothing is logged beyond "inside".
    const auto beside = run("tap \"Beta\"");
    EXPECT_THAT(beside, HasSubstr("title \"Songs\"\n"));
    EXPECT_THAT(beside, Not(HasSubstr("popover")));
    EXPECT_FALSE(popover->popoverVisible());
    EXPECT_THAT(log, testing::ElementsAre("launched", "inside"));
    // Then the finger reaches the row.
    EXPECT_THAT(run("tap \"Beta\""), HasSubstr("title \"Beta\"\n"));
}

// The first line's words follow rotation and the background and foreground commands, in that
// order.
TEST_F(ConsoleTest, TheFirstLineTellsDeviceOrientationAndState) {
    EXPECT_THAT(run("rotate landscape"), HasSubstr("screen phone landscape active\n"));
    EXPECT_THAT(run("background"), HasSubstr("screen phone landscape background\n"));
    EXPECT_THAT(run("foreground"), HasSubstr("screen phone landscape active\n"));
    EXPECT_THAT(run("rotate portrait"), HasSubstr("screen phone portrait active\n"));
}

}  // namespace
}  // namespace corvanella::test
