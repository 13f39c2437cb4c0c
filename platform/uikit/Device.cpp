/*
 * Builds the single device object and its vendor identifier from the machine's and bundle's
 * identities. It also moves the physical orientation, turning the interface before telling
 * observers.
 */
#include "platform/uikit/Device.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Application.h"

namespace platform::ui {

namespace {

// FNV-1a: xor in each byte, then multiply, with arithmetic wrapping modulo 2^64.
std::uint64_t fnv1a(const std::string& text, std::uint64_t hash) {
    for (const unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

std::string machineIdentity() {
    std::ifstream in("/etc/machine-id");
    std::string id;
    if (in >> id) return id;
    // No machine identity: one for this run.
    std::random_device random;
    return std::to_string(random()) + std::to_string(random());
}

}  // namespace

Device& Device::currentDevice() {
    static Device device;
    return device;
}

Device::Device() {
    const std::string seed = machineIdentity() + "/" + fnd::Bundle::mainBundle().bundleIdentifier();
    // The second hash starts from the first, so the same seed yields two different 64-bit halves.
    const std::uint64_t high = fnv1a(seed, 0xcbf29ce484222325ULL);
    const std::uint64_t low = fnv1a(seed, high);
    char text[37];
    // Groups of 8-4-4-4-12 upper-case hex digits make 36 characters plus the terminator, which
    // fits the 37-byte buffer. The first three groups come from `high`, the last two from `low`.
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%04X-%012llX", unsigned(high >> 32),
                  unsigned((high >> 16) & 0xFFFF), unsigned(high & 0xFFFF), unsigned(low >> 48),
                  static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFULL));
    identifierForVendor_ = text;
}

void Device::simulateOrientationChange(DeviceOrientation orientation) {
    // Repeating the current orientation changes nothing and posts no notification.
    if (orientation == orientation_) return;
    orientation_ = orientation;
    // The interface turns first, so that observers read the new status bar orientation.
    Application::sharedApplication().deviceOrientationDidChange(orientation);
    fnd::NotificationCenter::defaultCenter().postNotificationName(
        kDeviceOrientationDidChangeNotification);
}

}  // namespace platform::ui
