// The whole program on a tablet: the browser's popovers lie over the screen, the console shows
// and taps what they hold, and a tap beside a popover only closes it; a tap on the other field of
// the address and search bar while the suggestion list shows goes to that field.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/app/ProgramRun.h"
#include "tests/support/HttpTestServer.h"

namespace corvanella::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class TabletProgramTest : public ProgramTest {
  protected:
    TabletProgramTest() {
        // A page visited long ago, as the history file of an earlier run keeps it.
        scratch.writeFile("home/Library/Settings/history.plist",
                          R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><array><dict>
<key>title</key><string>Old Page</string>
<key>link</key><string>http://old.example/</string>
<key>lastVisitedDate</key><date>2020-01-01T12:00:00Z</date>
<key>numOfTimesVisited</key><integer>3</integer>
</dict></array></plist>
)");
    }
    Finished startOnTablet(const std::string& script) {
        return start(script, {"--device", "tablet"});
    }
};

TEST_F(TabletProgramTest, TheBookmarksHistoryAndDownloadsPopoversAreUsedThroughTheConsole) {
    const auto finished = startOnTablet(
        "tap \"Bookmarks\"\n"
        "tap \"History\"\n"
        "tap \"Wednesday, Jan 1\"\n" +
        waitFor("row \"Old Page\"") +
        // The tab bar lies beside the popover: the finger only closes it.
        "tap \"Downloads\"\n"
        "tap \"Downloads\" 2\n"
        "quit\n");
    const auto shown = screens(finished.out);
    ASSERT_GE(shown.size(), 7u) << finished.out;
    EXPECT_THAT(shown[1], HasSubstr("\npopover\n"
                                    "  title \"Bookmarks\"\n"
                                    "  row \"History\" image \"History\" disclosure\n"));
    EXPECT_THAT(shown[2], HasSubstr("popover\n"
                                    "  title \"History\"\n"
                                    "  back \"Bookmarks\"\n"
                                    "  bar-button \"Clear\"\n"
                                    "  row \"Wednesday, Jan 1\" image \"History\" disclosure\n"));
    EXPECT_THAT(shown[3], HasSubstr("  title \"Wednesday, Jan 1\"\n"));
    EXPECT_THAT(shown[3], HasSubstr("  row \"Old Page\" image \"Page\"\n"));
    const auto& besides = shown[5];
    EXPECT_THAT(besides, HasSubstr("tab \"Browser\" selected\n"));
    EXPECT_THAT(besides, Not(HasSubstr("popover")));
    EXPECT_THAT(shown[6], HasSubstr("\npopover\n"
                                    "  title \"Downloads\"\n"));
    EXPECT_THAT(shown[6], HasSubstr("tab \"Browser\" selected\n"));
}

TEST_F(TabletProgramTest, AFieldOfTheBarTappedWhileTheOtherFieldsListShowsTakesTheTyping) {
    HttpTestServer service;
    service.route("//complete/search",
                  HttpReply::bytes(R"(["tide",["tide tables"]])", "application/json"));
    const auto finished =
        startOnTablet("defaults-write \"SearchSuggestionsURL\" \"" + service.url("/") +
                      "\"\n"
                      "tap \"Address\"\n"
                      "type \"old\"\n" +
                      waitFor("popover\n  header \"\"\n  row \"Old Page\"") +
                      "tap \"Search\"\n"
                      "type \"tide\"\n" +
                      waitFor("row \"tide tables\"") +
                      "tap \"Address\"\n"
                      "type \"x\"\n"
                      "quit\n");
    const auto shown = screens(finished.out);
    ASSERT_GE(shown.size(), 6u) << finished.out;
    // The search field takes the finger through the address list, and the list of its own
    // follows what is typed there.
    const auto& searching = shown[shown.size() - 3];
    EXPECT_THAT(searching, HasSubstr("field \"Search\" text \"tide\" focused\n"));
    EXPECT_THAT(searching, HasSubstr("row \"tide tables\"\n"));
    EXPECT_THAT(searching, Not(HasSubstr("row \"Old Page\"")));
    // And back: the address field takes it through the suggestion list.
    const auto& last = shown.back();
    EXPECT_THAT(last, HasSubstr("field \"Address\" text \"oldx\" focused\n"));
    EXPECT_THAT(last, Not(HasSubstr("row \"tide tables\"")));
}

}  // namespace
}  // namespace corvanella::test
