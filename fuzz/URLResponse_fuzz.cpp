// A response's header fields from outside: its URL and header lines ("Name: value"); the
// derived values and the suggested file name, which must always be one path component.

#include <cstdlib>

#include "FuzzInput.h"
#include "platform/foundation/URLResponse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parts = fuzz::pieces(fuzz::text(data, size), 2);
    platform::fnd::HTTPHeaderFields fields;
    std::string_view lines = parts[1];
    while (!lines.empty()) {
        const std::size_t end = lines.find('\n');
        const std::string_view line = lines.substr(0, end);
        const std::size_t colon = line.find(':');
        if (colon != std::string_view::npos)
            fields.emplace_back(std::string(line.substr(0, colon)),
                                std::string(line.substr(colon + 1)));
        lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
    }
    const platform::fnd::URLResponse response(std::string(parts[0]), 200, std::move(fields));
    response.expectedContentLength();
    response.textEncodingName();
    const std::string name = response.suggestedFilename();
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos)
        std::abort();
    return 0;
}
