/*
 * Drives a web-page-mode file server over HTTP and checks what its connections send back: the
 * folder listing's rows and whole text, file and icon replies, and the download and delete
 * commands. Those commands are spelled as an escaped "<download>" or "<del>" followed by a query
 * holding the item's name. Each test writes files into the fixture's temporary home, sends
 * requests to base_, and compares bodies, statuses and headers. Many tests also check the disk
 * afterward, or the notifications a delete posts, to prove a request changed only what it named.
 * Several feed paths that climb out of Documents through "..", NUL escapes, symbolic links or
 * doubled slashes, and expect none of them to read, list or delete anything outside.
 */
#include "transfer/wifi/WebServerConnection.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "core/filestore/FileManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DateFormat.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/Strings.h"
#include "tests/support/AllocatedBytes.h"
#include "tests/transfer/wifi/WifiServerFixture.h"

namespace corvanella::test {
namespace {

namespace fs = std::filesystem;

// True when part occurs anywhere in text; an empty part always matches.
bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The exact page sent after a delete, which takes the browser to target through a hidden link that
// its onload script follows; tests compare whole bodies against it, so any change in spacing
// shows.
std::string redirectPageTo(const std::string& target) {
    return "<html> \n  <head> \n    <script> \n    \n      function onLoad() {\n"
           "        var elem = document.getElementById(\"redirect\");\n"
           "        window.location.href = elem.href;\n      }\n    \n    </script> \n"
           "  </head> \n  <body onload=\"onLoad()\"> \n"
           "    <a style=\"display:none;\" id=\"redirect\" href=\"" +
           target + "\">This is the link</a> \n  </body> \n</html>";
}

// Each test gets its own server, started in WebPage mode on a fresh home by the fixture's SetUp.
class WebPageTest : public WifiServerFixture {
  protected:
    WebPageTest() : WifiServerFixture(WifiFileServer::Mode::WebPage) {}
};

TEST_F(WebPageTest, ListingPageRows) {
    // Music holds three entries, one of them hidden, so its row at the top must read 3 item(s):
    // names starting with a dot are still counted; Empty gives the 0 item(s) row.
    home_.writeFile("Documents/Music/one.mp3", "1");
    home_.writeFile("Documents/Music/two.mp3", "2");
    home_.writeFile("Documents/Music/.hidden", "3");
    fs::create_directories(home_.documents() / "Empty");
    home_.writeFile("Documents/List.APLST", "<plist/>");
    // 1536 bytes is 1536 / 1024 = 1.50 KB, while 1000 bytes stays below one kilobyte and is shown
    // as plain bytes.
    home_.writeFile("Documents/kilo.bin", std::string(1536, 'k'));
    home_.writeFile("Documents/small.txt", std::string(1000, 's'));

    const auto top = httpRequest(base_ + "/");
    EXPECT_EQ(top.status, 200);
    EXPECT_EQ(top.header("Content-Type"), "text/html; charset=utf-8");
    EXPECT_TRUE(contains(top.body, "<title>"));  // the head resource
    EXPECT_TRUE(top.body.ends_with("</html>\n"));
    // The root listing has no row leading up, so nothing links above Documents.
    EXPECT_FALSE(contains(top.body, "Back to parent folder"));
    EXPECT_TRUE(contains(top.body, "<td>3 item(s)</td>\n"));
    EXPECT_TRUE(contains(top.body, "<td>0 item(s)</td>\n"));
    EXPECT_TRUE(contains(top.body, "<td>1.50 KB</td>\n"));
    EXPECT_TRUE(contains(top.body, "<td>1000 Bytes</td>\n"));
    EXPECT_TRUE(contains(top.body, "<a href=\"Music/\"><img src=\"GenericFolderIcon_32.ico\""));
    // An .APLST file gets a download link but no delete link, while other files get both, the
    // delete one guarded by a confirm prompt.
    EXPECT_TRUE(contains(top.body, "href=\"&lt;download&gt;?List.APLST\""));
    EXPECT_FALSE(contains(top.body, "&lt;del&gt;?List.APLST"));
    EXPECT_TRUE(contains(top.body,
                         "href=\"&lt;del&gt;?small.txt\"><img src=\"delete-button.ico\" "
                         "border=\"0\"  onclick="));
    // The upload field is named after the folder being shown, "/" here and "/Music/" below.
    EXPECT_TRUE(contains(top.body, "<input type=\"file\" name=\"/\">"));

    const auto music = httpRequest(base_ + "/Music/");
    EXPECT_TRUE(contains(music.body, "<a href=\"../\"><img src=\"Folder_Up_one_level.ico\""));
    EXPECT_TRUE(contains(music.body, "<a href=\"../\">&nbsp;.. (Back to parent folder)</a>"));
    EXPECT_TRUE(contains(music.body, "one.mp3"));
    EXPECT_TRUE(contains(music.body, "<input type=\"file\" name=\"/Music/\">"));

    // A folder that does not exist still yields a page with the parent row but no file rows.
    const auto nothing = httpRequest(base_ + "/Nothing/");
    EXPECT_TRUE(contains(nothing.body, "Back to parent folder"));
    EXPECT_FALSE(contains(nothing.body, "<tr class=\"evenrw\">"));
}

TEST_F(WebPageTest, AwkwardNamesListDownloadAndDeleteTheRightFile) {
    // Each name holds a character with meaning in URLs, HTML or quoting, or one outside ASCII.
    const std::vector<std::string> names = {"A B.mp3",   "x#1.txt",   "100%.txt", "a&b.txt",
                                            "q\"u'.txt", "Grüße.txt", "<b>.txt",  "what?.txt"};
    for (const auto& name : names) home_.writeFile("Documents/" + name, "body of " + name);
    const auto page = httpRequest(base_ + "/").body;
    // The raw tag must not reach the page; only its HTML-escaped form may.
    EXPECT_FALSE(contains(page, "<b>.txt"));
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        // The same query-value escaping is expected in the link, in the plain request and after
        // both commands, so each name goes out and comes back through one encoding.
        const std::string escaped = platform::fnd::stringByAddingPercentEscapesForQueryValue(name);
        EXPECT_TRUE(contains(page, "&nbsp;" + platform::fnd::stringByEscapingHTML(name) + "</a>"));
        EXPECT_TRUE(contains(page, "<a href=\"" + escaped + "\">"));
        EXPECT_EQ(httpRequest(base_ + "/" + escaped).body, "body of " + name);
        const auto download = httpRequest(base_ + "/%3Cdownload%3E?" + escaped);
        EXPECT_EQ(download.body, "body of " + name);
        EXPECT_TRUE(download.header("Content-Disposition"));
        EXPECT_EQ(httpRequest(base_ + "/%3Cdel%3E?" + escaped).status, 200);
        // Each pass's delete is checked on disk before the next name is tried.
        EXPECT_FALSE(fs::exists(home_.documents() / name));
    }
    // One notification per deleted name, in order, each naming the root folder as "" followed by
    // the bare name.
    ASSERT_EQ(posted().size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(posted()[i].object, (std::vector<std::string>{"", names[i]}));
}

TEST_F(WebPageTest, NamesThatReorderOrHideTheirTextShowThoseCharactersEscaped) {
    // name is what goes on disk; shown is the visible link text expected, with the hidden or
    // reordering characters percent-escaped.
    struct Case {
        std::string name;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"evil\u202Etxt.exe", "evil%E2%80%AEtxt.exe"},       // right-to-left override
        {"a\u2067b\u2069.mp3", "a%E2%81%A7b%E2%81%A9.mp3"},  // isolates
        {"mark\u200F\u200B.txt", "mark%E2%80%8F%E2%80%8B.txt"},
        {"c1\u0085.txt", "c1%C2%85.txt"},
    };
    for (const auto& c : cases) home_.writeFile("Documents/" + c.name, "body of " + c.name);
    // A control character in a file name and a reordering one in a folder name must be escaped in
    // the visible text too.
    home_.writeFile("Documents/bell\x07.txt", "");
    fs::create_directories(home_.documents() / "dir\u202Eab");
    const auto page = httpRequest(base_ + "/").body;
    // None of these raw sequences may appear anywhere in the page; the failure message prints the
    // sequence percent-escaped so it stays readable.
    for (const std::string raw : {"\u202E", "\u2067", "\u200F", "\u200B", "\x07", "\u0085"})
        EXPECT_FALSE(contains(page, raw)) << platform::fnd::stringByAddingPercentEscapes(raw);
    EXPECT_TRUE(contains(page, "&nbsp;dir%E2%80%AEab</a>"));
    EXPECT_TRUE(contains(page, "&nbsp;bell%07.txt</a>"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_TRUE(contains(page, "&nbsp;" + c.shown + "</a>"));
        // The link still reaches the file itself.
        const std::string href = platform::fnd::stringByAddingPercentEscapesForQueryValue(c.name);
        EXPECT_TRUE(contains(page, "<a href=\"" + href + "\">"));
        EXPECT_EQ(httpRequest(base_ + "/" + href).body, "body of " + c.name);
    }
}

TEST_F(WebPageTest, DownloadCommandForcesADownloadOfWholeReplies) {
    home_.writeFile("Documents/Music/a.mp3", "0123456789");
    home_.writeFile("Documents/Grüße \"x\".mp3", "g");
    // Only the download command adds the disposition, description and force-download type; the
    // same file fetched plainly gets none of them.
    const auto download = httpRequest(base_ + "/Music/%3Cdownload%3E?a.mp3");
    EXPECT_EQ(download.status, 200);
    EXPECT_EQ(download.body, "0123456789");
    EXPECT_EQ(download.header("Content-Disposition"), "filename=\"a.mp3\"");
    EXPECT_EQ(download.header("Content-Description"), "File Transfer");
    EXPECT_EQ(download.header("Content-Type"), "application/force-download");

    const auto plain = httpRequest(base_ + "/Music/a.mp3");
    EXPECT_EQ(plain.body, "0123456789");
    EXPECT_FALSE(plain.header("Content-Disposition"));
    EXPECT_FALSE(plain.header("Content-Description"));

    // A ranged download answers 206 with only bytes 2 to 3, "23", and carries no disposition or
    // type, so only a whole reply forces a download.
    const auto range =
        httpRequest(base_ + "/Music/%3Cdownload%3E?a.mp3", {.headers = {"Range: bytes=2-3"}});
    EXPECT_EQ(range.status, 206);
    EXPECT_EQ(range.body, "23");
    EXPECT_FALSE(range.header("Content-Disposition"));
    EXPECT_FALSE(range.header("Content-Type"));

    // For a non-ASCII name the quoted filename is an ASCII fallback with one underscore per
    // non-ASCII byte or quote: "ü" and "ß", two bytes each, give "____" and the quotes give "_x_",
    // while filename* carries the full UTF-8 name percent-escaped.
    const auto international = httpRequest(base_ + "/%3Cdownload%3E?Gr%C3%BC%C3%9Fe%20%22x%22.mp3");
    EXPECT_EQ(international.header("Content-Disposition"),
              "filename=\"Gr____e _x_.mp3\"; filename*=UTF-8''Gr%C3%BC%C3%9Fe%20%22x%22.mp3");
}

TEST_F(WebPageTest, DeleteCommandRemovesAnnouncesAndRedirects) {
    home_.writeFile("Documents/a.mp3", "a");
    home_.writeFile("Documents/Music/a.mp3", "a");
    home_.writeFile("Documents/A/B/x", "x");

    // The redirect goes back to the folder the command was sent from, "/" here and "/Music/" next.
    auto reply = httpRequest(base_ + "/%3Cdel%3E?a.mp3");
    EXPECT_EQ(reply.body, redirectPageTo("/"));
    EXPECT_EQ(reply.body.size(), 321u - 2u + 1u);
    reply = httpRequest(base_ + "/Music/%3Cdel%3E?a.mp3");
    EXPECT_EQ(reply.body, redirectPageTo("/Music/"));
    // A nested folder's delete posts its folder as "A/B", slashes kept.
    httpRequest(base_ + "/A/B/%3Cdel%3E?x");
    // A name that does not exist still gets the redirect but posts nothing: four deletes, three
    // notifications.
    reply = httpRequest(base_ + "/Music/%3Cdel%3E?gone.mp3");
    EXPECT_EQ(reply.body, redirectPageTo("/Music/"));

    const auto notes = posted();
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0].object, (std::vector<std::string>{"", "a.mp3"}));
    EXPECT_EQ(notes[1].object, (std::vector<std::string>{"Music", "a.mp3"}));
    EXPECT_EQ(notes[2].object, (std::vector<std::string>{"A/B", "x"}));
    for (const auto& note : notes) EXPECT_FALSE(note.fileExisted);  // announced once removed
    EXPECT_FALSE(fs::exists(home_.documents() / "Music" / "a.mp3"));
}

// Only the page's link (a GET) deletes: a HEAD, as link checkers and prefetchers send, gets the
// same reply and leaves every file in place.
TEST_F(WebPageTest, AHeadOnTheDeleteCommandDeletesNothing) {
    home_.writeFile("Documents/a.mp3", "a");
    home_.writeFile("Documents/Music/b.mp3", "b");
    fs::create_directories(home_.documents() / "Folder");
    // The targets vary the spelling, with lowercase escapes, an escaped dot, folder names and a
    // doubled slash, so no form of the command deletes on a HEAD.
    for (const char* target : {"/%3Cdel%3E?a.mp3", "/%3cdel%3e?a%2Emp3", "/Music/%3Cdel%3E?b.mp3",
                               "/%3Cdel%3E?Folder", "/%3Cdel%3E?Music", "//%3Cdel%3E?a.mp3"}) {
        SCOPED_TRACE(target);
        const auto reply = httpRequest(base_ + target, {.method = "HEAD", .pathAsIs = true});
        // The HEAD still answers 200 with an HTML type.
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.header("Content-Type"), "text/html");
    }
    EXPECT_EQ(TempHome::readFile(home_.documents() / "a.mp3"), "a");
    EXPECT_EQ(TempHome::readFile(home_.documents() / "Music" / "b.mp3"), "b");
    EXPECT_TRUE(fs::is_directory(home_.documents() / "Folder"));
    EXPECT_TRUE(posted().empty());
    // The link itself still deletes.
    EXPECT_EQ(httpRequest(base_ + "/Music/%3Cdel%3E?b.mp3").body, redirectPageTo("/Music/"));
    EXPECT_FALSE(fs::exists(home_.documents() / "Music" / "b.mp3"));
    EXPECT_EQ(posted().size(), 1u);
}

// Each target names nothing deletable: an empty name, "." or "..", a name with an escaped slash,
// or a folder path climbing above Documents; each still answers 200, and nothing is removed or
// announced.
TEST_F(WebPageTest, DeleteCommandRefusesNamesThatAreNotOneItemUnderTheRoot) {
    home_.writeFile("Documents/Music/keep.mp3", "k");
    // A file in the home itself, one level above Documents, that no delete may reach.
    home_.writeFile("outside.txt", "o");
    for (const char* target :
         {"/%3Cdel%3E?", "/%3Cdel%3E?.", "/%3Cdel%3E?..", "/Music/%3Cdel%3E?..",
          "/%3Cdel%3E?Music%2Fkeep.mp3", "/%3Cdel%3E?%2F", "/../%3Cdel%3E?outside.txt",
          "/Music/../../%3Cdel%3E?outside.txt"}) {
        SCOPED_TRACE(target);
        EXPECT_EQ(httpRequest(base_ + target, {.pathAsIs = true}).status, 200);
    }
    EXPECT_TRUE(fs::exists(home_.documents() / "Music" / "keep.mp3"));
    EXPECT_TRUE(fs::exists(home_.path() / "outside.txt"));
    EXPECT_TRUE(posted().empty());
}

TEST_F(WebPageTest, PathLookupStaysUnderTheRoot) {
    home_.writeFile("Documents/a.mp3", "a");
    home_.writeFile("Documents/b.mp3", "b");
    fs::create_directories(home_.documents() / "Music");
    home_.writeFile("outside.txt", "secret");
    // A doubled slash and a ".." that stays inside Documents still find their files.
    EXPECT_EQ(httpRequest(base_ + "//a.mp3", {.pathAsIs = true}).body, "a");
    EXPECT_EQ(httpRequest(base_ + "/x/../b.mp3", {.pathAsIs = true}).body, "b");
    // Literal, escaped and query-borne ".." steps must not return the outside file's text,
    // whatever status they get.
    for (const char* target :
         {"/../outside.txt", "/%2e%2e/outside.txt", "/Music/..%2F..%2Foutside.txt",
          "/%3Cdownload%3E?..%2Foutside.txt"}) {
        SCOPED_TRACE(target);
        EXPECT_FALSE(contains(httpRequest(base_ + target, {.pathAsIs = true}).body, "secret"));
    }
    // A folder named without its trailing slash is redirected with 301 to the slash form.
    const auto folder = httpRequest(base_ + "/Music");
    EXPECT_EQ(folder.status, 301);
    EXPECT_EQ(folder.header("Location"), "/Music/");
    // A percent sign not followed by two hex digits is a bad request.
    EXPECT_EQ(httpRequest(base_ + "/%zz").status, 400);
}

TEST_F(WebPageTest, NulEscapesAndLinksReachNothingOutsideDocuments) {
    home_.writeFile("outside.txt", "secret");
    home_.writeFile("Documents/a.txt", "a");
    // Two links out of Documents: home points at the whole temporary home, out.txt at the file
    // above Documents.
    fs::create_symlink(home_.path(), home_.documents() / "home");
    fs::create_symlink(home_.path() / "outside.txt", home_.documents() / "out.txt");
    // Listing through a NUL escape or through the home link must not show the outside file's name.
    for (const char* target : {"/..%00/", "/home/", "/home/x/../"}) {
        SCOPED_TRACE(target);
        EXPECT_FALSE(contains(httpRequest(base_ + target, {.pathAsIs = true}).body, "outside.txt"));
    }
    for (const char* target : {"/out.txt", "/home/outside.txt", "/%3Cdownload%3E?out.txt",
                               "/home/%3Cdownload%3E?outside.txt", "/..%00/outside.txt"}) {
        SCOPED_TRACE(target);
        EXPECT_FALSE(contains(httpRequest(base_ + target).body, "secret"));
    }
    // Delete attempts through the same routes; their replies are not checked, only the disk
    // afterward.
    for (const char* target : {"/%3Cdel%3E?..%00", "/..%00/%3Cdel%3E?outside.txt",
                               "/home/%3Cdel%3E?outside.txt", "/%3Cdel%3E?a.txt%00"}) {
        SCOPED_TRACE(target);
        httpRequest(base_ + target);
    }
    EXPECT_EQ(TempHome::readFile(home_.path() / "outside.txt"), "secret");
    EXPECT_TRUE(fs::exists(home_.documents() / "a.txt"));
    // The link itself can go.
    EXPECT_EQ(httpRequest(base_ + "/%3Cdel%3E?out.txt").status, 200);
    // symlink_status looks at the link itself; plain fs::exists would follow it to outside.txt,
    // which still exists.
    EXPECT_FALSE(fs::exists(fs::symlink_status(home_.documents() / "out.txt")));
    EXPECT_TRUE(fs::exists(home_.path() / "outside.txt"));
}

// A redirect page or Location must not begin with "//" or a backslash, which a browser reads as
// another host: the doubled slash collapses to one, and the backslash stays escaped as %5C.
TEST_F(WebPageTest, TheBrowserIsOnlySentToPathsOfThisServer) {
    fs::create_directories(home_.documents() / "evil.example");
    EXPECT_EQ(httpRequest(base_ + "//evil.example/%3Cdel%3E?x", {.pathAsIs = true}).body,
              redirectPageTo("/evil.example/"));
    EXPECT_EQ(httpRequest(base_ + "/%5Cevil.example/%3Cdel%3E?x", {.pathAsIs = true}).body,
              redirectPageTo("/%5Cevil.example/"));
    const auto folder = httpRequest(base_ + "//evil.example", {.pathAsIs = true});
    EXPECT_EQ(folder.status, 301);
    EXPECT_EQ(folder.header("Location"), "/evil.example/");
}

TEST_F(WebPageTest, OnlyAWholeReplyForcesADownload) {
    home_.writeFile("Documents/a.mp3", "0123456789");
    // bytes=100- starts past the end of the ten-byte file, so the reply is 416 and carries neither
    // download header nor the force-download type.
    const auto unsatisfiable =
        httpRequest(base_ + "/%3Cdownload%3E?a.mp3", {.headers = {"Range: bytes=100-"}});
    EXPECT_EQ(unsatisfiable.status, 416);
    for (const char* field : {"Content-Disposition", "Content-Description"})
        EXPECT_FALSE(unsatisfiable.header(field)) << field;
    EXPECT_NE(unsatisfiable.header("Content-Type"), "application/force-download");
    // A HEAD on the download command carries the full download headers and a Content-Length of 10,
    // with no body.
    const auto head = httpRequest(base_ + "/%3Cdownload%3E?a.mp3", {.method = "HEAD"});
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.body, "");
    EXPECT_EQ(head.header("Content-Length"), "10");
    EXPECT_EQ(head.header("Content-Disposition"), "filename=\"a.mp3\"");
    EXPECT_EQ(head.header("Content-Type"), "application/force-download");
}

// The page for a folder, built from its parts as the listing writes them, rows in the order
// the file system lists the folder.
std::string expectedPage(const fs::path& folder, const std::string& folderPath) {
    namespace fnd = platform::fnd;
    // Reads a named .html resource from the main bundle; the dereference assumes the resource is
    // found.
    const auto resource = [](const char* name) {
        return TempHome::readFile(*fnd::Bundle::mainBundle().pathForResource(name, "html"));
    };
    std::string page = resource("index_header");
    // Fixed table head, then the row leading to the parent, which is always written, so the folder
    // passed must lie below the root.
    page +=
        "<form action=\"\" method=\"post\" name=\"form1\" id=\"form1\" "
        "enctype=\"multipart/form-data\" accept-charset=\"utf-8\">"
        "<table cellpadding=\"0\" cellspacing=\"0\" border=\"0\" style=\"width:780px\" "
        "id=\"maintable\"><thead><tr><th class=\"asc\" width=\"60\"><h3></h3></th>"
        "<th width=\"300\"><h3>Name</h3></th><th width=\"250\"><h3>Size/No of Item(s)</h3></th>"
        "<th width=\"360\"><h3>Modification date</h3></th><th width=\"40\"><h3></h3></th>"
        "<th width=\"40\"><h3></h3></th></tr></thead><tbody>"
        "<tr class=\"oddrw\"><td align=\"center\" valign=\"middle\"><a href=\"../\"><img "
        "src=\"" +
        FileManager::getIconFileNameForExtension("..") +
        "\" border=\"0\"></a></td><td align=\"left\" valign=\"middle\"><a "
        "href=\"../\">&nbsp;.. (Back to parent folder)</a></td><td></td>\n<td></td>\n"
        "<td></td>\n<td></td>\n</tr>";
    // directory_iterator yields entries in the file system's order, the order the rows are
    // expected in, and skips "." and "..".
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        const auto attributes = fnd::FileManager::attributesOfItemAtPath(entry.path().string());
        // Since the type can be SymbolicLink, the attributes describe the link itself; a link's
        // row shows no date and a size of 0, so a dangling link still gets a row.
        const bool link = attributes->type == fnd::FileAttributes::Type::SymbolicLink;
        const std::string date = link ? "" : fnd::httpDateString(attributes->modificationDate);
        const std::string href = fnd::stringByAddingPercentEscapesForQueryValue(name);
        const std::string shown = fnd::stringByEscapingHTML(name);
        // A folder row links to the name with a trailing slash, uses the folder icon, counts its
        // entries one level deep, and leaves the download and delete cells empty.
        if (attributes->type == fnd::FileAttributes::Type::Directory) {
            page += "<tr class=\"oddrw\"><td align=\"center\" valign=\"middle\"><a href=\"" + href +
                    "/\"><img src=\"" + FileManager::getIconFileNameForExtension("folder") +
                    "\" border=\"0\"></a></td><td align=\"left\" valign=\"middle\"><a href=\"" +
                    href + "/\">&nbsp;" + shown + "</a></td><td>" +
                    std::to_string(std::distance(fs::directory_iterator(entry.path()),
                                                 fs::directory_iterator())) +
                    " item(s)</td>\n<td>" + date + "</td>\n<td></td>\n<td></td>\n</tr>";
            continue;
        }
        const std::string extension = fnd::pathExtension(name);
        // A file's icon name is itself query-escaped, unlike the folder icon, and every file gets
        // a download cell.
        page += "<tr class=\"evenrw\"><td align=\"center\" valign=\"middle\"><a href=\"" + href +
                "\"><img src=\"" +
                fnd::stringByAddingPercentEscapesForQueryValue(
                    FileManager::getIconFileNameForExtension(extension)) +
                "\" border=\"0\"></a></td><td align=\"left\" valign=\"middle\"><a href=\"" + href +
                "\">&nbsp;" + shown + "</a></td><td>" +
                FileManager::convertBytesToString(link ? 0 : attributes->size) + "</td>\n<td>" +
                date + "</td>\n<td align=\"center\" valign=\"middle\"><a href=\"&lt;download&gt;?" +
                href + "\"><img src=\"download_button.ico\" border=\"0\"></a></td>";
        // The extension is compared lowercased, so .APLST and .aplst both lose the delete cell.
        if (fnd::lowercaseString(extension) == "aplst")
            page += "<td></td>\n";
        else
            page += "<td align=\"center\" valign=\"middle\"><a href=\"&lt;del&gt;?" + href +
                    "\"><img src=\"delete-button.ico\" border=\"0\"  onclick=\"return "
                    "confirm('Are you sure want to delete this file?')\"></a></td>";
        page += "</tr>";
    }
    // The hidden path field and the upload field both carry the folder's path; the bundle's footer
    // closes the page.
    page += "</tbody></table><br><input type=\"hidden\" name=\"path\" id=\"path\" value=\"" +
            folderPath + "\" /><input type=\"file\" name=\"" + folderPath +
            "\"><br/><input type=\"submit\" value=\"Upload\">" + "</form>" +
            resource("index_footer");
    return page;
}

TEST_F(WebPageTest, TheWholeListingPageOfASmallFolder) {
    // A 1536-byte file, an .APLST list, a subfolder, a name needing HTML escaping and a dangling
    // link cover every kind of row.
    home_.writeFile("Documents/Sub/A B.mp3", std::string(1536, 'a'));
    home_.writeFile("Documents/Sub/List.APLST", "<plist/>");
    home_.writeFile("Documents/Sub/Inner/one.txt", "1");
    home_.writeFile("Documents/Sub/x&y.txt", std::string(1000, 'x'));
    fs::create_symlink("/nowhere", home_.documents() / "Sub" / "link");
    const auto reply = httpRequest(base_ + "/Sub/");
    EXPECT_EQ(reply.body, expectedPage(home_.documents() / "Sub", "/Sub/"));
}

TEST_F(WebPageTest, IconsComeFromTheResources) {
    // Icon names are answered from the resources under any folder path, here one that does not
    // exist.
    const auto icon = httpRequest(base_ + "/Music/Generic_32.ico");
    EXPECT_EQ(icon.status, 200);
    // The first four bytes are compared to a fixed header, so an icon file came back rather than a
    // page.
    EXPECT_EQ(icon.body.substr(0, 4), std::string("\0\0\1\0", 4));
    EXPECT_EQ(httpRequest(base_ + "/M4A%20Icon.ico").status, 200);
    // The extension is compared without regard to case, the name is not.
    EXPECT_TRUE(contains(httpRequest(base_ + "/Generic_32.ICO").body, "maintable"));
    // Wrong case in the name misses the resource and falls back to the listing page, recognized by
    // its maintable id.
    EXPECT_TRUE(contains(httpRequest(base_ + "/generic_32.ico").body, "maintable"));
    // A file of that name in Documents is served in place of the resource.
    home_.writeFile("Documents/Generic_32.ico", "mine");
    EXPECT_EQ(httpRequest(base_ + "/Generic_32.ico").body, "mine");
}

TEST_F(WebPageTest, AListingOfAHundredThousandEntriesIsWrittenWhileItIsSent) {
    constexpr int kEntries = 100000;
    const fs::path folder = home_.documents() / "Many";
    fs::create_directories(folder);
    // Empty files are made with open and close alone; only their names matter to the listing.
    for (int i = 0; i < kEntries; ++i) {
        const int fd = ::open((folder / ("entry " + std::to_string(i) + ".txt")).c_str(),
                              O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    // The page is tens of megabytes; what the process holds while it goes out must not grow
    // with it. HTTP/1.0: the reply is not cut into chunks, so rows can be counted as they come.
    const std::size_t before = allocatedBytes();
    std::size_t peak = before;
    std::size_t received = 0;
    std::size_t rows = 0;
    const std::string row = "<tr class=\"evenrw\">";
    std::string carried;
    RawConnection client(server_.listeningPort());
    ASSERT_TRUE(client.send("GET /Many/ HTTP/1.0\r\n\r\n"));
    client.receiveEach(60, [&](std::string_view piece) {
        peak = std::max(peak, allocatedBytes());
        received += piece.size();
        // carried holds the kept tail of the previous pieces plus this one, so a row tag split
        // across two pieces is still found.
        carried.append(piece);
        // Searching again from at + 1 counts every occurrence in carried.
        for (auto at = carried.find(row); at != std::string::npos; at = carried.find(row, at + 1))
            ++rows;
        // Keeps only the last row.size() - 1 = 18 bytes: enough to complete a tag split at the
        // boundary, too short to hold a whole 19-byte tag, so none is counted twice.
        carried.erase(0, carried.size() - std::min(carried.size(), row.size() - 1));
    });
    EXPECT_EQ(rows, std::size_t(kEntries));
    // Every row is at least 300 bytes, so the reply must exceed 30,000,000 bytes in all.
    EXPECT_GT(received, std::size_t(kEntries) * 300);
    // 8 << 20 is 8 MiB, the growth allowed while tens of megabytes go out.
    EXPECT_LT(peak - before, std::size_t(8) << 20);
}

}  // namespace
}  // namespace corvanella::test
