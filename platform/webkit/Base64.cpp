/*
 * Converts bytes to standard Base64 text with '=' padding, and back. Encoding packs each three
 * bytes into 24 bits and writes four 6-bit alphabet characters, padding a trailing one or two
 * bytes. Decoding maps characters through sextet, gathers them four at a time, and rebuilds a
 * trailing partial group from two or three characters.
 */
#include "platform/webkit/Base64.h"

namespace platform::web {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Returns -1 for any character outside the alphabet, '=' included; the decoder handles '=' before
// calling this.
int sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::string base64Encode(std::span<const std::uint8_t> bytes) {
    std::string text;
    // Reserves four characters for each started group of three bytes: 5 bytes give 8.
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Writing i + 2 < size avoids the unsigned wrap that size - 2 would cause on input shorter
    // than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        for (int shift : {18, 12, 6, 0}) text.push_back(kAlphabet[(v >> shift) & 63]);
    }
    if (i + 1 == bytes.size()) {
        // One leftover byte gives two characters and two '=': the byte 77 becomes "TQ==".
        const std::uint32_t v = bytes[i] << 16;
        text += {kAlphabet[(v >> 18) & 63], kAlphabet[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == bytes.size()) {
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8);
        text +=
            {kAlphabet[(v >> 18) & 63], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63], '='};
    }
    return text;
}

std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    std::uint32_t bits = 0;
    int count = 0;
    int padding = 0;
    for (const char c : text) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        const int v = sextet(c);
        // A data character after any '=' is rejected, so padding can only come at the end.
        if (v < 0 || padding > 0) return std::nullopt;
        bits = (bits << 6) | static_cast<std::uint32_t>(v);
        if (++count == 4) {
            bytes.push_back(static_cast<std::uint8_t>(bits >> 16));
            bytes.push_back(static_cast<std::uint8_t>(bits >> 8));
            bytes.push_back(static_cast<std::uint8_t>(bits));
            bits = 0;
            count = 0;
        }
    }
    // A single leftover character holds 6 bits, too few for a byte. Padding is counted but not
    // required, so "TQ" decodes like "TQ==".
    if (count == 1 || padding > 2) return std::nullopt;
    // Two characters give 12 bits, and the top 8 form the byte: "TQ" gives 19·64+16 = 1232, and
    // 1232 >> 4 = 77.
    if (count == 2) bytes.push_back(static_cast<std::uint8_t>(bits >> 4));
    if (count == 3) {
        // Three characters give 18 bits, which is two bytes with the low 2 bits dropped.
        bytes.push_back(static_cast<std::uint8_t>(bits >> 10));
        bytes.push_back(static_cast<std::uint8_t>(bits >> 2));
    }
    return bytes;
}

}  // namespace platform::web
