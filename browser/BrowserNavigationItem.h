/*
 * Declares the address-and-search bar, the progress strip inside its address field, the two-mode
 * text field used for both of its fields, and the interface through which it reports to its
 * delegate. The bar owns both fields, its buttons, its labels and its images through shared
 * pointers. It holds the delegate as a plain pointer that it does not own, and it keeps a
 * non-owning pointer to whichever field is selected. Layout is kept as two sets of frames, one per
 * orientation, and each set gives the address field, the search field and the cancel button a rect
 * for each arrangement. Editing state lives in two active flags and in saved strings for the
 * address before the edit, the full address and a pending search text.
 */
#pragma once
// The browser's address and search bar: an address field with a load-progress strip, a reload
// or stop button and a lock for secure pages; a search field named after the search engine; a
// page-title label; on a phone a cancel button. Three arrangements (normal, address edited,
// search edited) for each device and orientation. It shows the front page's address in a short
// display form and reports every edit and button to its delegate, the browser screen.
// Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/Orientation.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/TextRange.h"
#include "platform/uikit/View.h"

namespace platform::ui {
class Button;
class ImageView;
class Label;
}  // namespace platform::ui

namespace corvanella {

// Forward declaration, needed because the delegate interface below takes the bar by reference
// before the bar's class is defined.
class BrowserNavigationItem;

// The progress strip inside the address field; -1 hides it.
class ABProgressBar : public platform::ui::View {
  public:
    // Builds a strip for the given frame; strips are handed out through shared_ptr.
    static std::shared_ptr<ABProgressBar> make(const platform::ui::Rect& frame);
    using View::View;
    double progress() const { return progress_; }
    // Stores the value that progress() reads back; the class comment gives -1 as the value that
    // hides the strip.
    void setProgress(double progress);
    const std::shared_ptr<platform::ui::ImageView>& progressImageView() const {
        return progressImageView_;
    }
    // Always at the field's left edge, whatever the field's resizing asks.
    void setFrame(const platform::ui::Rect& frame) override;
    // The strip never takes focus, so touching it cannot pull first-responder status away from the
    // field it sits in.
    bool canBecomeFirstResponder() const override { return false; }
    // A finger on the strip edits the field it lies in.
    void touchesBeganWithEvent(const platform::ui::Touches& touches,
                               const std::shared_ptr<platform::ui::Event>& event) override;

  private:
    // Shared setup of the image views, kept apart from the inherited constructors brought in by
    // using View::View.
    void initialize();
    std::shared_ptr<platform::ui::ImageView> leftCapImageView_;
    std::shared_ptr<platform::ui::ImageView> progressImageView_;
    // Starts at 0 until setProgress is called.
    double progress_ = 0;
};

// Both fields of the bar. Mode 1 is the search field, 2 the address field (with the strip).
class VLCRTextField : public platform::ui::TextField {
  public:
    using TextField::TextField;
    // Picks which of the bar's two fields this instance acts as; the class comment gives the
    // values 1 and 2.
    void setMode(int mode);
    int mode() const { return mode_; }
    double loadingProgress() const { return loadingProgress_; }
    // Kept apart from the strip's own progress(), so reading loadingProgress() returns the value
    // stored here.
    void setLoadingProgress(double progress);
    const std::shared_ptr<ABProgressBar>& progressBar() const { return progressBar_; }

    // The button at the right end and when it shows (the platform field's right view).
    const std::shared_ptr<platform::ui::View>& rightView() const { return rightView_; }
    // Shares ownership of the view, which stays alive as long as this field or another holder
    // keeps it.
    void setRightView(std::shared_ptr<platform::ui::View> view);
    platform::ui::TextFieldViewMode rightViewMode() const { return rightViewMode_; }
    // Both side-view modes start at Never, so neither side view shows until a mode is set.
    void setRightViewMode(platform::ui::TextFieldViewMode mode) { rightViewMode_ = mode; }
    platform::ui::TextFieldViewMode leftViewMode() const { return leftViewMode_; }
    void setLeftViewMode(platform::ui::TextFieldViewMode mode) { leftViewMode_ = mode; }

    // Text, editing and right-view rects are each worked out from the bounds they are given; they
    // are not declared override.
    platform::ui::Rect textRectForBounds(const platform::ui::Rect& bounds) const;
    platform::ui::Rect editingRectForBounds(const platform::ui::Rect& bounds) const;
    platform::ui::Rect rightViewRectForBounds(const platform::ui::Rect& bounds) const;

  private:
    std::shared_ptr<ABProgressBar> progressBar_;
    // Starts at 0, which is neither of the two modes named in the class comment, until setMode is
    // called.
    int mode_ = 0;
    double loadingProgress_ = 0;
    std::shared_ptr<platform::ui::View> rightView_;
    platform::ui::TextFieldViewMode rightViewMode_ = platform::ui::TextFieldViewMode::Never;
    platform::ui::TextFieldViewMode leftViewMode_ = platform::ui::TextFieldViewMode::Never;
};

// All but textFieldShouldBeginEditing are required.
class BrowserNavigationItemDelegate {
  public:
    // The virtual destructor lets an implementer be destroyed through a pointer to this interface.
    virtual ~BrowserNavigationItemDelegate() = default;
    virtual void stopLoadingForBrowserNavigationItem(BrowserNavigationItem& bar) = 0;
    // The empty default body is what makes this the one optional callback; every other member is
    // pure virtual.
    virtual void browserNavigationItemTextFieldShouldBeginEditing(BrowserNavigationItem&,
                                                                  VLCRTextField&) {}
    virtual void browserNavigationItemAddressBarStateChanged(BrowserNavigationItem& bar,
                                                             bool active) = 0;
    virtual void browserNavigationItemSearchBarStateChanged(BrowserNavigationItem& bar,
                                                            bool active) = 0;
    // Takes the edited field, the range and the replacement text, and answers with a bool.
    virtual bool browserNavigationItemTextFieldShouldChangeCharactersInRangeReplacementString(
        BrowserNavigationItem& bar, VLCRTextField& field, platform::ui::TextRange range,
        const std::string& replacement) = 0;
    // The two callbacks after this one carry the typed text as a string. Which callback receives a
    // given text is decided in the bar's code.
    virtual void browserNavigationItemGotoUrl(BrowserNavigationItem& bar,
                                              const std::string& text) = 0;
    virtual void browserNavigationItemSearchString(BrowserNavigationItem& bar,
                                                   const std::string& text) = 0;
    virtual void addressBarRefreshButtonTappedForBrowserNavigationItem(BrowserNavigationItem&) = 0;
    virtual void addressBarStopButtonTappedForBrowserNavigationItem(BrowserNavigationItem&) = 0;
    virtual void cancelButtonTappedForBrowserNavigationItem(BrowserNavigationItem&) = 0;
};

// Acts as its own fields' text-field delegate through the second base, and passes those events on
// to its own delegate.
class BrowserNavigationItem : public platform::ui::View, public platform::ui::TextFieldDelegate {
  public:
    // Static and constexpr, so the screen can read the bar's height without an instance.
    static constexpr double kHeight = 60;

    static std::shared_ptr<BrowserNavigationItem> make(const platform::ui::Rect& frame);
    using View::View;
    // Declared out of line, so whatever it does at teardown is in the source file.
    ~BrowserNavigationItem() override;

    void viewWillAppear();
    bool shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation orientation);
    void setMode(int mode);
    int mode() const { return mode_; }
    void setLoadingProgress(double progress);
    double getLoadingProgress() const;
    void setURL(const std::optional<std::string>& url);
    void setPageTitle(const std::optional<std::string>& title);
    void checkForHTTPSLink();
    // Static and takes an optional, so it can be called without a bar and with no address at all.
    static std::string removeExtraStringFromURLString(const std::optional<std::string>& url);
    void makeAddressBarActive(bool active);
    void makeSearchBarActive(bool active);

    void addressBarRefreshButtonTapped();
    void addressBarStopButtonTapped();
    void cancelButtonTapped();

    // These five overrides are how both fields report to the bar; each field needs the bar set as
    // its delegate for them to run.
    bool textFieldShouldBeginEditing(platform::ui::TextField& field) override;
    void textFieldDidEndEditing(platform::ui::TextField& field) override;
    bool textFieldShouldClear(platform::ui::TextField& field) override;
    bool textFieldShouldReturn(platform::ui::TextField& field) override;
    bool textFieldShouldChangeCharactersInRangeReplacementString(
        platform::ui::TextField& field, platform::ui::TextRange range,
        const std::string& replacement) override;

    const std::string& fullUrlString() const { return fullUrlString_; }
    const std::shared_ptr<platform::ui::Label>& titleLabel() const { return titleLabel_; }
    bool isAddressBarActiveFlag() const { return isAddressBarActiveFlag_; }
    bool isSearchBarActiveFlag() const { return isSearchBarActiveFlag_; }
    const std::shared_ptr<VLCRTextField>& addressTextField() const { return addressTextField_; }
    const std::shared_ptr<VLCRTextField>& searchTextField() const { return searchTextField_; }
    // Points into one of the two owned fields, or is null when there is none; it never owns what
    // it points to.
    VLCRTextField* selectedTextField() const { return selectedTextField_; }
    const std::shared_ptr<platform::ui::Button>& addressBarRefreshButton() const {
        return addressBarRefreshButton_;
    }
    const std::shared_ptr<platform::ui::Button>& addressBarStopButton() const {
        return addressBarStopButton_;
    }
    const std::shared_ptr<platform::ui::Button>& searchBarCancelButton() const {
        return searchBarCancelButton_;
    }
    const std::shared_ptr<platform::ui::ImageView>& httpsLockImageView() const {
        return httpsLockImageView_;
    }
    BrowserNavigationItemDelegate* delegate() const { return delegate_; }
    // The bar does not own the delegate, so the delegate must outlive the bar or be cleared with
    // nullptr; it starts as null.
    void setDelegate(BrowserNavigationItemDelegate* delegate) { delegate_ = delegate; }

  private:
    // A full layout for one orientation: normal, expanded and hidden rects for both fields, and
    // shown and hidden rects for the cancel button.
    struct Frames {
        platform::ui::Rect addressNormal, addressExpanded, addressHidden;
        platform::ui::Rect searchNormal, searchExpanded, searchHidden;
        platform::ui::Rect cancelNormal, cancelHidden;
    };

    void loadView();
    void initialize();
    bool isTablet() const;
    // Returns a const reference, so callers read the stored rects without copying them.
    const Frames& frames() const;
    void applyNormalFrames();

    std::shared_ptr<VLCRTextField> addressTextField_;
    std::shared_ptr<VLCRTextField> searchTextField_;
    VLCRTextField* selectedTextField_ = nullptr;
    std::shared_ptr<platform::ui::Button> addressBarRefreshButton_;
    std::shared_ptr<platform::ui::Button> addressBarStopButton_;
    std::shared_ptr<platform::ui::Button> searchBarCancelButton_;
    std::shared_ptr<platform::ui::Label> titleLabel_;
    std::shared_ptr<platform::ui::ImageView> backgroundImageView_;
    std::shared_ptr<platform::ui::ImageView> httpsLockImageView_;
    // The three strings are held by value, apart from any text the fields themselves keep.
    std::string beforeEditUrlString_;
    std::string fullUrlString_;
    std::string tempSearchString_;
    bool isAddressBarActiveFlag_ = false;
    bool isSearchBarActiveFlag_ = false;
    // portrait_ and landscape_ hold one Frames each, so a change of orientation picks a different
    // stored set instead of computing one.
    Frames portrait_;
    Frames landscape_;
    // Starts in portrait until an orientation change is recorded.
    platform::ui::InterfaceOrientation currentOrientation_ =
        platform::ui::InterfaceOrientation::Portrait;
    // Starts at 0, like the field's own mode, until setMode runs.
    int mode_ = 0;
    BrowserNavigationItemDelegate* delegate_ = nullptr;
};

}  // namespace corvanella
