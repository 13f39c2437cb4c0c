// A walk through the screens a person reaches from the tab bar, the toolbars and the screens'
// buttons, on a phone and a tablet, upright and turned: on every screen reached, each control the
// console offers for a tap lies where a finger reaches it (on the window, not under another
// view). The application runs on virtual time with the scripted web engine.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/console/CommandParser.h"
#include "app/console/Console.h"
#include "app/console/ScreenDescriber.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/TouchSimulation.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/ChosenDevice.h"
#include "tests/support/PdfFiles.h"

namespace corvanella::test {
namespace {

namespace ui = platform::ui;

struct Walk {
    ui::UserInterfaceIdiom idiom;
    bool landscape;
};

std::string walkName(const ::testing::TestParamInfo<Walk>& info) {
    return std::string(info.param.idiom == ui::UserInterfaceIdiom::Tablet ? "Tablet" : "Phone") +
           (info.param.landscape ? "Landscape" : "Portrait");
}

class ScreenWalkTest : public ::testing::WithParamInterface<Walk>,
                       private ChosenDevice,
                       public ShellTest {
  protected:
    ScreenWalkTest() : ChosenDevice(GetParam().idiom) {
        launch();
        time.runFor(1);
        if (GetParam().landscape) step("rotate landscape");
    }

    // Runs a console line; the screen it leads to must keep every control in reach.
    void step(const std::string& line) {
        out.str("");
        console.runLine(line);
        ASSERT_FALSE(console.lastLineFailed()) << line << "\n" << out.str();
        expectAllInReach(line);
    }

    void expectAllInReach(const std::string& after) {
        const auto screen = console::describeScreen();
        std::string outOfReach;
        for (const auto& element : screen.elements) {
            if (!element.tap || element.covered) continue;
            const auto place = element.place.lock();
            if (place && !ui::fingerReaches(reachedThrough(*place)))
                outOfReach += element.line() + "\n";
        }
        EXPECT_EQ(outOfReach, "") << "after `" << after << "`:\n" << screen.text();
    }

    // A control in a scroll view is scrolled into sight first, as the console does: the scroll
    // view must be in reach.
    static ui::View& reachedThrough(ui::View& place) {
        for (auto up = place.superview(); up; up = up->superview())
            if (auto* scroller = dynamic_cast<ui::ScrollView*>(up.get());
                scroller && scroller->scrollEnabled())
                return *scroller;
        return place;
    }

    // Back to the tab's first screen, with nothing laid over it.
    void backToTheTab(const std::string& tab) {
        closeShownOverlays();
        const auto root = ui::Application::sharedApplication().keyWindow()->rootViewController();
        if (root->presentedViewController()) root->dismissViewControllerAnimatedCompletion(false);
        time.runFor(1);
        step("tap \"" + tab + "\"");
        if (auto navigation =
                std::dynamic_pointer_cast<ui::NavigationController>(tabs->selectedViewController()))
            navigation->popToRootViewControllerAnimated(false);
        time.runFor(1);
    }

    // Each button, bar button and row leading on of the tab's first screen, one at a time: what
    // it leads to.
    void walkTheControlsOf(const std::string& tab) {
        backToTheTab(tab);
        std::vector<std::string> taps;
        std::map<std::string, int> seen;
        for (const auto& element : console::describeScreen().elements) {
            if (!element.tap || element.covered || !element.name) continue;
            const int occurrence = ++seen[*element.name];
            const bool leads =
                element.kind == "button" || element.kind == "bar-button" ||
                (element.kind == "row" && element.details.find("disclosure") != std::string::npos);
            if (leads && element.enabled && !leavesTheWalk(*element.name))
                taps.push_back("tap " + console::quoteText(*element.name) + " " +
                               std::to_string(occurrence));
        }
        for (const auto& tap : taps) {
            SCOPED_TRACE(tab + ": " + tap);
            step(tap);
            backToTheTab(tab);
        }
    }

    // Controls that change what the walk stands on rather than lead to a screen.
    static bool leavesTheWalk(const std::string& name) {
        return name == "Full Screen" || name == "Home" || name == "Back" || name == "Forward";
    }

    std::ostringstream out;
    console::Console console{out};
};

TEST_P(ScreenWalkTest, EveryTabAndWhatItsButtonsLeadTo) {
    for (const auto* tab : {"Browser", "Downloads", "Files", "Settings", "Cloud"}) {
        SCOPED_TRACE(tab);
        walkTheControlsOf(tab);
    }
}

TEST_P(ScreenWalkTest, BookmarksTheirFoldersEditorAndHistory) {
    step("tap \"Browser\"");
    step("tap \"Bookmarks\"");
    step("tap \"Edit\"");
    step("tap \"New Folder\"");
    step("type \"Trips\\n\"");
    step("tap \"Trips\"");
    step("back");
    // The edit button; on a phone beside the bar's own Done, which a popover has no need of.
    step(GetParam().idiom == ui::UserInterfaceIdiom::Tablet ? "tap \"Done\"" : "tap \"Done\" 2");
    step("tap \"Trips\"");
    step("back");
    step("tap \"History\"");
}

TEST_P(ScreenWalkTest, FullScreenOnAndOff) {
    step("tap \"Browser\"");
    step("tap \"Full Screen\"");
    step("tap \"Full Screen\"");
    EXPECT_FALSE(tabs->tabBarHidden());
}

// A screen the platform draws (the PDF viewer) with a full page of text: its buttons stay in reach.
TEST_P(ScreenWalkTest, APdfDocumentWithAFullScreenOfText) {
    PdfPage page;
    for (int line = 1; line <= 30; ++line) page.lines.push_back("Line " + std::to_string(line));
    writePdfFile(home.documents() / "doc.pdf", {page});
    step("tap \"Files\"");
    step("wait-for \"doc.pdf\"");
    step("tap \"doc.pdf\"");
    step("wait-for \"Line 5\"");  // the page is read on a worker
    step("tap \"Next\"");
    step("tap \"Done\"");
    EXPECT_NE(out.str().find("row \"doc.pdf\""), std::string::npos) << out.str();
}

INSTANTIATE_TEST_SUITE_P(Devices, ScreenWalkTest,
                         ::testing::Values(Walk{ui::UserInterfaceIdiom::Phone, false},
                                           Walk{ui::UserInterfaceIdiom::Phone, true},
                                           Walk{ui::UserInterfaceIdiom::Tablet, false},
                                           Walk{ui::UserInterfaceIdiom::Tablet, true}),
                         walkName);

}  // namespace
}  // namespace corvanella::test
