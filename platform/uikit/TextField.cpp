/*
 * Carries out a text field's editing life cycle on top of Control. Becoming or resigning first
 * responder asks the delegate, changes the responder state through the base class, then notifies
 * the delegate and sends the matching control event, in that order. All simulated keyboard input
 * funnels into replace(), which is the single point where the delegate may veto a change and where
 * the changed event is sent. The clear button bypasses replace() and instead asks the delegate's
 * separate should-clear question.
 */
#include "platform/uikit/TextField.h"

#include "platform/uikit/Utf8.h"

namespace platform::ui {

TextField::TextField(const Rect& frame) : Control(frame), TextContent(Font::systemFontOfSize(17)) {}

bool TextField::becomeFirstResponder() {
    // Already editing counts as success and sends no second set of begin notifications.
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    if (delegate_ && !delegate_->textFieldShouldBeginEditing(*this)) return false;
    if (!Control::becomeFirstResponder()) return false;
    // The text is cleared only after the base class accepts the responder change, so a refused
    // attempt keeps the text.
    if (clearsOnBeginEditing_) mutableText().clear();
    if (delegate_) delegate_->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(kControlEventEditingDidBegin);
    return true;
}

bool TextField::resignFirstResponder() {
    // Resigning when not editing succeeds silently, with no end events.
    if (!isFirstResponder()) return true;
    if (delegate_ && !delegate_->textFieldShouldEndEditing(*this)) return false;
    if (!Control::resignFirstResponder()) return false;
    if (delegate_) delegate_->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(kControlEventEditingDidEnd);
    return true;
}

void TextField::touchesEndedWithEvent(const Touches& touches, const std::shared_ptr<Event>& event) {
    Control::touchesEndedWithEvent(touches, event);
    // The base class handles the touch first; a disabled field ignores the tap for editing.
    if (enabled()) becomeFirstResponder();
}

bool TextField::replace(TextRange range, const std::string& replacement) {
    if (delegate_ && !delegate_->textFieldShouldChangeCharactersInRangeReplacementString(
                         *this, range, replacement))
        return false;
    // The range is in bytes, so a caller must keep it on UTF-8 character boundaries.
    mutableText().replace(range.location, range.length, replacement);
    sendActionsForControlEvents(kControlEventEditingChanged);
    return true;
}

bool TextField::simulateTyping(std::string_view typed) {
    // Fails at once when the field is not editing. Each character is appended at the end of the
    // text, so the delegate sees a zero-length range at the current byte length.
    return isFirstResponder() && utf8::typeCharacters(typed, [this](std::string character) {
               return replace({text().size(), 0}, character);
           });
}

bool TextField::simulateBackspace() {
    if (!isFirstResponder() || text().empty()) return false;
    // Removes a whole code point. For example, if the text ends in a two-byte character, the range
    // is {size − 2, 2}.
    const auto last = utf8::lastCodePointLength(text());
    return replace({text().size() - last, last}, "");
}

bool TextField::simulateClearButtonTap() {
    // The clear button counts as tappable only when clearButtonMode_ shows it in the current
    // editing state. With the default Never, the tap always returns false.
    const bool shown = clearButtonMode_ == TextFieldViewMode::Always ||
                       (clearButtonMode_ == TextFieldViewMode::WhileEditing && editing()) ||
                       (clearButtonMode_ == TextFieldViewMode::UnlessEditing && !editing());
    if (!shown || text().empty()) return false;
    if (delegate_ && !delegate_->textFieldShouldClear(*this)) return false;
    mutableText().clear();
    sendActionsForControlEvents(kControlEventEditingChanged);
    return true;
}

bool TextField::simulateReturnKey() {
    if (!isFirstResponder()) return false;
    // The end-on-exit event is sent but the field stays first responder; only resignFirstResponder
    // ends editing.
    if (delegate_ && !delegate_->textFieldShouldReturn(*this)) return false;
    sendActionsForControlEvents(kControlEventEditingDidEndOnExit);
    return true;
}

}  // namespace platform::ui
