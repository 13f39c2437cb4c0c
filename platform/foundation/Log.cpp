#include "platform/foundation/Log.h"

#include <cstdio>
#include <mutex>

namespace platform::fnd {

namespace {

constexpr std::string_view kHexDigits = "0123456789abcdef";

std::string hexByte(unsigned char byte) {
    return {kHexDigits[byte >> 4], kHexDigits[byte & 0xf]};
}

}  // namespace

std::string escapedLogLine(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    std::string out;
    out.reserve(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto byte = static_cast<unsigned char>(line[i]);
        if (byte == '\n') {
            out += "\\n";
        } else if (byte == '\r') {
            out += "\\r";
        } else if (byte == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7f) {
            out += "\\x" + hexByte(byte);
        } else if (byte == 0xc2 && i + 1 < line.size() &&
                   static_cast<unsigned char>(line[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(line[i + 1]) <= 0x9f) {
            out += "\\u00" + hexByte(static_cast<unsigned char>(line[++i]));
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out;
}

void logLine(std::string_view line) {
    const std::string escaped = escapedLogLine(line);
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::fprintf(stderr, "corvanella: %s\n", escaped.c_str());
}

}  // namespace platform::fnd
