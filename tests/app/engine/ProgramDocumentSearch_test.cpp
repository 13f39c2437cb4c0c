// The whole program with its real web engine, as a person searches a document: the Files tab
// opens an HTML file in the document viewer, the action sheet's "Search In Document" takes the
// text, the return key searches, Previous wraps to the last match, Next comes back, Done ends it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/app/ProgramRun.h"

namespace corvanella::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST_F(ProgramTest, ADocumentIsSearchedAndSteppedWithWrapAroundUntilDone) {
    std::filesystem::create_directories(home / "Documents");
    std::ofstream(home / "Documents" / "minutes.html")
        << "<title>Minutes</title><p>Budget first.</p><p>The budget again.</p>"
           "<p>BUDGET last.</p>";
    const auto finished = start(
        "tap \"Files\"\n"
        "tap \"minutes.html\"\n" +
        waitFor("page \"Minutes\"") +
        "tap \"Action\"\n"
        "tap \"Search In Document\"\n"
        "type \"budget\\n\"\n"
        "tap \"Previous\"\n"
        "tap \"Next\"\n"
        "tap \"Done\"\n"
        "quit\n");
    ASSERT_EQ(finished.exitStatus, 0) << finished.err << finished.out;
    const auto shown = screens(finished.out);
    ASSERT_GE(shown.size(), 6u) << finished.out;
    EXPECT_THAT(shown[shown.size() - 6], HasSubstr("sheet-button \"Search In Document\"\n"));
    EXPECT_THAT(shown[shown.size() - 5], HasSubstr("field \"Search text\" focused\n"));
    EXPECT_THAT(shown[shown.size() - 4], HasSubstr("label \"1 of 3 Matches\"\n"));
    EXPECT_THAT(shown[shown.size() - 3], HasSubstr("label \"3 of 3 Matches\"\n"));
    EXPECT_THAT(shown[shown.size() - 2], HasSubstr("label \"1 of 3 Matches\"\n"));
    EXPECT_THAT(shown.back(), Not(HasSubstr("Matches\"")));
    EXPECT_THAT(shown.back(), HasSubstr("page \"Minutes\""));
}

}  // namespace
}  // namespace corvanella::test
