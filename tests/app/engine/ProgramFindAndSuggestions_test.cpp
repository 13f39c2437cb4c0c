// The whole program with its real web engine, as a person uses find in page and the search
// bar's suggestions: a word typed into the search bar lists the suggestions of a loopback
// service under the "Find" row; the Find row counts the word in the page, Next steps to its
// second match, Done ends find.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/app/ProgramRun.h"
#include "tests/support/HttpTestServer.h"

namespace corvanella::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class ProgramFindAndSuggestionsTest : public ProgramTest {
  protected:
    ProgramFindAndSuggestionsTest() {
        server.route("/", HttpReply::bytes("<title>Orchard</title><p>An apple a day.</p>"
                                           "<p>Apple trees and one more apple.</p>",
                                           "text/html"));
        service.route(
            "//complete/search",
            HttpReply::bytes(R"(["apple",["apple pie","<i>apple</i> tree"]])", "application/json"));
    }

    HttpTestServer server;
    HttpTestServer service;
};

TEST_F(ProgramFindAndSuggestionsTest, AWordIsFoundAndSteppedToItsSecondMatchBesideSuggestions) {
    const auto finished = start("defaults-write \"SearchSuggestionsURL\" \"" + service.url("/") +
                                "\"\n"
                                "go \"" +
                                server.url("/") +
                                "\"\n"
                                "tap \"Search\"\n"
                                "type \"apple\"\n" +
                                waitFor("row \"<i>apple</i> tree\"") +
                                "tap \"Find \\\"apple\\\"\"\n"
                                "tap \"Next\"\n"
                                "tap \"Done\"\n"
                                "quit\n");
    ASSERT_EQ(finished.exitStatus, 0) << finished.err << finished.out;
    const auto shown = screens(finished.out);
    ASSERT_GE(shown.size(), 8u) << finished.out;
    // The list under the search bar: the Find row, then the service's suggestions as text.
    const auto& listed = shown[shown.size() - 4];
    EXPECT_THAT(listed, HasSubstr("header \"On This Page\"\n"));
    EXPECT_THAT(listed, HasSubstr("row \"Find \\\"apple\\\"\"\n"));
    EXPECT_THAT(listed, HasSubstr("header \"Suggestions\"\n"));
    EXPECT_THAT(listed, HasSubstr("row \"apple pie\"\n"));
    EXPECT_THAT(listed, HasSubstr("row \"<i>apple</i> tree\"\n"));
    const auto asked = service.lastRequest("//complete/search");
    ASSERT_TRUE(asked);
    EXPECT_TRUE(asked->target.ends_with("&q=apple")) << asked->target;
    // Find: three matches, the first, then the second.
    EXPECT_THAT(shown[shown.size() - 3], HasSubstr("\"1 of 3 Matches\""));
    EXPECT_THAT(shown[shown.size() - 2], HasSubstr("\"2 of 3 Matches\""));
    EXPECT_THAT(shown.back(), Not(HasSubstr("Matches\"")));
    EXPECT_THAT(shown.back(), HasSubstr("page \"Orchard\""));
}

}  // namespace
}  // namespace corvanella::test
