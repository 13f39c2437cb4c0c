// The whole program's bookmark screens on a phone turned on its side: a screen presented over
// the browser follows the window, so the list's toolbar stays at its foot and is used there.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/app/ProgramRun.h"

namespace corvanella::test {
namespace {

using ::testing::HasSubstr;

TEST_F(ProgramTest, ThePhonesBookmarkListKeepsItsEditToolbarInLandscape) {
    const auto finished = start(
        "tap \"Bookmarks\"\n"
        "rotate landscape\n"
        "tap \"Edit\"\n"
        "tap \"New Folder\"\n"
        "type \"Sideways\\n\"\n"
        "rotate portrait\n"
        "rotate landscape\n"
        "quit\n");
    const auto shown = screens(finished.out);
    ASSERT_EQ(shown.size(), 8u) << finished.out;
    // Turned, the list still shows its toolbar under its rows: Edit, then Done and New Folder.
    EXPECT_THAT(shown[2], HasSubstr("screen phone landscape"));
    EXPECT_THAT(shown[2], HasSubstr("row \"Example\" image \"Page\"\nbar-button \"Edit\"\n"));
    EXPECT_THAT(shown[3],
                HasSubstr("disclosure\nbar-button \"Done\"\nbar-button \"New Folder\"\n"));
    EXPECT_THAT(shown[4], HasSubstr("title \"Edit Folder\""));
    // The folder made on its side is listed, and the toolbar is there after turning back and
    // forth.
    for (const std::size_t turned : {5u, 7u}) {
        EXPECT_THAT(shown[turned], HasSubstr("row \"Sideways\" image \"Folder\" disclosure\n"
                                             "bar-button \"Done\"\nbar-button \"New Folder\"\n"))
            << turned;
    }
    EXPECT_THAT(shown[7], HasSubstr("screen phone landscape"));
}

}  // namespace
}  // namespace corvanella::test
