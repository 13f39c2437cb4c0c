// A WebDAV session of cadaver, the command-line client, against the WebDAV mode.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/ExternalProgram.h"
#include "tests/transfer/wifi/WifiServerFixture.h"

namespace corvanella::test {
namespace {

namespace fs = std::filesystem;

class CadaverTest : public WifiServerFixture {
  protected:
    CadaverTest() : WifiServerFixture(WifiFileServer::Mode::WebDAV) {}
};

TEST_F(CadaverTest, PutGetMkcolMoveDelete) {
    // 3,000,000 bytes is large enough for the PUT to be announced, unlike the 1 MiB PUT in the
    // WebDAV tests.
    const auto local = home_.writeFile("local/song one.mp3", std::string(3000000, 's'));
    home_.writeFile("Documents/old.txt", "old");
    // The script puts, makes a folder, moves into it, fetches the file back by a name with an
    // escaped space, deletes a file and lists the folder. Both quoting and escaping are used for
    // spaces.
    const std::string script = "put \"" + local.string() +
                               "\" \"song one.mp3\"\n"
                               "mkcol Music\n"
                               "move \"song one.mp3\" Music/\n"
                               "get Music/song\\ one.mp3 \"" +
                               (home_.path() / "local" / "back.mp3").string() +
                               "\"\n"
                               "delete old.txt\n"
                               "ls Music\n"
                               "quit\n";
    // The script goes to cadaver's standard input, and the program runs in the home folder.
    const auto result = runProgram({"cadaver", base_ + "/"}, script, home_.path(), 60);
    EXPECT_EQ(result.exitStatus, 0) << result.output;
    EXPECT_EQ(fs::file_size(home_.documents() / "Music" / "song one.mp3"), 3000000u)
        << result.output;
    EXPECT_FALSE(fs::exists(home_.documents() / "song one.mp3"));
    EXPECT_FALSE(fs::exists(home_.documents() / "old.txt"));
    EXPECT_EQ(TempHome::readFile(home_.path() / "local" / "back.mp3"), TempHome::readFile(local));

    const auto notes = posted();
    // Only two notes appear: mkcol, move, get and ls post nothing.
    ASSERT_EQ(notes.size(), 2u) << result.output;  // the large PUT and the DELETE
    // The PUT was made at the root, so its folder entry is empty.
    EXPECT_EQ(notes[0].object, (std::vector<std::string>{"", "", "song one.mp3"}));
    EXPECT_EQ(notes[1].object, (std::vector<std::string>{"", "old.txt"}));
}

}  // namespace
}  // namespace corvanella::test
