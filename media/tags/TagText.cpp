/*
 * Converts between the UTF-8 strings used elsewhere and the byte encodings ID3 text frames use:
 * UTF-16 (with or without a byte-order mark), ISO-8859-1 and UTF-8. Every encoder reads its input
 * through forEachCodePoint, and every decoder writes its output through appendUtf8. As a result,
 * text that passes through here comes out as well-formed UTF-8 or as code units built from valid
 * code points.
 */
#include "media/tags/TagText.h"

namespace corvanella {

namespace {

// U+FFFD, the Unicode replacement character.
constexpr char32_t kReplacement = 0xFFFD;

// Picks 1 to 4 bytes by the code point's range. For example, U+00E9 gives 0xC0|(0xE9>>6)=0xC3,
// then 0x80|(0xE9&0x3F)=0xA9. Callers pass only code points up to U+10FFFF.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The code points of UTF-8 text; a malformed sequence gives one replacement character.
template <typename Visit>
void forEachCodePoint(std::string_view text, Visit visit) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = std::uint8_t(text[i]);
        // The lead byte's high bits give the number of continuation bytes: 110xxxxx gives one,
        // 1110xxxx two and 11110xxx three. A continuation byte (10xxxxxx) or 0xF8 and above in
        // lead position gives -1.
        const int extra = lead < 0x80           ? 0
                          : (lead >> 5) == 0x6  ? 1
                          : (lead >> 4) == 0xE  ? 2
                          : (lead >> 3) == 0x1E ? 3
                                                : -1;
        char32_t c = extra == 0   ? lead
                     : extra == 1 ? lead & 0x1F
                     : extra == 2 ? lead & 0x0F
                                  : lead & 0x07;
        // A sequence cut off by the end of the text counts as malformed.
        bool valid = extra >= 0 && i + std::size_t(extra) < text.size();
        for (int k = 1; valid && k <= extra; ++k) {
            const auto next = std::uint8_t(text[i + std::size_t(k)]);
            if ((next & 0xC0) != 0x80) valid = false;
            c = (c << 6) | (next & 0x3F);
        }
        // A bad sequence consumes only its lead byte, so the next byte is tried as a new lead. For
        // example, "\xE2\x28" gives U+FFFD and then '('.
        if (!valid || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            visit(kReplacement);
            ++i;
            continue;
        }
        visit(c);
        i += std::size_t(extra) + 1;
    }
}

}  // namespace

// Code points above U+FFFF become a surrogate pair. For example, U+1F600 leaves 0xF600, which
// gives units D83D and DE00, written as bytes 3D D8 00 DE.
std::vector<std::uint8_t> utf16LittleEndianBytes(std::string_view utf8) {
    std::vector<std::uint8_t> out;
    const auto unit = [&](char32_t u) {
        out.push_back(std::uint8_t(u & 0xFF));
        out.push_back(std::uint8_t(u >> 8));
    };
    forEachCodePoint(utf8, [&](char32_t c) {
        if (c < 0x10000) {
            unit(c);
        } else {
            c -= 0x10000;
            unit(0xD800 | (c >> 10));
            unit(0xDC00 | (c & 0x3FF));
        }
    });
    return out;
}

// Replacement characters produced from malformed input also become '?', since U+FFFD is above
// 0xFF.
std::vector<std::uint8_t> singleByteText(std::string_view utf8) {
    std::vector<std::uint8_t> out;
    forEachCodePoint(utf8, [&](char32_t c) { out.push_back(c <= 0xFF ? std::uint8_t(c) : '?'); });
    return out;
}

std::string stringFromUtf16(const std::uint8_t* bytes, std::size_t length) {
    bool littleEndian = false;
    std::size_t i = 0;
    // FF FE means little-endian and FE FF means big-endian; either mark is skipped.
    if (length >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        littleEndian = true;
        i = 2;
    } else if (length >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        i = 2;
    }
    const auto unitAt = [&](std::size_t at) {
        return littleEndian ? char32_t(bytes[at] | bytes[at + 1] << 8)
                            : char32_t(bytes[at] << 8 | bytes[at + 1]);
    };
    std::string out;
    // The test i + 1 < length keeps an odd trailing byte from being read.
    for (; i + 1 < length; i += 2) {
        const char32_t u = unitAt(i);
        // A high surrogate followed by a low surrogate makes one code point. A lone surrogate of
        // either kind becomes U+FFFD, and the unit after it is read on its own.
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < length) {
            const char32_t low = unitAt(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        appendUtf8(out, u >= 0xD800 && u <= 0xDFFF ? kReplacement : u);
    }
    return out;
}

std::string stringFromSingleByte(const std::uint8_t* bytes, std::size_t length) {
    std::string out;
    // Each byte is its own code point, so bytes 0x80 to 0xFF become two UTF-8 bytes each.
    for (std::size_t i = 0; i < length; ++i) appendUtf8(out, bytes[i]);
    return out;
}

std::string stringFromUtf8(const std::uint8_t* bytes, std::size_t length) {
    std::string out;
    // Valid text comes out unchanged; each malformed sequence becomes one U+FFFD.
    forEachCodePoint(std::string_view(reinterpret_cast<const char*>(bytes), length),
                     [&](char32_t c) { appendUtf8(out, c); });
    return out;
}

}  // namespace corvanella
