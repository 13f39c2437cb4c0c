/*
 * Builds rotations with snapped sines and cosines, chains and inverts transforms, and maps
 * rectangles through transforms as the bounding box of their corners.
 */
#include "platform/uikit/Geometry.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {

// Rotations by quarter turns come out exact, so frames of rotated views stay whole numbers.
double snapped(double v) {
    const double rounded = std::round(v);
    return std::abs(v - rounded) < 1e-12 ? rounded : v;
}

}  // namespace

AffineTransform AffineTransform::makeRotation(double radians) {
    // Example: cos(π/2) comes out near 6e-17 and snaps to 0, so a quarter turn is {0, 1, -1, 0}.
    const double cos = snapped(std::cos(radians));
    const double sin = snapped(std::sin(radians));
    // Point (1, 0) turned by π/2 goes to (0, 1): with y downwards, a positive angle turns
    // clockwise on screen.
    return {cos, sin, -sin, cos, 0, 0};
}

AffineTransform AffineTransform::concat(const AffineTransform& t) const {
    // Row-vector product: this transform applies first, then `t`. Example: translation (5, 0) then
    // scale 2 gives tx 10.
    return {a * t.a + b * t.c, a * t.b + b * t.d,          c * t.a + d * t.c,
            c * t.b + d * t.d, tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
}

AffineTransform AffineTransform::inverted() const {
    const double det = a * d - b * c;
    // A zero determinant leaves the transform unchanged.
    if (det == 0) return *this;
    return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
}

Rect AffineTransform::applyToRect(const Rect& r) const {
    // All four corners are mapped, so a 45° rotation gives a box larger than the rectangle.
    return boundingBox({apply({r.minX(), r.minY()}), apply({r.maxX(), r.minY()}),
                        apply({r.minX(), r.maxY()}), apply({r.maxX(), r.maxY()})});
}

Rect boundingBox(std::initializer_list<Point> points) {
    // The list must not be empty. Its first point seeds the minimum and maximum.
    const Point first = *points.begin();
    double minX = first.x, maxX = first.x, minY = first.y, maxY = first.y;
    for (const auto& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return {{minX, minY}, {maxX - minX, maxY - minY}};
}

}  // namespace platform::ui
