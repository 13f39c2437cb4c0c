// The "If" and "Timeout" request fields from clients.

#include <cstdlib>

#include "FuzzInput.h"
#include "platform/net/DAVLocks.h"

namespace net = platform::net;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto field = fuzz::text(data, size);
    net::parseIfField(field);
    if (net::lockTimeoutSeconds(field) <= 0) std::abort();
    return 0;
}
