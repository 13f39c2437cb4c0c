/*
 * Declares the single-line text field, its keyboard and appearance enums, and its delegate. Most
 * properties are stored for callers to read back and drive no behaviour here. The ones that do act
 * are clearsOnBeginEditing, clearButtonMode and the delegate, all used by the source file. Editing
 * state is not a field: editing() is the same as being first responder. The simulate methods are
 * the only way to change text besides setText, and they require editing to be under way.
 */
#pragma once
// Stands in for the platform's text field: one line of editable text. It edits while it is
// the first responder of its window (a tap makes it so). Typing goes through the delegate one
// character at a time at the end of the text, as a keyboard does; the clear button and the
// return key ask the delegate too.

#include <memory>
#include <string>
#include <string_view>

#include "platform/uikit/Control.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TextContent.h"
#include "platform/uikit/TextRange.h"

namespace platform::ui {

class Image;
class TextField;

// Stored only; nothing here draws the border.
enum class TextBorderStyle { None = 0, Line = 1, Bezel = 2, RoundedRect = 3 };
// Read by simulateClearButtonTap to decide whether the clear button currently exists.
enum class TextFieldViewMode { Never = 0, WhileEditing = 1, UnlessEditing = 2, Always = 3 };
enum class KeyboardType {
    Default = 0,
    ASCIICapable = 1,
    NumbersAndPunctuation = 2,
    URL = 3,
    NumberPad = 4,
    PhonePad = 5,
    NamePhonePad = 6,
    EmailAddress = 7,
    DecimalPad = 8,
    Twitter = 9,
    WebSearch = 10,
};
enum class ReturnKeyType {
    Default = 0,
    Go = 1,
    Google = 2,
    Join = 3,
    Next = 4,
    Route = 5,
    Search = 6,
    Send = 7,
    Yahoo = 8,
    Done = 9
};
enum class TextAutocapitalizationType { None = 0, Words = 1, Sentences = 2, AllCharacters = 3 };
enum class TextAutocorrectionType { Default = 0, No = 1, Yes = 2 };

// Every default answers yes or does nothing, so a delegate overrides only the checks it needs.
class TextFieldDelegate {
  public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) {}
    virtual bool textFieldShouldEndEditing(TextField&) { return true; }
    virtual void textFieldDidEndEditing(TextField&) {}
    // The range is in UTF-8 bytes, as TextRange describes. Returning false drops that one
    // character or deletion and leaves the text unchanged.
    virtual bool textFieldShouldChangeCharactersInRangeReplacementString(TextField&, TextRange,
                                                                         const std::string&) {
        return true;
    }
    virtual bool textFieldShouldClear(TextField&) { return true; }
    virtual bool textFieldShouldReturn(TextField&) { return true; }
};

// Inherits the responder and event machinery from Control and the text storage from TextContent.
class TextField : public Control, public TextContent {
  public:
    // An empty frame by default; the caller sizes the field.
    explicit TextField(const Rect& frame = {});

    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string placeholder) { placeholder_ = std::move(placeholder); }
    TextBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(TextBorderStyle style) { borderStyle_ = style; }
    // The image drawn behind the text, in the place of the border style's own look.
    const std::shared_ptr<Image>& background() const { return background_; }
    // Stored only; nothing here draws it.
    void setBackground(std::shared_ptr<Image> image) { background_ = std::move(image); }
    TextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
    void setClearButtonMode(TextFieldViewMode mode) { clearButtonMode_ = mode; }
    KeyboardType keyboardType() const { return keyboardType_; }
    void setKeyboardType(KeyboardType type) { keyboardType_ = type; }
    ReturnKeyType returnKeyType() const { return returnKeyType_; }
    void setReturnKeyType(ReturnKeyType type) { returnKeyType_ = type; }
    TextAutocapitalizationType autocapitalizationType() const { return autocapitalizationType_; }
    void setAutocapitalizationType(TextAutocapitalizationType t) { autocapitalizationType_ = t; }
    TextAutocorrectionType autocorrectionType() const { return autocorrectionType_; }
    void setAutocorrectionType(TextAutocorrectionType t) { autocorrectionType_ = t; }
    bool secureTextEntry() const { return secureTextEntry_; }
    void setSecureTextEntry(bool secure) { secureTextEntry_ = secure; }
    bool clearsOnBeginEditing() const { return clearsOnBeginEditing_; }
    // When true, the text is emptied each time editing begins successfully.
    void setClearsOnBeginEditing(bool clears) { clearsOnBeginEditing_ = clears; }
    TextFieldDelegate* delegate() const { return delegate_; }
    // Null disables every delegate check, so all edits, clears and returns go ahead.
    void setDelegate(TextFieldDelegate* delegate) { delegate_ = delegate; }

    // No separate flag is kept, so editing always matches the responder state.
    bool editing() const { return isFirstResponder(); }
    // A disabled field can neither start editing from a tap nor through a direct call.
    bool canBecomeFirstResponder() const override { return enabled(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void touchesEndedWithEvent(const Touches& touches,
                               const std::shared_ptr<Event>& event) override;

    // The keyboard, while the field edits; each answers whether anything was taken.
    bool simulateTyping(std::string_view text);
    // These return false when the field is not first responder or the delegate refuses.
    bool simulateBackspace();
    bool simulateClearButtonTap();
    bool simulateReturnKey();

  private:
    // Both typing and backspace pass through here, so a delegate veto and the changed event apply
    // to each equally.
    bool replace(TextRange range, const std::string& replacement);

    std::string placeholder_;
    TextBorderStyle borderStyle_ = TextBorderStyle::None;
    std::shared_ptr<Image> background_;
    // The clear button is hidden by default, so simulateClearButtonTap fails until the mode
    // changes.
    TextFieldViewMode clearButtonMode_ = TextFieldViewMode::Never;
    KeyboardType keyboardType_ = KeyboardType::Default;
    ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
    // Stored only; typed text is not altered here.
    TextAutocapitalizationType autocapitalizationType_ = TextAutocapitalizationType::Sentences;
    TextAutocorrectionType autocorrectionType_ = TextAutocorrectionType::Default;
    bool secureTextEntry_ = false;
    // Off by default, so beginning to edit keeps the existing text.
    bool clearsOnBeginEditing_ = false;
    TextFieldDelegate* delegate_ = nullptr;
};

}  // namespace platform::ui
