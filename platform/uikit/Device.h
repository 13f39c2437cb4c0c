#pragma once
// Stands in for the platform's device: phone or tablet (chosen at start, before any screen is
// made), system version 9.0, names, a vendor identifier and the physical orientation. A change
// of orientation (simulated) lets the application turn its interface when the screen on top
// allows the new orientation, then posts kDeviceOrientationDidChangeNotification.

#include <string>

#include "platform/uikit/Orientation.h"

namespace platform::ui {

inline constexpr const char* kDeviceOrientationDidChangeNotification =
    "DeviceOrientationDidChangeNotification";

enum class UserInterfaceIdiom { Unspecified = -1, Phone = 0, Tablet = 1 };

class Device {
  public:
    static Device& currentDevice();

    UserInterfaceIdiom userInterfaceIdiom() const { return idiom_; }
    // At start only.
    void setUserInterfaceIdiom(UserInterfaceIdiom idiom) { idiom_ = idiom; }
    std::string systemVersion() const { return "9.0"; }
    // The name the owner gave the device; the program's name unless set (at start only).
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    std::string model() const { return idiom_ == UserInterfaceIdiom::Tablet ? "Tablet" : "Phone"; }
    // The same on every run of the program on this machine: derived from the machine's
    // identity and the application's, formatted as a UUID. Any thread.
    const std::string& identifierForVendor() const { return identifierForVendor_; }

    DeviceOrientation orientation() const { return orientation_; }
    void simulateOrientationChange(DeviceOrientation orientation);

  private:
    Device();

    UserInterfaceIdiom idiom_ = UserInterfaceIdiom::Phone;
    std::string name_ = "Corvanella";
    DeviceOrientation orientation_ = DeviceOrientation::Portrait;
    std::string identifierForVendor_;
};

}  // namespace platform::ui
