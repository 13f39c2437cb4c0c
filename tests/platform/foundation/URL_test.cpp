#include "platform/foundation/URL.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace platform::fnd {
namespace {

TEST(URL, ParsesComponents) {
    const auto url =
        URL::fromString("http://user:pa%20ss@www.example.com:8080/a%20b/c.mp3?x=1&y=%2F#frag");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme(), "http");
    EXPECT_EQ(url->user(), "user");
    EXPECT_EQ(url->password(), "pa ss");
    EXPECT_EQ(url->host(), "www.example.com");
    EXPECT_EQ(url->port(), 8080);
    EXPECT_EQ(url->path(), "/a b/c.mp3");
    EXPECT_EQ(url->rawPath(), "/a%20b/c.mp3");
    EXPECT_EQ(url->query(), "x=1&y=%2F");
    EXPECT_EQ(url->fragment(), "frag");
    EXPECT_EQ(url->lastPathComponent(), "c.mp3");
    EXPECT_EQ(url->pathExtension(), "mp3");
    EXPECT_FALSE(url->isFileURL());
}

struct ParseCase {
    std::string_view text;
    std::string_view scheme;
    std::string_view host;
    std::optional<int> port;
    std::string_view path;
    std::string_view last;
    std::optional<std::string> query;
};

TEST(URL, ParseTable) {
    const ParseCase cases[] = {
        {"https://h/dir/", "https", "h", {}, "/dir", "dir", {}},
        {"http://h", "http", "h", {}, "", "", {}},
        {"http://h/", "http", "h", {}, "/", "/", {}},
        {"http://h/?", "http", "h", {}, "/", "/", ""},
        {"http://h:/x", "http", "h", {}, "/x", "x", {}},
        {"HTTP://[::1]:80/x.tar.gz", "HTTP", "::1", 80, "/x.tar.gz", "x.tar.gz", {}},
        {"file:///tmp/a%20b.txt", "file", "", {}, "/tmp/a b.txt", "a b.txt", {}},
        {"mailto:a@b.c", "mailto", "", {}, "a@b.c", "a@b.c", {}},
        {"docs/a.mp3", "", "", {}, "docs/a.mp3", "a.mp3", {}},
        {"?q=1", "", "", {}, "", "", "q=1"},
        {"http://h/%FF", "http", "h", {}, "", "", {}},
        {"http://h/a:b@c;d=e!$'()*+,",
         "http",
         "h",
         {},
         "/a:b@c;d=e!$'()*+,",
         "a:b@c;d=e!$'()*+,",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        const auto url = URL::fromString(c.text);
        ASSERT_TRUE(url);
        EXPECT_EQ(url->absoluteString(), c.text);
        EXPECT_EQ(url->scheme(), c.scheme);
        EXPECT_EQ(url->host(), c.host);
        EXPECT_EQ(url->port(), c.port);
        EXPECT_EQ(url->path(), c.path);
        EXPECT_EQ(url->lastPathComponent(), c.last);
        EXPECT_EQ(url->query(), c.query);
    }
}

TEST(URL, StrictParseRefuses) {
    for (const std::string_view text : {
             "",
             "http://h/a b",
             "http://h/ü",
             "http://h/%zz",
             "http://h/%4",
             "http://h/a#b#c",
             "1http://h",
             ":x",
             "http://h:99999/",
             "http://h:8x/",
             "http://[::1/",
             "http://[zz]/",
             "http://h/<x>",
             "http://a@b@c/",
             "http://h/\"q\"",
             "http://h/a\\b",
             "http://h/[x]",
             "http://h h/",
             "a b:c",
             "http://h/?q=a b",
         })
        EXPECT_EQ(URL::fromString(text), std::nullopt) << text;
}

TEST(URL, ResolvesReferencesAsRFC3986Says) {
    const auto base = URL::fromString("http://a/b/c/d;p?q");
    ASSERT_TRUE(base);
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"g:h", "g:h"},
        {"g", "http://a/b/c/g"},
        {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"},
        {"//g", "http://g"},
        {"?y", "http://a/b/c/d;p?y"},
        {"g?y", "http://a/b/c/g?y"},
        {"#s", "http://a/b/c/d;p?q#s"},
        {"g?y#s", "http://a/b/c/g?y#s"},
        {";x", "http://a/b/c/;x"},
        {"", "http://a/b/c/d;p?q"},
        {".", "http://a/b/c/"},
        {"..", "http://a/b/"},
        {"../g", "http://a/b/g"},
        {"../..", "http://a/"},
        {"../../g", "http://a/g"},
        {"../../../../g", "http://a/g"},
        {"/./g", "http://a/g"},
        {"/../g", "http://a/g"},
        {"g.", "http://a/b/c/g."},
        {"..g", "http://a/b/c/..g"},
        {"./g/.", "http://a/b/c/g/"},
        {"g/../h", "http://a/b/c/h"},
        {"g;x=1/../y", "http://a/b/c/y"},
        {"g?y/./x", "http://a/b/c/g?y/./x"},
        {"g#s/../x", "http://a/b/c/g#s/../x"},
        {"http:g", "http:g"},
    };
    for (const auto& [relative, expected] : cases) {
        const auto resolved = URL::resolve(*base, relative);
        ASSERT_TRUE(resolved) << relative;
        EXPECT_EQ(resolved->absoluteString(), expected) << relative;
    }
    EXPECT_EQ(URL::resolve(*base, "a b"), std::nullopt);
    EXPECT_EQ(URL::resolve(*URL::fromString("relative/base"), "g"), std::nullopt);
    EXPECT_EQ(URL::resolve(*URL::fromString("http://h"), "g")->absoluteString(), "http://h/g");
}

// A path that comes to start with "//" where there is no authority stays a path: read back, the
// result names no other host.
TEST(URL, DotSegmentsNeverMakeAPathIntoAnAuthority) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"/.//evil/x", "r:/.//evil/x"},
        {"/a/..//evil", "r:/.//evil"},
        {"g:/.//evil", "g:/.//evil"},
        {"./g", "r:g"},
    };
    const auto base = URL::fromString("r:ez");
    ASSERT_TRUE(base);
    for (const auto& [relative, expected] : cases) {
        const auto resolved = URL::resolve(*base, relative);
        ASSERT_TRUE(resolved) << relative;
        EXPECT_EQ(resolved->absoluteString(), expected) << relative;
        EXPECT_EQ(resolved->host(), "") << relative;
        EXPECT_EQ(URL::fromString(resolved->absoluteString()), resolved) << relative;
    }
    for (const std::string_view text : {"http:/.//evil/x", "http:/a/..//evil/x"}) {
        const auto standardized = URL::fromString(text)->standardized();
        EXPECT_EQ(standardized.absoluteString(), "http:/.//evil/x") << text;
        EXPECT_EQ(URL::fromString(standardized.absoluteString()), standardized) << text;
    }
    EXPECT_EQ(URL::fromString("http://h//x/./y")->standardized().absoluteString(), "http://h//x/y");
}

TEST(URL, StandardizedResolvesDotSegments) {
    EXPECT_EQ(URL::fromString("http://h/a/./b/../c/?q")->standardized().absoluteString(),
              "http://h/a/c/?q");
    EXPECT_EQ(URL::fromString("http://h/../../x")->standardized().absoluteString(), "http://h/x");
    EXPECT_EQ(URL::fromString("../x")->standardized().absoluteString(), "../x");
}

TEST(URL, FileURLs) {
    const auto url = URL::fileURLWithPath("/tmp/a b#?%;é.txt");
    EXPECT_EQ(url.absoluteString(), "file:///tmp/a%20b%23%3F%25;%C3%A9.txt");
    EXPECT_TRUE(url.isFileURL());
    EXPECT_EQ(url.path(), "/tmp/a b#?%;é.txt");
    EXPECT_EQ(URL::fileURLWithPath("/tmp/dir/").absoluteString(), "file:///tmp/dir/");
    // A path joined from parts, one of them empty: the file's one address.
    for (const char* path : {"/tmp/Documents//clip.mp4", "//tmp///Documents/clip.mp4"})
        EXPECT_EQ(URL::fileURLWithPath(path).absoluteString(), "file:///tmp/Documents/clip.mp4")
            << path;
    EXPECT_EQ(URL::fileURLWithPath("/tmp/dir//").absoluteString(), "file:///tmp/dir/");
    EXPECT_EQ(URL::fileURLWithPath("x/y").path(),
              (std::filesystem::current_path() / "x/y").string());
    EXPECT_TRUE(URL::fromString("FILE:///x")->isFileURL());
}

TEST(URL, InternationalHosts) {
    EXPECT_EQ(URL::hostToASCII("bücher.de"), "xn--bcher-kva.de");
    EXPECT_EQ(URL::hostToASCII("BÜCHER.de"), "xn--bcher-kva.de");
    EXPECT_EQ(URL::hostToASCII("例え.テスト"), "xn--r8jz45g.xn--zckzah");
    EXPECT_EQ(URL::hostToUnicode("xn--bcher-kva.de"), "bücher.de");
    EXPECT_EQ(URL::hostToUnicode("example.com"), "example.com");
    EXPECT_EQ(URL::hostToUnicode("xn--zz"), std::nullopt);
    EXPECT_EQ(URL::hostToASCII("-a.com"), std::nullopt);

    const auto url = URL::fromInternationalString("http://user@bücher.de:8080/straße?q=ü#é");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->absoluteString(),
              "http://user@xn--bcher-kva.de:8080/stra%C3%9Fe?q=%C3%BC#%C3%A9");
    EXPECT_EQ(url->path(), "/straße");
    EXPECT_EQ(url->absoluteStringWithUnicodeHost(),
              "http://user@bücher.de:8080/stra%C3%9Fe?q=%C3%BC#%C3%A9");
    EXPECT_EQ(URL::fromInternationalString("http://h/a b"), std::nullopt) << "only non-ASCII";
    EXPECT_EQ(URL::fromInternationalString("http://[::1]/ü")->absoluteString(),
              "http://[::1]/%C3%BC");
    EXPECT_EQ(URL::fromString("http://[::1]/")->absoluteStringWithUnicodeHost(), "http://[::1]/");
}

}  // namespace
}  // namespace platform::fnd
