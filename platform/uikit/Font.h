#pragma once
// Stands in for the platform's font object: a name and a size in points. Nothing is rendered;
// text sizes come from TextMetrics.

#include <string>

namespace platform::ui {

struct Font {
    std::string fontName = "System";
    double pointSize = 17;

    static Font systemFontOfSize(double size) { return {"System", size}; }
    static Font boldSystemFontOfSize(double size) { return {"System-Bold", size}; }
    static Font italicSystemFontOfSize(double size) { return {"System-Italic", size}; }
    static Font fontWithNameSize(std::string name, double size) { return {std::move(name), size}; }
    static double systemFontSize() { return 14; }
    static double labelFontSize() { return 17; }

    Font fontWithSize(double size) const { return {fontName, size}; }
    bool operator==(const Font&) const = default;
};

}  // namespace platform::ui
