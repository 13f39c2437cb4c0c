/*
 * Turns one console line into a Command, and turns text back into a form the console reads
 * unchanged. tokenize splits the line into blank-separated words and double-quoted texts,
 * resolving escapes and remembering which tokens were quoted. parseCommandLine looks the first
 * word up in kGrammar, and its Arguments kind selects the case of parseArguments, or a helper for
 * the media commands, that checks the count and quoting of the remaining tokens and fills the
 * Command's fields. Every failure is a ParsedLine with no command and a one-line error, and
 * quoteText escapes text so that printed text cannot steer a terminal.
 */
#include "app/console/CommandParser.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <variant>
#include <vector>

namespace corvanella::console {

namespace {

using Verb = Command::Verb;

// One day in seconds (24 × 3600): the largest value that seconds() accepts, and the bound named in
// the error messages.
constexpr double kLongestWait = 86400;

// quoted keeps a quoted "up" apart from the word up: keywords and numbers must be unquoted, and
// texts must be quoted.
struct Token {
    bool quoted = false;
    std::string text;
};

// Holds the tokens read so far; a non-empty error means tokenizing stopped at the first fault and
// the tokens are not used.
struct Tokens {
    std::vector<Token> tokens;
    std::string error;
};

// A newline is not a blank, so one left in a line becomes part of a word.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// from_chars would accept a single digit or stop early, so both the size and the end are checked:
// "4" fails on size and "4g" on the end. Near the end of a line, substr gives fewer than two
// characters and fails the same way.
std::optional<unsigned char> hexByte(std::string_view digits) {
    unsigned value = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (digits.size() != 2 || error != std::errc() || end != digits.data() + 2) return std::nullopt;
    return static_cast<unsigned char>(value);
}

// Reads the quoted text that starts at line[at] (the opening quote); answers the position
// after the closing quote, or an error.
std::variant<std::size_t, std::string> readQuoted(std::string_view line, std::size_t at,
                                                  std::string& text) {
    // Starts after the opening quote; a quote ends the text only when it is not escaped, because
    // each escape is consumed before the next pass.
    for (std::size_t i = at + 1; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') return i + 1;
        if (c != '\\') {
            text += c;
            continue;
        }
        // A backslash as the line's last character leaves the loop and ends as an unclosed text.
        if (++i == line.size()) break;
        switch (line[i]) {
            case '"':
            case '\\':
                text += line[i];
                break;
            case 'n':
                text += '\n';
                break;
            case 'b':
                text += '\b';
                break;
            case 't':
                text += '\t';
                break;
            case 'x':
                // On success i moves onto the second digit and the loop's ++i steps past it, so
                // the escape consumes the backslash, the x and both digits.
                if (const auto byte = hexByte(line.substr(i + 1, 2))) {
                    text += char(*byte);
                    i += 2;
                    break;
                }
                return std::string("\\x takes two hexadecimal digits");
            default:
                return "unknown escape \\" + std::string(1, line[i]) + " in text";
        }
    }
    return std::string("text without its closing quote");
}

// Example: tap "OK" 2 gives an unquoted tap, a quoted OK and an unquoted 2; two quotes with
// nothing between them give a quoted empty text, which is allowed.
Tokens tokenize(std::string_view line) {
    Tokens result;
    std::size_t i = 0;
    while (i < line.size()) {
        if (isBlank(line[i])) {
            ++i;
            continue;
        }
        Token token;
        if (line[i] == '"') {
            token.quoted = true;
            const auto end = readQuoted(line, i, token.text);
            if (const auto* error = std::get_if<std::string>(&end)) {
                result.error = *error;
                return result;
            }
            i = std::get<std::size_t>(end);
            // A closing quote must end the line or be followed by a blank, so "a"b is rejected
            // rather than split into two tokens.
            if (i < line.size() && !isBlank(line[i])) {
                result.error = "text must be followed by a blank";
                return result;
            }
        } else {
            while (i < line.size() && !isBlank(line[i])) {
                // A quote may only open a token: ab"c is an error, which keeps every quoted text a
                // token of its own.
                if (line[i] == '"') {
                    result.error = "a quote inside a word";
                    return result;
                }
                token.text += line[i++];
            }
        }
        result.tokens.push_back(std::move(token));
    }
    return result;
}

// What a verb takes after its name.
enum class Arguments {
    None,
    Text,
    TextAndOccurrence,
    Orientation,
    Seconds,
    TextAndSeconds,
    Scrolling,
    Connection,
    SliderMove,
    CountDown,
    CallEvent,
    HeadphonesEvent,
    LockScreenButton,
    TwoTexts,
    TextAndPosition,
};

// Ties a command's name, as typed, to its Verb and to the kind of arguments that parseArguments
// checks for it.
struct Grammar {
    std::string_view name;
    Verb verb;
    Arguments arguments;
};

// Searched in order by exact, case-sensitive name; each name appears once, so the first match is
// the only one.
constexpr std::array kGrammar{
    Grammar{"screen", Verb::Screen, Arguments::None},
    Grammar{"tap", Verb::Tap, Arguments::TextAndOccurrence},
    Grammar{"hold", Verb::Hold, Arguments::TextAndOccurrence},
    Grammar{"select", Verb::Select, Arguments::TextAndOccurrence},
    Grammar{"type", Verb::Type, Arguments::Text},
    Grammar{"clear", Verb::Clear, Arguments::None},
    Grammar{"swipe-delete", Verb::SwipeDelete, Arguments::Text},
    Grammar{"accessory", Verb::Accessory, Arguments::TextAndOccurrence},
    Grammar{"edit-control", Verb::EditControl, Arguments::TextAndOccurrence},
    Grammar{"move", Verb::Move, Arguments::TextAndPosition},
    Grammar{"back", Verb::Back, Arguments::None},
    Grammar{"scroll", Verb::Scroll, Arguments::Scrolling},
    Grammar{"rotate", Verb::Rotate, Arguments::Orientation},
    Grammar{"background", Verb::Background, Arguments::None},
    Grammar{"foreground", Verb::Foreground, Arguments::None},
    Grammar{"memory-warning", Verb::MemoryWarning, Arguments::None},
    Grammar{"open-url", Verb::OpenURL, Arguments::Text},
    Grammar{"tap-notification", Verb::TapNotification, Arguments::Text},
    Grammar{"display", Verb::Display, Arguments::Connection},
    Grammar{"wait", Verb::Wait, Arguments::Seconds},
    Grammar{"wait-for", Verb::WaitFor, Arguments::TextAndSeconds},
    Grammar{"go", Verb::Go, Arguments::Text},
    Grammar{"slide", Verb::Slide, Arguments::SliderMove},
    Grammar{"drag", Verb::Drag, Arguments::SliderMove},
    Grammar{"turn", Verb::Turn, Arguments::CountDown},
    Grammar{"call", Verb::Call, Arguments::CallEvent},
    Grammar{"headphones", Verb::Headphones, Arguments::HeadphonesEvent},
    Grammar{"lock-screen", Verb::LockScreen, Arguments::LockScreenButton},
    Grammar{"pull", Verb::Pull, Arguments::None},
    Grammar{"defaults-write", Verb::DefaultsWrite, Arguments::TwoTexts},
    Grammar{"help", Verb::Help, Arguments::None},
    Grammar{"quit", Verb::Quit, Arguments::None},
};

ParsedLine failure(std::string error) {
    return ParsedLine{std::nullopt, std::move(error)};
}

// Only a word made wholly of digits, with a value of at least 1, passes: "0", "-1", "+2", "2x" and
// a number too large for size_t all fail, while "02" gives 2.
std::optional<std::size_t> wholeNumberFromOne(const std::string& word) {
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size() || value == 0) return std::nullopt;
    return value;
}

// The whole word must be a finite number from 0 to 86400: "1.5" gives 1.5, while "inf", "1s", "-1"
// and "90000" fail.
std::optional<double> seconds(const std::string& word) {
    double value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size() || !std::isfinite(value) ||
        value < 0 || value > kLongestWait)
        return std::nullopt;
    return value;
}

// Unlike seconds(), this takes any finite value, negative ones too, but a quoted token never
// counts as a number.
std::optional<double> number(const Token& token) {
    double value = 0;
    const auto& word = token.text;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (token.quoted || error != std::errc() || end != word.data() + word.size() ||
        !std::isfinite(value))
        return std::nullopt;
    return value;
}

// "H:MM", 0:00 to 23:59, in seconds.
std::optional<double> hoursAndMinutes(const Token& token) {
    const auto& word = token.text;
    // Example: "1:30" has its colon at 1 and size 4, so exactly two characters follow it; hours 1
    // and minutes 30 give 5400. "12:5", ":30", "1:2:3" and "24:00" fail.
    const auto colon = word.find(':');
    if (token.quoted || colon == std::string::npos || word.size() - colon != 3) return std::nullopt;
    unsigned hours = 0, minutes = 0;
    const char* first = word.data();
    const char* last = word.data() + word.size();
    const auto h = std::from_chars(first, first + colon, hours);
    const auto m = std::from_chars(first + colon + 1, last, minutes);
    if (colon == 0 || h.ec != std::errc() || h.ptr != first + colon || m.ec != std::errc() ||
        m.ptr != last || hours > 23 || minutes > 59)
        return std::nullopt;
    return hours * 3600.0 + minutes * 60.0;
}

// Quoted tokens never match, so call "begin" is rejected like any unknown word.
bool isWordOf(const Token& token, std::initializer_list<std::string_view> words) {
    return !token.quoted && std::find(words.begin(), words.end(), token.text) != words.end();
}

// The media players' commands: a slider's thumb moved, a count-down picker turned, and the
// system's events (a phone call, headphones, the lock screen's buttons). Each answers an error,
// or nothing when `command` took its arguments.
using ArgumentError = std::optional<std::string>;

ArgumentError parseSliderMove(const std::string& name, const std::vector<Token>& arguments,
                              Command& command) {
    // value and during are worked out before the count is checked, each guarded by its own size
    // test; a missing third token gives a duration of 0, while a quoted or out-of-range one gives
    // none.
    const auto value = arguments.size() >= 2 ? number(arguments[1]) : std::nullopt;
    const auto during = arguments.size() == 3 && !arguments[2].quoted ? seconds(arguments[2].text)
                                                                      : std::optional<double>(0);
    if (arguments.size() < 2 || arguments.size() > 3 || !arguments[0].quoted || !value || !during)
        return name + " takes one text in double quotes, a value and optional seconds";
    // Example: slide "Volume" 0.5 2 stores the text Volume, the value 0.5 and 2 seconds; without
    // the 2, the seconds are 0.
    command.text = arguments[0].text;
    command.value = *value;
    command.seconds = *during;
    return std::nullopt;
}

ArgumentError parseCountDown(const std::string& name, const std::vector<Token>& arguments,
                             Command& command) {
    // The count-down lands in value, in seconds: turn "Timer" 1:30 stores 5400.
    const auto duration = arguments.size() == 2 ? hoursAndMinutes(arguments[1]) : std::nullopt;
    if (arguments.size() != 2 || !arguments[0].quoted || !duration)
        return name + " takes one text in double quotes and hours:minutes (0:01 to 23:59)";
    command.text = arguments[0].text;
    command.value = *duration;
    return std::nullopt;
}

ArgumentError parseEvent(const std::string& name, const std::vector<Token>& arguments,
                         std::string_view one, std::string_view other, Command& command) {
    // The word is stored as typed; only the two given words pass, begin or end for a call and plug
    // or unplug for headphones.
    if (arguments.size() != 1 || !isWordOf(arguments[0], {one, other}))
        return name + " takes " + std::string(one) + " or " + std::string(other);
    command.word = arguments[0].text;
    return std::nullopt;
}

ArgumentError parseLockScreenButton(const std::string& name, const std::vector<Token>& arguments,
                                    Command& command) {
    // No arguments is valid: word stays empty and the lock screen is only printed.
    if (arguments.empty()) return std::nullopt;
    // held is set only for exactly two tokens with an unquoted, in-range second one, so play 3
    // falls through to the error, while position 30 stores 30 seconds.
    const auto held =
        arguments.size() == 2 && !arguments[1].quoted ? seconds(arguments[1].text) : std::nullopt;
    if (arguments.size() == 1 &&
        isWordOf(arguments[0], {"play", "pause", "stop", "play-pause", "next", "previous"})) {
        command.word = arguments[0].text;
    } else if (held && isWordOf(arguments[0], {"seek-forward", "seek-backward", "position"})) {
        command.word = arguments[0].text;
        command.seconds = *held;
    } else {
        return name +
               " takes nothing, a button (play, pause, stop, play-pause, next, previous), or "
               "seek-forward, seek-backward or position and seconds";
    }
    return std::nullopt;
}

// The Command starts from its defaults (occurrence and position 1, seconds and value 0), and only
// the fields the verb uses are set; any mismatch in count, quoting or value returns a failure with
// the verb's usage.
ParsedLine parseArguments(const Grammar& grammar, const std::vector<Token>& arguments) {
    const std::string name(grammar.name);
    Command command;
    command.verb = grammar.verb;
    switch (grammar.arguments) {
        case Arguments::None:
            if (!arguments.empty()) return failure(name + " takes nothing after it");
            break;
        case Arguments::Text:
            if (arguments.size() != 1 || !arguments[0].quoted)
                return failure(name + " takes one text in double quotes");
            command.text = arguments[0].text;
            break;
        // Without the optional number the occurrence stays 1; tap "OK" 2 picks the second thing
        // shown with OK.
        case Arguments::TextAndOccurrence:
            if (arguments.empty() || arguments.size() > 2 || !arguments[0].quoted)
                return failure(name + " takes one text in double quotes and an optional number");
            command.text = arguments[0].text;
            if (arguments.size() == 2) {
                const auto n =
                    arguments[1].quoted ? std::nullopt : wholeNumberFromOne(arguments[1].text);
                if (!n) return failure(name + ": the number counts from 1");
                command.occurrence = *n;
            }
            break;
        case Arguments::TextAndPosition: {
            const auto n = arguments.size() == 2 && !arguments[1].quoted
                               ? wholeNumberFromOne(arguments[1].text)
                               : std::nullopt;
            if (arguments.size() != 2 || !arguments[0].quoted || !n)
                return failure(name + " takes one text in double quotes and a position from 1");
            command.text = arguments[0].text;
            command.position = *n;
            break;
        }
        case Arguments::Connection:
            if (arguments.size() != 1 || arguments[0].quoted ||
                (arguments[0].text != "connect" && arguments[0].text != "disconnect"))
                return failure(name + " takes connect or disconnect");
            command.connect = arguments[0].text == "connect";
            break;
        case Arguments::TwoTexts:
            if (arguments.size() != 2 || !arguments[0].quoted || !arguments[1].quoted)
                return failure(name + " takes two texts in double quotes");
            command.text = arguments[0].text;
            command.stored = arguments[1].text;
            break;
        case Arguments::Orientation:
            if (arguments.size() != 1 || arguments[0].quoted ||
                (arguments[0].text != "portrait" && arguments[0].text != "landscape"))
                return failure(name + " takes portrait or landscape");
            command.landscape = arguments[0].text == "landscape";
            break;
        case Arguments::Scrolling: {
            const auto word = [&](std::size_t i, std::string_view w) {
                return arguments.size() > i && !arguments[i].quoted && arguments[i].text == w;
            };
            if (arguments.size() == 1 && (word(0, "up") || word(0, "down"))) {
                command.scrolling =
                    word(0, "up") ? Command::Scrolling::Up : Command::Scrolling::Down;
            } else if (arguments.size() == 2 && word(0, "to") && arguments[1].quoted) {
                command.scrolling = Command::Scrolling::ToText;
                command.text = arguments[1].text;
            } else {
                return failure(name + " takes up, down, or to and a text in double quotes");
            }
            break;
        }
        case Arguments::Seconds: {
            const auto value = arguments.size() == 1 && !arguments[0].quoted
                                   ? seconds(arguments[0].text)
                                   : std::nullopt;
            if (!value) return failure(name + " takes seconds from 0 to 86400");
            command.seconds = *value;
            break;
        }
        case Arguments::TextAndSeconds: {
            // Starts at the 60-second default, so a bare wait-for "Done" waits up to 60 s; a
            // second token must be valid seconds or the line fails.
            auto limit = std::optional<double>(kWaitForLimit);
            if (arguments.size() == 2)
                limit = arguments[1].quoted ? std::nullopt : seconds(arguments[1].text);
            if (arguments.empty() || arguments.size() > 2 || !arguments[0].quoted || !limit)
                return failure(name +
                               " takes one text in double quotes and optional seconds from 0 to "
                               "86400");
            command.text = arguments[0].text;
            command.seconds = *limit;
            break;
        }
        case Arguments::SliderMove:
            if (auto error = parseSliderMove(name, arguments, command))
                return failure(std::move(*error));
            break;
        case Arguments::CountDown:
            if (auto error = parseCountDown(name, arguments, command))
                return failure(std::move(*error));
            break;
        case Arguments::CallEvent:
            if (auto error = parseEvent(name, arguments, "begin", "end", command))
                return failure(std::move(*error));
            break;
        case Arguments::HeadphonesEvent:
            if (auto error = parseEvent(name, arguments, "plug", "unplug", command))
                return failure(std::move(*error));
            break;
        case Arguments::LockScreenButton:
            if (auto error = parseLockScreenButton(name, arguments, command))
                return failure(std::move(*error));
            break;
    }
    return ParsedLine{std::move(command), {}};
}

}  // namespace

// The whole line is tokenized first, so a bad quote fails even on a comment line. After that, a
// blank line, or one whose unquoted first word starts with '#', gives neither a command nor an
// error.
ParsedLine parseCommandLine(std::string_view line) {
    auto [tokens, error] = tokenize(line);
    if (!error.empty()) return failure(std::move(error));
    if (tokens.empty() || (!tokens[0].quoted && tokens[0].text.starts_with('#'))) return {};
    if (tokens[0].quoted) return failure("a line starts with a command, not with text");
    const auto& name = tokens[0].text;
    for (const auto& grammar : kGrammar)
        if (grammar.name == name)
            return parseArguments(grammar, std::vector<Token>(tokens.begin() + 1, tokens.end()));
    // The unknown name is printed through quoteText so that it cannot steer the terminal.
    return failure("unknown command " + quoteText(name));
}

namespace {

// The length of a UTF-8 C1 control or bidirectional formatting character (U+061C, U+200E,
// U+200F, U+202A to U+202E, U+2066 to U+2069) at the start of `text`, or 0: such characters
// reorder or steer what a terminal shows.
std::size_t steeringCharacterLength(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // C1 controls U+0080 to U+009F are encoded as C2 followed by 80 to 9F.
    if (text.size() >= 2 && byte(0) == 0xC2 && byte(1) >= 0x80 && byte(1) <= 0x9F) return 2;
    if (text.size() >= 2 && byte(0) == 0xD8 && byte(1) == 0x9C) return 2;
    if (text.size() < 3 || byte(0) != 0xE2) return 0;
    // For a three-byte sequence led by E2 (U+2000 to U+2FFF), the low six bits of bytes 1 and 2,
    // joined, are the code point minus U+2000: E2 80 AE gives 0x2E for U+202E, and E2 81 A6 gives
    // 0x66 for U+2066. The return's test of byte(1) holds only when byte 1 has the 10xxxxxx
    // continuation form.
    const unsigned code = (byte(1) & 0x3Fu) << 6 | (byte(2) & 0x3Fu);  // below U+2000
    const bool steering = (code >= 0x0E && code <= 0x0F) || (code >= 0x2A && code <= 0x2E) ||
                          (code >= 0x66 && code <= 0x69);
    return steering && byte(1) == 0x80 + (code >> 6) ? 3 : 0;
}

// The length of the well-formed UTF-8 sequence at the start of `text` (at least one byte), or
// 0 for a byte that starts none: a name on disk may hold such bytes.
std::size_t utf8SequenceLength(std::string_view text) {
    const auto first = static_cast<unsigned char>(text[0]);
    if (first < 0x80) return 1;
    // Lead bytes C2 to F4 name a 2-, 3- or 4-byte sequence, while continuation bytes and C0 or C1
    // as lead bytes answer 0; only the lead byte, the length left and the 10xxxxxx form of the
    // following bytes are checked.
    const std::size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC2 ? 2 : 0;
    if (length == 0 || first > 0xF4 || text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0;
    return length;
}

// Two lowercase hexadecimal digits, the form that hexByte reads back.
void appendHexEscape(std::string& out, unsigned char byte) {
    constexpr std::string_view kHex = "0123456789abcdef";
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xf];
}

}  // namespace

std::string quoteText(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Checked before UTF-8 copying, because these characters are well-formed and would
        // otherwise pass through unchanged; each of their bytes becomes its own \xHH, which
        // readQuoted turns back into the same bytes.
        if (const std::size_t length = steeringCharacterLength(text.substr(i))) {
            for (std::size_t k = 0; k < length; ++k)
                appendHexEscape(out, static_cast<unsigned char>(text[i + k]));
            i += length - 1;
            continue;
        }
        // A multi-byte sequence is copied as it stands; a length of 1 is plain ASCII and goes on
        // to the switch below.
        if (const std::size_t length = utf8SequenceLength(text.substr(i)); length > 1) {
            out += text.substr(i, length);
            i += length - 1;
            continue;
        } else if (length == 0) {
            // Only this one byte is escaped; the next byte is judged afresh, so valid text after a
            // broken sequence is still copied as it stands.
            appendHexEscape(out, static_cast<unsigned char>(c));
            continue;
        }
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\b':
                out += "\\b";
                break;
            default:
                // Other control characters would steer a terminal.
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                    appendHexEscape(out, static_cast<unsigned char>(c));
                else
                    out += c;
        }
    }
    return out + "\"";
}

}  // namespace corvanella::console
