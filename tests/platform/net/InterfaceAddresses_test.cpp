/*
 * Checks that interfaceAddresses reports the IPv4 loopback under the name lo0, and that a
 * user-defaults string under kNetworkInterfaceForEn0Key makes a chosen device appear as en0
 * instead. Each test resets the standard user defaults before and after it and runs under its own
 * TempHome, so a setting made by one test cannot reach the next.
 */
#include "platform/net/InterfaceAddresses.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include "platform/foundation/UserDefaults.h"
#include "tests/support/TempHome.h"

namespace platform::net {
namespace {

using corvanella::test::TempHome;

// Answers the first IPv4 entry with exactly that name; a failed listing is read as an empty one,
// so the helper answers nullopt then as well.
std::optional<InterfaceAddress> ipv4Named(const std::string& name) {
    for (const auto& entry : interfaceAddresses().value_or(std::vector<InterfaceAddress>{}))
        if (entry.name == name && entry.family == AF_INET) return entry;
    return std::nullopt;
}

class InterfaceAddressesTest : public ::testing::Test {
  protected:
    void SetUp() override { fnd::UserDefaults::resetStandardUserDefaults(); }
    void TearDown() override { fnd::UserDefaults::resetStandardUserDefaults(); }
    TempHome home_;
};

TEST_F(InterfaceAddressesTest, LoopbackCarriesTheDeviceName) {
    const auto loopback = ipv4Named("lo0");
    ASSERT_TRUE(loopback);
    EXPECT_EQ(loopback->address, (std::vector<std::uint8_t>{127, 0, 0, 1}));
    // The plain device name lo is never reported, only the renamed lo0.
    EXPECT_FALSE(ipv4Named("lo"));
}

TEST_F(InterfaceAddressesTest, ASettingChoosesWhichInterfacePlaysWiFi) {
    fnd::UserDefaults::standardUserDefaults().setStringForKey("lo", kNetworkInterfaceForEn0Key);
    const auto wifi = ipv4Named("en0");
    ASSERT_TRUE(wifi);
    EXPECT_EQ(wifi->address, (std::vector<std::uint8_t>{127, 0, 0, 1}));
    // Once lo plays en0 it is listed only as en0: not also as lo0, and no en1 appears beside it.
    EXPECT_FALSE(ipv4Named("lo0"));
    EXPECT_FALSE(ipv4Named("en1"));
}

}  // namespace
}  // namespace platform::net
