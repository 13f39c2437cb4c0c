// The whole program with its real web engine: the Settings tab's Private Browsing switch, where
// the maker's options allow it, keeps what pages store (cookies, local storage, cache) off the
// disk and away from the pages opened once it is off again, which keep theirs as before.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/foundation/PropertyList.h"
#include "tests/app/ProgramRun.h"
#include "tests/support/FileHolding.h"
#include "tests/support/HttpTestServer.h"

namespace corvanella::test {
namespace {

namespace fnd = platform::fnd;

// Sets a cookie by its answer and one by its script, stores the mark locally and shows what it
// sees of cookies and storage.
HttpReply markingPage(const std::string& mark) {
    return HttpReply::bytes("<title>" + mark +
                                "</title><p id=seen></p><script>document.cookie='script" + mark +
                                "=1; max-age=3600'; localStorage.setItem('mark', '" + mark +
                                "'); document.getElementById('seen').textContent = 'Seen [' + "
                                "document.cookie + '|' + localStorage.getItem('mark') + ']';"
                                "</script>",
                            "text/html")
        .header("Set-Cookie", "sent=" + mark + "; Max-Age=3600; Path=/")
        .header("Cache-Control", "max-age=3600");
}

class ProgramPrivateBrowsingTest : public ProgramTest {
  protected:
    ProgramPrivateBrowsingTest() {
        server.route("/private", markingPage(privateMark));
        server.route("/normal", markingPage(normalMark));
        server.route("/look", HttpReply::bytes("<title>Look</title><p id=seen></p><script>"
                                               "document.getElementById('seen').textContent = "
                                               "'Seen [' + document.cookie + '|' + "
                                               "localStorage.getItem('mark') + ']';</script>",
                                               "text/html"));
        // An earlier answer of the maker's service allowed private browsing.
        std::filesystem::create_directories(home / "Library/Preferences");
        fnd::writePropertyListToFile(
            (home / "Library/Preferences/com.corvanella.app.plist").string(),
            fnd::Value(fnd::Value::Dictionary{{"_optionsMode", fnd::Value(std::int64_t{256})}}));
    }
    // Turns the Settings tab's switch and comes back to the browser.
    void turnPrivateBrowsing(RunningProgram& program, const std::string& state) {
        program.send("tap \"Settings\"");
        const auto mark = program.send("tap \"Private Browsing\" 2");
        ASSERT_FALSE(program.waitFor(mark, "switch \"Private Browsing\" " + state).empty())
            << program.printed();
        program.send("tap \"Browser\"");
    }
    // Opens the address and waits for what its page, titled `title`, sees.
    void visit(RunningProgram& program, const std::string& path, const std::string& title,
               const std::string& seen) {
        program.send("go \"" + server.url(path) + "\"");
        ASSERT_TRUE(program.waitForScreen("page \"" + title + "\"[\\s\\S]*Seen \\[" + seen + "\\]"))
            << program.printed();
    }
    std::filesystem::path engineCaches() const { return home / "Library/Caches"; }

    const std::string privateMark = "PrivateMarkQ7x";
    const std::string normalMark = "NormalMarkZ4k";
    HttpTestServer server;
};

TEST_F(ProgramPrivateBrowsingTest, PagesLeaveNothingBehindWhileTheSwitchIsOn) {
    RunningProgram program({"--home", home.string()}, scratch.path() / "stderr.txt");
    ASSERT_TRUE(program.started());
    turnPrivateBrowsing(program, "on");
    const std::string privateSeen = "sent=" + privateMark + "; script" + privateMark + "=1\\|";
    visit(program, "/private", privateMark, privateSeen + privateMark);
    visit(program, "/look", "Look", privateSeen + privateMark);

    turnPrivateBrowsing(program, "off");
    visit(program, "/look", "Look", "\\|null");
    EXPECT_FALSE(server.lastRequest("/look")->header("Cookie").has_value());
    // Pages keep their cookies and storage as before.
    const std::string normalSeen = "sent=" + normalMark + "; script" + normalMark + "=1\\|";
    visit(program, "/normal", normalMark, normalSeen + normalMark);
    visit(program, "/look", "Look", normalSeen + normalMark);
    EXPECT_EQ(server.lastRequest("/look")->header("Cookie"),
              "sent=" + normalMark + "; script" + normalMark + "=1");

    // Once the engine has written the later page's marks, the private page's are nowhere.
    EXPECT_TRUE(
        test::waitFor([&] { return fileHolding(engineCaches(), normalMark).has_value(); }, 60));
    EXPECT_EQ(fileHolding(engineCaches(), privateMark), std::nullopt);
    EXPECT_EQ(program.finish(), 0) << TempHome::readFile(scratch.path() / "stderr.txt");
}

}  // namespace
}  // namespace corvanella::test
