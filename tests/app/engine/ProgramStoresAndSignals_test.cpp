// The whole program with its real web engine, run from its console as a person would: a page
// whose title holds control characters still leaves a history file that Python's plistlib
// reads, a bookmarks file the program cannot read is kept aside, SIGTERM saves what a quit
// saves, a SIGKILL loses no bookmark and only the last moments of history, and a page that
// opens one alert after another (also when its saved tab comes back at the next start) can be
// told to stop.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "tests/app/ProgramRun.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/PythonPlist.h"

namespace corvanella::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class ProgramStoresTest : public ProgramTest {
  protected:
    ProgramStoresTest() {
        server.route("/trap", HttpReply::bytes(
                                  "<title>x</title><script>document.title = "
                                  "'Trap\\u0001Title\\u000b\\u001f!'</script><p>Trapped text</p>",
                                  "text/html"));
        server.route("/calm", HttpReply::bytes("<title>Calm</title><p>Calm text</p>", "text/html"));
        server.route("/loop", HttpReply::bytes("<title>Loop</title><p>Looping</p><script>"
                                               "addEventListener('load', () => setTimeout(() => {"
                                               " for (let i = 0; i < 50; i++) alert('Again ' + i);"
                                               " document.body.innerText = 'Free at last'; }, 0));"
                                               "</script>",
                                               "text/html"));
    }
    // Runs the script; once the screen shows `signalAt`, the program is sent `signal`.
    Finished run(const std::string& script, const std::string& signalAt = {},
                 int signal = SIGTERM) {
        const auto path = scratch.writeFile("script.txt", script);
        pid_t program = 0;
        bool sent = false;
        return runProgram(
            {"--home", home.string(), "--script", path.string()}, scratch.path(),
            [&](const std::string& out) {
                if (sent || signalAt.empty() || out.find(signalAt) == std::string::npos) return;
                sent = true;
                ::kill(program, signal);
            },
            &program);
    }

    HttpTestServer server;
};

TEST_F(ProgramStoresTest, SIGTERMSavesTheHistoryAsQuitDoesAndNoFileIsLost) {
    // A file written by another program that ours cannot read.
    const std::string damaged = "<plist><array><dict><key>name</key>";
    scratch.writeFile("home/Library/Settings/bookmarks.plist", damaged);
    const auto finished = run("go \"" + server.url("/trap") + "\"\n" + waitFor("Trapped text") +
                                  "wait 600\ntap \"Files\"\n",
                              "Trapped text");
    // Ended by the signal, the program went through its terminate path and ended cleanly.
    EXPECT_EQ(finished.exitStatus, 0) << finished.err << finished.out;
    // The history, saved on the way out, is one that any XML reader accepts.
    EXPECT_EQ(runPython(home / "Library/Settings",
                        "print(json.dumps([(e['title'], e['link']) for e in "
                        "plistlib.load(open('history.plist', 'rb'))][:1]))"),
              "[[\"Trap Title  !\", \"" + server.url("/trap") + "\"]]\n");
    // The unreadable bookmarks are kept aside, and the log says where.
    EXPECT_EQ(TempHome::readFile(home / "Library/Settings/bookmarks (unreadable).plist"), damaged);
    EXPECT_THAT(finished.err, HasSubstr("bookmarks.plist cannot be read"));
    EXPECT_THAT(finished.err, HasSubstr("kept as bookmarks (unreadable).plist"));
}

// Killed without warning, the program has already written the pages visited a few seconds
// before and the bookmark added the moment before.
TEST_F(ProgramStoresTest, AKillLosesNeitherTheVisitsOfAFewSecondsAgoNorABookmarkJustAdded) {
    const auto finished = run("go \"" + server.url("/trap") + "\"\n" + waitFor("Trapped text") +
                                  "go \"" + server.url("/calm") + "\"\n" + waitFor("Calm text") +
                                  "wait 3\n"
                                  "tap \"Actions\"\n"
                                  "tap \"Add Bookmark\"\n"
                                  "tap \"Save\"\n"
                                  "tap \"Files\"\n"
                                  "wait 600\n",
                              "tab \"Files\" selected", SIGKILL);
    EXPECT_NE(finished.exitStatus, 0) << "killed, not ended";
    EXPECT_EQ(runPython(home / "Library/Settings",
                        "print(sorted(e['link'] for e in plistlib.load(open('history.plist', "
                        "'rb'))))"),
              "['" + server.url("/calm") + "', '" + server.url("/trap") + "']\n");
    EXPECT_EQ(runPython(home / "Library/Settings",
                        "print([(b['name'], b['link']) for b in plistlib.load(open("
                        "'bookmarks.plist', 'rb')) if not b['isFolder']][-1:])"),
              "[('Calm', '" + server.url("/calm") + "')]\n");
}

TEST_F(ProgramStoresTest, APageThatLoopsOnAlertsCanBeStoppedAlsoWhenItsTabComesBack) {
    const std::string block = "tap \"Block Further Dialogs\"\n";
    const auto first =
        run("go \"" + server.url("/loop") + "\"\n" + waitFor("Again 0") + "tap \"OK\"\n" +
            waitFor("Again 1") + block + waitFor("Free at last") + "quit\n");
    ASSERT_EQ(first.exitStatus, 0) << first.err << fromLastError(first.out);
    EXPECT_THAT(first.out, HasSubstr("Block Further Dialogs"));
    EXPECT_THAT(first.out, Not(HasSubstr("Again 2")));
    // The saved tab brings the page back at the next start: the way out is there again.
    const auto second = run(waitFor("Again 0") + "tap \"OK\"\n" + waitFor("Again 1") + block +
                            waitFor("Free at last") + "quit\n");
    ASSERT_EQ(second.exitStatus, 0) << second.err << fromLastError(second.out);
    EXPECT_THAT(second.out, Not(HasSubstr("Again 2")));
}

}  // namespace
}  // namespace corvanella::test
