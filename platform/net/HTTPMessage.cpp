/*
 * Helpers for HTTP/1.1 messages: a header list searched by name without regard to ASCII case,
 * decoding of a request target's path, escaping of paths and file names for replies, strong entity
 * tags, and evaluation of one "Range" field against a body length. The free functions keep no
 * state. Only HeaderFields holds data: name/value pairs in the order they were added, so repeated
 * names sit side by side.
 */
#include "platform/net/HTTPMessage.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "platform/foundation/Strings.h"

namespace platform::net {

namespace {

// Only A–Z are folded, so bytes outside ASCII must match exactly.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Gives a whole unsigned decimal number or nothing. Empty text, a sign, trailing characters
// ("12a") or a value past 2^64-1 all give nullopt.
std::optional<std::uint64_t> number(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

// The first field added under the name wins; later duplicates are reached only through fields().
std::optional<std::string> HeaderFields::value(std::string_view name) const {
    for (const auto& [fieldName, fieldValue] : fields_)
        if (equalsIgnoringCase(fieldName, name)) return fieldValue;
    return std::nullopt;
}

// Removing first moves the field to the end of the order, and drops every other spelling of the
// name.
void HeaderFields::set(std::string name, std::string value) {
    remove(name);
    add(std::move(name), std::move(value));
}

void HeaderFields::add(std::string name, std::string value) {
    fields_.emplace_back(std::move(name), std::move(value));
}

void HeaderFields::remove(std::string_view name) {
    std::erase_if(fields_,
                  [&](const auto& field) { return equalsIgnoringCase(field.first, name); });
}

std::optional<std::string> decodedPathOfTarget(std::string_view target) {
    // Bytes, not only UTF-8: every name stored on disk (from an archive, a download, another
    // client) must be reachable by the escaped form that listings give it.
    const std::string_view path = target.substr(0, target.find('?'));
    std::string decoded;
    // Each "%" needs two hex digits after it, and a short or bad escape gives nullopt. "%2541"
    // decodes once, to "%41": the index skips the two digits, so the decoded "%" is never read
    // again.
    for (std::size_t i = 0; i < path.size(); ++i) {
        unsigned byte = static_cast<unsigned char>(path[i]);
        if (path[i] == '%') {
            const char* digits = path.data() + i + 1;
            if (path.size() - i < 3 || !std::isxdigit(static_cast<unsigned char>(digits[0])) ||
                std::from_chars(digits, digits + 2, byte, 16).ptr != digits + 2)
                return std::nullopt;
            i += 2;
        }
        decoded.push_back(static_cast<char>(byte));
    }
    return decoded;
}

// Escapes each slash-separated component on its own and keeps the slashes between them, including
// empty components from doubled or trailing slashes.
std::string percentEscapedPath(std::string_view path) {
    std::string escaped;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        escaped +=
            fnd::stringByAddingPercentEscapesForQueryValue(path.substr(start, slash - start));
        if (slash == std::string_view::npos) return escaped;
        escaped.push_back('/');
        start = slash + 1;
    }
}

// Every byte outside printable ASCII, every quote and every backslash becomes one "_". A name with
// a two-byte UTF-8 letter therefore gets two underscores here, and because the plain form then
// differs, filename* is added carrying every original byte escaped.
std::string contentDispositionValue(std::string_view fileName, std::string_view disposition) {
    std::string plain;
    for (const char c : fileName) {
        const auto byte = static_cast<unsigned char>(c);
        plain.push_back(byte < 0x20 || byte >= 0x7F || c == '"' || c == '\\' ? '_' : c);
    }
    std::string value = disposition.empty() ? "" : std::string(disposition) + "; ";
    value += "filename=\"" + plain + "\"";
    if (plain != fileName)
        value += "; filename*=UTF-8''" + fnd::stringByAddingPercentEscapesForQueryValue(fileName);
    return value;
}

std::string entityTag(std::int64_t size, fnd::Date modificationDate) {
    // Made for every entry of a listing: no format string to interpret.
    char text[48];
    char* end = text;
    *end++ = '"';
    // Both numbers are written in hex: the size, then the modification time in microseconds, so a
    // change to either gives a new tag. Each takes at most 16 digits, which fits in 48 bytes with
    // the quotes and the dash.
    end = std::to_chars(end, text + sizeof text, static_cast<unsigned long long>(size), 16).ptr;
    *end++ = '-';
    end = std::to_chars(end, text + sizeof text,
                        static_cast<unsigned long long>(
                            std::llround(modificationDate.timeIntervalSince1970() * 1e6)),
                        16)
              .ptr;
    *end++ = '"';
    return std::string(text, end);
}

// Anything other than one range in the "bytes" unit (matched without regard to case) gives Ignore,
// and then the whole body is sent.
ByteRangeAnswer evaluateRange(std::string_view rangeField, std::uint64_t length) {
    const ByteRangeAnswer ignore;
    rangeField = trimmed(rangeField);
    constexpr std::string_view kUnit = "bytes=";
    if (rangeField.size() < kUnit.size() || !equalsIgnoringCase(rangeField.substr(0, 6), kUnit))
        return ignore;
    const std::string_view rangeText = trimmed(rangeField.substr(kUnit.size()));
    if (rangeText.find(',') != std::string_view::npos) return ignore;
    const std::size_t dash = rangeText.find('-');
    if (dash == std::string_view::npos) return ignore;
    const auto firstText = trimmed(rangeText.substr(0, dash));
    const auto lastText = trimmed(rangeText.substr(dash + 1));
    const auto unsatisfiable = ByteRangeAnswer{ByteRangeAnswer::Kind::Unsatisfiable};
    // "bytes=-500" on 1000 bytes gives 500–999, and "bytes=-5000" is clamped to 0–999. A zero
    // suffix or an empty body gives 416.
    if (firstText.empty()) {  // a suffix: the last N bytes
        const auto suffix = number(lastText);
        if (!suffix) return ignore;
        if (*suffix == 0 || length == 0) return unsatisfiable;
        const std::uint64_t count = std::min(*suffix, length);
        return {ByteRangeAnswer::Kind::Partial, length - count, length - 1};
    }
    const auto first = number(firstText);
    if (!first) return ignore;
    // "bytes=500-" runs to the last byte, and "bytes=500-2000" on 1000 bytes is cut to 500–999. An
    // end before the start ("10-5") is ignored.
    std::uint64_t last = length == 0 ? 0 : length - 1;
    if (!lastText.empty()) {
        const auto asked = number(lastText);
        if (!asked || *asked < *first) return ignore;
        last = std::min(*asked, last);
    }
    // On an empty body every range with a start ends here, since last was only kept from wrapping
    // below zero.
    if (*first >= length) return unsatisfiable;
    return {ByteRangeAnswer::Kind::Partial, *first, last};
}

}  // namespace platform::net
