/*
 * Text helpers for UTF-8 strings held in std::string_view: checking and repairing UTF-8, percent
 * escaping and unescaping, HTML escaping and stripping, Unicode-aware comparison, matching and
 * sort keys, version comparison, and a small printf-like formatter. Each ICU-based routine
 * converts in through unicode() and back out through utf8(). Each comparison is paired with a
 * sort-key function whose keys order the same way when compared as bytes. formatString reads each
 * conversion with readConversion, and formatOne turns it into text, sending numbers through
 * printNumber to snprintf with a format rebuilt from the checked pieces.
 */
#include "platform/foundation/Strings.h"

#include <unicode/coll.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

namespace platform::fnd {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool isAlphanumeric(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Writes each byte that `keep` refuses as '%' plus two upper-case hex digits, one byte at a time,
// so a multi-byte character becomes several escapes; for example a space (0x20) becomes "%20".
template <class KeepAsIs>
std::string escape(std::string_view text, KeepAsIs keep) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (keep(byte)) {
            escaped.push_back(c);
            continue;
        }
        escaped.push_back('%');
        escaped.push_back(kHexDigits[byte >> 4]);
        escaped.push_back(kHexDigits[byte & 0xF]);
    }
    return escaped;
}

// Answers -1 for anything that is not a hex digit, which lets callers reject a bad escape with a
// single check.
int hexValue(char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

icu::UnicodeString unicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
}

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// Maps any negative, zero or positive result (from ICU, string compare or a subtraction) onto
// std::weak_ordering.
std::weak_ordering ordering(int comparison) {
    if (comparison < 0) return std::weak_ordering::less;
    if (comparison > 0) return std::weak_ordering::greater;
    return std::weak_ordering::equivalent;
}

// NFD, without non-spacing marks, case-folded.
icu::UnicodeString folded(std::string_view text) {
    // When the NFD normalizer cannot be had, the text is still stripped and folded, only without
    // decomposition first. A precomposed "É" becomes "E" plus a combining mark, loses the mark and
    // folds to "e".
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    const icu::UnicodeString decomposed =
        U_SUCCESS(status) ? nfd->normalize(unicode(text), status) : unicode(text);
    icu::UnicodeString stripped;
    for (std::int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        if (u_charType(c) != U_NON_SPACING_MARK) stripped.append(c);
        i += U16_LENGTH(c);
    }
    return stripped.foldCase();
}

// The user's collation (the root one for the POSIX locale, whose order is by code) with
// numeric ordering; shared, as comparing through a const collator is thread-safe.
const icu::Collator* standardCollator() {
    // Built once on first use; null when ICU cannot make a collator, and callers then fall back to
    // plain byte comparison. Numeric collation puts "file2" before "file10".
    static const std::unique_ptr<icu::Collator> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Locale& locale = icu::Locale::getDefault();
        const bool posix = std::string_view(locale.getName()) == "en_US_POSIX";
        std::unique_ptr<icu::Collator> made(
            icu::Collator::createInstance(posix ? icu::Locale::getRoot() : locale, status));
        if (U_FAILURE(status)) return std::unique_ptr<icu::Collator>();
        made->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
        return made;
    }();
    return collator.get();
}

}  // namespace

bool isValidUTF8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t i = 0;
    while (i < length) {
        UChar32 c;
        // U8_NEXT advances `i` past one character and sets `c` negative for a malformed sequence.
        U8_NEXT(bytes, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

namespace {

// The text with every character `kept` refuses, and every byte that is no UTF-8 (read as a
// negative code point), written as `replacement`.
template <class Kept>
std::string replacingCharacters(std::string_view text, std::string_view replacement, Kept kept) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::string out;
    out.reserve(text.size());
    std::int32_t i = 0;
    // Characters that are kept are copied as their original bytes, not re-encoded. Each malformed
    // step that U8_NEXT reports is replaced once.
    while (i < length) {
        const std::int32_t start = i;
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (kept(c))
            out.append(
                text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
        else
            out.append(replacement);
    }
    return out;
}

}  // namespace

std::string replacingCharactersXmlCannotHold(std::string_view text, std::string_view replacement) {
    return replacingCharacters(text, replacement, [](UChar32 c) {
        return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
               (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
    });
}

std::string replacingInvalidUTF8(std::string_view text, std::string_view replacement) {
    // Keeps every well-formed code point, so only malformed UTF-8 is replaced.
    return replacingCharacters(text, replacement, [](UChar32 c) { return c >= 0; });
}

std::string stringFromLatin1(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // Latin-1 bytes are code points U+0000 to U+00FF. Bytes from 0x80 up need two UTF-8 bytes:
        // 0xE9 gives 0xC0|3 = 0xC3 and 0x80|0x29 = 0xA9.
        if (byte < 0x80) {
            out.push_back(c);
        } else {
            out.push_back(char(0xC0 | (byte >> 6)));
            out.push_back(char(0x80 | (byte & 0x3F)));
        }
    }
    return out;
}

std::string stringByAddingPercentEscapes(std::string_view text) {
    // '%' is in the kept set, so escapes already in the text pass through unchanged and are not
    // escaped a second time.
    return escape(text, [](unsigned char c) {
        return isAlphanumeric(c) ||
               std::string_view("-_.!~*'();/?:@&=+$,#%").find(c) != std::string_view::npos;
    });
}

std::string stringByAddingPercentEscapesForQueryValue(std::string_view text) {
    // Keeps only the unreserved characters, so '&', '=', '+' and '/' inside a query value are
    // escaped.
    return escape(text, [](unsigned char c) {
        return isAlphanumeric(c) || c == '-' || c == '.' || c == '_' || c == '~';
    });
}

std::optional<std::string> stringByReplacingPercentEscapes(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded.push_back(text[i]);
            continue;
        }
        // A '%' needs two characters after it; a trailing "%" or "%4" makes the whole result
        // nullopt rather than being copied literally.
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        decoded.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    // Escapes may spell any bytes, so a decoded text that is not valid UTF-8 (such as "%FF") is
    // refused as a whole.
    if (!isValidUTF8(decoded)) return std::nullopt;
    return decoded;
}

namespace {

bool isHiddenOrFormatting(UChar32 c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200B || c == 0x200C ||
           c == 0x200D || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF || c == 0x00AD;
}

}  // namespace

std::string stringByPercentEscapingHiddenCharacters(std::string_view text) {
    std::string result;
    int32_t i = 0;
    const auto length = static_cast<int32_t>(text.size());
    while (i < length) {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), i, length, c);
        // Malformed bytes and hidden characters are written as one %XX per byte, so the character
        // stays visible and can be recovered by unescaping.
        if (c < 0 || isHiddenOrFormatting(c)) {
            static constexpr char kHex[] = "0123456789ABCDEF";
            for (int32_t k = start; k < i; ++k) {
                const auto byte = static_cast<unsigned char>(text[k]);
                result += {'%', kHex[byte >> 4], kHex[byte & 15]};
            }
        } else {
            result.append(text.substr(start, i - start));
        }
    }
    return result;
}

std::string stringByEscapingHTML(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&#39;";
                break;
            default:
                escaped.push_back(c);
        }
    }
    return escaped;
}

// Drops everything from a '<' through the next '>'. A '<' with no '>' after it ends the stripping,
// and the rest, including that '<', is kept. Entities are left as they are.
std::string stringByStrippingHTML(std::string_view text) {
    std::string stripped;
    stripped.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto open = text.find('<', i);
        const auto close = open == std::string_view::npos ? open : text.find('>', open);
        if (close == std::string_view::npos) {
            stripped.append(text.substr(i));
            break;
        }
        stripped.append(text.substr(i, open - i));
        i = close + 1;
    }
    return stripped;
}

std::weak_ordering caseInsensitiveCompare(std::string_view a, std::string_view b) {
    // Default case folding, then comparison by code point, which is the order that
    // caseInsensitiveSortKey's bytes follow.
    return ordering(
        unicode(a).caseCompare(unicode(b), U_FOLD_CASE_DEFAULT | U_COMPARE_CODE_POINT_ORDER));
}

bool containsFolded(std::string_view haystack, std::string_view needle) {
    return FoldedSearch(needle).foundIn(haystack);
}

FoldedSearch::FoldedSearch(std::string_view needle) {
    const icu::UnicodeString foldedText = folded(needle);
    // The folded needle is kept in UTF-16 for ICU searching. The ASCII copy is made only when
    // every folded unit is below 0x80, so a needle such as "É" (folded to "e") can still take the
    // fast path.
    foldedNeedle_.assign(foldedText.getBuffer(), static_cast<std::size_t>(foldedText.length()));
    std::string ascii;
    for (const char16_t c : foldedNeedle_) {
        if (c >= 0x80) return;
        ascii.push_back(static_cast<char>(c));
    }
    asciiNeedle_ = std::move(ascii);
}

bool FoldedSearch::foundIn(std::string_view haystack) const {
    // An empty needle never matches, including against an empty haystack.
    if (foldedNeedle_.empty()) return false;
    const bool asciiHaystack = std::all_of(haystack.begin(), haystack.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x80;
    });
    if (asciiHaystack) {
        // An ASCII text folds to its lower case; a needle that folds to more than ASCII
        // cannot occur in it.
        if (!asciiNeedle_) return false;
        // For ASCII text, NFD changes nothing and there are no marks to drop, so folding reduces
        // to tolower, which avoids the ICU round trip.
        std::string lowered(haystack);
        for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return lowered.find(*asciiNeedle_) != std::string::npos;
    }
    // Wraps the stored buffer read-only, without copying it, for the one indexOf call.
    const icu::UnicodeString needle(false, foldedNeedle_.data(),
                                    static_cast<std::int32_t>(foldedNeedle_.size()));
    return folded(haystack).indexOf(needle) >= 0;
}

bool foldedEqual(std::string_view a, std::string_view b) {
    return folded(a) == folded(b);
}

std::weak_ordering localizedStandardCompare(std::string_view a, std::string_view b) {
    const icu::Collator* collator = standardCollator();
    // No collator: plain byte order keeps the comparison total and consistent.
    if (!collator) return ordering(a.compare(b));
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result = collator->compareUTF8(
        icu::StringPiece(a.data(), static_cast<std::int32_t>(a.size())),
        icu::StringPiece(b.data(), static_cast<std::int32_t>(b.size())), status);
    return ordering(U_SUCCESS(status) ? result : a.compare(b));
}

std::string caseInsensitiveSortKey(std::string_view text) {
    // For pure ASCII, lower-casing equals default case folding, so both branches give keys in the
    // same order.
    if (std::all_of(text.begin(), text.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        std::string lowered(text);
        for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return lowered;
    }
    // UTF-8 bytes order as code points do, which is the order caseInsensitiveCompare uses.
    return utf8(unicode(text).foldCase(U_FOLD_CASE_DEFAULT));
}

std::string localizedStandardSortKey(std::string_view text) {
    const icu::Collator* collator = standardCollator();
    if (!collator) return std::string(text);
    const icu::UnicodeString string = unicode(text);
    // A 64-byte first try covers short texts. getSortKey returns the length it needs, including a
    // final NUL, and a second call fills a buffer of exactly that size.
    std::string key(64, '\0');
    std::int32_t length = collator->getSortKey(string, reinterpret_cast<std::uint8_t*>(key.data()),
                                               static_cast<std::int32_t>(key.size()));
    if (length > static_cast<std::int32_t>(key.size())) {
        key.resize(static_cast<std::size_t>(length));
        length = collator->getSortKey(string, reinterpret_cast<std::uint8_t*>(key.data()), length);
    }
    key.resize(length > 0 ? static_cast<std::size_t>(length - 1) : 0);  // without the final NUL
    return key;
}

std::weak_ordering compareVersions(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        // Outside digit runs, bytes compare as unsigned, so '.' against 'a' is decided by their
        // byte values.
        if (!isDigit(a[i]) || !isDigit(b[j])) {
            if (a[i] != b[j])
                return ordering(static_cast<unsigned char>(a[i]) -
                                static_cast<unsigned char>(b[j]));
            ++i, ++j;
            continue;
        }
        // Two digit runs: without leading zeros, the longer is larger, else the first digit
        // that differs decides.
        while (i < a.size() && a[i] == '0' && i + 1 < a.size() && isDigit(a[i + 1])) ++i;
        while (j < b.size() && b[j] == '0' && j + 1 < b.size() && isDigit(b[j + 1])) ++j;
        // Example: "1.02" against "1.10". The leading zero of "02" is skipped, leaving the run "2"
        // of length 1 against "10" of length 2, so the first is less. A lone "0" is kept, because
        // a zero is skipped only when another digit follows it.
        std::size_t endA = i, endB = j;
        while (endA < a.size() && isDigit(a[endA])) ++endA;
        while (endB < b.size() && isDigit(b[endB])) ++endB;
        if (endA - i != endB - j)
            return ordering(static_cast<int>(endA - i) - static_cast<int>(endB - j));
        if (const int c = a.substr(i, endA - i).compare(b.substr(j, endB - j))) return ordering(c);
        i = endA, j = endB;
    }
    // One text is a prefix of the other in this reading, and the longer one is greater: "1.0" <
    // "1.0.1".
    return ordering((i < a.size()) - (j < b.size()));
}

std::string lowercaseString(std::string_view text) {
    // The root locale keeps the case mapping the same whatever the user's language is.
    return utf8(unicode(text).toLower(icu::Locale::getRoot()));
}

std::string uppercaseString(std::string_view text) {
    return utf8(unicode(text).toUpper(icu::Locale::getRoot()));
}

namespace {

// One conversion of a pattern, as read.
struct Conversion {
    std::string flags;
    int width = -1;
    int precision = -1;
    std::string length;
    char type = 0;
};

// Reads the conversion after a '%' at `pattern[i]`; `i` moves past it. nullopt (with `i`
// unchanged) when the text is no conversion this helper knows.
std::optional<Conversion> readConversion(std::string_view pattern, std::size_t& i) {
    // Widths and precisions above this are refused rather than allocated.
    constexpr int kMaxWidth = 1000;
    std::size_t at = i;
    Conversion conversion;
    auto readNumber = [&](int& number) {
        // A missing number leaves the field as it was: -1 for the width, 0 for a precision after
        // '.'.
        if (at >= pattern.size() || !isDigit(pattern[at])) return true;
        number = 0;
        while (at < pattern.size() && isDigit(pattern[at])) {
            number = number * 10 + (pattern[at++] - '0');
            // Stops as soon as the value passes 1000, which also keeps the int from overflowing on
            // long digit strings. The whole conversion is then refused.
            if (number > kMaxWidth) return false;
        }
        return true;
    };
    while (at < pattern.size() &&
           std::string_view("-+ 0#").find(pattern[at]) != std::string_view::npos)
        conversion.flags.push_back(pattern[at++]);
    // Example: "%-5.2f" reads flags "-", width 5, precision 2, no length and type 'f'. Widths
    // given as '*' are not read, so "%*d" is refused.
    if (!readNumber(conversion.width)) return std::nullopt;
    if (at < pattern.size() && pattern[at] == '.') {
        ++at;
        conversion.precision = 0;
        if (!readNumber(conversion.precision)) return std::nullopt;
    }
    while (at < pattern.size() &&
           std::string_view("hlqzjtL").find(pattern[at]) != std::string_view::npos)
        conversion.length.push_back(pattern[at++]);
    if (at >= pattern.size()) return std::nullopt;
    conversion.type = pattern[at];
    // Only these types are accepted. '@' is treated like 's', and an unknown type such as 'c'
    // makes the '%' print as literal text.
    if (std::string_view("@sdiuxXfFeEgG").find(conversion.type) == std::string_view::npos)
        return std::nullopt;
    i = at + 1;
    return conversion;
}

// Runs snprintf with a format this file builds itself from a checked conversion.
template <class T>
std::string printNumber(const Conversion& conversion, char lengthModifier, T value) {
    std::string format = "%";
    for (const char flag : conversion.flags)
        if (flag != '#' ||
            std::string_view("xXfFeEgG").find(conversion.type) != std::string_view::npos)
            format.push_back(flag);  // '#' means nothing (undefined, even) for decimal integers
    if (conversion.width >= 0) format += std::to_string(conversion.width);
    if (conversion.precision >= 0) format += "." + std::to_string(conversion.precision);
    // The value is always widened to 64 bits before this call, so any integer uses "ll" whatever
    // length modifier the pattern gave.
    if (lengthModifier) format += std::string(2, lengthModifier);  // "ll"
    format.push_back(conversion.type == 'i' ? 'd' : conversion.type);
    char buffer[2 * 1000 + 400];  // width and precision are at most 1000 each
    // A width and precision of 1000 each plus the digits fit within 2400 bytes. A longer result is
    // cut to the buffer, because snprintf reports the full length.
    const int written = std::snprintf(buffer, sizeof buffer, format.c_str(), value);
    return written < 0 ? std::string()
                       : std::string(buffer, std::min<std::size_t>(written, sizeof buffer - 1));
}

std::string shortestText(double number) {
    char buffer[64];
    // The shortest text that reads back as the same double: 0.1 gives "0.1", not "0.100000".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    return std::string(buffer, result.ptr);
}

std::string padded(std::string text, const Conversion& conversion) {
    if (conversion.width < 0 || static_cast<int>(text.size()) >= conversion.width) return text;
    // Padding is always spaces, on the left unless '-' was given. The '0' flag has no effect here.
    const std::string fill(static_cast<std::size_t>(conversion.width) - text.size(), ' ');
    const bool left = conversion.flags.find('-') != std::string::npos;
    return left ? text + fill : fill + text;
}

std::int64_t integerFrom(double number) {
    if (std::isnan(number)) return 0;
    // ±2^63 and beyond saturate to the int64 limits, and NaN becomes 0, so converting a huge or
    // NaN double never reaches an out-of-range cast.
    if (number >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
    if (number <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(number);
}

std::string formatOne(const Conversion& conversion, const FormatArgument& argument) {
    const auto& value = argument.value();
    const char type = conversion.type;
    // '%@' and '%s' take an argument of any kind and print numbers in their plain form. The
    // precision cuts bytes, so it may split a UTF-8 character.
    if (type == '@' || type == 's') {
        std::string text = std::holds_alternative<std::string>(value) ? std::get<std::string>(value)
                           : std::holds_alternative<std::int64_t>(value)
                               ? std::to_string(std::get<std::int64_t>(value))
                               : shortestText(std::get<double>(value));
        if (conversion.precision >= 0 && static_cast<int>(text.size()) > conversion.precision)
            text.resize(static_cast<std::size_t>(conversion.precision));
        return padded(std::move(text), conversion);
    }
    // A string given to a numeric conversion is printed padded but otherwise as it is.
    if (const auto* text = std::get_if<std::string>(&value)) return padded(*text, conversion);
    if (std::string_view("fFeEgG").find(type) != std::string_view::npos) {
        const double number = std::holds_alternative<double>(value)
                                  ? std::get<double>(value)
                                  : static_cast<double>(std::get<std::int64_t>(value));
        return printNumber(conversion, 0, number);
    }
    std::int64_t number = std::holds_alternative<std::int64_t>(value)
                              ? std::get<std::int64_t>(value)
                              : integerFrom(std::get<double>(value));
    const bool isSigned = type == 'd' || type == 'i';
    // "h" and "hh" narrow the value as printf would.
    if (conversion.length == "h")
        number = isSigned ? static_cast<short>(number) : static_cast<unsigned short>(number);
    if (conversion.length == "hh")
        number = isSigned ? static_cast<signed char>(number) : static_cast<unsigned char>(number);
    if (isSigned) return printNumber(conversion, 'l', static_cast<long long>(number));
    return printNumber(conversion, 'l', static_cast<unsigned long long>(number));
}

}  // namespace

std::string formatString(std::string_view pattern,
                         std::initializer_list<FormatArgument> arguments) {
    std::string out;
    out.reserve(pattern.size());
    auto next = arguments.begin();
    std::size_t i = 0;
    while (i < pattern.size()) {
        const auto percent = pattern.find('%', i);
        out.append(pattern.substr(i, percent - i));
        if (percent == std::string_view::npos) break;
        i = percent + 1;
        // "%%" yields one '%' and uses no argument.
        if (i < pattern.size() && pattern[i] == '%') {
            out.push_back('%');
            ++i;
            continue;
        }
        const auto conversion = readConversion(pattern, i);
        if (!conversion) {
            // An unreadable conversion prints its '%' literally, and scanning resumes just after
            // it, so the rest of the conversion is copied as text.
            out.push_back('%');
            continue;
        }
        // Once the arguments run out, each remaining conversion produces nothing. Extra arguments
        // are ignored.
        if (next == arguments.end()) continue;
        out += formatOne(*conversion, *next++);
    }
    return out;
}

}  // namespace platform::fnd
