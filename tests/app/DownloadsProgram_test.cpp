// The whole program's Downloads tab, used from the console as a person would: a name the server
// gives in bytes that are no text, Stop and Restart, a download that fails before any answer,
// and the notifications a download posts while the program is in the background.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "platform/foundation/PropertyList.h"
#include "tests/app/ProgramRun.h"
#include "tests/support/HttpTestServer.h"

namespace corvanella::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

class DownloadsProgramTest : public ProgramTest {
  protected:
    // The lines that add a download of `path` on the server.
    std::string add(const std::string& path) const {
        return "tap \"Downloads\"\n"
               "tap \"Add\"\n"
               "tap \"Address\"\n"
               "type \"" +
               server.url(path) + "\"\ntap \"Done\"\n";
    }
    std::vector<std::string> documents() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(home / "Documents"))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The first screen in `out` printed with the program in the foreground.
    static std::string firstActiveScreen(const std::string& out) {
        for (const auto& screen : screens(out))
            if (screen.starts_with("screen phone portrait active\n")) return screen;
        return {};
    }

    HttpTestServer server;
};

// The server names the file in bytes that are no UTF-8: the name on disk and the name in the
// list are one, so after a restart the download still finds its file.
TEST_F(DownloadsProgramTest, ANameInBytesThatAreNoTextIsTheSameOnDiskAndInTheList) {
    server.route("/get",
                 HttpReply::bytes("contents", "text/plain")
                     .header("Content-Disposition", "attachment; filename=\"bad\xff\xfe.txt\""));
    const std::string shown = "bad\xef\xbf\xbd\xef\xbf\xbd.txt";
    start(add("/get") + waitFor("row \"" + shown + "\"\n  label \"8 Bytes\"\n") + "quit\n");
    EXPECT_EQ(documents(), std::vector<std::string>{shown});
    const auto list =
        platform::fnd::readArrayFromFile((home / "Library/Settings/downloads.plist").string());
    ASSERT_TRUE(list && list->size() == 1);
    EXPECT_EQ((*list)[0]["fileName"].stringValue(), shown);

    const auto again = start(
        "tap \"Downloads\"\n"
        "tap \"" +
        shown +
        "\"\n"
        "tap \"Reveal in File Manager\"\n" +
        waitFor("tab \"Files\" selected") + "quit\n");
    EXPECT_THAT(again.out, Not(HasSubstr("File does not exist anymore")));
    EXPECT_THAT(lastScreen(again.out), HasSubstr("row \"" + shown + "\""));
}

// Stopped and started again, a download fills its own file again under its name: nothing is
// left behind.
TEST_F(DownloadsProgramTest, StopThenRestartFillsTheSameFileAndLeavesNothingBehind) {
    const std::string body(3 << 20, 'r');
    server.route("/big.bin",
                 HttpReply::bytes(body, "application/octet-stream").stallAfter(1 << 20));
    const auto finished =
        start(add("/big.bin") + waitFor("1.00 MB of 3.00 MB") + "tap \"Stop\"\n" +
                  waitFor("Download Cancelled") + "tap \"Restart\"\n" +
                  waitFor("row \"big.bin\"\n  label \"3.00 MB\"\n") + "tap \"Files\"\n" + "quit\n",
              {}, [&](const std::string& out) {
                  // Once stopped, the body of the next request runs to its end.
                  if (out.find("Download Cancelled") != std::string::npos) server.releaseStalls();
              });
    EXPECT_EQ(documents(), std::vector<std::string>{"big.bin"});
    EXPECT_EQ(fs::file_size(home / "Documents/big.bin"), body.size());
    EXPECT_THAT(lastScreen(finished.out), HasSubstr("row \"big.bin\" detail-disclosure\n"));
    EXPECT_THAT(lastScreen(finished.out), Not(HasSubstr(".download")));
}

// A download that fails before any answer has received nothing: no size shown is negative.
TEST_F(DownloadsProgramTest, ADownloadThatFailsBeforeAnyAnswerShowsNoNegativeSize) {
    const auto finished = start(
        "tap \"Downloads\"\n"
        "tap \"Add\"\n"
        "tap \"Address\"\n"
        "type \"http://127.0.0.1:1/x.bin\"\n"
        "tap \"Done\"\n" +
        waitFor("Error Occurred") + "quit\n");
    EXPECT_THAT(finished.out, HasSubstr("0 Bytes (Error Occurred)"));
    EXPECT_THAT(finished.out, Not(HasSubstr("-1 Bytes")));
}

// In the background a finished and a failed download each post a notification; the console
// prints it as it comes, and a tap on it leads to the file in the Files tab, or to the Downloads
// tab.
TEST_F(DownloadsProgramTest, ADownloadsNotificationsArePrintedAndATapLeadsWhereTheyPoint) {
    // Each body waits at its last stall point until the program has gone to the background.
    server.route("/done.bin", HttpReply::bytes(std::string(2 << 20, 'd')).stallAfter(1 << 20));
    server.route("/cut.bin", HttpReply::bytes(std::string(2 << 20, 'c'))
                                 .stallAfter(1 << 18)
                                 .stallAfter(1 << 19)
                                 .cutAfter(1 << 20));
    std::size_t released = 0;
    const auto finished = start(
        "defaults-write \"kDownloadErroNotfKey\" \"1\"\n" + add("/done.bin") +
            waitFor("1.00 MB of 2.00 MB") + "background\n" +
            waitFor("row \"done.bin\"\n  label \"2.00 MB\"\n") +
            "tap-notification \"Download completed\"\n" + add("/cut.bin") +
            waitFor("KB of 2.00 MB") + "background\n" + waitFor("Error Occurred") +
            "tap-notification \"Error Occured while downloading\"\n" + "quit\n",
        {}, [&](const std::string& out) {
            // Each stay in the background lets one stall point go.
            std::size_t stays = 0;
            bool inBackground = false;
            for (const auto& screen : screens(out)) {
                const bool background = screen.starts_with("screen phone portrait background\n");
                if (background && !inBackground) ++stays;
                inBackground = background;
            }
            for (; released < stays; ++released) server.releaseStalls();
        });
    const auto completed = finished.out.find(
        "notification \"Download completed for \\\"done.bin\\\"\" action \"View\"\n");
    ASSERT_NE(completed, std::string::npos) << finished.out;
    // The tap brings the program forward on the Files tab, the file shown.
    const auto revealed = firstActiveScreen(finished.out.substr(completed));
    EXPECT_THAT(revealed, HasSubstr("tab \"Files\" selected\n"));
    EXPECT_THAT(revealed, HasSubstr("row \"done.bin\""));

    const auto failed = finished.out.find(
        "notification \"Error Occured while downloading \\\"cut.bin.download\\\"\" action "
        "\"View\"\n");
    ASSERT_NE(failed, std::string::npos) << finished.out;
    EXPECT_THAT(firstActiveScreen(finished.out.substr(failed)),
                HasSubstr("tab \"Downloads\" selected\n"));
}

}  // namespace
}  // namespace corvanella::test
