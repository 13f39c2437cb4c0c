#pragma once
// Stands in for the platform's search bar: a text field with optional scope buttons and a
// cancel button. Its typing, search and cancel buttons and scope buttons report to the
// delegate (and to the search display controller that owns the bar).

#include <string>
#include <string_view>
#include <vector>

#include "platform/uikit/View.h"

namespace platform::ui {

class SearchBar;
class SearchDisplayController;

class SearchBarDelegate {
  public:
    virtual ~SearchBarDelegate() = default;
    virtual bool searchBarShouldBeginEditing(SearchBar&) { return true; }
    virtual void searchBarTextDidBeginEditing(SearchBar&) {}
    virtual void searchBarTextDidEndEditing(SearchBar&) {}
    virtual void searchBarTextDidChange(SearchBar&, const std::string&) {}
    virtual void searchBarSearchButtonClicked(SearchBar&) {}
    virtual void searchBarCancelButtonClicked(SearchBar&) {}
    virtual void searchBarSelectedScopeButtonIndexDidChange(SearchBar&, long) {}
};

class SearchBar : public View {
  public:
    explicit SearchBar(const Rect& frame = Rect{{0, 0}, {320, 44}}) : View(frame) {}

    const std::string& text() const { return text_; }
    // From code: the delegate hears nothing.
    void setText(std::string text) { text_ = std::move(text); }
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string placeholder) { placeholder_ = std::move(placeholder); }
    const std::vector<std::string>& scopeButtonTitles() const { return scopeButtonTitles_; }
    void setScopeButtonTitles(std::vector<std::string> titles) {
        scopeButtonTitles_ = std::move(titles);
    }
    long selectedScopeButtonIndex() const { return selectedScopeButtonIndex_; }
    void setSelectedScopeButtonIndex(long index) { selectedScopeButtonIndex_ = index; }
    bool showsScopeBar() const { return showsScopeBar_; }
    void setShowsScopeBar(bool shows) { showsScopeBar_ = shows; }
    bool showsCancelButton() const { return showsCancelButton_; }
    void setShowsCancelButton(bool shows) { showsCancelButton_ = shows; }
    void setShowsCancelButtonAnimated(bool shows, bool) { showsCancelButton_ = shows; }
    SearchBarDelegate* delegate() const { return delegate_; }
    void setDelegate(SearchBarDelegate* delegate) { delegate_ = delegate; }

    bool canBecomeFirstResponder() const override { return true; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    // A finger: a tap in the field begins editing; typing works while editing.
    bool simulateTapInField() { return becomeFirstResponder(); }
    bool simulateTyping(std::string_view text);
    bool simulateBackspace();
    bool simulateSearchButtonTap();
    bool simulateCancelButtonTap();
    bool simulateScopeButtonTap(long index);

    // Kept by the search display controller of the bar.
    SearchDisplayController* searchDisplayController() const { return searchDisplayController_; }
    void setSearchDisplayController(SearchDisplayController* controller) {
        searchDisplayController_ = controller;
    }

  private:
    void textChanged();

    std::string text_;
    std::string placeholder_;
    std::vector<std::string> scopeButtonTitles_;
    long selectedScopeButtonIndex_ = 0;
    bool showsScopeBar_ = false;
    bool showsCancelButton_ = false;
    SearchBarDelegate* delegate_ = nullptr;
    SearchDisplayController* searchDisplayController_ = nullptr;
};

}  // namespace platform::ui
