/*
 * Tests the string helpers: log-line escaping, URL percent escaping and strict UTF-8 decoding, and
 * HTML escaping and stripping. They also cover comparisons that fold case and diacritics, natural
 * ordering and sort keys that must agree with their comparisons. The rest is version ordering,
 * case mapping, and formatString, a printf-style formatter that fills its directives from a list
 * of typed values. Most tests are tables whose input is streamed into the failure message.
 */
#include "platform/foundation/Strings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "platform/foundation/Log.h"

namespace platform::fnd {
namespace {

// Outside text in a log line cannot steer the terminal that shows the log.
TEST(Strings, LogLinesEscapeControlCharacters) {
    ::testing::internal::CaptureStderr();
    logLine("urlString = http://h/\x1b[2J\x1b]0;owned\x07\r\nforged line\t\x7f\xc2\x9b\xc3\xa9\n");
    // The comma expression flushes the log before the captured stderr is read.
    EXPECT_EQ((platform::fnd::flushLog(), testing::internal::GetCapturedStderr()),
              "corvanella: urlString = http://h/\\x1b[2J\\x1b]0;owned\\x07\\r\\nforged "
              "line\\t\\x7f\\u009b\xc3\xa9\n");
}

// Spaces, non-ASCII bytes (é as %C3%A9, uppercase hex) and unsafe punctuation are escaped.
// Reserved delimiters and a % already present are kept, so "100%" stays as it is.
TEST(Strings, AddingPercentEscapesLeavesURLDelimiters) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"a b", "a%20b"},
        {"é", "%C3%A9"},
        {"http://h/a b?q=1&r=<x>#frag", "http://h/a%20b?q=1&r=%3Cx%3E#frag"},
        {"100%", "100%"},
        {"\"{}|\\^`[]", "%22%7B%7D%7C%5C%5E%60%5B%5D"},
        {"-_.!~*'();/?:@&=+$,", "-_.!~*'();/?:@&=+$,"},
        {"\t\x7f", "%09%7F"},
        {"", ""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(stringByAddingPercentEscapes(text), expected) << text;
}

// A query value escapes the delimiters too, and % itself becomes %25, so only letters, digits and
// ~-._ stay literal.
TEST(Strings, QueryValueEscapesAllButUnreserved) {
    EXPECT_EQ(stringByAddingPercentEscapesForQueryValue("a b&c=d/é~-._"),
              "a%20b%26c%3Dd%2F%C3%A9~-._");
    EXPECT_EQ(stringByAddingPercentEscapesForQueryValue("%+#!@?"), "%25%2B%23%21%40%3F");
}

// Decoding answers nullopt for a lone or short %, non-hex digits, or bytes that are not valid
// UTF-8: a stray FF, a lead byte with no continuation, C3 followed by 28, or an encoded surrogate.
// "+" stays "+", and %2F decodes to a plain slash.
TEST(Strings, ReplacingPercentEscapesIsStrictUTF8) {
    const std::pair<std::string_view, std::optional<std::string>> cases[] = {
        {"a%20b", "a b"},
        {"%C3%A9t%c3%a9", "été"},
        {"a+b", "a+b"},
        {"plain", "plain"},
        {"", ""},
        {"%41%2F..", "A/.."},
        {"%", std::nullopt},
        {"ab%2", std::nullopt},
        {"%zz", std::nullopt},
        {"%FF", std::nullopt},
        {"%C3", std::nullopt},
        {"%C3%28", std::nullopt},
        {"%ED%A0%80", std::nullopt},  // an encoded surrogate
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(stringByReplacingPercentEscapes(text), expected) << text;
    // Query escaping followed by decoding gives back the original text, including multi-byte
    // characters and a bare %.
    for (const std::string_view text : {"Grüße & <Tränen> 100%", "日本語/ファイル.txt"})
        EXPECT_EQ(stringByReplacingPercentEscapes(stringByAddingPercentEscapesForQueryValue(text)),
                  text);
}

// Stripping removes whole tags only. A "<" not followed by a tag is kept, and entities are left
// encoded: "<p>&amp;</p>" gives "&amp;".
TEST(Strings, HTMLEscapingAndStripping) {
    EXPECT_EQ(stringByEscapingHTML(R"(<a href="x">Tom & 'Jerry'</a>)"),
              "&lt;a href=&quot;x&quot;&gt;Tom &amp; &#39;Jerry&#39;&lt;/a&gt;");
    const std::pair<std::string_view, std::string_view> stripped[] = {
        {"<b>bold</b> and <i class=\"x\">it</i>", "bold and it"},
        {"line<br/>break", "linebreak"},
        {"a < b", "a < b"},
        {"<p>&amp;</p>", "&amp;"},
        {"no tags", "no tags"},
    };
    for (const auto& [html, expected] : stripped)
        EXPECT_EQ(stringByStrippingHTML(html), expected) << html;
}

// Case folding expands ß so that "straße" equals "STRASSE", while accents still count: é orders
// after e.
TEST(Strings, CaseInsensitiveCompare) {
    EXPECT_EQ(caseInsensitiveCompare("abc", "ABC"), std::weak_ordering::equivalent);
    EXPECT_EQ(caseInsensitiveCompare("straße", "STRASSE"), std::weak_ordering::equivalent);
    EXPECT_EQ(caseInsensitiveCompare("a", "B"), std::weak_ordering::less);
    EXPECT_EQ(caseInsensitiveCompare("b", "A"), std::weak_ordering::greater);
    EXPECT_EQ(caseInsensitiveCompare("é", "e"), std::weak_ordering::greater) << "accents count";
}

// Diacritics and case are ignored on both sides, in Greek as well. An empty needle is never found,
// even in an empty haystack, yet two empty strings are foldedEqual.
TEST(Strings, FoldedSearchIgnoresCaseAndDiacritics) {
    const std::tuple<std::string_view, std::string_view, bool> cases[] = {
        {"Café Müller", "cafe", true},
        {"Café Müller", "MULLER", true},
        {"Ångström.mp3", "angstrom", true},
        {"ΣΊΣΥΦΟΣ", "σισυφος", true},
        {"cafe", "Café", true},
        {"abc", "abd", false},
        {"abc", "", false},
        {"", "", false},
    };
    for (const auto& [haystack, needle, found] : cases)
        EXPECT_EQ(containsFolded(haystack, needle), found) << haystack << " / " << needle;
    EXPECT_TRUE(foldedEqual("Résumé", "RESUME"));
    EXPECT_TRUE(foldedEqual("", ""));
    EXPECT_FALSE(foldedEqual("resume", "resumes"));
}

// Digit runs compare by numeric value, so a2 < a10 and "file 9" < "file 10". é sorts between b and
// f.
TEST(Strings, LocalizedStandardOrderIsNatural) {
    std::vector<std::string> names = {"file 10.txt", "b", "a10", "file 9.txt",
                                      "a2",          "é", "f",   "a1"};
    std::sort(names.begin(), names.end(),
              [](const auto& a, const auto& b) { return localizedStandardCompare(a, b) < 0; });
    EXPECT_EQ(names, (std::vector<std::string>{"a1", "a2", "a10", "b", "é", "f", "file 9.txt",
                                               "file 10.txt"}));
    EXPECT_EQ(localizedStandardCompare("x", "x"), std::weak_ordering::equivalent);
}

// Every ordered pair is checked, including the empty string and bare numbers, so that comparing
// the keys gives the same "less" answer as the comparison function, for both orderings.
TEST(Strings, SortKeysOrderAsTheirComparisons) {
    const std::vector<std::string> names = {
        "Track 10", "track 2", "Äpfel", "apfel", "Zebra", "émile", "Emile", "a", "", "10", "9"};
    for (const auto& a : names) {
        for (const auto& b : names) {
            EXPECT_EQ(caseInsensitiveSortKey(a) < caseInsensitiveSortKey(b),
                      caseInsensitiveCompare(a, b) < 0)
                << a << " / " << b;
            EXPECT_EQ(localizedStandardSortKey(a) < localizedStandardSortKey(b),
                      localizedStandardCompare(a, b) < 0)
                << a << " / " << b;
        }
    }
}

// Components compare numerically, so leading zeros do not count: 1.01 equals 1.1 and 0.9 < 00.10.
// An extra component makes the version greater, even when it is zero (1.0 > 1). A trailing letter
// breaks the tie, and the empty string is the least.
TEST(Strings, VersionOrder) {
    using O = std::weak_ordering;
    const std::tuple<std::string_view, std::string_view, O> cases[] = {
        {"1.10", "1.9", O::greater},
        {"1.9", "1.9", O::equivalent},
        {"10.0", "9.0", O::greater},
        {"1.2.10", "1.2.9", O::greater},
        {"1.01", "1.1", O::equivalent},
        {"1.0", "1", O::greater},
        {"1.0.0", "1.0", O::greater},
        {"2.0b", "2.0a", O::greater},
        {"", "1", O::less},
        {"1.100", "1.99", O::greater},
        {"0.9", "00.10", O::less},
    };
    for (const auto& [a, b, expected] : cases) {
        EXPECT_EQ(compareVersions(a, b), expected) << a << " vs " << b;
        // `expected <=> 0` leaves the ordering as it is, and `0 <=> ...` reverses it, so swapping
        // the operands must turn greater into less and leave equivalent alone.
        EXPECT_EQ(compareVersions(b, a), 0 <=> (expected <=> 0)) << b << " vs " << a;
    }
}

TEST(Strings, CaseMapping) {
    EXPECT_EQ(lowercaseString("ÀÉÎ Ab"), "àéî ab");
    // Uppercasing can lengthen text: ß becomes two letters.
    EXPECT_EQ(uppercaseString("straße"), "STRASSE");
    EXPECT_EQ(uppercaseString("ǆ"), "Ǆ");
}

// %@ prints any value in its own form. Integer directives truncate a double (2.9 gives 2) and
// print text as it is. Length modifiers narrow, so %hu shows 65537 mod 65536 = 1, while %lu shows
// the full uint64 maximum.
TEST(Strings, FormatStringFillsTypedArguments) {
    EXPECT_EQ(formatString("%@ (%d)", {"Songs", 3}), "Songs (3)");
    EXPECT_EQ(formatString("%02d:%02d", {5, 7}), "05:07");
    EXPECT_EQ(formatString("%.2f MB", {1.5}), "1.50 MB");
    EXPECT_EQ(formatString("%lld bytes", {5LL << 32}), "21474836480 bytes");
    EXPECT_EQ(formatString("%lu", {std::numeric_limits<std::uint64_t>::max()}),
              "18446744073709551615");
    EXPECT_EQ(formatString("%li/%ld", {-1, -2L}), "-1/-2");
    EXPECT_EQ(formatString("%08X", {255}), "000000FF");
    EXPECT_EQ(formatString("%04.1lf", {3.14159}), "03.1");
    // Precision 4 cuts "abcdefg" to "abcd" before the width of 4 is applied.
    EXPECT_EQ(formatString("%4.4s", {"abcdefg"}), "abcd");
    EXPECT_EQ(formatString("%-5@|%5@", {"ab", "cd"}), "ab   |   cd");
    EXPECT_EQ(formatString("%hu", {65537}), "1");
    EXPECT_EQ(formatString("100%%", {}), "100%");
    EXPECT_EQ(formatString("%@ %@ %@", {42, 2.5, std::string("s")}), "42 2.5 s");
    EXPECT_EQ(formatString("%d", {2.9}), "2");
    EXPECT_EQ(formatString("%d", {"text"}), "text");
}

// Arguments are printed, never parsed as formats, and %n is written out literally. A directive
// with no argument left prints nothing. A trailing lone % stays, a width as large as 99999 leaves
// the directive as literal text, and the # flag is dropped.
TEST(Strings, FormatStringNeverInterpretsOutsideText) {
    EXPECT_EQ(formatString("%@", {"%d%s%n%@"}), "%d%s%n%@");
    EXPECT_EQ(formatString("%n%s", {"x"}), "%nx");
    EXPECT_EQ(formatString("%@ and %@", {"one"}), "one and ");
    EXPECT_EQ(formatString("50%", {}), "50%");
    EXPECT_EQ(formatString("%99999d|", {1}), "%99999d|");
    EXPECT_EQ(formatString("%#d", {7}), "7");
}

}  // namespace
}  // namespace platform::fnd
