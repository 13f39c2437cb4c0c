#pragma once
// The device a case runs on, for as long as the fixture lives: the idiom chosen, held upright;
// after it a phone held upright again, which is what a case that chooses nothing finds. The cases
// of one test program run one after the other in one process, so none may leave the device
// turned or a tablet. A fixture lists it as its first base, so that everything the screens ask
// about the device finds the one chosen.

#include "platform/uikit/Device.h"

namespace corvanella::test {

class ChosenDevice {
  public:
    explicit ChosenDevice(platform::ui::UserInterfaceIdiom idiom) { choose(idiom); }
    ~ChosenDevice() { choose(platform::ui::UserInterfaceIdiom::Phone); }
    ChosenDevice(const ChosenDevice&) = delete;
    ChosenDevice& operator=(const ChosenDevice&) = delete;

  private:
    static void choose(platform::ui::UserInterfaceIdiom idiom) {
        auto& device = platform::ui::Device::currentDevice();
        device.setUserInterfaceIdiom(idiom);
        device.simulateOrientationChange(platform::ui::DeviceOrientation::Portrait);
    }
};

struct TabletDevice : ChosenDevice {
    TabletDevice() : ChosenDevice(platform::ui::UserInterfaceIdiom::Tablet) {}
};

}  // namespace corvanella::test
