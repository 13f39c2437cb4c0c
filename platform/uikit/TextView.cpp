/*
 * Carries out a text view's editing life cycle on top of ScrollView, in the same order as the text
 * field: ask the delegate, change the responder state through the base class, then notify. Edits
 * all go through replace(), which asks the delegate first and tells it afterwards. There are no
 * control events, since a text view is not a control. Whether it can edit at all follows
 * editable_, through canBecomeFirstResponder.
 */
#include "platform/uikit/TextView.h"

#include "platform/uikit/Utf8.h"

namespace platform::ui {

TextView::TextView(const Rect& frame)
    : ScrollView(frame), TextContent(Font::systemFontOfSize(12)) {}

bool TextView::becomeFirstResponder() {
    // Already editing counts as success and repeats no notifications.
    if (isFirstResponder()) return true;
    // Fails for a view that is not editable, before the delegate is consulted.
    if (!canBecomeFirstResponder()) return false;
    if (delegate_ && !delegate_->textViewShouldBeginEditing(*this)) return false;
    if (!ScrollView::becomeFirstResponder()) return false;
    if (delegate_) delegate_->textViewDidBeginEditing(*this);
    return true;
}

bool TextView::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    if (delegate_ && !delegate_->textViewShouldEndEditing(*this)) return false;
    if (!ScrollView::resignFirstResponder()) return false;
    if (delegate_) delegate_->textViewDidEndEditing(*this);
    return true;
}

void TextView::touchesEndedWithEvent(const Touches&, const std::shared_ptr<Event>&) {
    // The base touch handling is not called; every tap only tries to start editing, and a
    // read-only view refuses.
    becomeFirstResponder();
}

bool TextView::replace(TextRange range, const std::string& replacement) {
    if (delegate_ &&
        !delegate_->textViewShouldChangeTextInRangeReplacementText(*this, range, replacement))
        return false;
    mutableText().replace(range.location, range.length, replacement);
    // The delegate hears of the change only after the text has been replaced, and only when it
    // allowed the change.
    if (delegate_) delegate_->textViewDidChange(*this);
    return true;
}

bool TextView::simulateTyping(std::string_view typed) {
    // Characters are appended at the end one by one, each with a zero-length range at the current
    // byte length.
    return isFirstResponder() && utf8::typeCharacters(typed, [this](std::string character) {
               return replace({text().size(), 0}, character);
           });
}

bool TextView::simulateBackspace() {
    if (!isFirstResponder() || text().empty()) return false;
    // Removes the last whole code point, so a multi-byte character goes in one step.
    const auto last = utf8::lastCodePointLength(text());
    return replace({text().size() - last, last}, "");
}

}  // namespace platform::ui
