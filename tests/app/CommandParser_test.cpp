/*
 * Checks parseCommandLine, which turns one console line into either a Command or a one-line error,
 * and quoteText, which writes text as a quoted token that parseCommandLine reads back byte for
 * byte. Most tests are tables that pair an input line with the verb and fields it must yield, and
 * every field is compared on every row. A field left at its default in a row therefore asserts
 * that the parser leaves it at that default too. Blank and comment lines must give neither a
 * command nor an error, and a malformed line must give no command and exactly the listed message.
 */
#include "app/console/CommandParser.h"

#include <gtest/gtest.h>

namespace corvanella::console {
namespace {

using Verb = Command::Verb;

// One expected parse. The defaults are what the parser must give when a line omits the field:
// empty text, occurrence 1, portrait, zero seconds and no connect. Aggregate initialisation is
// positional, so a row that sets a later field must spell out every field before it, as the
// "display connect" and "wait 0.25" rows do.
struct Case {
    std::string line;
    Verb verb;
    std::string text = {};
    std::size_t occurrence = 1;
    bool landscape = false;
    double seconds = 0;
    bool connect = false;
};

TEST(CommandParser, ReadsEveryCommand) {
    const std::vector<Case> cases{
        {"screen", Verb::Screen},
        {"tap \"Files\"", Verb::Tap, "Files"},
        {"  tap\t\"Two words\"   3 ", Verb::Tap, "Two words", 3},
        {"tap \"\"", Verb::Tap, ""},
        {"hold \"Back\" 2", Verb::Hold, "Back", 2},
        {"select \"Some text\" 2", Verb::Select, "Some text", 2},
        {"type \"a \\\"b\\\" \\\\ c\\n\\td\"", Verb::Type, "a \"b\" \\ c\n\td"},
        {"type \"\\x1b\\x7F\"", Verb::Type, "\x1b\x7f"},
        {"type \"grüße\"", Verb::Type, "grüße"},
        {"swipe-delete \"a.mp3\"", Verb::SwipeDelete, "a.mp3"},
        {"accessory \"a.mp3\"", Verb::Accessory, "a.mp3"},
        {"accessory \"a.mp3\" 2", Verb::Accessory, "a.mp3", 2},
        {"edit-control \"one\" 2", Verb::EditControl, "one", 2},
        {"display connect", Verb::Display, "", 1, false, 0, true},
        {"display disconnect", Verb::Display},
        {"back", Verb::Back},
        {"rotate landscape", Verb::Rotate, "", 1, true},
        {"rotate portrait\r", Verb::Rotate, "", 1, false},
        {"background", Verb::Background},
        {"foreground", Verb::Foreground},
        {"memory-warning", Verb::MemoryWarning},
        {"open-url \"corvanella://x?y=1\"", Verb::OpenURL, "corvanella://x?y=1"},
        {"tap-notification \"completed\"", Verb::TapNotification, "completed"},
        {"wait 0.25", Verb::Wait, "", 1, false, 0.25},
        {"wait 0", Verb::Wait},
        {"wait-for \"Done\"", Verb::WaitFor, "Done", 1, false, 60},
        {"wait-for \"row \\\"a\\\"\\nrow\" 2.5", Verb::WaitFor, "row \"a\"\nrow", 1, false, 2.5},
        {"go \"corvanella help\"", Verb::Go, "corvanella help"},
        {"pull", Verb::Pull},
        {"quit", Verb::Quit},
    };
    for (const auto& c : cases) {
        // Names the input line in any failure message, since every row runs in the same loop.
        SCOPED_TRACE(c.line);
        const auto parsed = parseCommandLine(c.line);
        // ASSERT_TRUE returns from the whole test, so the first refused row ends it and the later
        // rows go unchecked. The streamed error shows why the parser refused the line.
        ASSERT_TRUE(parsed.command) << parsed.error;
        EXPECT_EQ(parsed.error, "");
        EXPECT_EQ(parsed.command->verb, c.verb);
        EXPECT_EQ(parsed.command->text, c.text);
        EXPECT_EQ(parsed.command->occurrence, c.occurrence);
        EXPECT_EQ(parsed.command->landscape, c.landscape);
        // The comparison is exact, so the parser must produce the very double that the literal in
        // the table denotes.
        EXPECT_EQ(parsed.command->seconds, c.seconds);
        EXPECT_EQ(parsed.command->connect, c.connect);
    }
}

// Media commands fill other fields. slide puts its number in value and its optional duration in
// seconds. turn converts hours:minutes into seconds in value: 1:30 is 90 minutes, or 5400, and
// 23:59 is 1439 minutes, or 86340. call, headphones and lock-screen put their keyword in word, and
// lock-screen puts a following number in seconds.
TEST(CommandParser, ReadsTheMediaCommands) {
    // Positional like Case: after text come value, seconds and word. So "lock-screen seek-backward
    // 2" needs the explicit zero value before its 2 seconds.
    struct MediaCase {
        std::string line;
        Verb verb;
        std::string text = {};
        double value = 0;
        double seconds = 0;
        std::string word = {};
    };
    const std::vector<MediaCase> cases{
        {"slide \"Position\" 0.5", Verb::Slide, "Position", 0.5},
        {"slide \"Position\" -2 1.5", Verb::Slide, "Position", -2, 1.5},
        {"turn \"Sleep after\" 1:30", Verb::Turn, "Sleep after", 5400},
        {"turn \"Sleep after\" 23:59", Verb::Turn, "Sleep after", 86340},
        {"turn \"Sleep after\" 0:00", Verb::Turn, "Sleep after", 0},
        {"call begin", Verb::Call, "", 0, 0, "begin"},
        {"call end", Verb::Call, "", 0, 0, "end"},
        {"headphones unplug", Verb::Headphones, "", 0, 0, "unplug"},
        {"lock-screen", Verb::LockScreen},
        {"lock-screen play-pause", Verb::LockScreen, "", 0, 0, "play-pause"},
        {"lock-screen seek-backward 2", Verb::LockScreen, "", 0, 2, "seek-backward"},
        {"lock-screen position 42.5", Verb::LockScreen, "", 0, 42.5, "position"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto parsed = parseCommandLine(c.line);
        ASSERT_TRUE(parsed.command) << parsed.error;
        EXPECT_EQ(parsed.command->verb, c.verb);
        EXPECT_EQ(parsed.command->text, c.text);
        EXPECT_EQ(parsed.command->value, c.value);
        EXPECT_EQ(parsed.command->seconds, c.seconds);
        EXPECT_EQ(parsed.command->word, c.word);
    }
}

// A line that is empty, holds only whitespace, or whose first non-blank character is '#' yields no
// command and an empty error. This holds even for a commented-out command, so a caller can skip
// such lines without printing anything.
TEST(CommandParser, BlankLinesAndCommentsHoldNothing) {
    for (const std::string line : {"", "   ", "\t\r", "# a comment", "  #tap \"x\""}) {
        const auto parsed = parseCommandLine(line);
        EXPECT_FALSE(parsed.command) << line;
        EXPECT_EQ(parsed.error, "") << line;
    }
}

// move stores its target in position, not in occurrence. The position counts from 1, as the
// refusal of "move \"a\" 0" below shows.
TEST(CommandParser, AMoveTakesTheRowAndWhereItGoes) {
    const auto parsed = parseCommandLine("move \"two\" 3");
    ASSERT_TRUE(parsed.command) << parsed.error;
    EXPECT_EQ(parsed.command->verb, Verb::Move);
    EXPECT_EQ(parsed.command->text, "two");
    EXPECT_EQ(parsed.command->position, 3u);
}

TEST(CommandParser, RefusesMalformedLinesWithOneLine) {
    // Each message is compared whole. Messages are per verb, so one message covers missing text,
    // unquoted text, extra tokens and a bad number alike. Verbs are case-sensitive, and numbers
    // must be bare: a quoted "2", "2x" and "-1" are all refused. Tokenizer errors take precedence
    // over the verb's own check. A trailing backslash escapes the closing quote, so that text
    // counts as unclosed. wait and wait-for accept 0 to 86400 inclusive and refuse nan, inf and a
    // unit suffix.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"dance", "unknown command \"dance\""},
        {"Tap \"x\"", "unknown command \"Tap\""},
        {"\"Files\"", "a line starts with a command, not with text"},
        {"tap Files", "tap takes one text in double quotes and an optional number"},
        {"tap", "tap takes one text in double quotes and an optional number"},
        {"tap \"a\" 1 2", "tap takes one text in double quotes and an optional number"},
        {"tap \"a\" 0", "tap: the number counts from 1"},
        {"tap \"a\" -1", "tap: the number counts from 1"},
        {"tap \"a\" 2x", "tap: the number counts from 1"},
        {"tap \"a\" \"2\"", "tap: the number counts from 1"},
        {"tap \"open", "text without its closing quote"},
        {"tap \"ends in backslash\\", "text without its closing quote"},
        {"tap \"a\"b", "text must be followed by a blank"},
        {"tap a\"b\"", "a quote inside a word"},
        {"type \"\\q\"", "unknown escape \\q in text"},
        {"type \"\\x4\"", "\\x takes two hexadecimal digits"},
        {"type \"\\xg0\"", "\\x takes two hexadecimal digits"},
        {"type \"a\" \"b\"", "type takes one text in double quotes"},
        {"screen now", "screen takes nothing after it"},
        {"quit \"x\"", "quit takes nothing after it"},
        {"rotate sideways", "rotate takes portrait or landscape"},
        {"rotate \"portrait\"", "rotate takes portrait or landscape"},
        {"accessory a.mp3", "accessory takes one text in double quotes and an optional number"},
        {"move \"a\"", "move takes one text in double quotes and a position from 1"},
        {"move \"a\" 0", "move takes one text in double quotes and a position from 1"},
        {"move \"a\" \"2\"", "move takes one text in double quotes and a position from 1"},
        {"move a 2", "move takes one text in double quotes and a position from 1"},
        {"display", "display takes connect or disconnect"},
        {"display \"connect\"", "display takes connect or disconnect"},
        {"display on", "display takes connect or disconnect"},
        {"wait", "wait takes seconds from 0 to 86400"},
        {"wait -1", "wait takes seconds from 0 to 86400"},
        {"wait 86401", "wait takes seconds from 0 to 86400"},
        {"wait nan", "wait takes seconds from 0 to 86400"},
        {"wait inf", "wait takes seconds from 0 to 86400"},
        {"wait 1s", "wait takes seconds from 0 to 86400"},
        {"wait-for",
         "wait-for takes one text in double quotes and optional seconds from 0 to 86400"},
        {"wait-for Done",
         "wait-for takes one text in double quotes and optional seconds from 0 to 86400"},
        {"wait-for \"a\" -1",
         "wait-for takes one text in double quotes and optional seconds from 0 to 86400"},
        {"wait-for \"a\" \"2\"",
         "wait-for takes one text in double quotes and optional seconds from 0 to 86400"},
        {"wait-for \"a\" 1 2",
         "wait-for takes one text in double quotes and optional seconds from 0 to 86400"},
        {"go example.com", "go takes one text in double quotes"},
        {"slide \"Position\"",
         "slide takes one text in double quotes, a value and optional seconds"},
        {"slide Position 0.5",
         "slide takes one text in double quotes, a value and optional seconds"},
        {"slide \"Position\" half",
         "slide takes one text in double quotes, a value and optional seconds"},
        {"slide \"Position\" nan",
         "slide takes one text in double quotes, a value and optional seconds"},
        {"slide \"Position\" \"0.5\"",
         "slide takes one text in double quotes, a value and optional seconds"},
        {"slide \"Position\" 0.5 -1",
         "slide takes one text in double quotes, a value and optional seconds"},
        {"slide \"Position\" 0.5 1 2",
         "slide takes one text in double quotes, a value and optional seconds"},
        {"turn \"Sleep after\" 90",
         "turn takes one text in double quotes and hours:minutes (0:01 to 23:59)"},
        {"turn \"Sleep after\" 1:3",
         "turn takes one text in double quotes and hours:minutes (0:01 to 23:59)"},
        {"turn \"Sleep after\" 24:00",
         "turn takes one text in double quotes and hours:minutes (0:01 to 23:59)"},
        {"turn \"Sleep after\" 1:60",
         "turn takes one text in double quotes and hours:minutes (0:01 to 23:59)"},
        {"turn \"Sleep after\" :30",
         "turn takes one text in double quotes and hours:minutes (0:01 to 23:59)"},
        {"turn \"Sleep after\" -1:30",
         "turn takes one text in double quotes and hours:minutes (0:01 to 23:59)"},
        {"call", "call takes begin or end"},
        {"call \"begin\"", "call takes begin or end"},
        {"call ring", "call takes begin or end"},
        {"headphones out", "headphones takes plug or unplug"},
        {"lock-screen rewind",
         "lock-screen takes nothing, a button (play, pause, stop, play-pause, next, previous), or "
         "seek-forward, seek-backward or position and seconds"},
        {"lock-screen play 2",
         "lock-screen takes nothing, a button (play, pause, stop, play-pause, next, previous), or "
         "seek-forward, seek-backward or position and seconds"},
        {"lock-screen seek-forward",
         "lock-screen takes nothing, a button (play, pause, stop, play-pause, next, previous), or "
         "seek-forward, seek-backward or position and seconds"},
        {"lock-screen position -3",
         "lock-screen takes nothing, a button (play, pause, stop, play-pause, next, previous), or "
         "seek-forward, seek-backward or position and seconds"},
        {"pull down", "pull takes nothing after it"},
        {"defaults-write \"kKey\"", "defaults-write takes two texts in double quotes"},
        {"defaults-write kKey \"v\"", "defaults-write takes two texts in double quotes"},
        {"defaults-write \"k\" \"v\" \"w\"", "defaults-write takes two texts in double quotes"},
    };
    // Only the message and the absence of a command are checked, never which fields a failed parse
    // may have filled.
    for (const auto& [line, error] : cases) {
        const auto parsed = parseCommandLine(line);
        EXPECT_FALSE(parsed.command) << line;
        EXPECT_EQ(parsed.error, error) << line;
    }
}

// defaults-write puts its first quoted text, the key, in text and the second in stored. Because
// the value is quoted, it may hold blanks, colons and slashes.
TEST(CommandParser, DefaultsWriteTakesAKeyAndItsText) {
    const auto parsed =
        parseCommandLine("defaults-write \"kDropboxAPIURLKey\" \"https://127.0.0.1:1/a b\"");
    ASSERT_TRUE(parsed.command) << parsed.error;
    EXPECT_EQ(parsed.command->verb, Verb::DefaultsWrite);
    EXPECT_EQ(parsed.command->text, "kDropboxAPIURLKey");
    EXPECT_EQ(parsed.command->stored, "https://127.0.0.1:1/a b");
}

// Round trip: any byte string written by quoteText parses back unchanged. The cases include an
// empty string, quotes and backslashes, control characters, an embedded NUL, bidirectional
// controls and bytes that are not UTF-8.
TEST(CommandParser, QuotedTextReadsBackUnchanged) {
    for (const std::string& text :
         {std::string(), std::string("plain"), std::string("\"quoted\" and \\"),
          std::string("line\nbreak\ttab"), std::string("\x1b[31mred\x1b[0m\r\x7f"),
          std::string("nul\0inside", 10), std::string("日本語"),
          std::string("invoice\u202Etxt.exe \u2066x\u2069 \u200F \u0085"),
          std::string("bad\xff\xe9.txt")}) {
        // type is used because it takes exactly one quoted text and stores it as is.
        const auto line = "type " + quoteText(text);
        const auto parsed = parseCommandLine(line);
        ASSERT_TRUE(parsed.command) << parsed.error;
        EXPECT_EQ(parsed.command->text, text);
    }
}

// The quoted form carries no byte below 0x20. Newline keeps its short escape \n, while the other
// controls, carriage return included, become lowercase \xHH, so "\r" comes out as \x0d.
TEST(CommandParser, QuotedTextHoldsNoControlCharacters) {
    const auto text = quoteText("\x1b]0;title\x07\r\n");
    EXPECT_EQ(text, "\"\\x1b]0;title\\x07\\x0d\\n\"");
    // This checks only the ASCII control range. Bytes of 0x80 and above may still appear, as the
    // ordinary punctuation case shows.
    for (const char c : text) EXPECT_GE(static_cast<unsigned char>(c), 0x20);
    // A right-to-left override would show "invoice.exe" as "invoiceexe.txt"; C1 controls and
    // the other bidirectional formatting characters steer a terminal as well.
    EXPECT_EQ(quoteText("invoice\u202Etxt.exe"), "\"invoice\\xe2\\x80\\xaetxt.exe\"");
    // Each character is escaped as its UTF-8 bytes, one \xHH per byte: U+2067 as three bytes,
    // U+0085 as two and U+061C as two.
    EXPECT_EQ(quoteText("a\u2067b\u0085c\u061Cd"), "\"a\\xe2\\x81\\xa7b\\xc2\\x85c\\xd8\\x9cd\"");
    EXPECT_EQ(quoteText("\u2019s \u2030"), "\"\u2019s \u2030\"");  // ordinary punctuation stays
    // Bytes that are no UTF-8 (a name from an archive) show as what they are, not as "\uFFFD".
    EXPECT_EQ(quoteText("bad\xff\xe9.txt \xe2\x82"), "\"bad\\xff\\xe9.txt \\xe2\\x82\"");
}

}  // namespace
}  // namespace corvanella::console
