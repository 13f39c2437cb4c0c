// Draws the program's own interface images (bars, tabs, sliders, markers, the full-screen
// toggles, the bookmark list's row icons) as PNG files into a folder, each from a few shapes.
//
//   draw_images FOLDER

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace {

struct Color {
    // Channels run from 0 to 1 and are not premultiplied by alpha; a defaults to opaque.
    double r = 0, g = 0, b = 0, a = 1;
};

constexpr Color kClear{0, 0, 0, 0};
constexpr Color kWhite{1, 1, 1};
constexpr Color kInk{0.20, 0.22, 0.26};
constexpr Color kGrey{0.62, 0.64, 0.68};
constexpr Color kLight{0.90, 0.91, 0.93};
constexpr Color kBlue{0.16, 0.47, 0.91};
constexpr Color kPaleBlue{0.55, 0.75, 1.0};
constexpr Color kAmber{0.98, 0.72, 0.20};
constexpr Color kRed{0.86, 0.22, 0.20};

// Linear blend per channel, alpha included: t = 0 gives a, t = 1 gives b, and mix(kBlue, kInk,
// 0.4) lies 40% of the way toward kInk.
Color mix(Color a, Color b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

// An RGBA canvas; shapes are covered by sampling each pixel four times, for smooth edges.
class Canvas {
  public:
    // Pixels are stored row by row, width * height of them, all fully clear at the start.
    Canvas(int width, int height)
        : width_(width), height_(height), pixels_(std::size_t(width * height), kClear) {}

    // Paints where `inside` holds, `color` given per point.
    void paint(const std::function<bool(double, double)>& inside,
               const std::function<Color(double, double)>& color) {
        // Samples each pixel at the points a quarter and three quarters across it; the hit count
        // is its coverage, so an edge pixel with 2 of 4 hits gets the color at half its alpha.
        // Pixels with no hit stay untouched, and color is asked only at the pixel's center.
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                int hits = 0;
                for (const double dy : {0.25, 0.75})
                    for (const double dx : {0.25, 0.75}) hits += inside(x + dx, y + dy) ? 1 : 0;
                if (hits == 0) continue;
                auto c = color(x + 0.5, y + 0.5);
                c.a *= hits / 4.0;
                over(pixels_[std::size_t(y * width_ + x)], c);
            }
    }
    void fill(const std::function<bool(double, double)>& inside, Color color) {
        paint(inside, [color](double, double) { return color; });
    }

    // Turns each channel into a byte with clamping and rounding (0.5 becomes 128), then writes
    // packed 8-bit RGBA rows through libpng's simplified API, where a row stride of 0 means packed
    // rows. Returns false when libpng reports a failure.
    bool write(const std::filesystem::path& path) const {
        std::vector<std::uint8_t> bytes;
        bytes.reserve(pixels_.size() * 4);
        for (const auto& p : pixels_)
            for (const double channel : {p.r, p.g, p.b, p.a})
                bytes.push_back(std::uint8_t(std::lround(std::clamp(channel, 0.0, 1.0) * 255)));
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = png_uint_32(width_);
        image.height = png_uint_32(height_);
        image.format = PNG_FORMAT_RGBA;
        const bool written =
            png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), 0, nullptr) != 0;
        // Releases what libpng holds for the image, whether or not the write succeeded.
        png_image_free(&image);
        return written;
    }

    int width() const { return width_; }
    int height() const { return height_; }

  private:
    // Source-over compositing with straight alpha: the result's alpha is top.a + under.a * (1 -
    // top.a), and each color is the alpha-weighted sum divided by it. A fully clear top leaves
    // under as it is, and when both are clear nothing is written, which avoids dividing by zero.
    static void over(Color& under, Color top) {
        const double a = top.a + under.a * (1 - top.a);
        if (a <= 0) return;
        under = {(top.r * top.a + under.r * under.a * (1 - top.a)) / a,
                 (top.g * top.a + under.g * under.a * (1 - top.a)) / a,
                 (top.b * top.a + under.b * under.a * (1 - top.a)) / a, a};
    }

    int width_, height_;
    std::vector<Color> pixels_;
};

// --- Shapes: each answers whether a point lies inside ---

std::function<bool(double, double)> rect(double x, double y, double w, double h) {
    // Half-open on the right and bottom, so rect(0, 0, w, h) covers exactly pixel columns 0 to w -
    // 1 and rows 0 to h - 1.
    return [=](double px, double py) { return px >= x && px < x + w && py >= y && py < y + h; };
}

// Clamps the point into the rectangle shrunk by r on each side and accepts it within r of that
// clamped point: inside the shrunk part the distance is 0, along the sides it reaches the edge,
// and only at the corners does the arc cut. r must be at most half the shorter side for the clamp
// bounds to stay ordered.
std::function<bool(double, double)> roundRect(double x, double y, double w, double h, double r) {
    return [=](double px, double py) {
        if (px < x || px >= x + w || py < y || py >= y + h) return false;
        const double cx = std::clamp(px, x + r, x + w - r);
        const double cy = std::clamp(py, y + r, y + h - r);
        return std::hypot(px - cx, py - cy) <= r;
    };
}

std::function<bool(double, double)> circle(double cx, double cy, double r) {
    return [=](double px, double py) { return std::hypot(px - cx, py - cy) <= r; };
}

// The band whose distance from the center lies between r - width and r, both edges included.
std::function<bool(double, double)> ring(double cx, double cy, double r, double width) {
    return [=](double px, double py) {
        const double d = std::hypot(px - cx, py - cy);
        return d <= r && d >= r - width;
    };
}

// A stroke from (x0, y0) to (x1, y1) of the given width, with round ends.
std::function<bool(double, double)> line(double x0, double y0, double x1, double y1, double w) {
    // Projects the point onto the segment, t clamped to [0, 1] so points past either end measure
    // to that end, which gives the round caps; the ends must differ, as the projection divides by
    // the squared length.
    return [=](double px, double py) {
        const double dx = x1 - x0, dy = y1 - y0;
        const double t =
            std::clamp(((px - x0) * dx + (py - y0) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        return std::hypot(px - (x0 + t * dx), py - (y0 + t * dy)) <= w / 2;
    };
}

std::function<bool(double, double)> triangle(double ax, double ay, double bx, double by, double cx,
                                             double cy) {
    return [=](double px, double py) {
        // The cross product of the edge's direction with the point's offset; its sign tells which
        // side of the edge the point is on.
        const auto side = [&](double x0, double y0, double x1, double y1) {
            return (x1 - x0) * (py - y0) - (y1 - y0) * (px - x0);
        };
        const double d1 = side(ax, ay, bx, by), d2 = side(bx, by, cx, cy),
                     d3 = side(cx, cy, ax, ay);
        // Inside when all three signs agree either way, so the corners may be given in either
        // winding; points on an edge count as inside.
        return (d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0);
    };
}

// Blends from top at y = 0 to bottom at y = height, holding the end colors beyond that range; x is
// ignored.
std::function<Color(double, double)> vertical(Color top, Color bottom, double height) {
    return [=](double, double y) { return mix(top, bottom, std::clamp(y / height, 0.0, 1.0)); };
}

// --- The images ---

// An arrow of two strokes from (x0, y0) with its head at (x1, y1).
void arrow(Canvas& c, double x0, double y0, double x1, double y1, Color color) {
    c.fill(line(x0, y0, x1, y1, 2), color);
    // The head's two strokes run 4 pixels back from the tip, along x and along y, toward the side
    // the tail lies on.
    const double dx = x1 > x0 ? -4 : 4, dy = y1 > y0 ? -4 : 4;
    c.fill(line(x1, y1, x1 + dx, y1, 2), color);
    c.fill(line(x1, y1, x1, y1 + dy, 2), color);
}

// Full screen: four arrows pointing at the corners; `inward`: pointing at the middle.
Canvas zoomIcon(int size, bool inward, Color color) {
    Canvas c(size, size);
    // For size 20: m = 10, corners at 3 and 17, inner ends at 8 and 12, so the top-left arrow
    // spans (3, 3) to (8, 8).
    const double m = size / 2.0, near = 3, far = size - 3.0, in = m - 2, out = m + 2;
    for (const auto& [sx, sy] : {std::pair{-1, -1}, {1, -1}, {-1, 1}, {1, 1}}) {
        const double cornerX = sx < 0 ? near : far, cornerY = sy < 0 ? near : far;
        const double middleX = sx < 0 ? in : out, middleY = sy < 0 ? in : out;
        if (inward)
            arrow(c, cornerX, cornerY, middleX, middleY, color);
        else
            arrow(c, middleX, middleY, cornerX, cornerY, color);
    }
    return c;
}

Canvas folder(int size, Color body) {
    Canvas c(size, size);
    // Shapes are laid out on a 29-unit grid scaled by s, so the 29- and 58-pixel folders share one
    // design.
    const double s = size / 29.0;
    // The tab, darker than the body, is drawn first, and the body covers its lower part.
    c.fill(roundRect(3 * s, 6 * s, 10 * s, 5 * s, 1.5 * s), mix(body, kInk, 0.25));
    c.paint(roundRect(3 * s, 8 * s, 23 * s, 16 * s, 2 * s),
            vertical(mix(body, kWhite, 0.3), body, size));
    return c;
}

Canvas bookmark(int size) {
    Canvas c(size, size);
    const double s = size / 29.0;
    c.fill(roundRect(6 * s, 3 * s, 17 * s, 23 * s, 2 * s), kBlue);
    c.fill(rect(9 * s, 3 * s, 3 * s, 23 * s), mix(kBlue, kInk, 0.4));
    c.fill(roundRect(13 * s, 6 * s, 8 * s, 2 * s, 1 * s), kWhite);
    return c;
}

Canvas historyFolder(int size) {
    Canvas c = folder(size, kGrey);
    const double s = size / 29.0;
    // A clock face over the grey folder: white disc, dark rim, and two hands from the center.
    c.fill(circle(15 * s, 16 * s, 6.5 * s), kWhite);
    c.fill(ring(15 * s, 16 * s, 6.5 * s, 1.2 * s), kInk);
    c.fill(line(15 * s, 16 * s, 15 * s, 12 * s, 1.4 * s), kInk);
    c.fill(line(15 * s, 16 * s, 18 * s, 17.5 * s, 1.4 * s), kInk);
    return c;
}

Canvas knob(int size, Color face, Color edge) {
    Canvas c(size, size);
    const double m = size / 2.0;
    // A soft shadow half a pixel lower, then the face with a gradient from white, then a one-pixel
    // rim in the edge color.
    c.fill(circle(m, m + 0.5, m - 1), Color{0, 0, 0, 0.25});
    c.paint(circle(m, m, m - 1.5), vertical(kWhite, face, size));
    c.fill(ring(m, m, m - 1.5, 1), edge);
    return c;
}

Canvas track(int width, int height, Color color) {
    Canvas c(width, height);
    // A corner radius of half the height rounds both ends fully.
    c.paint(roundRect(0, 0, width, height, height / 2.0),
            vertical(mix(color, kWhite, 0.35), color, height));
    return c;
}

// The ringtone maker's marker: a pin standing on the wave; the held one lit.
Canvas marker(bool held) {
    // A 22 by 44 pin: a two-pixel stem under a triangle head at the top.
    Canvas c(22, 44);
    const Color head = held ? kAmber : kBlue;
    c.fill(rect(10, 14, 2, 30), held ? mix(kAmber, kInk, 0.3) : kInk);
    c.fill(triangle(2, 2, 20, 2, 11, 18), head);
    if (held) c.fill(ring(11, 8, 5, 1.5), kWhite);
    return c;
}

Canvas field(int width, int height, double radius) {
    Canvas c(width, height);
    c.fill(roundRect(0, 0, width, height, radius), kGrey);
    // The grey shape shows only as a one-pixel border around the white inset.
    c.fill(roundRect(1, 1, width - 2.0, height - 2.0, radius - 1), kWhite);
    return c;
}

Canvas tab(int width, int height, bool active, bool background) {
    Canvas c(width, height);
    // The background variant is only a full-size gradient.
    if (background) {
        c.paint(rect(0, 0, width, height), vertical(kGrey, mix(kGrey, kInk, 0.3), height));
        return c;
    }
    const Color face = active ? kLight : mix(kGrey, kLight, 0.4);
    // The rounded shape runs 6 pixels past the bottom, so only its top corners are rounded within
    // the canvas.
    c.paint(roundRect(2, 2, width - 4.0, height + 6.0, 6), vertical(kWhite, face, height));
    // For an inactive tab the bottom line is grey; for an active one kClear is composited, which
    // leaves the pixels as they are.
    c.fill(rect(0, height - 1.0, width, 1), active ? kClear : kGrey);
    return c;
}

Canvas closeTab() {
    Canvas c(19, 19);
    c.fill(circle(9.5, 9.5, 8.5), kGrey);
    c.fill(line(6, 6, 13, 13, 2), kWhite);
    c.fill(line(13, 6, 6, 13, 2), kWhite);
    return c;
}

Canvas addTab() {
    Canvas c(30, 30);
    c.fill(line(15, 7, 15, 23, 3), kInk);
    c.fill(line(7, 15, 23, 15, 3), kInk);
    return c;
}

Canvas trash() {
    Canvas c(30, 30);
    c.fill(roundRect(8, 9, 14, 17, 2), kRed);
    c.fill(rect(6, 6, 18, 2), kRed);
    c.fill(rect(12, 3, 6, 3), kRed);
    for (const double x : {12.0, 15.0, 18.0}) c.fill(rect(x - 0.5, 12, 1, 11), kWhite);
    return c;
}

// An output file name and the function that draws its image.
struct Drawn {
    const char* name;
    std::function<Canvas()> draw;
};

const std::vector<Drawn>& images() {
    // Built once, on the first call; each entry draws only when main calls it.
    static const std::vector<Drawn> all{
        {"zoomout_icon.png", [] { return zoomIcon(20, false, kWhite); }},
        {"zoomin_icon.png", [] { return zoomIcon(20, true, kWhite); }},
        {"movie_zoomout_icon.png", [] { return zoomIcon(24, false, kWhite); }},
        {"movie_zoomin_icon.png", [] { return zoomIcon(24, true, kWhite); }},
        {"Folder.png", [] { return folder(29, kPaleBlue); }},
        {"Folder@2x.png", [] { return folder(58, kPaleBlue); }},
        {"Bookmark.png", [] { return bookmark(29); }},
        {"Bookmark_file.png", [] { return bookmark(29); }},
        {"HistoryFolder.png", [] { return historyFolder(29); }},
        {"AudioSliderThumb.png", [] { return knob(23, kLight, kGrey); }},
        {"UISliderHandle.png", [] { return knob(23, kLight, kGrey); }},
        {"UISliderHandleDown.png", [] { return knob(23, kGrey, kInk); }},
        {"UIScrubberLargeKnob.png", [] { return knob(29, kLight, kGrey); }},
        {"AudioSliderMinimumTrack.png", [] { return track(11, 9, kBlue); }},
        {"AudioSliderMaximumTrack.png", [] { return track(11, 9, kGrey); }},
        {"track.png", [] { return track(11, 9, kGrey); }},
        {"Ringtone_Point.png", [] { return marker(false); }},
        {"Ringtone_PointSelected.png", [] { return marker(true); }},
        {"AddressBarBackground.png", [] { return field(40, 31, 6); }},
        {"UISearchBarBorder.png", [] { return field(31, 31, 15); }},
        {"AddressBarProgressGradient.png",
         [] {
             // An 8 by 31 vertical gradient from translucent pale blue to translucent blue.
             Canvas c(8, 31);
             c.paint(rect(0, 0, 8, 31),
                     vertical(Color{0.55, 0.75, 1.0, 0.55}, Color{0.16, 0.47, 0.91, 0.45}, 31));
             return c;
         }},
        {"ABProgressLeftCap.png",
         [] {
             // A 10-pixel-wide rounded shape on a 5-pixel canvas, so only its rounded left half is
             // kept.
             Canvas c(5, 31);
             c.fill(roundRect(0, 0, 10, 31, 5), Color{0.16, 0.47, 0.91, 0.45});
             return c;
         }},
        {"GradientFill-iPad.png",
         [] {
             // A one-pixel-wide strip, 60 high, shading from light to grey.
             Canvas c(1, 60);
             c.paint(rect(0, 0, 1, 60), vertical(kLight, kGrey, 60));
             return c;
         }},
        {"ActiveTab.png", [] { return tab(100, 29, true, false); }},
        {"ActiveTab-iPad.png", [] { return tab(200, 32, true, false); }},
        {"InactiveTab.png", [] { return tab(100, 29, false, false); }},
        {"InactiveTabBG.png", [] { return tab(100, 29, false, true); }},
        {"InactiveTabBG-iPad.png", [] { return tab(200, 32, false, true); }},
        {"AddTabButton.png", addTab},
        {"closeTab.png", closeTab},
        {"PhotosDeleteActivityIcon.png", trash},
    };
    return all;
}

}  // namespace

// Exits with 2 on wrong arguments and with 1 at the first image that cannot be written, leaving
// the rest undrawn; the folder is not created here and must already exist.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: draw_images FOLDER\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    for (const auto& image : images())
        if (!image.draw().write(folder / image.name)) {
            std::cerr << "draw_images: cannot write " << (folder / image.name) << "\n";
            return 1;
        }
    return 0;
}
