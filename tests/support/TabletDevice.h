#pragma once
// Makes the device a tablet. A fixture lists it as its first base, so that everything the
// screens ask about the device (which is fixed on first use) finds a tablet.

#include "platform/uikit/Device.h"

namespace corvanella::test {

struct TabletDevice {
    TabletDevice() {
        platform::ui::Device::currentDevice().setUserInterfaceIdiom(
            platform::ui::UserInterfaceIdiom::Tablet);
    }
};

}  // namespace corvanella::test
