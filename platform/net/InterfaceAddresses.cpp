/*
 * Reads the system's interface list once, settles which machine interface plays "en0" and which
 * "en1", and copies every entry in the system's order with its device name, its address family and
 * its raw address bytes. The list from getifaddrs is held by a unique_ptr whose deleter calls
 * freeifaddrs, so it is released on every return after a successful read.
 */
#include "platform/net/InterfaceAddresses.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <memory>

#include "platform/foundation/UserDefaults.h"

namespace platform::net {

namespace {

struct FreeInterfaceList {
    void operator()(ifaddrs* list) const { freeifaddrs(list); }
};

// Copies the in_addr or in6_addr exactly as stored, which is already network order; a null address
// or any other family gives an empty vector.
std::vector<std::uint8_t> addressBytes(const sockaddr* address) {
    if (!address) return {};
    if (address->sa_family == AF_INET) {
        const auto& in = reinterpret_cast<const sockaddr_in*>(address)->sin_addr;
        const auto* p = reinterpret_cast<const std::uint8_t*>(&in);
        return {p, p + 4};
    }
    if (address->sa_family == AF_INET6) {
        const auto& in = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
        const auto* p = reinterpret_cast<const std::uint8_t*>(&in);
        return {p, p + 16};
    }
    return {};
}

}  // namespace

std::optional<std::vector<InterfaceAddress>> interfaceAddresses() {
    ifaddrs* raw = nullptr;
    if (getifaddrs(&raw) != 0) return std::nullopt;
    const std::unique_ptr<ifaddrs, FreeInterfaceList> list(raw);

    auto& defaults = fnd::UserDefaults::standardUserDefaults();
    std::string en0 = defaults.stringForKey(kNetworkInterfaceForEn0Key).value_or("");
    const std::string en1 = defaults.stringForKey(kNetworkInterfaceForEn1Key).value_or("");
    // Runs only while no default names en0 and stops at the first match; it passes over the
    // interface named for en1 so the two device names do not fall on one interface.
    for (const ifaddrs* entry = list.get(); entry && en0.empty(); entry = entry->ifa_next)
        if (entry->ifa_addr && entry->ifa_addr->sa_family == AF_INET &&
            !(entry->ifa_flags & IFF_LOOPBACK) && entry->ifa_name != en1)
            en0 = entry->ifa_name;

    std::vector<InterfaceAddress> addresses;
    for (const ifaddrs* entry = list.get(); entry; entry = entry->ifa_next) {
        std::string name = entry->ifa_name ? entry->ifa_name : "";
        // en0 is tested first, so an interface named by both defaults becomes en0, and a loopback
        // chosen as en0 or en1 keeps that name rather than lo0.
        if (name == en0)
            name = "en0";
        else if (!en1.empty() && name == en1)
            name = "en1";
        else if (entry->ifa_flags & IFF_LOOPBACK)
            name = "lo0";
        addresses.push_back({std::move(name), entry->ifa_addr ? entry->ifa_addr->sa_family : 0,
                             addressBytes(entry->ifa_addr)});
    }
    return addresses;
}

}  // namespace platform::net
