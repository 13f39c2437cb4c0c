#pragma once
// Makes the device a tablet for as long as the fixture lives, and a phone again after it, so that
// the cases of one test program can run one after the other in one process. A fixture lists it
// as its first base, so that everything the screens ask about the device finds a tablet.

#include "platform/uikit/Device.h"

namespace corvanella::test {

struct TabletDevice {
    TabletDevice() {
        platform::ui::Device::currentDevice().setUserInterfaceIdiom(
            platform::ui::UserInterfaceIdiom::Tablet);
    }
    ~TabletDevice() {
        platform::ui::Device::currentDevice().setUserInterfaceIdiom(
            platform::ui::UserInterfaceIdiom::Phone);
    }
    TabletDevice(const TabletDevice&) = delete;
    TabletDevice& operator=(const TabletDevice&) = delete;
};

}  // namespace corvanella::test
