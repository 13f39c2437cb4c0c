#pragma once
// Stands in for the platform's text view: scrolling, possibly editable text of many lines. It
// edits while it is the first responder of its window; typing goes through the delegate one
// character at a time at the end of the text.

#include <string>
#include <string_view>

#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/TextContent.h"
#include "platform/uikit/TextRange.h"

namespace platform::ui {

class TextView;

class TextViewDelegate : public ScrollViewDelegate {
  public:
    virtual bool textViewShouldBeginEditing(TextView&) { return true; }
    virtual void textViewDidBeginEditing(TextView&) {}
    virtual bool textViewShouldEndEditing(TextView&) { return true; }
    virtual void textViewDidEndEditing(TextView&) {}
    virtual bool textViewShouldChangeTextInRangeReplacementText(TextView&, TextRange,
                                                                const std::string&) {
        return true;
    }
    virtual void textViewDidChange(TextView&) {}
};

class TextView : public ScrollView, public TextContent {
  public:
    explicit TextView(const Rect& frame = {});

    bool editable() const { return editable_; }
    void setEditable(bool editable) { editable_ = editable; }
    TextViewDelegate* delegate() const { return delegate_; }
    void setDelegate(TextViewDelegate* delegate) {
        delegate_ = delegate;
        ScrollView::setDelegate(delegate);
    }

    bool canBecomeFirstResponder() const override { return editable_; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void touchesEndedWithEvent(const Touches& touches,
                               const std::shared_ptr<Event>& event) override;

    bool simulateTyping(std::string_view text);
    bool simulateBackspace();

  private:
    bool replace(TextRange range, const std::string& replacement);

    bool editable_ = true;
    TextViewDelegate* delegate_ = nullptr;
};

}  // namespace platform::ui
