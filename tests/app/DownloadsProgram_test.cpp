// The whole program's Downloads tab, used from the console as a person would: a name the server
// gives in bytes that are no text, Stop and Restart, and a download that fails before any answer.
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

}  // namespace
}  // namespace corvanella::test
