/*
 * Tests the helpers behind the HTTP server that need no connection: evaluating a Range field
 * against a body length, building Content-Disposition values, escaping and decoding paths, and the
 * case-insensitive list of header fields.
 */
#include "platform/net/HTTPMessage.h"

#include <gtest/gtest.h>

namespace platform::net {
namespace {

TEST(HTTPMessage, SingleByteRanges) {
    using Kind = ByteRangeAnswer::Kind;
    struct Case {
        const char* field;
        std::uint64_t length;
        Kind kind;
        std::uint64_t first, last;
    };
    // For a length of 1000, "-100" means the last 100 bytes, 900 to 999, and an end past the body
    // is cut to 999. A start at or beyond the length, a zero suffix or an empty body cannot be
    // met. Several ranges or a malformed field are ignored.
    const Case cases[] = {
        {"bytes=0-99", 1000, Kind::Partial, 0, 99},
        {"bytes=500-", 1000, Kind::Partial, 500, 999},
        {"bytes=-100", 1000, Kind::Partial, 900, 999},
        {"bytes=-5000", 1000, Kind::Partial, 0, 999},  // a suffix longer than the body
        {"bytes=900-5000", 1000, Kind::Partial, 900, 999},
        {"BYTES=1-1", 10, Kind::Partial, 1, 1},
        {"bytes=1000-", 1000, Kind::Unsatisfiable, 0, 0},
        {"bytes=-0", 1000, Kind::Unsatisfiable, 0, 0},
        {"bytes=0-", 0, Kind::Unsatisfiable, 0, 0},
        {"bytes=0-1,5-6", 1000, Kind::Ignore, 0, 0},  // several ranges: the whole body
        {"bytes=9-3", 1000, Kind::Ignore, 0, 0},
        {"bytes=a-3", 1000, Kind::Ignore, 0, 0},
        {"items=0-3", 1000, Kind::Ignore, 0, 0},
        {"", 1000, Kind::Ignore, 0, 0},
    };
    for (const auto& c : cases) {
        const auto answer = evaluateRange(c.field, c.length);
        EXPECT_EQ(answer.kind, c.kind) << c.field;
        if (c.kind != Kind::Partial) continue;
        EXPECT_EQ(answer.first, c.first) << c.field;
        EXPECT_EQ(answer.last, c.last) << c.field;
    }
}

TEST(HTTPMessage, ContentDispositionKeepsQuotesOutAndNamesNonASCII) {
    EXPECT_EQ(contentDispositionValue("song.mp3"), "filename=\"song.mp3\"");
    EXPECT_EQ(contentDispositionValue("a\"b.txt", "attachment"),
              "attachment; filename=\"a_b.txt\"; filename*=UTF-8''a%22b.txt");
    // ü and ß are two UTF-8 bytes each, and each byte becomes one underscore in the plain name,
    // hence four. filename* carries them percent-escaped.
    EXPECT_EQ(contentDispositionValue("Grüße.mp3"),
              "filename=\"Gr____e.mp3\"; filename*=UTF-8''Gr%C3%BC%C3%9Fe.mp3");
    // CR and LF likewise become underscores, so the name cannot end the header line.
    EXPECT_EQ(contentDispositionValue("x\r\nSet-Cookie: y"),
              "filename=\"x__Set-Cookie: y\"; filename*=UTF-8''x%0D%0ASet-Cookie%3A%20y");
}

TEST(HTTPMessage, PathsEscapeEachSegmentAndDecodeOnce) {
    EXPECT_EQ(percentEscapedPath("/Music/A B#1%&.mp3"), "/Music/A%20B%231%25%26.mp3");
    EXPECT_EQ(percentEscapedPath("ä/"), "%C3%A4/");
    // "%2520" is decoded only once, to "%20", and the query after "?" is dropped.
    EXPECT_EQ(decodedPathOfTarget("/a%2520b?x=%41"), "/a%20b");
    EXPECT_EQ(decodedPathOfTarget("/a%2Fb"), "/a/b");
    EXPECT_FALSE(decodedPathOfTarget("/a%zz"));
    EXPECT_FALSE(decodedPathOfTarget("/a%4"));
    EXPECT_FALSE(decodedPathOfTarget("/a%-1"));
    // Bytes that are no UTF-8 name files too (from archives, downloads): they stay reachable.
    EXPECT_EQ(decodedPathOfTarget("/bad%FF%C3.txt"), "/bad\xff\xc3.txt");
}

TEST(HTTPMessage, HeaderFieldsIgnoreCase) {
    HeaderFields fields;
    fields.add("Content-Type", "a");
    fields.add("content-type", "b");
    // add keeps both fields and value gives the first one added; set then leaves a single field.
    EXPECT_EQ(fields.value("CONTENT-TYPE"), "a");
    fields.set("Content-TYPE", "c");
    ASSERT_EQ(fields.fields().size(), 1u);
    EXPECT_EQ(fields.value("content-type"), "c");
    fields.remove("CONTENT-type");
    EXPECT_FALSE(fields.contains("Content-Type"));
}

}  // namespace
}  // namespace platform::net
