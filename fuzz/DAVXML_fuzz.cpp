// PROPFIND and LOCK request bodies from clients; what they ask for is written back into the
// replies.

#include "FuzzInput.h"
#include "platform/net/DAVXML.h"

namespace net = platform::net;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto body = fuzz::text(data, size);
    if (const auto propfind = net::parsePropfindRequest(body)) {
        platform::fnd::FileAttributes attributes;
        net::multistatus::resource("/a", attributes, *propfind, {});
    }
    if (const auto lock = net::parseLockRequest(body)) {
        net::DAVLock held;
        held.ownerXML = lock->ownerXML;
        net::lockDiscoveryBody(held);
    }
    return 0;
}
