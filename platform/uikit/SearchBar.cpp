/*
 * Routes editing through the first-responder machinery. Beginning editing asks the delegate, then
 * the window, and only on success tells the delegate and the search display controller. Simulated
 * typing, backspace, and button taps change the text or scope and report each change to both.
 */
#include "platform/uikit/SearchBar.h"

#include "platform/uikit/SearchDisplayController.h"
#include "platform/uikit/Utf8.h"

namespace platform::ui {

bool SearchBar::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    // The delegate is asked before the window, so its refusal leaves the window's current first
    // responder untouched.
    if (delegate_ && !delegate_->searchBarShouldBeginEditing(*this)) return false;
    if (!View::becomeFirstResponder()) return false;
    if (delegate_) delegate_->searchBarTextDidBeginEditing(*this);
    // Tapping the field is what activates the attached search display controller.
    if (searchDisplayController_) searchDisplayController_->searchBarDidBeginEditing();
    return true;
}

bool SearchBar::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    if (!View::resignFirstResponder()) return false;
    if (delegate_) delegate_->searchBarTextDidEndEditing(*this);
    return true;
}

void SearchBar::textChanged() {
    if (delegate_) delegate_->searchBarTextDidChange(*this, text_);
    if (searchDisplayController_) searchDisplayController_->searchBarTextDidChange();
}

bool SearchBar::simulateTyping(std::string_view text) {
    // Each piece the callback receives is appended and reported separately, so the listeners see
    // every intermediate text.
    return isFirstResponder() && utf8::typeCharacters(text, [this](std::string character) {
               text_ += character;
               textChanged();
               return true;
           });
}

bool SearchBar::simulateBackspace() {
    // An empty text has nothing to remove and reports no change.
    if (!isFirstResponder() || text_.empty()) return false;
    // Shrinks by the byte length utf8::lastCodePointLength returns for the end of the text.
    text_.resize(text_.size() - utf8::lastCodePointLength(text_));
    textChanged();
    return true;
}

bool SearchBar::simulateSearchButtonTap() {
    if (!isFirstResponder()) return false;
    if (delegate_) delegate_->searchBarSearchButtonClicked(*this);
    return true;
}

bool SearchBar::simulateCancelButtonTap() {
    // A hidden cancel button cannot be tapped.
    if (!showsCancelButton_) return false;
    if (delegate_) delegate_->searchBarCancelButtonClicked(*this);
    if (searchDisplayController_) searchDisplayController_->searchBarCancelButtonClicked();
    return true;
}

bool SearchBar::simulateScopeButtonTap(long index) {
    // Out-of-range indices and the already selected index are ignored, so listeners hear only real
    // changes.
    if (!showsScopeBar_ || index < 0 || std::size_t(index) >= scopeButtonTitles_.size() ||
        index == selectedScopeButtonIndex_)
        return false;
    selectedScopeButtonIndex_ = index;
    if (delegate_) delegate_->searchBarSelectedScopeButtonIndexDidChange(*this, index);
    if (searchDisplayController_) searchDisplayController_->searchBarScopeDidChange();
    return true;
}

}  // namespace platform::ui
