/*
 * Creates non-opaque labels that ignore touches, in a 17-point system font, and measures their
 * text for fitting.
 */
#include "platform/uikit/Label.h"

#include "platform/uikit/TextMetrics.h"

namespace platform::ui {

Label::Label(const Rect& frame) : View(frame), TextContent(Font::systemFontOfSize(17)) {
    setUserInteractionEnabled(false);
    setOpaque(false);
}

Size Label::sizeThatFits(Size size) const {
    // A one-line label is measured with an effectively unbounded width (1e9), so the offered size
    // is ignored; otherwise a width of zero or less also counts as unbounded.
    if (numberOfLines_ == 1) return sizeOfTextConstrainedToSize(text(), font(), {1e9, 0}, 1);
    return sizeOfTextConstrainedToSize(text(), font(), {size.width > 0 ? size.width : 1e9, 0},
                                       numberOfLines_);
}

}  // namespace platform::ui
