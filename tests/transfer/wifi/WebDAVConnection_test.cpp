/*
 * Tests the WebDAV mode's PUT and DELETE handling over HTTP, together with the notes the server
 * posts as recorded by posted(). PUTs of 5,000,000 and 2,000,000 bytes each post a FileAdded note,
 * while PUTs of 100 bytes and 1,048,576 bytes post none. Deletes post FileDeleted notes, except
 * for names that begin with a dot and for missing paths.
 */
#include "transfer/wifi/WebDAVConnection.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/transfer/wifi/WifiServerFixture.h"

namespace corvanella::test {
namespace {

namespace fs = std::filesystem;

class WebDAVTest : public WifiServerFixture {
  protected:
    WebDAVTest() : WifiServerFixture(WifiFileServer::Mode::WebDAV) {}
};

TEST_F(WebDAVTest, LargePutIsAnnouncedOnceStored) {
    fs::create_directories(home_.documents() / "Music");
    EXPECT_EQ(
        httpRequest(base_ + "/Music/big.mp3", {.method = "PUT", .body = std::string(5000000, 'b')})
            .status,
        201);
    EXPECT_EQ(httpRequest(base_ + "/top.bin", {.method = "PUT", .body = std::string(2000000, 't')})
                  .status,
              201);
    EXPECT_EQ(fs::file_size(home_.documents() / "Music" / "big.mp3"), 5000000u);
    const auto notes = posted();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].name, "FileAdded");
    // A PUT's object lists "", the folder and the path relative to the root; a file at the root
    // has "" as its folder.
    EXPECT_EQ(notes[0].object, (std::vector<std::string>{"", "Music", "Music/big.mp3"}));
    // fileExisted is true for a newly created file, because the note follows storing it.
    EXPECT_TRUE(notes[0].fileExisted);
    EXPECT_EQ(notes[1].object, (std::vector<std::string>{"", "", "top.bin"}));
}

TEST_F(WebDAVTest, SmallPutsAreStoredWithoutAnnouncement) {
    EXPECT_EQ(
        httpRequest(base_ + "/small.bin", {.method = "PUT", .body = std::string(100, 's')}).status,
        201);
    EXPECT_EQ(httpRequest(base_ + "/mib.bin", {.method = "PUT", .body = std::string(1048576, 'm')})
                  .status,
              201);
    // A PUT over an existing file answers 204 instead of 201 and replaces the content.
    EXPECT_EQ(httpRequest(base_ + "/small.bin", {.method = "PUT", .body = "again"}).status, 204);
    EXPECT_EQ(TempHome::readFile(home_.documents() / "small.bin"), "again");
    EXPECT_EQ(fs::file_size(home_.documents() / "mib.bin"), 1048576u);
    EXPECT_TRUE(posted().empty());
}

TEST_F(WebDAVTest, DeletesAreAnnouncedExceptForDotNames) {
    home_.writeFile("Documents/Music/a.mp3", "a");
    home_.writeFile("Documents/._a.mp3", "meta");
    home_.writeFile("Documents/Folder/x", "x");
    EXPECT_EQ(httpRequest(base_ + "/Music/a.mp3", {.method = "DELETE"}).status, 204);
    EXPECT_EQ(httpRequest(base_ + "/._a.mp3", {.method = "DELETE"}).status, 204);
    EXPECT_EQ(httpRequest(base_ + "/Folder/", {.method = "DELETE"}).status, 204);
    // A missing path gets 404 and posts nothing.
    EXPECT_EQ(httpRequest(base_ + "/missing.mp3", {.method = "DELETE"}).status, 404);
    EXPECT_FALSE(fs::exists(home_.documents() / "._a.mp3"));
    EXPECT_FALSE(fs::exists(home_.documents() / "Folder"));
    const auto notes = posted();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].name, "FileDeleted");
    // A delete's object is the folder and the name, with "" as the folder for the root, and
    // fileExisted is false. The "._a.mp3" delete posts no note at all.
    EXPECT_EQ(notes[0].object, (std::vector<std::string>{"Music", "a.mp3"}));
    EXPECT_FALSE(notes[0].fileExisted);
    EXPECT_EQ(notes[1].object, (std::vector<std::string>{"", "Folder"}));
}

}  // namespace
}  // namespace corvanella::test
