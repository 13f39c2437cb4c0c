#include "platform/foundation/URLResponse.h"

#include <gtest/gtest.h>

namespace {

using platform::fnd::HTTPHeaderFields;
using platform::fnd::URLRequest;
using platform::fnd::URLResponse;

TEST(URLResponseTest, SuggestedFilename) {
    struct Case {
        const char* url;
        const char* contentType;
        const char* disposition;
        const char* expected;
    };
    const Case cases[] = {
        {"http://h/dir/song.mp3?x=1", nullptr, nullptr, "song.mp3"},
        {"http://h/dir/My%20File%C3%A9.zip", nullptr, nullptr, "My Fileé.zip"},
        {"http://h/dir/", nullptr, nullptr, "dir"},
        {"http://h/get", "application/pdf", nullptr, "get.pdf"},
        {"http://h/get", "application/x-unheard-of", nullptr, "get"},
        {"http://h/a.tar.gz", "text/html", nullptr, "a.tar.gz"},
        {"http://h/.profile", "text/plain", nullptr, ".profile.txt"},
        {"http://example.org/", "text/html", nullptr, "example.org"},
        {"http://files/", "text/html; charset=utf-8", nullptr, "files.html"},
        {"not a url", nullptr, nullptr, "unknown"},
        {"not a url", "image/png", nullptr, "unknown.png"},
        {"http://h/get?id=7", "video/mp4", "attachment; filename=\"clip one.mp4\"", "clip one.mp4"},
        {"http://h/get", nullptr, "attachment; filename=report", "report"},
        {"http://h/get", "application/pdf", "attachment; filename=report", "report.pdf"},
        {"http://h/get", nullptr, "inline; filename=\"a\\\"b.txt\"", "a\"b.txt"},
        {"http://h/get", nullptr,
         "attachment; filename=\"plain.txt\"; filename*=UTF-8''na%C3%AFve.txt", "naïve.txt"},
        {"http://h/get", nullptr, "attachment; FILENAME*=iso-8859-1'en'caf%E9.txt", "café.txt"},
        {"http://h/get", nullptr, "attachment; filename=\"../../etc/passwd\"", ".._.._etc_passwd"},
        {"http://h/x%2Fy.txt", nullptr, nullptr, "x_y.txt"},
        {"http://h/get", nullptr, "attachment; filename=\"..\"", "get"},
        {"http://h/get", nullptr, "attachment", "get"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url + std::string(" ") + (c.disposition ? c.disposition : ""));
        HTTPHeaderFields fields;
        if (c.contentType) fields.emplace_back("Content-Type", c.contentType);
        if (c.disposition) fields.emplace_back("Content-Disposition", c.disposition);
        EXPECT_EQ(URLResponse(c.url, 200, fields).suggestedFilename(), c.expected);
    }
}

TEST(URLResponseTest, ValuesFromTheHeaderFields) {
    const URLResponse response("http://h/x", 206,
                               {{"content-type", "Text/Plain ; Charset=ISO-8859-1"},
                                {"Content-Length", "1234"},
                                {"Set-Cookie", "a=1"},
                                {"set-cookie", "b=2"}});
    EXPECT_EQ(response.statusCode(), 206);
    EXPECT_EQ(response.MIMEType(), "text/plain");
    EXPECT_EQ(response.textEncodingName(), "iso-8859-1");
    EXPECT_EQ(response.expectedContentLength(), 1234);
    EXPECT_EQ(response.valueForHTTPHeaderField("CONTENT-LENGTH"), "1234");
    EXPECT_EQ(response.valueForHTTPHeaderField("Set-Cookie"), "a=1, b=2");
    EXPECT_FALSE(response.valueForHTTPHeaderField("Location"));

    for (const HTTPHeaderFields& fields :
         {HTTPHeaderFields{}, HTTPHeaderFields{{"Content-Length", "12x"}},
          HTTPHeaderFields{{"Content-Length", "-5"}},
          HTTPHeaderFields{{"Content-Length", "10"}, {"Transfer-Encoding", "chunked"}}})
        EXPECT_EQ(URLResponse("http://h/x", 200, fields).expectedContentLength(), -1);
}

TEST(URLRequestTest, HeaderFieldsKeepTheirOrderAndExactValues) {
    URLRequest request("http://h/x");
    EXPECT_EQ(request.HTTPMethod(), "GET");
    EXPECT_EQ(request.timeoutInterval(), 60);
    request.setValueForHTTPHeaderField("bytes=1-", "Range");
    request.setValueForHTTPHeaderField("", "Referer");
    request.setValueForHTTPHeaderField("bytes=9-", "range");
    EXPECT_EQ(request.allHTTPHeaderFields(),
              (HTTPHeaderFields{{"Range", "bytes=9-"}, {"Referer", ""}}));
    request.setValueForHTTPHeaderField(std::nullopt, "RANGE");
    EXPECT_EQ(request.allHTTPHeaderFields(), (HTTPHeaderFields{{"Referer", ""}}));
    EXPECT_EQ(request.valueForHTTPHeaderField("referer"), "");
    EXPECT_FALSE(request.valueForHTTPHeaderField("User-Agent"));
}

}  // namespace
