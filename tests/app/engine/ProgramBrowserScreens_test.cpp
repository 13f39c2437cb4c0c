// The whole program with its real web engine on a phone, as a person reaches the browser's own
// screens: a bookmark is added, a folder made and the bookmark moved into it; full screen goes on
// and off; a page chosen among the address bar's history matches shows with its bar; every tab of
// a strip wider than the screen is listed and reached.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/app/ProgramRun.h"
#include "tests/support/HttpTestServer.h"

namespace corvanella::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class ProgramBrowserScreensTest : public ProgramTest {
  protected:
    ProgramBrowserScreensTest() {
        server.route("/", HttpReply::bytes("<title>Harbour</title><p>Boats.</p>", "text/html"));
        server.route("/other", HttpReply::bytes("<title>Other</title><p>Else.</p>", "text/html"));
    }

    // The script, ended by quit, after the home page points at the server's first page.
    Finished run(const std::string& script) {
        return start("defaults-write \"kHomePageKey\" \"" + server.url("/") + "\"\n" + "go \"" +
                     server.url("/") + "\"\n" + waitFor("page \"Harbour\"") + script + "quit\n");
    }

    HttpTestServer server;
};

TEST_F(ProgramBrowserScreensTest, ABookmarkIsMovedIntoANewFolder) {
    const auto finished =
        run("tap \"Actions\"\n"
            "tap \"Add Bookmark\"\n"
            "tap \"Save\"\n"
            "tap \"Bookmarks\"\n"
            "tap \"Edit\"\n"
            "tap \"New Folder\"\n"
            "type \"Trips\\n\"\n"
            // The bookmark's editor, its folder row (after the back button), the picker, back in
            // the editor, Return.
            "tap \"Harbour\"\n"
            "tap \"Bookmarks\" 2\n"
            "tap \"Trips\"\n"
            "type \"\\n\"\n"
            // The toolbar's Done ends editing (the bar's own Done would close the list).
            "tap \"Done\" 2\n"
            "tap \"Trips\"\n");
    const auto shown = screens(finished.out);
    ASSERT_GE(shown.size(), 4u) << finished.out;
    const auto& folder = shown.back();
    EXPECT_THAT(folder, HasSubstr("title \"Trips\"\n"));
    EXPECT_THAT(folder, HasSubstr("row \"Harbour\" image \"Page\"\n"));
    const auto& top = shown[shown.size() - 2];
    EXPECT_THAT(top, HasSubstr("row \"Trips\" image \"Folder\" disclosure\n"));
    EXPECT_THAT(top, Not(HasSubstr("row \"Harbour\"")));
    EXPECT_THAT(top, HasSubstr("bar-button \"Edit\"\n"));
}

TEST_F(ProgramBrowserScreensTest, FullScreenHidesTheTabBarAndASecondTapBringsItBack) {
    const auto finished =
        run("tap \"Full Screen\"\n"
            "tap \"Full Screen\"\n");
    const auto shown = screens(finished.out);
    ASSERT_GE(shown.size(), 3u) << finished.out;
    const auto& full = shown[shown.size() - 2];
    EXPECT_THAT(full, Not(HasSubstr("tab \"Browser\"")));
    EXPECT_THAT(full, HasSubstr("bar-button \"Full Screen\""));
    EXPECT_THAT(full, HasSubstr("bar-button \"Bookmarks\""));
    EXPECT_THAT(shown.back(), HasSubstr("tab \"Browser\" selected"));
    EXPECT_THAT(shown.back(), HasSubstr("page \"Harbour\""));
}

TEST_F(ProgramBrowserScreensTest, AHistoryMatchChosenShowsItsPageWithTheAddressBar) {
    const auto finished =
        run("go \"" + server.url("/other") + "\"\n" + waitFor("page \"Other\"") +
            "tap \"Address\"\n" + "clear\n" + "type \"" + server.url("/").substr(0, 12) + "\"\n" +
            waitFor("row \"Harbour\"") + "tap \"Harbour\"\n" + waitFor("page \"Harbour\""));
    const auto last = lastScreen(finished.out);
    EXPECT_THAT(last, HasSubstr("page \"Harbour\" address \"" + server.url("/") + "\""));
    EXPECT_THAT(last, HasSubstr("field \"Address\""));
    EXPECT_THAT(last, HasSubstr("bar-button \"Bookmarks\""));
}

TEST_F(ProgramBrowserScreensTest, EveryTabOfAStripWiderThanTheScreenIsListedAndReached) {
    // Four tabs kept from an earlier run, the last one selected: the strip shows its end.
    std::string tabs;
    for (int i = 1; i <= 4; ++i) {
        const std::string n = std::to_string(i);
        server.route(
            "/bay" + n,
            HttpReply::bytes("<title>Bay " + n + "</title><p>Quay " + n + ".</p>", "text/html"));
        tabs += "<string>" + server.url("/bay" + n) + "</string>";
    }
    scratch.writeFile("home/Library/Preferences/com.corvanella.app.plist",
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                      "<key>OpenTabs</key><array>" +
                          tabs +
                          "</array><key>SelectedTabIndex</key><integer>3</integer>"
                          "</dict></plist>\n");
    const auto finished =
        start(waitFor("page \"Bay 4\"") + waitFor("view \"Bay 1\"") + "tap \"Bay 1\"\n" +
              waitFor("page \"Bay 1\"") + "tap \"Bay 4\"\n" + waitFor("page \"Bay 4\"") +
              "tap \"Bay 2\"\n" + waitFor("page \"Bay 2\"") + "quit\n");
    const auto shown = screens(finished.out);
    ASSERT_GE(shown.size(), 4u) << finished.out;
    for (const auto& screen : {shown[shown.size() - 1], shown[shown.size() - 2]})
        for (int i = 1; i <= 4; ++i)
            EXPECT_THAT(screen, HasSubstr("view \"Bay " + std::to_string(i) + "\"\n")) << screen;
    EXPECT_THAT(shown.back(), HasSubstr("page \"Bay 2\" address \"" + server.url("/bay2") + "\""));
}

}  // namespace
}  // namespace corvanella::test
