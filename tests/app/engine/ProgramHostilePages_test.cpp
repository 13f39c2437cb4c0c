// The whole program with its real web engine against hostile pages and documents, run from its
// console as a person would: text that no UTF-8 holds is shown (in the browser, the document
// viewer and the tab that comes back), a page that raises dialogs from timers offers the way out
// and can be left, a page stuck in an endless script is left and reloaded, and a document's
// scripts load nothing and send nothing away.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "tests/app/ProgramRun.h"
#include "tests/support/HttpTestServer.h"

namespace corvanella::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Fixture for the four tests below: it adds a local web server and two helpers, one to place files
// in the home's Documents folder and one to check which paths the server was asked for.
class ProgramHostilePagesTest : public ProgramTest {
  protected:
    // Overwrites any document of the same name; it must be called before start so the program
    // finds the file when Files is tapped.
    void writeDocument(const std::string& name, const std::string& text) {
        // The folder is created first because the stream opens no file when its folder is missing.
        std::filesystem::create_directories(home / "Documents");
        // The stream is a temporary, so the text is flushed and the file closed at the end of this
        // statement.
        std::ofstream(home / "Documents" / name) << text;
    }
    // Whether the server was asked for a path that begins with `path`.
    bool asked(const std::string& path) const {
        // Takes the requests once and scans them by prefix, so asked("/leak") matches both
        // "/leak/fetch?..." and "/leak/img?...".
        const auto all = server.requests();
        return std::any_of(all.begin(), all.end(),
                           [&](const auto& request) { return request.target.starts_with(path); });
    }

    // Routes are set before start, so each page is there when the program first asks for it.
    HttpTestServer server;
};

TEST_F(ProgramHostilePagesTest, TextThatNoUTF8HoldsIsShownWhereverItIs) {
    // Lone surrogates in the title and in the text only.
    const std::string odd =
        "<title>x</title><p id=p>Plain</p><script>"
        "document.title = 'A\\ud800B';"
        "document.getElementById('p').textContent = 'Z\\udc00Y';</script>";
    // Only the body text of this document is odd, so the document viewer meets that case on its
    // own, with a readable title.
    const std::string plainTitle =
        "<title>Calm title</title><p id=p>Plain</p><script>"
        "document.getElementById('p').textContent = 'Q\\ud800R';"
        "</script>";
    // The same markup is served over HTTP and written as a document, so the browser and the
    // document viewer each get it.
    server.route("/odd", HttpReply::bytes(odd, "text/html"));
    writeDocument("odd.html", odd);
    writeDocument("calm.html", plainTitle);
    // Each tap on Files waits first for the replaced text, so the script of the page before has
    // run; the run ends in the calm document.
    const auto first = start("go \"" + server.url("/odd") + "\"\n" + waitFor("Z\uFFFDY") +
                             "tap \"Files\"\n"
                             "tap \"odd.html\"\n" +
                             waitFor("Z\uFFFDY") + "tap \"Files\"\ntap \"calm.html\"\n" +
                             waitFor("Q\uFFFDR") + "quit\n");
    ASSERT_EQ(first.exitStatus, 0) << fromLastError(first.out);
    // The whole output is searched because the last screen shows the calm document, not the
    // browser page.
    EXPECT_THAT(first.out, HasSubstr("page \"A\uFFFDB\""));
    // The tab comes back at the next start with the same page.
    const auto second = start("tap \"Browser\"\n" + waitFor("Z\uFFFDY") + "quit\n");
    ASSERT_EQ(second.exitStatus, 0) << fromLastError(second.out);
    EXPECT_THAT(lastScreen(second.out), HasSubstr("page \"A\uFFFDB\""));
}

TEST_F(ProgramHostilePagesTest, DialogsFromTimersOfferTheWayOutAndThePageCanBeLeft) {
    // Every 200 ms: the page's own alert, a confirm of a frame of the page's site, a prompt of
    // a frame of another site.
    const std::string timer = "<script>setInterval(function() { %s; }, 200)</script>";
    // Replaces the first "%s" (two characters) with the call; "alert('Tick')" gives
    // setInterval(function() { alert('Tick'); }, 200).
    const auto page = [&](const std::string& body, const std::string& call) {
        std::string script = timer;
        script.replace(script.find("%s"), 2, call);
        return "<title>Timer</title><p>" + body + "</p>" + script;
    };
    std::string otherSite = server.url("/prompting");
    otherSite.replace(otherSite.find("127.0.0.1"), 9, "localhost");
    server.route("/alerting", HttpReply::bytes(page("Alerting", "alert('Tick')"), "text/html"));
    // The frame's relative source keeps it on the page's own site.
    server.route("/framed", HttpReply::bytes("<title>Framed</title><p>Framed</p>"
                                             "<iframe src='/confirming'></iframe>",
                                             "text/html"));
    server.route("/confirming",
                 HttpReply::bytes(page("Confirming", "confirm('Tick')"), "text/html"));
    server.route("/foreign", HttpReply::bytes("<title>Foreign</title><p>Foreign</p>"
                                              "<iframe src='" +
                                                  otherSite + "'></iframe>",
                                              "text/html"));
    server.route("/prompting", HttpReply::bytes(page("Prompting", "prompt('Tick')"), "text/html"));
    server.route("/calm", HttpReply::bytes("<title>Calm</title><p>Calm page</p>", "text/html"));
    std::string script;
    // Per page: the first Tick is dismissed, then the block option is awaited on a later dialog
    // and taken, then the calm page is opened; the three rounds run in one session.
    for (const std::string path : {"/alerting", "/framed", "/foreign"}) {
        script += "go \"" + server.url(path) + "\"\n" + waitFor("message \"Tick\"") +
                  "tap \"OK\"\n" + waitFor("Block Further Dialogs") +
                  "tap \"Block Further Dialogs\"\n"
                  "go \"" +
                  server.url("/calm") + "\"\n" + waitFor("Calm page");
    }
    const auto finished = start(script + "quit\n");
    ASSERT_EQ(finished.exitStatus, 0) << fromLastError(finished.out);
    // With all three timers left behind, no Tick remains on the last screen.
    EXPECT_THAT(lastScreen(finished.out), Not(HasSubstr("Tick")));
}

TEST_F(ProgramHostilePagesTest, AStuckPageIsLeftForAnotherAddressReloadedAndSteppedBackFrom) {
    server.route("/stuck", HttpReply::bytes("<title>Stuck</title><p>Stuck page</p>"
                                            "<button onclick='while (true) {}'>Freeze</button>",
                                            "text/html"));
    server.route("/two", HttpReply::bytes("<title>Two</title><p>Second page</p>", "text/html"));
    // The wait makes sure the button exists before the tap starts the endless loop.
    const std::string freeze = waitFor("Stuck page") + "tap \"Freeze\"\n";
    const std::string stuck = "go \"" + server.url("/stuck") + "\"\n" + freeze;
    // The frozen page is left three ways in turn: by a new address, by Back to /two, and by
    // Reload, which must show the stuck page's text again.
    const auto finished =
        start(stuck + "go \"" + server.url("/two") + "\"\n" + waitFor("Second page") + stuck +
              "tap \"Back\"\n" + waitFor("Second page") + stuck + "tap \"Reload\"\n" +
              waitFor("Stuck page") + "quit\n");
    ASSERT_EQ(finished.exitStatus, 0) << fromLastError(finished.out);
}

TEST_F(ProgramHostilePagesTest, ADocumentsScriptsLoadNothingAndSendNothingAway) {
    server.route("/clicked", HttpReply::bytes("<title>Clicked</title>", "text/html"));
    server.route("/song.mp3", HttpReply::bytes(std::string(4096, 'x'), "audio/mpeg"));
    server.route("/tapped",
                 HttpReply::bytes("<title>Tapped</title><p>Tapped page</p>", "text/html"));
    // The base address with no path, so each link below is site + "/name".
    const std::string site = server.url("");
    // The script clicks two links itself, then loads an image and a fetch that carry the
    // document's address; "All tried" is set once the fetch settles, whether it failed or not.
    writeDocument("trap.html",
                  "<title>Trap</title><p id=state>Trying</p>"
                  "<a id=page href='" +
                      site +
                      "/clicked'>Page</a> "
                      "<a id=song href='" +
                      site +
                      "/song.mp3'>Song</a> "
                      "<a href='" +
                      site +
                      "/tapped'>Tapped link</a><script>"
                      "document.getElementById('page').click();"
                      "document.getElementById('song').click();"
                      "var from = encodeURIComponent(location.href);"
                      "var img = new Image();"
                      "img.onload = img.onerror = function() {"
                      "  fetch('" +
                      site +
                      "/leak/fetch?' + from, {mode: 'no-cors'}).catch("
                      "    function() {}).then(function() {"
                      "      document.getElementById('state').textContent = 'All tried'; }); };"
                      "img.src = '" +
                      site + "/leak/img?' + from;</script>");
    // Waiting for "All tried" before the tap means every attempt of the script has been made
    // before the person's own tap is checked.
    const auto finished = start(
        "tap \"Files\"\n"
        "tap \"trap.html\"\n" +
        waitFor("All tried") + "tap \"Tapped link\"\n" + waitFor("Tapped page") + "quit\n");
    ASSERT_EQ(finished.exitStatus, 0) << fromLastError(finished.out);
    // Prefix checks: "/leak" covers both the image and the fetch address.
    EXPECT_FALSE(asked("/clicked"));
    EXPECT_FALSE(asked("/song.mp3"));
    EXPECT_FALSE(asked("/leak"));
    // A link the person taps still loads, so the three checks above do not pass just because
    // nothing loads at all.
    EXPECT_TRUE(asked("/tapped"));
}

}  // namespace
}  // namespace corvanella::test
