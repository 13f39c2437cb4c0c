/*
 * Tests the fixed text metric used for sizing text, and a label that sizes itself with it. Each
 * case computes either the unwrapped size or the size within a constraint and an optional line
 * limit, then compares within 1e-9. The numbers show each character as 0.6 × the font size wide
 * and each line as 1.2 × the font size tall: at size 10, "Downloads" is 9 × 6 = 54 wide and 12
 * tall.
 */
#include "platform/uikit/TextMetrics.h"

#include <gtest/gtest.h>

#include "platform/uikit/Label.h"

namespace platform::ui {
namespace {

TEST(TextMetrics, SizesFollowTheFixedMetric) {
    struct Case {
        const char* text;
        double fontSize;
        // Zero height in the constraint means unlimited height; a non-zero height cuts off lines
        // that would not fit.
        Size constraint;  // {0, 0}: unwrapped
        // Zero means no line limit.
        std::size_t lines;
        Size expected;
    };
    // With a 60-point width and height 30, only two 12-point lines fit; a third would need 36.
    const Case cases[] = {
        {"Downloads", 10, {}, 0, {54, 12}},
        {"", 10, {}, 0, {0, 12}},
        {"né", 10, {}, 0, {12, 12}},  // characters, not bytes
        {"two\nlines!", 10, {}, 0, {36, 24}},
        // 10 characters fit a line of 60 points: "hello", "wider", "world".
        {"hello wider world", 10, {60, 0}, 0, {30, 36}},
        {"hello wider world", 10, {60, 0}, 2, {30, 24}},
        {"hello wider world", 10, {60, 30}, 0, {30, 24}},
        {"abcdefghijklmno", 10, {60, 0}, 0, {60, 24}},  // a long word is cut
    };
    for (const auto& c : cases) {
        const Font font = Font::systemFontOfSize(c.fontSize);
        const Size size = c.constraint == Size{}
                              ? sizeOfText(c.text, font)
                              : sizeOfTextConstrainedToSize(c.text, font, c.constraint, c.lines);
        EXPECT_NEAR(size.width, c.expected.width, 1e-9) << c.text;
        EXPECT_NEAR(size.height, c.expected.height, 1e-9) << c.text;
    }
}

TEST(TextMetrics, ALabelFitsItsTextByItsLineLimit) {
    Label label;
    label.setFont(Font::boldSystemFontOfSize(20));
    label.setText("Processing the archive");
    // At bold size 20 each character is 12 wide and lines are 24 tall: 22 characters give 264 on
    // one line, because the label keeps a one-line limit until told otherwise and that line is not
    // cut to the 100-point width.
    EXPECT_EQ(label.sizeThatFits({100, 0}), (Size{22 * 12.0, 24}));
    label.setNumberOfLines(0);
    // With no line limit, sizing to fit still ignores the label's own width, so the text stays on
    // one 264-point line.
    label.sizeToFit();
    EXPECT_EQ(label.frame().size, (Size{22 * 12.0, 24})) << "its own width does not limit it";
    label.setFrame({{0, 0}, {120, 10}});
    // 120 points fit 10 characters per line, so the text splits into three lines of 24: 3 × 24 =
    // 72.
    EXPECT_EQ(label.sizeThatFits({120, 0}), (Size{120, 72})) << "Processing / the / archive";
}

}  // namespace
}  // namespace platform::ui
