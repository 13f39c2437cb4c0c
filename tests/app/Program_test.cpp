// The whole program, run as a person would run it: a script of console commands against a home
// folder of its own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/app/ProgramRun.h"
#include "tests/support/HttpTestServer.h"

namespace corvanella::test {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

TEST_F(ProgramTest, FirstStartSeedsQuitSavesAndASecondStartIsOrdinary) {
    const auto first = start("tap \"Files\"\nquit\n");
    EXPECT_THAT(first.out, StartsWith("screen phone portrait active\ntab \"Browser\" selected\n"));
    EXPECT_THAT(lastScreen(first.out), HasSubstr("tab \"Files\" selected\n"));
    for (const char* folder : {"Documents", "Library/Caches", "tmp"})
        EXPECT_TRUE(std::filesystem::is_directory(home / folder)) << folder;
    const auto settings = home / "Library/Settings";
    for (const char* list : {"bookmarks", "downloads", "history"})
        EXPECT_EQ(TempHome::readFile(settings / (std::string(list) + ".plist")),
                  TempHome::readFile(std::filesystem::path(CORVANELLA_SOURCE_DIR) / "resources" /
                                     (std::string(list) + ".plist")))
            << list;
    // The termination steps stored the selected tab.
    const auto stored = preferences();
    EXPECT_EQ(stored["_SelectedIndex"].integerValue(), 2);
    EXPECT_TRUE(stored["CorvanellaPlusVersion"].isString());

    // A second start seeds nothing again, and its 1 s step selects the stored tab (the first
    // screen is printed once the start-up steps have settled).
    const auto changed = scratch.writeFile(
        "home/Library/Settings/bookmarks.plist",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<array>\n"
        "\t<dict>\n\t\t<key>isFolder</key>\n\t\t<false/>\n\t\t<key>name</key>\n"
        "\t\t<string>Kept</string>\n\t\t<key>link</key>\n"
        "\t\t<string>http://kept.example/</string>\n\t</dict>\n</array>\n</plist>\n");
    const auto second = start(waitFor("tab \"Files\" selected") + "tap \"Downloads\"\n");
    EXPECT_THAT(second.out, StartsWith("screen phone portrait active\ntab \"Browser\"\n"));
    EXPECT_THAT(second.out, HasSubstr("tab \"Files\" selected\n"));
    EXPECT_THAT(TempHome::readFile(changed), HasSubstr("<string>Kept</string>"));
    EXPECT_THAT(TempHome::readFile(changed), Not(HasSubstr("Favorites")));
    // The end of the input ended it as quit does.
    EXPECT_EQ(preferences()["_SelectedIndex"].integerValue(), 1);
}

// Each size of the Disk Space screen is read beside what it is: the total, the free and the
// used space, and the application's own share once it is counted.
TEST_F(ProgramTest, TheDiskSpaceScreenNamesEachOfItsSizes) {
    const auto finished = start(
        "tap \"Settings\"\n"
        "tap \"Help and More\"\n"
        "tap \"Disk Space\"\n" +
        waitFor("label \"App\"\nlabel \"") + "wait 1\n");
    const std::regex size("[0-9.]+ (Bytes|KB|MB|GB|TB)");
    const auto screen = lastScreen(finished.out);
    std::smatch shown;
    ASSERT_TRUE(std::regex_search(
        screen, shown,
        std::regex("label \"Total\"\nlabel \"(.+)\"\nlabel \"Free\"\nlabel \"(.+)\"\n"
                   "label \"Used\"\nlabel \"(.+)\"\nlabel \"App\"\nlabel \"(.+)\"\n")))
        << screen;
    for (std::size_t i = 1; i <= 4; ++i)
        EXPECT_TRUE(std::regex_match(shown[i].str(), size)) << shown[i];
}

TEST_F(ProgramTest, ADownloadAddedByHandArrivesWholeAndIsListedAfterARestart) {
    std::string body(700000, '\0');
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7 % 251);
    HttpTestServer server;
    server.route("/files/blob.bin", HttpReply::bytes(body, "application/octet-stream"));

    // Completed, the row shows the file's whole name and its size only.
    const auto first = start("tap \"Downloads\"\ntap \"Add\"\ntap \"Address\"\ntype \"" +
                             server.url("/files/blob.bin") + "\"\ntap \"Done\"\n" +
                             waitFor("row \"blob.bin\"\n  label \"683.59 KB\"\n") + "quit\n");
    EXPECT_EQ(TempHome::readFile(home / "Documents/blob.bin"), body) << first.err;
    EXPECT_FALSE(std::filesystem::exists(home / "Documents/blob.bin.download"));
    const auto list =
        platform::fnd::readArrayFromFile((home / "Library/Settings/downloads.plist").string());
    ASSERT_TRUE(list && list->size() == 1);
    EXPECT_EQ((*list)[0]["downloadStatus"].integerValue(), 7);

    const auto second = start("tap \"Downloads\"\nquit\n");
    EXPECT_THAT(lastScreen(second.out), HasSubstr("row \"blob.bin\""));
}

// The first download's "Completed" notice, up for two seconds, does not keep the second address
// from being typed: typing follows each tap on "Add" at once, and the notice takes nothing away
// from the dialog.
TEST_F(ProgramTest, TwoDownloadsTypedOneAfterTheOtherBothArrive) {
    HttpTestServer server;
    server.route("/one.txt", HttpReply::bytes("first"));
    server.route("/two.txt", HttpReply::bytes("second"));
    const auto finished = start(
        "tap \"Downloads\"\n"
        "tap \"Add\"\n"
        "type \"" +
        server.url("/one.txt") +
        "\"\n"
        "tap \"Done\"\n" +
        waitFor("row \"one.txt\"\n  label \"5 Bytes\"\n") +
        "tap \"Add\"\n"
        "type \"" +
        server.url("/two.txt") + "\\n\"\n" + waitFor("row \"two.txt\"\n  label \"6 Bytes\"\n") +
        "quit\n");
    EXPECT_EQ(TempHome::readFile(home / "Documents/one.txt"), "first");
    EXPECT_EQ(TempHome::readFile(home / "Documents/two.txt"), "second");
    EXPECT_THAT(finished.out, HasSubstr("label \"Completed\"\n"));
}

// Settling at once leaps over the animations of the dialog, its folder list and the settings'
// value list, and prints the same screens as waiting them out.
TEST_F(ProgramTest, SettlingAtOnceShowsTheSameScreensAsWaiting) {
    const std::string script =
        "tap \"Files\"\ntap \"Downloads\"\ntap \"Add\"\ntap \"Address\"\n"
        "type \"example.org/a.bin\"\ntap \"Files\"\nback\ntap \"Cancel\"\ntap \"Settings\"\n"
        "tap \"Simultaneous Downloads\"\ntap \"Unlimited\"\nquit\n";
    const auto waited = start(script);
    home = scratch.path() / "leaping";
    const auto leapt = start(script, {"--settle-at-once"});
    EXPECT_EQ(screens(waited.out).size(), 12u);
    EXPECT_THAT(waited.out, HasSubstr("title \"Folders\""));
    EXPECT_EQ(leapt.out, waited.out);
}

// A person who keeps a passcode, then gives it up and sets a home page of their own.
TEST_F(ProgramTest, APasscodeIsSetUnlockedAndTurnedOffAndTheHomePageIsRetyped) {
    start(
        "tap \"Settings\"\n"
        "tap \"Passcode Lock\" 2\n"  // the row's switch, below the first page
        "type \"1234\"\n"
        "type \"1234\"\n"
        "quit\n");
    EXPECT_TRUE(preferences()["kPasscodeKey"].boolValue());

    const auto second = start(
        "type \"4321\"\n"  // a wrong code leaves the lock up
        "type \"1234\"\n"
        "tap \"Settings\"\n"
        "tap \"Passcode Lock\" 2\n"
        "type \"1234\"\n"
        "tap \"Home Page\" 2\n"
        "clear\n"
        "type \"example.orh\\bg/start\\n\"\n"
        "quit\n");
    EXPECT_THAT(second.out, StartsWith("screen phone portrait active\n"
                                       "title \"Enter passcode\"\n"
                                       "label \"Enter your passcode\"\n"
                                       "keyboard focused\n"));
    EXPECT_THAT(second.out, HasSubstr("label \"Passcodes did not match. Try again\"\n"));
    EXPECT_THAT(second.out, HasSubstr("title \"Turn Off passcode\"\n"));
    EXPECT_THAT(lastScreen(second.out),
                HasSubstr("field \"Home Page\" text \"example.org/start\"\n"));
    const auto stored = preferences();
    EXPECT_FALSE(stored["kPasscodeKey"].boolValue());
    EXPECT_EQ(stored["kHomePageKey"].stringValue(), "example.org/start");

    // No lock any more.
    const auto third = start("quit\n");
    EXPECT_THAT(third.out, Not(HasSubstr("passcode")));
    EXPECT_THAT(third.out, HasSubstr("tab \"Settings\" selected\n"));
}

TEST_F(ProgramTest, AScriptStopsAtItsFirstFailingLineUnlessToldToGoOn) {
    const auto path =
        scratch.writeFile("script.txt", "tap \"Files\"\ntap \"Nothing\"\ntap \"Downloads\"\n");
    const auto stopped =
        runProgram({"--home", home.string(), "--script", path.string()}, scratch.path());
    EXPECT_EQ(stopped.exitStatus, 1);
    EXPECT_THAT(stopped.out, EndsWith("error: line 2: nothing on the screen is \"Nothing\"\n"));
    EXPECT_THAT(stopped.out, Not(HasSubstr("tab \"Downloads\" selected")));
    EXPECT_EQ(preferences()["_SelectedIndex"].integerValue(), 2);  // terminated as quit does

    const auto goneOn = runProgram(
        {"--home", home.string(), "--script", path.string(), "--keep-going"}, scratch.path());
    EXPECT_EQ(goneOn.exitStatus, 0);
    EXPECT_THAT(lastScreen(goneOn.out), HasSubstr("tab \"Downloads\" selected"));

    const auto help = runProgram({"--help"}, scratch.path());
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_THAT(help.out, HasSubstr("type help for the list of commands"));
}

TEST_F(ProgramTest, ATabletShowsTheSameTabsAndBadLinesDoNotStopIt) {
    const auto path = scratch.writeFile("script.txt", "jump\ntap \"Nothing\"\nscreen\nquit\n");
    const auto finished = runProgram(
        {"--device", "tablet", "--home", home.string(), "--script", path.string(), "--keep-going"},
        scratch.path());
    EXPECT_EQ(finished.exitStatus, 0);
    EXPECT_THAT(finished.out, HasSubstr("\nerror: line 1: unknown command \"jump\"\n"
                                        "error: line 2: nothing on the screen is \"Nothing\"\n"
                                        "screen tablet portrait active\n"));
    EXPECT_THAT(lastScreen(finished.out), HasSubstr("tab \"Settings\"\n"));
}

TEST_F(ProgramTest, BadStartsEndAtOnceWithAReason) {
    const auto file = scratch.writeFile("a-file", "");
    const std::vector<std::pair<std::vector<std::string>, int>> cases{
        {{"--device", "watch"}, 2},
        {{"--home"}, 2},
        {{"--home", home.string(), "--script", (scratch.path() / "missing").string()}, 1},
        {{"--home", (file / "home").string(), "--script", file.string()}, 1},
    };
    for (const auto& [arguments, status] : cases) {
        const auto finished = runProgram(arguments, scratch.path());
        EXPECT_EQ(finished.exitStatus, status) << arguments.front();
        EXPECT_EQ(finished.out, "");
        EXPECT_THAT(finished.err, StartsWith("corvanella: "));
    }
    EXPECT_FALSE(std::filesystem::exists(home));
}

// The orientation setting turns the screen at once; set back to "Any", the screen turns with the
// device again, whichever way the device is held.
TEST_F(ProgramTest, TheOrientationSettingTurnsTheScreenAndAnyGivesItBackToTheDevice) {
    struct Case {
        const char* held;
        const char* lock;
        const char* locked;
    };
    for (const auto& c : {Case{"portrait", "Landscape Only", "landscape"},
                          Case{"landscape", "Portrait Only", "portrait"}}) {
        SCOPED_TRACE(c.lock);
        std::filesystem::remove_all(home);
        const std::string held = std::string("screen phone ") + c.held + " active\n";
        const std::string locked = std::string("screen phone ") + c.locked + " active\n";
        // One screen is printed at the start and one after each line.
        const auto finished = start(std::string("rotate ") + c.held +
                                    "\n"
                                    "tap \"Settings\"\n"
                                    "tap \"Orientation\"\n"
                                    "tap \"" +
                                    c.lock +
                                    "\"\n"
                                    "back\n"
                                    "tap \"Orientation\"\n"
                                    "tap \"Any\"\n"
                                    "back\n");
        const auto shown = screens(finished.out);
        ASSERT_EQ(shown.size(), 9u) << finished.out;
        EXPECT_THAT(shown[1], StartsWith(held));
        EXPECT_THAT(shown[4], StartsWith(locked));
        EXPECT_THAT(shown[5], StartsWith(locked));
        EXPECT_THAT(shown[5], HasSubstr("title \"Settings\"\n"));
        EXPECT_THAT(shown[7], StartsWith(held));
        EXPECT_THAT(shown[8], StartsWith(held));
        EXPECT_THAT(shown[8], HasSubstr("row \"Orientation\" detail \"Any\""));
    }
}

}  // namespace
}  // namespace corvanella::test
