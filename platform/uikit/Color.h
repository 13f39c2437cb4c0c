/*
 * A plain value type of red, green, blue and alpha with factories for common colours. The grey
 * factories put one white level into all three colour components, and equality compares all four
 * components exactly.
 */
#pragma once
// Stands in for the platform's colour object: red, green, blue and alpha from 0 to 1.

namespace platform::ui {

struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    // Alpha defaults to 1, so a default Color is opaque black; clearColor differs from it only in
    // alpha.
    double alpha = 1;

    static Color colorWithRedGreenBlueAlpha(double r, double g, double b, double a) {
        return {r, g, b, a};
    }
    static Color colorWithWhiteAlpha(double white, double a) { return {white, white, white, a}; }
    static Color blackColor() { return {0, 0, 0, 1}; }
    static Color darkGrayColor() { return colorWithWhiteAlpha(1.0 / 3, 1); }
    static Color grayColor() { return colorWithWhiteAlpha(0.5, 1); }
    static Color lightGrayColor() { return colorWithWhiteAlpha(2.0 / 3, 1); }
    static Color whiteColor() { return {1, 1, 1, 1}; }
    static Color clearColor() { return {0, 0, 0, 0}; }
    static Color redColor() { return {1, 0, 0, 1}; }
    static Color greenColor() { return {0, 1, 0, 1}; }
    static Color blueColor() { return {0, 0, 1, 1}; }

    // Keeps red, green and blue and replaces only alpha.
    Color colorWithAlphaComponent(double a) const { return {red, green, blue, a}; }
    bool operator==(const Color&) const = default;
};

}  // namespace platform::ui
