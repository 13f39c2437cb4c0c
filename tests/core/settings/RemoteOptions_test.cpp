/*
 * Checks how RemoteOptions answers test(bit) from two integers: the mask given to setWiFiMode and
 * the mode given to setOtherPromotionsMode. Some bits pass on the mask alone, while others also
 * need the mode to be kAllOptionsMode. Both values are written to the user defaults and read back
 * by loadFromUserDefaults.
 */
#include "core/settings/RemoteOptions.h"

#include <gtest/gtest.h>

#include "platform/foundation/UserDefaults.h"
#include "tests/support/TempHome.h"

namespace corvanella {
namespace {

using platform::fnd::UserDefaults;
using test::TempHome;

// A fresh home, whose user defaults the options read and write.
class RemoteOptionsTest : public ::testing::Test {
  protected:
    // Members are built before this body runs, so the defaults are reset only once TempHome
    // exists, and later reads come from the fresh home.
    RemoteOptionsTest() { UserDefaults::resetStandardUserDefaults(); }

    TempHome home;
};

TEST_F(RemoteOptionsTest, AFreshInstallationAnswersNoToEveryBit) {
    RemoteOptions options;
    options.loadFromUserDefaults();
    // Walks the 24 single bits from 1 up to 0x800000, streaming the bit so that a failure names
    // it.
    for (std::int64_t bit = 1; bit <= 0x800000; bit <<= 1) EXPECT_FALSE(options.test(bit)) << bit;
}

struct Case {
    std::int64_t mask;
    std::int64_t mode;
    std::int64_t bit;
    bool answer;
};

// A bit answers true only when it is in the mask. Bits 2, 8, 1024 and 0x4000 need nothing more,
// while 256 and 0x800000 also need the mode. A mode one below kAllOptionsMode is refused, and an
// empty mask refuses every bit even with the full mode.
TEST_F(RemoteOptionsTest, SomeBitsFollowTheMaskAloneTheOthersNeedTheAllOptionsMode) {
    constexpr auto all = RemoteOptions::kAllOptionsMode;
    const Case cases[] = {
        {2 | 256, 0, 2, true},
        {2 | 256, 0, 256, false},
        {8 | 1024 | 0x4000, 0, 8, true},
        {8 | 1024 | 0x4000, 0, 1024, true},
        {8 | 1024 | 0x4000, 0, 0x4000, true},
        {256, all, 256, true},
        {256, all, 64, false},
        {0x800000, all, 0x800000, true},
        {0x800000, all - 1, 0x800000, false},
        {0, all, 2, false},
    };
    for (const auto& c : cases) {
        RemoteOptions options;
        options.setWiFiMode(c.mask);
        options.setOtherPromotionsMode(c.mode);
        EXPECT_EQ(options.test(c.bit), c.answer) << c.mask << " " << c.mode << " " << c.bit;
    }
}

TEST_F(RemoteOptionsTest, BothValuesSurviveARestartThroughTheUserDefaults) {
    {
        RemoteOptions options;
        options.setWiFiMode(0x8000 | 64);
        options.setOtherPromotionsMode(RemoteOptions::kAllOptionsMode);
    }
    // Dropping the shared defaults after the first object is gone means the values read below must
    // come from what the setters stored, as after a restart.
    UserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(UserDefaults::standardUserDefaults().integerForKey("_optionsMode"), 0x8000 | 64);
    RemoteOptions restarted;
    restarted.loadFromUserDefaults();
    EXPECT_EQ(restarted.wifiMode(), 0x8000 | 64);
    EXPECT_EQ(restarted.otherPromtionsMode(), RemoteOptions::kAllOptionsMode);
    EXPECT_TRUE(restarted.test(64));
}

}  // namespace
}  // namespace corvanella
