#include "transfer/wifi/WebServerConnection.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/Strings.h"
#include "tests/transfer/wifi/WifiServerFixture.h"

namespace corvanella::test {
namespace {

namespace fs = std::filesystem;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::string redirectPageTo(const std::string& target) {
    return "<html> \n  <head> \n    <script> \n    \n      function onLoad() {\n"
           "        var elem = document.getElementById(\"redirect\");\n"
           "        window.location.href = elem.href;\n      }\n    \n    </script> \n"
           "  </head> \n  <body onload=\"onLoad()\"> \n"
           "    <a style=\"display:none;\" id=\"redirect\" href=\"" +
           target + "\">This is the link</a> \n  </body> \n</html>";
}

class WebPageTest : public WifiServerFixture {
  protected:
    WebPageTest() : WifiServerFixture(WifiFileServer::Mode::WebPage) {}
};

TEST_F(WebPageTest, ListingPageRows) {
    home_.writeFile("Documents/Music/one.mp3", "1");
    home_.writeFile("Documents/Music/two.mp3", "2");
    home_.writeFile("Documents/Music/.hidden", "3");
    fs::create_directories(home_.documents() / "Empty");
    home_.writeFile("Documents/List.APLST", "<plist/>");
    home_.writeFile("Documents/kilo.bin", std::string(1536, 'k'));
    home_.writeFile("Documents/small.txt", std::string(1000, 's'));

    const auto top = httpRequest(base_ + "/");
    EXPECT_EQ(top.status, 200);
    EXPECT_EQ(top.header("Content-Type"), "text/html; charset=utf-8");
    EXPECT_TRUE(contains(top.body, "<title>"));  // the head resource
    EXPECT_TRUE(top.body.ends_with("</html>\n"));
    EXPECT_FALSE(contains(top.body, "Back to parent folder"));
    EXPECT_TRUE(contains(top.body, "<td>3 item(s)</td>\n"));
    EXPECT_TRUE(contains(top.body, "<td>0 item(s)</td>\n"));
    EXPECT_TRUE(contains(top.body, "<td>1.50 KB</td>\n"));
    EXPECT_TRUE(contains(top.body, "<td>1000 Bytes</td>\n"));
    EXPECT_TRUE(contains(top.body, "<a href=\"Music/\"><img src=\"GenericFolderIcon_32.ico\""));
    EXPECT_TRUE(contains(top.body, "href=\"&lt;download&gt;?List.APLST\""));
    EXPECT_FALSE(contains(top.body, "&lt;del&gt;?List.APLST"));
    EXPECT_TRUE(contains(top.body,
                         "href=\"&lt;del&gt;?small.txt\"><img src=\"delete-button.ico\" "
                         "border=\"0\"  onclick="));
    EXPECT_TRUE(contains(top.body, "<input type=\"file\" name=\"/\">"));

    const auto music = httpRequest(base_ + "/Music/");
    EXPECT_TRUE(contains(music.body, "<a href=\"../\"><img src=\"Folder_Up_one_level.ico\""));
    EXPECT_TRUE(contains(music.body, "<a href=\"../\">&nbsp;.. (Back to parent folder)</a>"));
    EXPECT_TRUE(contains(music.body, "one.mp3"));
    EXPECT_TRUE(contains(music.body, "<input type=\"file\" name=\"/Music/\">"));

    const auto nothing = httpRequest(base_ + "/Nothing/");
    EXPECT_TRUE(contains(nothing.body, "Back to parent folder"));
    EXPECT_FALSE(contains(nothing.body, "<tr class=\"evenrw\">"));
}

TEST_F(WebPageTest, AwkwardNamesListDownloadAndDeleteTheRightFile) {
    const std::vector<std::string> names = {"A B.mp3",   "x#1.txt",   "100%.txt", "a&b.txt",
                                            "q\"u'.txt", "Grüße.txt", "<b>.txt",  "what?.txt"};
    for (const auto& name : names) home_.writeFile("Documents/" + name, "body of " + name);
    const auto page = httpRequest(base_ + "/").body;
    EXPECT_FALSE(contains(page, "<b>.txt"));
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        const std::string escaped = platform::fnd::stringByAddingPercentEscapesForQueryValue(name);
        EXPECT_TRUE(contains(page, "&nbsp;" + platform::fnd::stringByEscapingHTML(name) + "</a>"));
        EXPECT_TRUE(contains(page, "<a href=\"" + escaped + "\">"));
        EXPECT_EQ(httpRequest(base_ + "/" + escaped).body, "body of " + name);
        const auto download = httpRequest(base_ + "/%3Cdownload%3E?" + escaped);
        EXPECT_EQ(download.body, "body of " + name);
        EXPECT_TRUE(download.header("Content-Disposition"));
        EXPECT_EQ(httpRequest(base_ + "/%3Cdel%3E?" + escaped).status, 200);
        EXPECT_FALSE(fs::exists(home_.documents() / name));
    }
    ASSERT_EQ(posted().size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(posted()[i].object, (std::vector<std::string>{"", names[i]}));
}

TEST_F(WebPageTest, DownloadCommandForcesADownloadOfWholeReplies) {
    home_.writeFile("Documents/Music/a.mp3", "0123456789");
    home_.writeFile("Documents/Grüße \"x\".mp3", "g");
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

    const auto range =
        httpRequest(base_ + "/Music/%3Cdownload%3E?a.mp3", {.headers = {"Range: bytes=2-3"}});
    EXPECT_EQ(range.status, 206);
    EXPECT_EQ(range.body, "23");
    EXPECT_FALSE(range.header("Content-Disposition"));
    EXPECT_FALSE(range.header("Content-Type"));

    const auto international = httpRequest(base_ + "/%3Cdownload%3E?Gr%C3%BC%C3%9Fe%20%22x%22.mp3");
    EXPECT_EQ(international.header("Content-Disposition"),
              "filename=\"Gr____e _x_.mp3\"; filename*=UTF-8''Gr%C3%BC%C3%9Fe%20%22x%22.mp3");
}

TEST_F(WebPageTest, DeleteCommandRemovesAnnouncesAndRedirects) {
    home_.writeFile("Documents/a.mp3", "a");
    home_.writeFile("Documents/Music/a.mp3", "a");
    home_.writeFile("Documents/A/B/x", "x");

    auto reply = httpRequest(base_ + "/%3Cdel%3E?a.mp3");
    EXPECT_EQ(reply.body, redirectPageTo("/"));
    EXPECT_EQ(reply.body.size(), 321u - 2u + 1u);
    reply = httpRequest(base_ + "/Music/%3Cdel%3E?a.mp3");
    EXPECT_EQ(reply.body, redirectPageTo("/Music/"));
    httpRequest(base_ + "/A/B/%3Cdel%3E?x");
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

TEST_F(WebPageTest, DeleteCommandRefusesNamesThatAreNotOneItemUnderTheRoot) {
    home_.writeFile("Documents/Music/keep.mp3", "k");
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
    EXPECT_EQ(httpRequest(base_ + "//a.mp3", {.pathAsIs = true}).body, "a");
    EXPECT_EQ(httpRequest(base_ + "/x/../b.mp3", {.pathAsIs = true}).body, "b");
    for (const char* target :
         {"/../outside.txt", "/%2e%2e/outside.txt", "/Music/..%2F..%2Foutside.txt",
          "/%3Cdownload%3E?..%2Foutside.txt"}) {
        SCOPED_TRACE(target);
        EXPECT_FALSE(contains(httpRequest(base_ + target, {.pathAsIs = true}).body, "secret"));
    }
    const auto folder = httpRequest(base_ + "/Music");
    EXPECT_EQ(folder.status, 301);
    EXPECT_EQ(folder.header("Location"), "/Music/");
    EXPECT_EQ(httpRequest(base_ + "/%zz").status, 400);
}

TEST_F(WebPageTest, IconsComeFromTheResources) {
    const auto icon = httpRequest(base_ + "/Music/Generic_32.ico");
    EXPECT_EQ(icon.status, 200);
    EXPECT_EQ(icon.body.substr(0, 4), std::string("\0\0\1\0", 4));
    EXPECT_EQ(httpRequest(base_ + "/M4A%20Icon.ico").status, 200);
    // The extension is compared without regard to case, the name is not.
    EXPECT_TRUE(contains(httpRequest(base_ + "/Generic_32.ICO").body, "maintable"));
    EXPECT_TRUE(contains(httpRequest(base_ + "/generic_32.ico").body, "maintable"));
    home_.writeFile("Documents/Generic_32.ico", "mine");
    EXPECT_EQ(httpRequest(base_ + "/Generic_32.ico").body, "mine");
}

}  // namespace
}  // namespace corvanella::test
