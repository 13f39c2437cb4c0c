#pragma once
// Stands in for the system's list of network interface addresses (getifaddrs) as the device
// reports it: interfaces carry the device's names. The interface that plays the device's Wi-Fi
// "en0" is the one named by the user default "NetworkInterfaceForEn0", else the first
// interface other than the loopback that has an IPv4 address; "en1" is the one named by
// "NetworkInterfaceForEn1", if any; the loopback "lo" is "lo0"; others keep the machine's
// names. Any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::net {

struct InterfaceAddress {
    std::string name;
    int family = 0;                     // AF_INET, AF_INET6, AF_PACKET...; 0 without an address
    std::vector<std::uint8_t> address;  // network order: 4 bytes for IPv4, 16 for IPv6, else empty
};

inline constexpr const char* kNetworkInterfaceForEn0Key = "NetworkInterfaceForEn0";
inline constexpr const char* kNetworkInterfaceForEn1Key = "NetworkInterfaceForEn1";

// In the system's order; nullopt when the list cannot be read.
std::optional<std::vector<InterfaceAddress>> interfaceAddresses();

}  // namespace platform::net
