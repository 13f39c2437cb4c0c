/*
 * Feeds multipart/form-data bodies to MultipartFormDataParser and compares what reaches its
 * delegate: preamble, each part's header and content, part ends, and epilogue. The same body is
 * cut into pieces of several sizes, so a delimiter or header split across pieces must give the
 * same reports as one whole piece. Further tests cover a body with no preamble, a header line
 * without a colon, a header that never ends, and the boundary length checked at construction.
 */
#include "platform/net/MultipartFormDataParser.h"

#include <gtest/gtest.h>

namespace platform::net {
namespace {

// Records what the parser reports, as text.
struct Recorder : MultipartFormDataParserDelegate {
    std::string preamble, epilogue;
    std::vector<MultipartMessageHeader> headers;
    std::vector<std::string> contents;
    int ended = 0;

    static std::string text(std::span<const std::uint8_t> data) {
        return {reinterpret_cast<const char*>(data.data()), data.size()};
    }
    // Each new part opens an empty content string, so processContent always appends to the part
    // most recently started.
    void processStartOfPartWithHeader(const MultipartMessageHeader& header) override {
        headers.push_back(header);
        contents.emplace_back();
    }
    void processContent(std::span<const std::uint8_t> data,
                        const MultipartMessageHeader&) override {
        contents.back() += text(data);
    }
    void processEndOfPartWithHeader(const MultipartMessageHeader&) override { ++ended; }
    void processPreambleData(std::span<const std::uint8_t> data) override {
        preamble += text(data);
    }
    void processEpilogueData(std::span<const std::uint8_t> data) override {
        epilogue += text(data);
    }
};

// The second part's filename holds a semicolon, percent escapes and a backslash that must come
// through verbatim, and its content holds "--XyY" and a lone "-", near-delimiters that must stay
// content. The delimiter is CRLF followed by "--XyZ", so the CRLF just before each delimiter
// belongs to no part.
const std::string kBody =
    "preamble text\r\n"
    "--XyZ\r\n"
    "Content-Disposition: form-data; name=\"path\"\r\n"
    "\r\n"
    "/Music/\r\n"
    "--XyZ\r\n"
    "Content-Disposition: form-data; name=\"/Music/\"; filename=\"a;%22b%22\\c.txt\"\r\n"
    "Content-Type: text/plain\r\n"
    "\r\n"
    "line one\r\n--XyYnot a delimiter\r\n-\r\n"
    "--XyZ--\r\n"
    "epilogue";

// The last piece may be shorter: a 10-byte body with pieceSize 3 goes in as pieces of 3, 3, 3 and
// 1 bytes.
void feed(MultipartFormDataParser& parser, const std::string& body, std::size_t pieceSize) {
    for (std::size_t i = 0; i < body.size(); i += pieceSize) {
        const std::string piece = body.substr(i, pieceSize);
        parser.appendData({reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size()});
    }
}

TEST(MultipartFormDataParser, SameReportsWhateverThePieceSizes) {
    // 10000 exceeds the body's length, so that run feeds the whole body in one piece.
    for (const std::size_t pieceSize : {1u, 2u, 3u, 7u, 64u, 10000u}) {
        Recorder recorder;
        MultipartFormDataParser parser("XyZ", "UTF-8");
        parser.setDelegate(&recorder);
        feed(parser, kBody, pieceSize);
        SCOPED_TRACE(pieceSize);
        EXPECT_FALSE(parser.isMalformed());
        EXPECT_EQ(recorder.preamble, "preamble text");
        ASSERT_EQ(recorder.headers.size(), 2u);
        EXPECT_EQ(recorder.ended, 2);
        EXPECT_EQ(recorder.headers[0].contentDisposition, "form-data");
        EXPECT_EQ(recorder.headers[0].contentDispositionParameters.at("name"), "path");
        EXPECT_EQ(recorder.contents[0], "/Music/");
        EXPECT_EQ(recorder.headers[1].contentDispositionParameters.at("name"), "/Music/");
        EXPECT_EQ(recorder.headers[1].contentDispositionParameters.at("filename"),
                  "a;%22b%22\\c.txt");
        EXPECT_EQ(recorder.headers[1].fields.value("content-type"), "text/plain");
        EXPECT_EQ(recorder.contents[1], "line one\r\n--XyYnot a delimiter\r\n-");
        // The CRLF after the closing "--XyZ--" is reported as the start of the epilogue, not
        // dropped.
        EXPECT_EQ(recorder.epilogue, "\r\nepilogue");
    }
}

TEST(MultipartFormDataParser, BodyStartingWithTheDelimiterHasNoPreamble) {
    Recorder recorder;
    MultipartFormDataParser parser("b", "UTF-8");
    parser.setDelegate(&recorder);
    // The blank line ending the headers is followed directly by the CRLF of the closing delimiter,
    // so the one part's content is empty; the unquoted name=x is still read as a parameter.
    feed(parser, "--b\r\nContent-Disposition: form-data; name=x\r\n\r\n\r\n--b--", 5);
    EXPECT_EQ(recorder.preamble, "");
    ASSERT_EQ(recorder.contents.size(), 1u);
    EXPECT_EQ(recorder.contents[0], "");
    EXPECT_EQ(recorder.headers[0].contentDispositionParameters.at("name"), "x");
}

TEST(MultipartFormDataParser, RefusesBrokenAndEndlessHeaders) {
    Recorder recorder;
    MultipartFormDataParser broken("b", "UTF-8");
    broken.setDelegate(&recorder);
    // 19 is the byte length of the literal. A header line without a colon makes appendData answer
    // false before any part start is reported.
    EXPECT_FALSE(
        broken.appendData({reinterpret_cast<const std::uint8_t*>("--b\r\nno colon\r\n\r\nx"), 19}));
    EXPECT_TRUE(recorder.headers.empty());

    MultipartFormDataParser endless("b", "UTF-8");
    const std::string start = "--b\r\nX-Long: ";
    // The header value is never ended by CRLF. Up to eight 4096-byte fillers (32 KiB) follow, the
    // loop stopping at the first refusal; the parser must refuse one of them and stay marked
    // malformed.
    endless.appendData({reinterpret_cast<const std::uint8_t*>(start.data()), start.size()});
    const std::string filler(4096, 'a');
    bool accepted = true;
    for (int i = 0; i < 8 && accepted; ++i)
        accepted = endless.appendData(
            {reinterpret_cast<const std::uint8_t*>(filler.data()), filler.size()});
    EXPECT_FALSE(accepted);
    EXPECT_TRUE(endless.isMalformed());
}

TEST(MultipartFormDataParser, ABoundaryBeyondSeventyCharactersMakesTheBodyMalformed) {
    // 70 characters is the longest boundary accepted; 71 characters, or an empty boundary, marks
    // the parser malformed straight after construction.
    EXPECT_FALSE(MultipartFormDataParser(std::string(70, 'b'), "UTF-8").isMalformed());
    EXPECT_TRUE(MultipartFormDataParser(std::string(71, 'b'), "UTF-8").isMalformed());
    EXPECT_TRUE(MultipartFormDataParser("", "UTF-8").isMalformed());
}

}  // namespace
}  // namespace platform::net
