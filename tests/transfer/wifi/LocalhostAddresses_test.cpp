/*
 * Checks that LocalhostAddresses::list reports the host's IPv4 addresses through the default
 * NotificationCenter, as a dictionary from interface name to dotted address. The fixture resets
 * the standard user defaults before and after each test, so an interface choice stored by one test
 * never reaches the next. Its observer records the note's object and the thread that posted it,
 * and the tests read both once list has returned.
 */
#include "transfer/wifi/LocalhostAddresses.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/InterfaceAddresses.h"
#include "tests/support/TempHome.h"

namespace corvanella::test {
namespace {

namespace fnd = platform::fnd;

class LocalhostAddressesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fnd::UserDefaults::resetStandardUserDefaults();
        fnd::NotificationCenter::defaultCenter().addObserver(
            this, "LocalhostAdressesResolved", [this](const fnd::Notification& note) {
                resolved_ = note.object;
                postingThread_ = std::this_thread::get_id();
            });
    }
    void TearDown() override {
        fnd::NotificationCenter::defaultCenter().removeObserver(this);
        fnd::UserDefaults::resetStandardUserDefaults();
    }

    TempHome home_;
    fnd::Value resolved_;
    std::thread::id postingThread_;
};

TEST_F(LocalhostAddressesTest, PostsIPv4AddressesByInterfaceOnTheCallingThread) {
    // list runs on a second thread that is joined, so the note has already been delivered when
    // join returns; the posting thread is then the thread that called list, not the test's own.
    std::thread([] { LocalhostAddresses::list(); }).join();
    ASSERT_TRUE(resolved_.isDictionary());
    EXPECT_EQ(resolved_["lo0"].stringValue(), "127.0.0.1");
    EXPECT_NE(postingThread_, std::this_thread::get_id());
    for (const auto& [name, address] : *resolved_.dictionary()) {
        const std::string text = address.stringValue();
        // Exactly three dots means a dotted-quad IPv4 address, so an IPv6 entry fails here.
        EXPECT_EQ(std::count(text.begin(), text.end(), '.'), 3) << name;  // never IPv6
    }
}

TEST_F(LocalhostAddressesTest, TheInterfaceChosenForWiFiIsReportedAsEn0) {
    // Storing "lo" under the en0 key reports the loopback under en0 and drops the lo0 entry.
    fnd::UserDefaults::standardUserDefaults().setStringForKey(
        "lo", platform::net::kNetworkInterfaceForEn0Key);
    LocalhostAddresses::list();
    EXPECT_EQ(resolved_["en0"].stringValue(), "127.0.0.1");
    EXPECT_TRUE(resolved_["lo0"].isNull());
}

}  // namespace
}  // namespace corvanella::test
