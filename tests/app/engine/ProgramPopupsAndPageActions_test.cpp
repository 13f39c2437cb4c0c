// The whole program with its real web engine, run from its console as a person would: a link
// that opens a new window becomes a tab after the question, a linked image is saved through the
// download engine and shows in Files, and a host of the shipped example block list is refused;
// a link far down a long page opens its own menu, and the page keeps its address bar after any
// long press; a link partly under the mini player's bar opens its own menu; text selected on a
// page is shared from its menu.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/app/ProgramRun.h"
#include "tests/support/HttpTestServer.h"

namespace corvanella::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class ProgramPopupsTest : public ProgramTest {
  protected:
    ProgramPopupsTest() {
        server.route(
            "/", HttpReply::bytes("<title>Start</title>"
                                  "<p><a href='/window' target='_blank'>Open a window</a></p>"
                                  "<p><a href='/files/picture.png'><img src='/files/picture.png'"
                                  " alt='Picture' width='300' height='300'></a></p>",
                                  "text/html"));
        server.route("/window", HttpReply::bytes("<title>Window</title>Hello", "text/html"));
        const auto png = TempHome::readFile(std::string(CORVANELLA_SOURCE_DIR) +
                                            "/resources/images/Archive_32.png");
        picture = png;
        server.route("/files/picture.png", HttpReply::bytes(png, "image/png"));
    }
    Finished run(const std::string& script) {
        const auto path = scratch.writeFile("script.txt", script);
        return runProgram({"--home", home.string(), "--script", path.string()}, scratch.path());
    }

    HttpTestServer server;
    std::string picture;
};

TEST_F(ProgramPopupsTest, APopupBecomesATabALinkedImageIsSavedAndABlockedHostIsRefused) {
    const auto finished =
        run("go \"" + server.url("/") +
            "\"\n"
            "tap \"Open a window\"\n"
            "tap \"Allow\"\n" +
            waitFor("page \"Window\" address \"" + server.url("/window") + "\"\n") +
            "tap \"Close Tab\"\n"
            "hold \"Picture\"\n"
            "tap \"Save Image\"\n"
            "tap \"Done\"\n" +
            waitFor("label \"Completed\"\nlabel \"picture.png\"") +
            "hold \"Picture\"\n"
            "tap \"Save Image\"\n"
            "tap \"Done\"\n" +
            waitFor("label \"Completed\"\nlabel \"picture (1).png\"") +
            "go \"http://ads.example/banner\"\n"
            "tap \"Ok\"\n"
            "tap \"Files\"\n"
            "quit\n");
    ASSERT_EQ(finished.exitStatus, 0) << finished.err << finished.out;
    const auto& out = finished.out;
    // The link's new window is asked about, then opens in a tab of its own, in front.
    EXPECT_THAT(out, HasSubstr("alert \"127.0.0.1\""));
    EXPECT_THAT(out, HasSubstr("This site is attempting to open a pop-up window."));
    EXPECT_THAT(out, HasSubstr("page \"Window\" address \"" + server.url("/window") + "\""));
    // The long press offers the link and the image; the image goes through the download engine.
    EXPECT_THAT(out, HasSubstr("sheet-button \"Save Image\""));
    EXPECT_THAT(out, HasSubstr("title \"Add Download\""));
    EXPECT_EQ(TempHome::readFile(home / "Documents/picture.png"), picture);
    // Saved again, the image takes a name of its own and the first file stays as it was.
    std::vector<std::string> saved;
    for (const auto& entry : std::filesystem::directory_iterator(home / "Documents"))
        if (entry.path().extension() == ".png") saved.push_back(entry.path().filename().string());
    ASSERT_EQ(saved.size(), 2u);
    for (const auto& name : saved)
        EXPECT_EQ(TempHome::readFile(home / "Documents" / name), picture) << name;
    // The blocked host: the notice, and no page of it.
    EXPECT_THAT(out, HasSubstr("Block Ads on Websites"));
    EXPECT_THAT(out, Not(HasSubstr("address \"http://ads.example/banner\" loading")));
    EXPECT_THAT(lastScreen(out), HasSubstr("row \"picture.png\""));
}

TEST_F(ProgramPopupsTest, OneAnswerCoversAStormOfWindowsAndGoingElsewhereLeavesIt) {
    // Twenty windows every tenth of a second, with addresses, then without.
    const auto storm = [](const std::string& title, const std::string& open) {
        return HttpReply::bytes("<title>" + title + "</title><p>Stormy</p><script>setInterval(" +
                                    "() => { for (let i = 0; i < 20; i++) " + open + "; }, 100);" +
                                    "</script>",
                                "text/html");
    };
    server.route("/storm", storm("Storm", "window.open('/window?' + i)"));
    server.route("/blank-storm", storm("Blank Storm", "window.open()"));
    const std::string window = "page \"Window\" address \"" + server.url("/window") + "\"\n";
    const auto finished =
        run("go \"" + server.url("/storm") + "\"\n" + waitFor("alert-button \"Block\"") +
            "tap \"Block\"\n"
            "wait 2\n"
            "go \"" +
            server.url("/window") +
            "\"\n"
            "go \"" +
            server.url("/blank-storm") +
            "\"\n"
            "wait 2\n"
            "go \"" +
            server.url("/window") +
            "\"\n"
            "tap \"New Tab\"\n"
            "go \"" +
            server.url("/") +
            "\"\n"
            "wait 2\n"
            "quit\n");
    ASSERT_EQ(finished.exitStatus, 0) << finished.err << fromLastError(finished.out);
    const auto& out = finished.out;
    // Asked once; after the answer nothing asks again, in that tab or a new one.
    const auto answered = out.rfind("alert-button \"Block\"");
    ASSERT_NE(answered, std::string::npos) << out;
    const std::string after = out.substr(out.find("\nscreen ", answered) + 1);
    EXPECT_EQ(after.find("alert"), std::string::npos) << out;
    // Each address typed is the page shown next: the page left stays behind.
    std::vector<std::string> pages;
    for (const auto& screen : screens(after)) {
        const auto at = screen.find("\npage \"");
        if (at == std::string::npos) continue;
        std::string page = screen.substr(at + 1, screen.find('\n', at + 1) - at);
        // The page loading again is the same page.
        if (const auto loading = page.find(" loading "); loading != std::string::npos)
            page = page.substr(0, loading) + "\n";
        if (pages.empty() || pages.back() != page) pages.push_back(page);
    }
    const std::string blankStorm =
        "page \"Blank Storm\" address \"" + server.url("/blank-storm") + "\"\n";
    EXPECT_EQ(pages,
              (std::vector<std::string>{"page \"Storm\" address \"" + server.url("/storm") + "\"\n",
                                        window, blankStorm, window,
                                        "page \"Start\" address \"" + server.url("/") + "\"\n"}));
    // No window was opened, and the storm of empty windows loaded its page again only once.
    const auto asked = server.requests();
    EXPECT_EQ(std::count_if(asked.begin(), asked.end(),
                            [](const auto& r) { return r.target.starts_with("/window?"); }),
              0);
    EXPECT_LE(std::count_if(asked.begin(), asked.end(),
                            [](const auto& r) { return r.target == "/blank-storm"; }),
              2);
}

TEST_F(ProgramPopupsTest, ALongPressOnALinkFarDownALongPageOpensThatLinksMenu) {
    // Sixty links, each on a line of its own far below the last, each to a file of its own.
    std::string page = "<title>Long</title><body style='margin:0'>";
    for (int i = 1; i <= 60; ++i) {
        const std::string n = std::to_string(i);
        page += "<p style='height:250px;margin:0'><a href='/files/file-" + n + ".bin'>File " + n +
                "</a></p>";
        server.route("/files/file-" + n + ".bin",
                     HttpReply::bytes("contents of file " + n, "application/octet-stream"));
    }
    server.route("/long", HttpReply::bytes(page, "text/html"));
    const auto finished = run("go \"" + server.url("/long") +
                              "\"\n"
                              "hold \"File 15\"\n"
                              "tap \"Download\"\n"
                              "tap \"Done\"\n" +
                              waitFor("label \"Completed\"\nlabel \"file-15.bin\"") +
                              "scroll down\n"
                              "hold \"File 50\"\n"
                              "tap \"Download\"\n"
                              "tap \"Done\"\n" +
                              waitFor("label \"Completed\"\nlabel \"file-50.bin\"") + "quit\n");
    ASSERT_EQ(finished.exitStatus, 0) << finished.err << finished.out;
    EXPECT_THAT(finished.out, HasSubstr("sheet \"" + server.url("/files/file-15.bin") + "\"\n"));
    EXPECT_THAT(finished.out, HasSubstr("sheet \"" + server.url("/files/file-50.bin") + "\"\n"));
    EXPECT_EQ(TempHome::readFile(home / "Documents/file-15.bin"), "contents of file 15");
    EXPECT_EQ(TempHome::readFile(home / "Documents/file-50.bin"), "contents of file 50");
}

TEST_F(ProgramPopupsTest, SelectedTextIsSharedFromItsMenu) {
    server.route("/text",
                 HttpReply::bytes("<title>Text</title><p>Words worth sharing</p>", "text/html"));
    const auto finished = run("go \"" + server.url("/text") +
                              "\"\n"
                              "select \"Words worth sharing\"\n"
                              "tap \"Share\"\n"
                              "tap \"Cancel\"\n"
                              "quit\n");
    ASSERT_EQ(finished.exitStatus, 0) << finished.err << finished.out;
    const auto& out = finished.out;
    EXPECT_THAT(out, HasSubstr("menu\n  menu-item \"Copy\"\n  menu-item \"Share\"\n"));
    EXPECT_THAT(out, HasSubstr("sheet \"Share\""));
    EXPECT_THAT(lastScreen(out), Not(HasSubstr("menu")));
}

TEST_F(ProgramPopupsTest, TheAddressBarStaysAfterALongPressOnALinkOfALongPage) {
    std::string page = "<title>Long</title><body style='margin:0'>";
    for (int i = 1; i <= 60; ++i)
        page += "<p style='height:250px;margin:0'><a href='/window'>Link " + std::to_string(i) +
                "</a></p>";
    server.route("/long", HttpReply::bytes(page, "text/html"));
    // A link of the first screen, then one far down: each menu, left by its own entries.
    const auto finished = run("go \"" + server.url("/long") +
                              "\"\n"
                              "hold \"Link 3\"\n"
                              "tap \"Cancel\"\n"
                              "scroll down\n"
                              "hold \"Link 50\"\n"
                              "tap \"Copy\"\n"
                              "scroll up\n"
                              "go \"" +
                              server.url("/window") + "\"\n" + "quit\n");
    ASSERT_EQ(finished.exitStatus, 0) << finished.err << finished.out;
    const auto& out = finished.out;
    EXPECT_THAT(out, HasSubstr("sheet \"" + server.url("/window") + "\"\n"));
    for (const auto& screen : screens(out))
        if (screen.find("page \"Long\"") != std::string::npos &&
            screen.find("sheet") == std::string::npos)
            EXPECT_THAT(screen, HasSubstr("field \"Address\"")) << screen;
    EXPECT_THAT(lastScreen(out),
                HasSubstr("page \"Window\" address \"" + server.url("/window") + "\""));
}

TEST_F(ProgramPopupsTest, ALinkPartlyUnderTheMiniPlayersBarOpensItsOwnMenu) {
    // The page's last link ends up at the bottom of the page, where the bar lies over its left.
    std::string page = "<title>Songs</title>";
    for (int i = 1; i <= 30; ++i)
        page += "<p><a href='/files/song-" + std::to_string(i) + ".mp3'>Song " + std::to_string(i) +
                "</a></p>";
    page += "<p><a href='/window'>Harbour</a></p>";
    server.route("/songs", HttpReply::bytes(page, "text/html"));
    // The bar lies above the toolbar from the first screen on: no tab change is needed.
    const auto finished = run("go \"" + server.url("/songs") +
                              "\"\n"
                              "hold \"Song 1\"\n"
                              "tap \"Cancel\"\n"
                              "hold \"Harbour\"\n"
                              "quit\n");
    ASSERT_EQ(finished.exitStatus, 0) << finished.err << finished.out;
    const auto& out = finished.out;
    EXPECT_THAT(out, HasSubstr("sheet \"" + server.url("/files/song-1.mp3") + "\"\n"));
    EXPECT_THAT(lastScreen(out), HasSubstr("sheet \"" + server.url("/window") + "\"\n"));
    EXPECT_THAT(out, Not(HasSubstr("No song selected")));
}

}  // namespace
}  // namespace corvanella::test
