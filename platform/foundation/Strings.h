#pragma once
// The platform's string operations that the system relies on: percent escapes, HTML escaping,
// case and diacritic folding, natural and version order, case mapping, and filling "%@"-style
// patterns. Text is UTF-8 throughout. Any thread may call these.

#include <compare>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace platform::fnd {

// --- Percent escapes (UTF-8 bytes, upper-case hex) ---

// Escapes what may not appear in a URL (controls, space, '"', '<', '>', '[', '\', ']', '^',
// '`', '{', '|', '}', DEL and every non-ASCII byte) and leaves the URL delimiters and '%' as
// they are, as the platform's URL escaping does.
std::string stringByAddingPercentEscapes(std::string_view text);

// Escapes everything but the unreserved characters (letters, digits, '-', '.', '_', '~'): for
// one value inside a query.
std::string stringByAddingPercentEscapesForQueryValue(std::string_view text);

// Replaces every "%XX" by its byte. nullopt when a '%' is not followed by two hex digits or the
// result is not valid UTF-8. '+' stays '+'.
std::optional<std::string> stringByReplacingPercentEscapes(std::string_view text);

// The text with every control character, every invisible or bidirectional formatting character
// (marks, embeddings, overrides and isolates such as U+202E, zero-width characters, the byte
// order mark, the soft hyphen) and every byte that is no UTF-8 written as its percent escapes:
// shown raw, such characters hide or reorder what a person reads.
std::string stringByPercentEscapingHiddenCharacters(std::string_view text);

// --- Encodings ---

bool isValidUTF8(std::string_view text);
// The text with every character XML 1.0 cannot hold (controls other than tab, line feed and
// carriage return, U+FFFE, U+FFFF, lone surrogates) and every byte that is no UTF-8 written as
// `replacement`.
std::string replacingCharactersXmlCannotHold(std::string_view text, std::string_view replacement);
// The text with every byte that is no UTF-8 written as `replacement`.
std::string replacingInvalidUTF8(std::string_view text, std::string_view replacement);
// ISO 8859-1 bytes as UTF-8: each byte is the code point of its value.
std::string stringFromLatin1(std::string_view bytes);

// --- HTML ---

// & < > " ' as entities, for text and attribute values alike.
std::string stringByEscapingHTML(std::string_view text);
// The text without its tags: every '<' up to the next '>' goes; a '<' with no '>' after it is
// kept. Entities stay as written.
std::string stringByStrippingHTML(std::string_view text);

// --- Comparing and searching ---

// By code point after full case folding.
std::weak_ordering caseInsensitiveCompare(std::string_view a, std::string_view b);

// Case- and diacritic-insensitive: both sides decomposed (NFD), non-spacing marks removed,
// case folded. An empty needle is found nowhere, as on the platform.
bool containsFolded(std::string_view haystack, std::string_view needle);

// containsFolded with the needle folded once, for testing many names against one text.
class FoldedSearch {
  public:
    explicit FoldedSearch(std::string_view needle);
    bool foundIn(std::string_view haystack) const;

  private:
    std::u16string foldedNeedle_;
    // The folded needle when it is plain ASCII: plain ASCII names are then searched without
    // converting them.
    std::optional<std::string> asciiNeedle_;
};
bool foldedEqual(std::string_view a, std::string_view b);

// The order a person expects of names in a list: the user's collation with digit runs compared
// as numbers ("a2" < "a10").
std::weak_ordering localizedStandardCompare(std::string_view a, std::string_view b);

// Keys that order as caseInsensitiveCompare and localizedStandardCompare do when compared as
// plain byte strings, for sorting many names: each name is folded or collated once instead of
// at every comparison.
std::string caseInsensitiveSortKey(std::string_view text);
std::string localizedStandardSortKey(std::string_view text);

// Versions compared character by character, except that runs of decimal digits compare by
// their value: "1.10" > "1.9", "1.01" == "1.1"; a longer string that starts like the other
// orders after it ("1.0" > "1").
std::weak_ordering compareVersions(std::string_view a, std::string_view b);

// Locale-independent full case mapping ("straße" → "STRASSE").
std::string lowercaseString(std::string_view text);
std::string uppercaseString(std::string_view text);

// --- Filling patterns ---

// One value for formatString: text, an integer or a real number.
class FormatArgument {
  public:
    FormatArgument(std::string_view text) : value_(std::string(text)) {}
    FormatArgument(const std::string& text) : value_(text) {}
    FormatArgument(const char* text) : value_(std::string(text ? text : "")) {}
    template <class T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
    FormatArgument(T number) : value_(static_cast<std::int64_t>(number)) {}
    FormatArgument(double number) : value_(number) {}

    const std::variant<std::string, std::int64_t, double>& value() const { return value_; }

  private:
    std::variant<std::string, std::int64_t, double> value_;
};

// Fills a pattern of the platform's kind ("%@ (%d)", "%02d:%02d", "%.2f MB", "%lld") with
// `arguments` in order. The pattern is only read here, never handed to printf, so outside text
// in it cannot do harm. Conversions: @ and s (text; numbers as their shortest decimal text),
// d i u x X (integers; reals are cut toward zero), f F e E g G (reals), %% for '%'; flags
// "-+ 0#", width, precision and the length modifiers h hh l ll q z j t L. A text given to a
// number conversion is written as it stands; a conversion with no argument left writes nothing;
// an unknown one is copied as written.
std::string formatString(std::string_view pattern, std::initializer_list<FormatArgument> arguments);

}  // namespace platform::fnd
