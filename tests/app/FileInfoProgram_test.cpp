// The whole program's file info screen, used from the console as a person would while a computer
// on the network changes the file over WebDAV: what is mailed or shared is the file as it is
// when its bytes are read, not as the listing saw it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "tests/app/ProgramRun.h"
#include "tests/platform/net/HttpTestClient.h"

namespace corvanella::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class FileInfoProgramTest : public ProgramTest {};

// An 11-byte file, its info screen open, grows past the 15 MB a mail or a share takes.
TEST_F(FileInfoProgramTest, AFileThatGrewAfterItsInfoOpenedIsNeitherMailedNorShared) {
    scratch.writeFile("home/Documents/notes.txt", "eleven byte");
    RunningProgram program({"--home", home.string(), "--sharing", "webdav", "--port", "0"},
                           scratch.path() / "stderr.txt");
    ASSERT_TRUE(program.started());
    const std::string port = program.waitFor(0, "sharing on port ([0-9]+)\n");
    ASSERT_FALSE(port.empty()) << program.printed();
    program.send("tap \"Files\"");
    auto mark = program.send("accessory \"notes.txt\"");
    ASSERT_FALSE(program.waitFor(mark, "title \"File Info\"").empty()) << program.printed();

    const std::string grown(16'000'000, 'g');
    const auto put =
        httpRequest("http://127.0.0.1:" + port + "/notes.txt", {.method = "PUT", .body = grown});
    ASSERT_TRUE(put.status == 201 || put.status == 204) << put.status;
    ASSERT_EQ(std::filesystem::file_size(home / "Documents/notes.txt"), grown.size());

    // The info screen's Email row, and its Action button, which shares the file.
    const struct {
        const char* tap;
        const char* refusal;
    } ways[] = {
        {"Email",
         "alert \"Cannot Email File\"\nmessage \"The maximum size of a file attachment is 15 "
         "MB.\""},
        {"Action",
         "alert \"Cannot Share File\"\nmessage \"The maximum size of a file to share is 15 MB.\""},
    };
    for (const auto& way : ways) {
        mark = program.send("tap \"" + std::string(way.tap) + "\"");
        EXPECT_EQ(program.waitFor(mark, "alert \"[^\"]*\"\nmessage \"[^\"]*\""), way.refusal);
        program.send("tap \"Ok\"");
    }
    program.send("quit");
    EXPECT_EQ(program.finish(), 0);
    EXPECT_THAT(program.printed(), Not(HasSubstr("Attachment: notes.txt")));
    EXPECT_THAT(program.printed(), Not(HasSubstr("sheet \"Share\"")));
}

}  // namespace
}  // namespace corvanella::test
