// The whole program with its real web engine, as a person meets the files a page shows rather
// than offers: text of any kind (a table, a calendar, an attachment sent as text) is shown as
// text when its link is tapped, and a PDF opened from the file prompt shows its pages' text
// under its title.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/app/ProgramRun.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/PdfFiles.h"

namespace corvanella::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Fixture holding the server each test fills with its own routes.
class ProgramShownFilesTest : public ProgramTest {
  protected:
    HttpTestServer server;
};

TEST_F(ProgramShownFilesTest, TextOfAnyKindShowsInThePageWhenItsLinkIsTapped) {
    struct Case {
        const char* path;
        HttpReply reply;
        const char* shows;
    };
    // A table, a calendar with a charset parameter, and plain text marked as an attachment; each
    // must show as text in the page.
    const Case cases[] = {
        {"/tides.csv", HttpReply::bytes("hour,height\n6,4.2\n", "text/csv"), "6,4.2"},
        {"/sailing.ics",
         HttpReply::bytes("BEGIN:VCALENDAR\nSUMMARY:Regatta\nEND:VCALENDAR\n",
                          "text/calendar; charset=utf-8"),
         "SUMMARY:Regatta"},
        {"/notes.txt",
         HttpReply::bytes("Knots and splices.\n", "text/plain")
             .header("Content-Disposition", "attachment; filename=\"notes.txt\""),
         "Knots and splices."},
    };
    std::string links = "<title>Files</title>";
    for (const auto& c : cases) {
        server.route(c.path, c.reply);
        // c.path + 1 skips the leading slash, so "/tides.csv" gets the link text "tides.csv".
        links += std::string("<p><a href='") + c.path + "'>" + (c.path + 1) + "</a></p>";
    }
    server.route("/", HttpReply::bytes(links, "text/html"));
    // Each link in turn, and back to the list.
    std::string script = "go \"" + server.url("/") + "\"\n";
    // Each step waits for the file's address, then goes Back and waits for the list before tapping
    // the next link.
    for (const auto& c : cases)
        script += "tap \"" + std::string(c.path + 1) + "\"\n" +
                  waitFor("page address \"" + server.url(c.path) + "\"") + "tap \"Back\"\n" +
                  waitFor("page \"Files\"");
    const auto finished = start(script + "quit\n");
    const auto shown = screens(finished.out);
    for (const auto& c : cases) {
        const std::string page = "page address \"" + server.url(c.path) + "\"";
        // A screen still loading the address may show no text yet, so the first screen with the
        // address and no " loading " is the one checked.
        const auto it = std::find_if(shown.begin(), shown.end(), [&](const std::string& screen) {
            return screen.find(page) != std::string::npos &&
                   screen.find(" loading ") == std::string::npos;
        });
        ASSERT_NE(it, shown.end()) << c.path << finished.out;
        EXPECT_THAT(*it, HasSubstr(c.shows)) << c.path;
    }
    // No sheet appears anywhere in the run, so none of the files was handled through one.
    EXPECT_THAT(finished.out, Not(HasSubstr("sheet \"")));
}

TEST_F(ProgramShownFilesTest, APDFOpenedFromTheFilePromptShowsItsPagesUnderItsName) {
    const auto pdf = scratch.path() / "guide.pdf";
    // Two pages, each with its own heading and line of text, to check both pages and the page
    // count.
    writePdfFile(pdf, {{{"Harbour guide", "Moorings on the east quay."}},
                       {{"Second page", "Tides and currents."}}});
    server.route("/docs/guide.pdf", HttpReply::file(pdf, "application/pdf"));
    server.route("/", HttpReply::bytes("<title>Docs</title><a href='/docs/guide.pdf'>Guide</a>",
                                       "text/html"));
    // Tapping the link brings up the file prompt, whose Open shows the PDF under its file name.
    const auto finished = start("go \"" + server.url("/") +
                                "\"\n"
                                "tap \"Guide\"\n"
                                "tap \"Open\"\n" +
                                waitFor("page \"guide.pdf\"") + "quit\n");
    const auto last = lastScreen(finished.out);
    // The prompt is named by the PDF's full address.
    EXPECT_THAT(finished.out, HasSubstr("sheet \"" + server.url("/docs/guide.pdf") + "\""));
    EXPECT_THAT(last, HasSubstr("page \"guide.pdf\" address \"" + server.url("/docs/guide.pdf")));
    EXPECT_THAT(last, HasSubstr("text \"Page 1 of 2\""));
    EXPECT_THAT(last, HasSubstr("Moorings on the east quay."));
    EXPECT_THAT(last, HasSubstr("text \"Page 2 of 2\""));
    EXPECT_THAT(last, HasSubstr("Tides and currents."));
}

}  // namespace
}  // namespace corvanella::test
