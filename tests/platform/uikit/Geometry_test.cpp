/*
 * Checks that a quarter-turn rotation maps a 160 by 40 box centred on the origin to exactly 40 by
 * 160. It also checks that the rotation composed with its inverse gives exactly the identity.
 */
#include "platform/uikit/Geometry.h"

#include <gtest/gtest.h>

#include <numbers>

namespace platform::ui {
namespace {

TEST(Geometry, QuarterTurnSwapsTheBoundingBoxExactly) {
    const auto turn = AffineTransform::makeRotation(std::numbers::pi / 2);
    EXPECT_EQ(turn.applyToRect({{-80, -20}, {160, 40}}), (Rect{{-20, -80}, {40, 160}}));
    EXPECT_EQ(turn.concat(turn.inverted()), AffineTransform::identity());
}

}  // namespace
}  // namespace platform::ui
