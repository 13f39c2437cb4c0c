#include "platform/webkit/ProtocolJson.h"

#include <optional>

#include "platform/foundation/Strings.h"

namespace platform::web {

namespace {

constexpr std::string_view kReplacementEscape = "\\uFFFD";

// The UTF-16 unit of the "\uXXXX" escape at `at`, none when there is no such escape.
std::optional<unsigned> escapedUnit(std::string_view text, std::size_t at) {
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return std::nullopt;
    unsigned unit = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        const char c = text[i];
        unsigned digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else {
            return std::nullopt;
        }
        unit = unit * 16 + digit;
    }
    return unit;
}

bool isHighSurrogate(unsigned unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(unsigned unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

std::string mendedJSONText(std::string_view text) {
    // Escapes are ASCII: they read the same once the bytes are mended.
    const std::string bytes = fnd::replacingInvalidUTF8(text, "\uFFFD");
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        if (bytes[at] != '\\') {
            out.push_back(bytes[at++]);
            continue;
        }
        const auto unit = escapedUnit(bytes, at);
        if (!unit) {
            // Any other escape is two characters, an escaped backslash among them.
            out.append(bytes, at, 2);
            at += 2;
            continue;
        }
        if (isHighSurrogate(*unit)) {
            const auto next = escapedUnit(bytes, at + 6);
            if (next && isLowSurrogate(*next)) {
                out.append(bytes, at, 12);
                at += 12;
                continue;
            }
        }
        // A surrogate left unpaired is replaced; every other unit keeps its six characters.
        if (isHighSurrogate(*unit) || isLowSurrogate(*unit))
            out.append(kReplacementEscape);
        else
            out.append(bytes, at, 6);
        at += 6;
    }
    return out;
}

nlohmann::json parseMendedJSON(std::string_view text) {
    // Parsing without exceptions turns a failure into a discarded value instead of a throw.
    return nlohmann::json::parse(mendedJSONText(text), nullptr, false);
}

}  // namespace platform::web
