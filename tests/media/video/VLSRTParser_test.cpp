/*
 * Checks the SubRip cue parser against hand-written files covering line endings, markup, broken
 * timing lines, ordering, encodings and size, against its markup stripper, and against FFmpeg's
 * own SubRip demuxer on generated well-formed files. Parsed items are reduced to `Cue` values so
 * whole cue lists compare with one equality check and print readably on failure.
 */
#include "media/video/VLSRTParser.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "tests/support/ScratchFolder.h"

namespace corvanella {
namespace {

// A parsed item reduced to seconds and text; the defaulted `==` lets a whole vector of cues be
// compared in one `EXPECT_EQ`.
struct Cue {
    double start, end;
    std::string text;
    bool operator==(const Cue&) const = default;
};

// Copies start, end and dialog from each item `arrayForSRTText` returns, keeping the parser's
// order, so tests see the ordering it applies.
std::vector<Cue> cuesOf(std::string_view bytes) {
    std::vector<Cue> cues;
    for (const auto& item : VLSRTParser::arrayForSRTText(bytes))
        cues.push_back({item.startTime, item.endTime, item.dialog});
    return cues;
}

// gtest finds this by argument-dependent lookup and uses it to print mismatched cues as `start-end
// "text"`.
void PrintTo(const Cue& cue, std::ostream* out) {
    *out << cue.start << "-" << cue.end << " \"" << cue.text << "\"";
}

// Each case gives raw file text and the cues expected from it, in the order the parser returns
// them.
TEST(VLSRTParserTest, ReadsCuesAsTheFormatWritesThem) {
    const struct {
        const char* what;
        std::string text;
        std::vector<Cue> cues;
    } cases[] = {
        {"one cue", "1\n00:01:02,500 --> 00:01:05,000\nHello\n", {{62.5, 65, "Hello"}}},
        {"CR LF, two-line text, tags removed",
         "1\r\n00:00:01,000 --> 00:00:02,000\r\n<i>Two</i>\r\n<font "
         "color=\"red\">lines</font>\r\n\r\n"
         "2\r\n00:00:03,000 --> 00:00:04,000\r\n{\\an8}<b>kept braces</b>\r\n",
         {{1, 2, "Two\nlines"}, {3, 4, "{\\an8}kept braces"}}},
        {"a byte order mark, position hints after the times",
         "\xEF\xBB\xBF"
         "1\n00:00:01,000 --> 00:00:02,500 X1:10 X2:20\nA\n",
         {{1, 2.5, "A"}}},
        {"no number lines: the timing line after an empty line is passed over",
         "00:00:01,000 --> 00:00:02,000\nA\n\n00:00:03,000 --> 00:00:04,000\nB\n\n"
         "00:00:05,000 --> 00:00:06,000\nC\n",
         {{1, 2, "A"}, {5, 6, "C"}}},
        {"a cue without text",
         "1\n00:00:01,000 --> 00:00:02,000\n\n2\n00:00:03,000 --> 00:00:04,000\nB",
         {{1, 2, ""}, {3, 4, "B"}}},
        {"broken timing lines are dropped with their text",
         "1\n00:00:01.000 --> 00:00:02.000\nperiods\n\n2\n00:00:03,000 -->\nnothing after\n\n"
         "3\n-->\n\n4\naa:bb:cc,dd --> 00:00:09,000\nletters\n\n"
         "5\n-1:00:00,000 --> 00:00:01,000\nnegative\n\n6\n00:00:07,000 --> 00:00:08,000\nkept\n",
         {{7, 8, "kept"}}},
        {"a timing line as the last line", "1\n00:00:01,000 --> 00:00:02,000", {{1, 2, ""}}},
        {"lone carriage returns read as one line: at most one cue",
         "1\r00:00:01,000 --> 00:00:02,000\rA\r\r2\r00:00:03,000 --> 00:00:04,000\rB\r",
         {{3601, 2, ""}}},
        {"out of order and overlapping: ordered by start, file order among equals",
         "1\n00:00:10,000 --> 00:00:12,000\nlate\n\n2\n00:00:01,000 --> 00:00:05,000\nearly\n\n"
         "3\n00:00:01,000 --> 00:00:03,000\nsame start\n",
         {{1, 5, "early"}, {1, 3, "same start"}, {10, 12, "late"}}},
        {"Latin-1 text",
         "1\n00:00:01,000 --> 00:00:02,000\nCaf\xE9 cr\xE8me\n",
         {{1, 2, "Caf\xC3\xA9 cr\xC3\xA8me"}}},
        {"huge numbers stay finite",
         "1\n99999999999999999999:0:0,0 --> 99999999999999999999:0:0,1\nfar\n",
         {{3.6e12, 3.6e12 + 0.001, "far"}}},
        {"nothing", "", {}},
    };
    // `SCOPED_TRACE` tags any failure with the case's description, since every case shares one
    // assertion.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cuesOf(c.text), c.cues);
    }
}

// The expected outputs pin the stripping rule: `<<b>x>` gives `x>`, so the span from the first `<`
// to the next `>` goes; an empty `<>` and a `<` with no `>` after it stay; a tag may span a
// newline.
TEST(VLSRTParserTest, StripsMarkupAsRepeatedTagRemovalDoes) {
    const std::pair<std::string, std::string> cases[] = {
        {"<i>a</i> <b>b</b>", "a b"},   {"<<b>x>", "x>"},
        {"a <> b", "a <> b"},           {"<><b>x", "<>x"},
        {"1 < 2 and 3", "1 < 2 and 3"}, {"<i\nmultiline>text", "text"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(VLSRTParser::stripHTMLFromString(in), out) << in;
}

// 200,000 text lines joined by newlines give 199,999 newlines, so the line end before the blank
// line is not kept in the dialog, and the second cue must still follow.
TEST(VLSRTParserTest, AHugeCueAndManyCuesParse) {
    std::string text = "1\n00:00:01,000 --> 00:00:02,000\n";
    for (int i = 0; i < 200'000; ++i) text += "<i>line</i> of a very long cue\n";
    text += "\n2\n00:00:03,000 --> 00:00:04,000\nnext\n";
    const auto cues = VLSRTParser::arrayForSRTText(text);
    ASSERT_EQ(cues.size(), 2u);
    EXPECT_EQ(std::count(cues[0].dialog.begin(), cues[0].dialog.end(), '\n'), 199'999);
    EXPECT_EQ(cues[1].dialog, "next");
}

// Both a path that does not exist and a directory must yield an empty list rather than an error.
TEST(VLSRTParserTest, UnreadableFilesGiveNoCues) {
    test::ScratchFolder scratch;
    EXPECT_TRUE(VLSRTParser::arrayForSRTFile((scratch.path() / "missing.srt").string()).empty());
    EXPECT_TRUE(VLSRTParser::arrayForSRTFile(scratch.path().string()).empty());
}

// The times FFmpeg's own SubRip reader gives, in milliseconds.
std::vector<std::pair<std::int64_t, std::int64_t>> ffmpegTimes(const std::string& path) {
    // Forcing the `srt` input format avoids probing; if opening fails the empty vector comes back,
    // which the caller's size check catches.
    std::vector<std::pair<std::int64_t, std::int64_t>> times;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), av_find_input_format("srt"), nullptr) < 0)
        return times;
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(format, packet) >= 0) {
        const auto base = format->streams[packet->stream_index]->time_base;
        // `av_rescale_q` converts from the stream's time base to milliseconds, rounding to
        // nearest, so times compare exactly with the parser's rounded values.
        const auto ms = [&](std::int64_t v) { return av_rescale_q(v, base, AVRational{1, 1000}); };
        times.emplace_back(ms(packet->pts), ms(packet->pts + packet->duration));
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    // Sorted so the comparison does not depend on packet order.
    std::sort(times.begin(), times.end());
    return times;
}

// Each of the two line endings writes the same 300 cues, overwriting `film.srt`, and compares the
// parser's times with FFmpeg's.
TEST(VLSRTParserTest, TimesAgreeWithFFmpegsReaderOnWellFormedFiles) {
    test::ScratchFolder scratch;
    for (const char* ending : {"\n", "\r\n"}) {
        std::string text;
        for (int i = 0; i < 300; ++i) {
            // For i = 8: 8·2345 + 1·13 = 18773 ms, and the end is 18773 + 1000 + 3·111 = 20106 ms,
            // written `00:00:20,106`. Starts rise by at least 2345 − 78 ms, so cues stay in file
            // order, and the last start, 701220 ms, stays under an hour.
            const int start = i * 2'345 + (i % 7) * 13;
            const int end = start + 1'000 + (i % 5) * 111;
            const auto stamp = [](int ms) {
                char buffer[32];
                std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d,%03d", ms / 3'600'000,
                              ms / 60'000 % 60, ms / 1000 % 60, ms % 1000);
                return std::string(buffer);
            };
            text += std::to_string(i + 1) + ending + stamp(start) + " --> " + stamp(end) + ending +
                    "cue " + std::to_string(i) + ending + "<i>second line</i>" + ending + ending;
        }
        const auto path = (scratch.path() / "film.srt").string();
        // Binary mode keeps `\r\n` endings byte for byte instead of letting the stream translate
        // them.
        std::ofstream(path, std::ios::binary) << text;
        const auto expected = ffmpegTimes(path);
        ASSERT_EQ(expected.size(), 300u);
        std::vector<std::pair<std::int64_t, std::int64_t>> ours;
        // `llround` of seconds times 1000 turns the parser's doubles back into whole milliseconds
        // before comparing.
        for (const auto& item : VLSRTParser::arrayForSRTFile(path))
            ours.emplace_back(std::llround(item.startTime * 1000),
                              std::llround(item.endTime * 1000));
        EXPECT_EQ(ours, expected) << "line ending " << (ending[0] == '\r' ? "CR LF" : "LF");
    }
}

}  // namespace
}  // namespace corvanella
