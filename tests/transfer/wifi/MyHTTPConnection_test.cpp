/*
 * Tests the web page mode's POST uploads and its /upload/ downloads over real HTTP, through
 * WifiServerFixture's server rooted at the home's Documents folder. Most requests use the upload
 * helper, which builds a form whose file part is named after the target folder. Tests that need
 * exact bytes write the multipart body by hand, and RawConnection sockets send bodies that are
 * then cut off. Each test checks both the reply status and what ended up on disk. hasLeftovers
 * looks for the ".upload-" files that exist only while an upload is in progress.
 */
#include "transfer/wifi/MyHTTPConnection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/transfer/wifi/WifiServerFixture.h"

namespace corvanella::test {
namespace {

namespace fs = std::filesystem;

class UploadTest : public WifiServerFixture {
  protected:
    UploadTest() : WifiServerFixture(WifiFileServer::Mode::WebPage) {}

    // The form holds a plain "path" field and a file part whose field name is the folder; tests
    // that change only `field` show that the file part's name picks the target folder.
    HttpReply upload(const std::string& page, const std::string& field, const std::string& fileName,
                     const std::string& data) {
        return httpRequest(
            base_ + page,
            {.method = "POST", .form = {{"path", std::nullopt, field}, {field, fileName, data}}});
    }

    // Walks the whole tree, so a leftover in any subfolder counts.
    bool hasLeftovers(const fs::path& folder) {
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.path().filename().string().starts_with(".upload-")) return true;
        return false;
    }
};

TEST_F(UploadTest, StoresEachFileInTheFolderItsFieldNames) {
    fs::create_directories(home_.documents() / "Music");
    // The reply is the redirect page, and its link points back at the folder the upload came from.
    auto reply = upload("/", "/", "a.txt", "top");
    EXPECT_EQ(reply.status, 200);
    EXPECT_NE(reply.body.find("href=\"/\""), std::string::npos);
    reply = upload("/Music/", "/Music/", "a.txt", "music");
    EXPECT_NE(reply.body.find("href=\"/Music/\""), std::string::npos);
    EXPECT_EQ(TempHome::readFile(home_.documents() / "a.txt"), "top");
    EXPECT_EQ(TempHome::readFile(home_.documents() / "Music" / "a.txt"), "music");
    fs::create_directories(home_.documents() / "100% ä");
    // The page and the field are percent-escaped: %25 becomes "%", %20 a space and %C3%A4 the
    // UTF-8 bytes of "ä", which gives the folder "100% ä" created above.
    upload("/100%25%20%C3%A4/", "/100%25%20%C3%A4/", "b.txt", "escaped folder");
    EXPECT_EQ(TempHome::readFile(home_.documents() / "100% ä" / "b.txt"), "escaped folder");
    // posted() stays empty after three stored files, so this mode announces none of them.
    EXPECT_TRUE(posted().empty());  // uploads from the page are not announced
    EXPECT_FALSE(hasLeftovers(home_.documents()));
}

TEST_F(UploadTest, KeepsExistingFilesAndIgnoresEmptyNames) {
    home_.writeFile("Documents/a.txt", "old");
    // Uploading a name that already exists still answers 200, but the old content stays in place.
    EXPECT_EQ(upload("/", "/", "a.txt", "new").status, 200);
    EXPECT_EQ(TempHome::readFile(home_.documents() / "a.txt"), "old");
    // An empty file name stores nothing, yet the reply is still 200.
    EXPECT_EQ(upload("/", "/", "", "nameless").status, 200);
    // Only the last part of "dir/sub/b.txt" is kept, and no subfolders are created.
    EXPECT_EQ(upload("/", "/", "dir/sub/b.txt", "b").status, 200);
    EXPECT_EQ(TempHome::readFile(home_.documents() / "b.txt"), "b");
    // The two entries are a.txt and b.txt: nothing came from the nameless part or from "dir".
    EXPECT_EQ(std::distance(fs::directory_iterator(home_.documents()), fs::directory_iterator()),
              2);
}

TEST_F(UploadTest, FieldsLeadingOutsideTheRootWriteNothing) {
    // The four fields cover a parent reached through "..", the same path with escaped slashes, an
    // escape from inside Music, and a folder that does not exist. Each one answers 200 and writes
    // nothing.
    for (const char* field : {"/../", "%2F..%2F", "/Music/../../", "/missing/"}) {
        SCOPED_TRACE(field);
        EXPECT_EQ(upload("/", field, "evil.txt", "x").status, 200);
    }
    EXPECT_FALSE(fs::exists(home_.path() / "evil.txt"));
    EXPECT_FALSE(fs::exists(home_.documents() / "evil.txt"));
    EXPECT_FALSE(fs::exists(home_.documents() / "missing"));
    // The names ".." and "." are refused as well, so Documents ends up empty.
    for (const char* name : {"..", "."}) EXPECT_EQ(upload("/", "/", name, "x").status, 200);
    EXPECT_TRUE(fs::is_empty(home_.documents()));
}

TEST_F(UploadTest, ContentTypeParametersAsBrowsersWriteThem) {
    const std::string body =
        "--X\r\nContent-Disposition: form-data; name=\"/\"; "
        "filename=\"c.txt\"\r\n\r\nc\r\n--X--\r\n";
    // A boundary written with no space after the semicolon gets 400, and nothing is stored.
    EXPECT_EQ(httpRequest(base_ + "/", {.method = "POST",
                                        .headers = {"Content-Type: multipart/form-data;boundary=X"},
                                        .body = body})
                  .status,
              400);
    EXPECT_FALSE(fs::exists(home_.documents() / "c.txt"));
    EXPECT_EQ(
        httpRequest(base_ + "/", {.method = "POST",
                                  .headers = {"Content-Type: multipart/form-data; boundary=X"},
                                  .body = body})
            .status,
        200);
    EXPECT_EQ(TempHome::readFile(home_.documents() / "c.txt"), "c");
    // A boundary on a type that is not multipart is also refused with 400.
    EXPECT_EQ(httpRequest(base_ + "/", {.method = "POST",
                                        .headers = {"Content-Type: text/plain; boundary=X"},
                                        .body = body})
                  .status,
              400);
}

TEST_F(UploadTest, ABoundaryLongerThanSeventyCharactersIsRefused) {
    // 70 characters is the largest boundary accepted: 70 stores the file, while 71 and 8000 get
    // 400 and write nothing.
    for (const std::size_t length : {70, 71, 8000}) {
        SCOPED_TRACE(length);
        const std::string boundary(length, 'b');
        const std::string name = "b" + std::to_string(length) + ".txt";
        const std::string body = "--" + boundary +
                                 "\r\nContent-Disposition: form-data; name=\"/\"; filename=\"" +
                                 name + "\"\r\n\r\nb\r\n--" + boundary + "--\r\n";
        const auto reply = httpRequest(
            base_ + "/", {.method = "POST",
                          .headers = {"Content-Type: multipart/form-data; boundary=" + boundary},
                          .body = body});
        EXPECT_EQ(reply.status, length <= 70 ? 200 : 400);
        EXPECT_EQ(fs::exists(home_.documents() / name), length <= 70);
    }
}

TEST_F(UploadTest, InterruptedUploadLeavesNothing) {
    // The connection is held in an optional so that reset() closes it in the middle of the body.
    // The headers promise 1,000,000 bytes, but only 100,000 follow.
    std::optional<RawConnection> connection(std::in_place, server_.listeningPort());
    ASSERT_TRUE(connection->send(
        "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: multipart/form-data; boundary=X\r\n"
        "Content-Length: 1000000\r\n\r\n--X\r\nContent-Disposition: form-data; name=\"/\"; "
        "filename=\"cut.bin\"\r\n\r\n" +
        std::string(100000, 'c')));
    // Waiting for the temporary file first shows the upload had started before the hangup.
    ASSERT_TRUE(waitFor([&] { return hasLeftovers(home_.documents()); }));
    connection.reset();
    EXPECT_TRUE(waitFor([&] { return !hasLeftovers(home_.documents()); }));
    EXPECT_FALSE(fs::exists(home_.documents() / "cut.bin"));
}

// Senders that hang up while their bodies are still arriving, all at once: the server must notice
// each, not only at the connection's idle timeout.
TEST_F(UploadTest, UploadsCutRightAfterTheirFirstBytesLeaveNothing) {
    std::vector<std::unique_ptr<RawConnection>> connections;
    // Each of the 24 connections sends 100,000 of its promised 1,000,000 bytes, and then clear()
    // closes them all at once.
    for (int i = 0; i < 24; ++i) {
        connections.push_back(std::make_unique<RawConnection>(server_.listeningPort()));
        ASSERT_TRUE(connections.back()->send(
            "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: multipart/form-data; "
            "boundary=X\r\nContent-Length: 1000000\r\n\r\n--X\r\nContent-Disposition: "
            "form-data; name=\"/\"; filename=\"cut" +
            std::to_string(i) + ".bin\"\r\n\r\n" + std::string(100000, 'c')));
    }
    connections.clear();
    EXPECT_TRUE(waitFor([&] { return !hasLeftovers(home_.documents()); }));
    // is_empty also rules out a partly written cut file under its final name.
    EXPECT_TRUE(fs::is_empty(home_.documents()));
}

// A file name that ends in "/" names a folder: the part is dropped, whatever the form's folder.
TEST_F(UploadTest, NamesOfFoldersWriteNothing) {
    fs::create_directories(home_.documents() / "sub");
    // The 2 folders and 5 names give 10 uploads, each answered 200. Names ending in "/" or in a
    // "." or ".." part all count as folders.
    for (const char* field : {"/", "/sub/"})
        for (const char* name : {"new/", "dir/new/", "new/.", "dir/new/..", "C:\\dir\\new\\"}) {
            SCOPED_TRACE(std::string(field) + " " + name);
            EXPECT_EQ(upload(field, field, name, "written").status, 200);
        }
    EXPECT_TRUE(fs::is_empty(home_.documents() / "sub"));
    // The single entry is the "sub" folder made above.
    EXPECT_EQ(std::distance(fs::directory_iterator(home_.documents()), fs::directory_iterator()),
              1);
    // Without the trailing slash, "dir/new" is stored as "new" in the form's folder.
    EXPECT_EQ(upload("/sub/", "/sub/", "dir/new", "kept").status, 200);
    EXPECT_EQ(TempHome::readFile(home_.documents() / "sub" / "new"), "kept");
}

TEST_F(UploadTest, FileNamesKeepTheirBackslashesAndWindowsPathsTheirLastPart) {
    // The body is written by hand so that the file name reaches the server exactly as given here,
    // backslashes included.
    const auto post = [&](const std::string& fileName) {
        const std::string body = "--X\r\nContent-Disposition: form-data; name=\"/\"; filename=\"" +
                                 fileName + "\"\r\n\r\ndata\r\n--X--\r\n";
        return httpRequest(base_ + "/",
                           {.method = "POST",
                            .headers = {"Content-Type: multipart/form-data; boundary=X"},
                            .body = body})
            .status;
    };
    // A lone backslash stays part of the name, while drive-letter and UNC paths keep only the part
    // after their last backslash, which is why the three entries below are checked.
    EXPECT_EQ(post("back\\slash.txt"), 200);
    EXPECT_EQ(post("C:\\Users\\me\\win.txt"), 200);
    EXPECT_EQ(post("\\\\server\\share\\unc.txt"), 200);
    EXPECT_EQ(TempHome::readFile(home_.documents() / "back\\slash.txt"), "data");
    EXPECT_EQ(TempHome::readFile(home_.documents() / "win.txt"), "data");
    EXPECT_EQ(TempHome::readFile(home_.documents() / "unc.txt"), "data");
    EXPECT_EQ(std::distance(fs::directory_iterator(home_.documents()), fs::directory_iterator()),
              3);
}

TEST_F(UploadTest, TheRedirectPageAfterAnUpload) {
    fs::create_directories(home_.documents() / "Music");
    const auto reply = upload("/Music/", "/Music/", "a.txt", "a");
    const std::string expected =
        "<html> \n  <head> \n    <script> \n    \n      function onLoad() {\n"
        "        var elem = document.getElementById(\"redirect\");\n"
        "        window.location.href = elem.href;\n      }\n    \n    </script> \n"
        "  </head> \n  <body onload=\"onLoad()\"> \n"
        "    <a style=\"display:none;\" id=\"redirect\" href=\"/Music/\">This is the link</a> \n"
        "  </body> \n</html>";
    EXPECT_EQ(reply.body, expected);
    // The sum comes to 326 bytes, and the expected string above must have the same length.
    EXPECT_EQ(reply.body.size(), 321u - 2u + 7u);
}

TEST_F(UploadTest, NothingIsWrittenThroughALink) {
    fs::create_directories(home_.path() / "elsewhere");
    // The link inside Documents points at a folder outside it. The upload is still answered 200,
    // but the outside folder stays empty.
    fs::create_symlink(home_.path() / "elsewhere", home_.documents() / "linked");
    EXPECT_EQ(upload("/linked/", "/linked/", "evil.txt", "x").status, 200);
    EXPECT_TRUE(fs::is_empty(home_.path() / "elsewhere"));
}

TEST_F(UploadTest, UploadAddressesNameTheFileAsReceived) {
    home_.writeFile("Documents/upload/a%20b.txt", "escaped name");
    home_.writeFile("Documents/upload/x.txt?v=1", "with query");
    home_.writeFile("Documents/upload/c d.txt", "plain name");
    // /upload/ names are taken as received, not decoded: "a%20b.txt" is the literal file name, and
    // "?v=1" is part of the name rather than a query.
    EXPECT_EQ(httpRequest(base_ + "/upload/a%20b.txt").body, "escaped name");
    EXPECT_EQ(httpRequest(base_ + "/upload/x.txt?v=1").body, "with query");
    // Because the name is not decoded, "c%20d.txt" never matches "c d.txt" and gets 404.
    EXPECT_EQ(httpRequest(base_ + "/upload/c%20d.txt").status, 404);
}

TEST_F(UploadTest, UploadAddressesServePlainFilesUnderTheRoot) {
    home_.writeFile("Documents/upload/a.txt", "plain");
    home_.writeFile("outside.txt", "secret");
    const auto reply = httpRequest(base_ + "/upload/a.txt");
    EXPECT_EQ(reply.body, "plain");
    // No Content-Disposition header is sent, so the file is served as a plain response body.
    EXPECT_FALSE(reply.header("Content-Disposition"));
    EXPECT_EQ(httpRequest(base_ + "/upload/missing.txt").status, 404);
    // pathAsIs sends the ".." parts unchanged; they must not reach outside.txt in the home above
    // Documents.
    EXPECT_EQ(httpRequest(base_ + "/upload/../../outside.txt", {.pathAsIs = true}).status, 404);
}

}  // namespace
}  // namespace corvanella::test
