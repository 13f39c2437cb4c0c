// Request targets, Range fields and file names from clients: decoded, escaped and answered.
// A range answered as partial must lie inside the body; a target's path below the document root
// never climbs out of it.

#include <cstdlib>
#include <cstring>

#include "FuzzInput.h"
#include "platform/net/DocumentRoot.h"
#include "platform/net/HTTPMessage.h"

namespace net = platform::net;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::uint64_t length = 0;
    if (size >= sizeof length) {
        std::memcpy(&length, data, sizeof length);
        data += sizeof length;
        size -= sizeof length;
    }
    const auto parts = fuzz::pieces(fuzz::text(data, size), 2);
    const auto answer = net::evaluateRange(parts[0], length);
    if (answer.kind == net::ByteRangeAnswer::Kind::Partial &&
        (answer.first > answer.last || answer.last >= length))
        std::abort();
    if (const auto path = net::decodedPathOfTarget(parts[1])) {
        if (net::decodedPathOfTarget(net::percentEscapedPath(*path)) != *path) std::abort();
        if (const auto relative = net::DocumentRoot::relativePath(*path)) {
            const std::string_view inside = *relative;
            if (inside.starts_with('/') || inside.ends_with('/') ||
                inside.find("//") != inside.npos || inside == ".." || inside.starts_with("../") ||
                inside.ends_with("/..") || inside.find("/../") != inside.npos)
                std::abort();
        }
    }
    net::contentDispositionValue(parts[1], parts[0]);
    return 0;
}
