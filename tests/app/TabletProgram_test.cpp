// The whole program on a tablet: the browser's popovers lie over the screen, the console shows
// and taps what they hold, and a tap beside a popover only closes it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/app/ProgramRun.h"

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

}  // namespace
}  // namespace corvanella::test
