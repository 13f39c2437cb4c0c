/*
 * Gathers the IPv4 address of each network interface into a dictionary keyed by interface name and
 * posts it as one notification. If the system lookup fails, an empty dictionary is still posted.
 */
#include "transfer/wifi/LocalhostAddresses.h"

#include <sys/socket.h>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Strings.h"
#include "platform/net/InterfaceAddresses.h"

namespace corvanella {

namespace fnd = platform::fnd;

void LocalhostAddresses::list() {
    fnd::Value::Dictionary addresses;
    for (const auto& entry : platform::net::interfaceAddresses().value_or(
             std::vector<platform::net::InterfaceAddress>{})) {
        // Only AF_INET entries with exactly four address bytes are formatted; IPv6 and other
        // entries are skipped.
        if (entry.family != AF_INET || entry.address.size() != 4) continue;
        const auto& a = entry.address;
        addresses[entry.name] = fnd::formatString("%d.%d.%d.%d", {a[0], a[1], a[2], a[3]});
    }
    fnd::NotificationCenter::defaultCenter().postNotificationName("LocalhostAdressesResolved",
                                                                  std::move(addresses));
}

}  // namespace corvanella
