#include "core/util/ScriptLiteral.h"

#include <cstdint>
#include <cstdio>

namespace corvanella {

namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

// The code point at `at` (advancing past it); U+FFFD for a malformed or overlong sequence or a
// surrogate, advancing one byte.
char32_t nextCodePoint(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(at);
    std::size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    // The lead byte picks the sequence length, its payload bits and the smallest value that length
    // may encode; a stray continuation byte (10xxxxxx) or a byte of 0xF8 and above falls to the
    // else.
    if (lead < 0x80) {
        ++at;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        ++at;
        return kReplacementCharacter;
    }
    // A sequence cut off by the end of the text.
    if (at + length > text.size()) {
        ++at;
        return kReplacementCharacter;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            ++at;
            return kReplacementCharacter;
        }
        value = (value << 6) | (byte(at + i) & 0x3F);
    }
    // Example: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9; the overlong C0 80 gives 0, below 0x80, so
    // U+FFFD, and the 80 left behind reads as a second U+FFFD.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        ++at;
        return kReplacementCharacter;
    }
    at += length;
    return value;
}

void appendUnitEscape(std::string& out, char32_t unit) {
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(unit));
    out += escaped;
}

}  // namespace

std::string scriptStringLiteralContent(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    for (std::size_t at = 0; at < text.size();) {
        const char32_t c = nextCodePoint(text, at);
        switch (c) {
            case '\\':
                out += "\\\\";
                continue;
            case '\'':
                out += "\\'";
                continue;
            case '"':
                out += "\\\"";
                continue;
            case '\n':
                out += "\\n";
                continue;
            case '\r':
                out += "\\r";
                continue;
            case '<':
                appendUnitEscape(out, c);
                continue;
            default:
                break;
        }
        // Only characters the switch did not take reach here; DEL and the controls other than CR
        // and LF go on to escapes.
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else if (c < 0x10000) {
            appendUnitEscape(out, c);
        } else {
            // Script strings are UTF-16: a surrogate pair.
            const char32_t v = c - 0x10000;
            // Example: U+1F600 gives v = 0xF600, so 0xD83D, then 0xDE00.
            appendUnitEscape(out, 0xD800 + (v >> 10));
            appendUnitEscape(out, 0xDC00 + (v & 0x3FF));
        }
    }
    return out;
}

}  // namespace corvanella
