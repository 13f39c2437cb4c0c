#pragma once
// Interface and device orientations with the platform's numbers, which the system stores and
// compares (1 portrait, 2 upside down, 3 landscape right, 4 landscape left), and the masks of
// allowed interface orientations (bit 1 << orientation).

#include <optional>

namespace platform::ui {

enum class InterfaceOrientation {
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeRight = 3,
    LandscapeLeft = 4,
};

// The device's physical position; its landscape values are named after the home button's side,
// the mirror of the interface's.
enum class DeviceOrientation {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    FaceUp = 5,
    FaceDown = 6,
};

using InterfaceOrientationMask = unsigned;
constexpr InterfaceOrientationMask kInterfaceOrientationMaskPortrait = 1u << 1;
constexpr InterfaceOrientationMask kInterfaceOrientationMaskPortraitUpsideDown = 1u << 2;
constexpr InterfaceOrientationMask kInterfaceOrientationMaskLandscapeRight = 1u << 3;
constexpr InterfaceOrientationMask kInterfaceOrientationMaskLandscapeLeft = 1u << 4;
constexpr InterfaceOrientationMask kInterfaceOrientationMaskLandscape =
    kInterfaceOrientationMaskLandscapeLeft | kInterfaceOrientationMaskLandscapeRight;
constexpr InterfaceOrientationMask kInterfaceOrientationMaskAll =
    kInterfaceOrientationMaskPortrait | kInterfaceOrientationMaskPortraitUpsideDown |
    kInterfaceOrientationMaskLandscape;
constexpr InterfaceOrientationMask kInterfaceOrientationMaskAllButUpsideDown =
    kInterfaceOrientationMaskAll & ~kInterfaceOrientationMaskPortraitUpsideDown;

constexpr InterfaceOrientationMask maskOfOrientation(InterfaceOrientation o) {
    return 1u << static_cast<int>(o);
}
constexpr bool isLandscape(InterfaceOrientation o) {
    return o == InterfaceOrientation::LandscapeLeft || o == InterfaceOrientation::LandscapeRight;
}
// The interface orientation that keeps the interface upright in a device orientation; none for
// unknown, face up and face down.
constexpr std::optional<InterfaceOrientation> interfaceOrientationOfDevice(DeviceOrientation d) {
    switch (d) {
        case DeviceOrientation::Portrait:
            return InterfaceOrientation::Portrait;
        case DeviceOrientation::PortraitUpsideDown:
            return InterfaceOrientation::PortraitUpsideDown;
        case DeviceOrientation::LandscapeLeft:
            return InterfaceOrientation::LandscapeRight;
        case DeviceOrientation::LandscapeRight:
            return InterfaceOrientation::LandscapeLeft;
        default:
            return std::nullopt;
    }
}

}  // namespace platform::ui
