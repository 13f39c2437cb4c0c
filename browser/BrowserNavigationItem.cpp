/*
 * Builds the browser's top bar: a title label with an HTTPS lock, an address field that carries a
 * loading progress bar and a reload or stop button as its right view, and a search field, plus a
 * cancel button on phones. BrowserNavigationItem::make creates the views in loadView, whose last
 * step, initialize, computes eight frames for each orientation. The address bar and search bar
 * active states then animate the fields between those frames. The text field callbacks drive those
 * states and forward events to the delegate. fullUrlString_ keeps the page's full address while
 * the field shows a shortened form, and beforeEditUrlString_ restores the field when an edit ends
 * without Go.
 */
#include "browser/BrowserNavigationItem.h"

#include "browser/AddressDisplay.h"
#include "core/names/SettingsKeys.h"
#include "core/util/UtilitiesManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/StretchableImage.h"
#include "platform/uikit/TextMetrics.h"

namespace corvanella {

namespace ui = platform::ui;
using ui::Rect;

namespace {

bool isTabletDevice() {
    return UtilitiesManager::sharedInstance().is_iPad();
}

// Only the text side is lowercased, so the prefix must already be written in lowercase for a
// match.
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           platform::fnd::lowercaseString(text.substr(0, prefix.size())) == prefix;
}

// Colour of the address text while it is not being edited; mode 2 of the field sets it too.
const ui::Color kDarkGrey = ui::Color::darkGrayColor();

}  // namespace

// --- ABProgressBar ---

std::shared_ptr<ABProgressBar> ABProgressBar::make(const Rect& frame) {
    // make is the way to build a bar: initialize adds the image views, which setFrame and
    // setProgress rely on.
    auto bar = std::make_shared<ABProgressBar>(frame);
    bar->initialize();
    return bar;
}

void ABProgressBar::initialize() {
    const double width = bounds().width();
    const double height = bounds().height();
    // On the tablet the gradient overhangs the bar by a point above and below, and the bar's own
    // rounded, clipped border trims it. On the phone it is inset 3 from the left, beside the left
    // cap image.
    progressImageView_ = std::make_shared<ui::ImageView>(
        isTabletDevice() ? Rect{{0, -1}, {width, height + 2}} : Rect{{3, 0}, {width - 4, height}});
    progressImageView_->setImage(ui::Image::imageNamed("AddressBarProgressGradient.png"));
    progressImageView_->setBackgroundColor(ui::Color::colorWithWhiteAlpha(0, 0));
    addSubview(progressImageView_);
    if (isTabletDevice()) {
        layer().setBorderWidth(1);
        layer().setCornerRadius(6);
        setClipsToBounds(true);
    } else {
        leftCapImageView_ = std::make_shared<ui::ImageView>(Rect{{0, -1}, {5, height + 1}});
        leftCapImageView_->setImage(ui::Image::imageNamed("ABProgressLeftCap.png"));
        leftCapImageView_->setBackgroundColor(ui::Color::colorWithWhiteAlpha(0, 0));
        addSubview(leftCapImageView_);
        progressImageView_->layer().setBorderWidth(1);
        progressImageView_->setClipsToBounds(true);
    }
    setBackgroundColor(ui::Color::colorWithWhiteAlpha(0, 0));
    progress_ = 0;
    // progress_ is set to 0 first, then -1 hides the bar; a new bar starts hidden.
    setProgress(-1.0);
}

// The x origin is always forced to 0, keeping the given y and size. The guard skips re-applying
// progress when initialize has not yet made the image view, so the gradient is sized to the new
// bounds only once it exists.
void ABProgressBar::setFrame(const Rect& frame) {
    View::setFrame({{0, frame.origin.y}, frame.size});
    if (progressImageView_) setProgress(progress_);
}

void ABProgressBar::touchesBeganWithEvent(const ui::Touches&, const std::shared_ptr<ui::Event>&) {
    // A touch on the bar makes its next responder first responder, so the bar does not block
    // starting an edit.
    if (auto* field = nextResponder()) field->becomeFirstResponder();
}

// -1 is the hide value. 0 and anything above 1 show a stub a tenth of the width and store 0. Other
// values scale the gradient's width: on a 200-wide bar, 0.5 gives 100.
void ABProgressBar::setProgress(double progress) {
    if (progress == -1.0) {
        setHidden(true);
        progress_ = -1.0;
        return;
    }
    setHidden(false);
    const double width = bounds().width();
    auto frame = progressImageView_->frame();
    if (progress == 0 || progress > 1) {
        progress_ = 0;
        frame.size.width = width / 10;
    } else {
        progress_ = progress;
        frame.size.width = progress * width;
    }
    progressImageView_->setFrame(frame);
    // On the phone the gradient gets rounded corners only from 0.98 upwards, when it reaches the
    // bar's rounded end.
    if (!isTabletDevice()) progressImageView_->layer().setCornerRadius(progress >= 0.98 ? 6 : 0);
}

// --- VLCRTextField ---

void VLCRTextField::setMode(int mode) {
    // Mode 2 is the address field with a progress bar, and mode 1 styles the search field. Other
    // values are only stored, which changes the text rects below.
    mode_ = mode;
    const double width = bounds().width();
    const double height = bounds().height();
    if (mode == 2) {
        if (isTabletDevice()) {
            progressBar_ = ABProgressBar::make({{0, 1}, {width, height - 2}});
        } else {
            progressBar_ = ABProgressBar::make({{0, 1}, {width - 3, height}});
            setBackground(ui::Image::imageNamed("AddressBarBackground.png"));
        }
        // A flexible width and left margin keep the bar spanning the field when the field is
        // resized between frames.
        progressBar_->setAutoresizingMask(ui::kViewAutoresizingFlexibleLeftMargin |
                                          ui::kViewAutoresizingFlexibleWidth);
        addSubview(progressBar_);
        setTextColor(kDarkGrey);
    } else if (mode == 1) {
        if (isTabletDevice()) {
            setBorderStyle(ui::TextBorderStyle::None);
            setBackground(
                ui::StretchableImage::imageNamedStretchedFromTheMiddle("UISearchBarBorder.png"));
        } else {
            setBackgroundColor(ui::Color::whiteColor());
            layer().setBorderColor(ui::Color::grayColor());
            layer().setBorderWidth(1);
            layer().setCornerRadius(15);
            setClipsToBounds(true);
        }
    }
}

void VLCRTextField::setLoadingProgress(double progress) {
    // The raw value is kept here, so getLoadingProgress returns what was passed in, not the bar's
    // clamped progress_ (for example 1.5 here, but 0 in the bar).
    loadingProgress_ = progress;
    if (progressBar_) progressBar_->setProgress(progress);
}

void VLCRTextField::setRightView(std::shared_ptr<ui::View> view) {
    // Setting the same view again is a no-op. Passing nullptr removes the current one and leaves
    // no right view.
    if (rightView_ == view) return;
    if (rightView_) rightView_->removeFromSuperview();
    rightView_ = std::move(view);
    if (rightView_) addSubview(rightView_);
}

Rect VLCRTextField::textRectForBounds(const Rect& b) const {
    // Mode 1 insets the text 10 on the left. Other modes start at 7 and end 23 short of the right
    // edge, leaving room for the right view.
    if (mode_ == 1) return {{10, b.origin.y + 1}, {b.width() - 20, b.height()}};
    return {{7, b.origin.y}, {b.width() - 30, b.height()}};
}

Rect VLCRTextField::editingRectForBounds(const Rect& b) const {
    // While editing, 40 is taken off the width, leaving space for the clear button that the active
    // states turn on.
    if (mode_ == 1) return {{10, b.origin.y + 1}, {b.width() - 40, b.height()}};
    return {{7, b.origin.y + (isTabletDevice() ? 0 : 1)}, {b.width() - 40, b.height()}};
}

Rect VLCRTextField::rightViewRectForBounds(const Rect& b) const {
    const Rect right = rightView_ ? rightView_->frame() : Rect{};
    // On the tablet the right view keeps its own size and is placed flush right and vertically
    // centred.
    if (isTabletDevice())
        return {{b.width() - right.width(), (b.height() - right.height()) / 2}, right.size};
    // On the phone it is fixed at 30x30, pushed 3 past the right edge and 1 below centre. For a
    // 196x31 field and a 30x30 button: x = 196 - 30 + 3 = 169, y = 15.5 - 15 + 1 = 1.5.
    return {{b.width() - right.width() + 3, b.height() * 0.5 - right.height() * 0.5 + 1}, {30, 30}};
}

// --- BrowserNavigationItem ---

std::shared_ptr<BrowserNavigationItem> BrowserNavigationItem::make(const Rect& frame) {
    auto bar = std::make_shared<BrowserNavigationItem>(frame);
    bar->loadView();
    return bar;
}

BrowserNavigationItem::~BrowserNavigationItem() {
    // Clearing the delegates stops the fields from calling back into a destroyed bar. Cancelling
    // perform requests drops the deferred resign that cancelButtonTapped schedules with this as
    // target.
    if (addressTextField_) addressTextField_->setDelegate(nullptr);
    if (searchTextField_) searchTextField_->setDelegate(nullptr);
    platform::fnd::RunLoop::main().cancelPreviousPerformRequests(this);
}

bool BrowserNavigationItem::isTablet() const {
    return isTabletDevice();
}

void BrowserNavigationItem::loadView() {
    // The interface file's views.
    backgroundImageView_ = std::make_shared<ui::ImageView>(Rect{{0, 0}, bounds().size});
    backgroundImageView_->setAutoresizingMask(ui::kViewAutoresizingFlexibleWidth);
    addSubview(backgroundImageView_);
    titleLabel_ = std::make_shared<ui::Label>(Rect{{14, 2}, {bounds().width() - 28, 18}});
    titleLabel_->setTextAlignment(ui::TextAlignment::Center);
    titleLabel_->setFont(ui::Font::systemFontOfSize(13));
    addSubview(titleLabel_);
    httpsLockImageView_ = std::make_shared<ui::ImageView>(Rect{{0, 4}, {10, 13}});
    httpsLockImageView_->setImage(ui::Image::imageNamed("lock.png"));
    httpsLockImageView_->setHidden(true);
    addSubview(httpsLockImageView_);
    addressTextField_ = std::make_shared<VLCRTextField>(Rect{{5, 21}, {196, 31}});
    addressTextField_->setPlaceholder("Go to this address");
    addressTextField_->setKeyboardType(ui::KeyboardType::URL);
    addressTextField_->setReturnKeyType(ui::ReturnKeyType::Go);
    addressTextField_->setAccessibilityLabel("Address");
    addressTextField_->setDelegate(this);
    addSubview(addressTextField_);
    searchTextField_ = std::make_shared<VLCRTextField>(Rect{{209, 21}, {99, 31}});
    searchTextField_->setReturnKeyType(ui::ReturnKeyType::Search);
    searchTextField_->setAccessibilityLabel("Search");
    searchTextField_->setDelegate(this);
    addSubview(searchTextField_);
    addressBarRefreshButton_ =
        std::make_shared<ui::Button>(ui::ButtonType::Custom, Rect{{0, 0}, {30, 30}});
    addressBarRefreshButton_->setAccessibilityLabel("Reload");
    addressBarRefreshButton_->addTargetActionForControlEvents(
        this, [this](ui::Control&) { addressBarRefreshButtonTapped(); },
        ui::kControlEventTouchUpInside);
    addressBarStopButton_ =
        std::make_shared<ui::Button>(ui::ButtonType::Custom, Rect{{0, 0}, {30, 30}});
    addressBarStopButton_->setAccessibilityLabel("Stop");
    addressBarStopButton_->addTargetActionForControlEvents(
        this, [this](ui::Control&) { addressBarStopButtonTapped(); },
        ui::kControlEventTouchUpInside);
    searchBarCancelButton_ =
        std::make_shared<ui::Button>(ui::ButtonType::Custom, Rect{{0, 22}, {60, 30}});
    searchBarCancelButton_->setTitleForState("Cancel", ui::kControlStateNormal);
    searchBarCancelButton_->addTargetActionForControlEvents(
        this, [this](ui::Control&) { cancelButtonTapped(); }, ui::kControlEventTouchUpInside);
    addSubview(searchBarCancelButton_);

    // The tablet has no cancel button; its fields end editing through their own callbacks instead.
    if (isTablet()) {
        backgroundImageView_->setImage(ui::Image::imageNamed("GradientFill-iPad.png"));
        searchBarCancelButton_->removeFromSuperview();
    }
    // The modes are set after both fields exist and before initialize, which reads the refresh and
    // cancel buttons' frames.
    searchTextField_->setMode(1);
    addressTextField_->setMode(2);
    addressTextField_->setRightView(addressBarRefreshButton_);
    addressTextField_->setRightViewMode(ui::TextFieldViewMode::Always);
    initialize();
}

void BrowserNavigationItem::initialize() {
    if (isTablet()) {
        // Tablet frames are fixed numbers at y 24 for both orientations; the two zero frames fill
        // the cancel slots, which the tablet never uses.
        const auto frame = [](double x, double w) { return Rect{{x, 24}, {w, 31}}; };
        portrait_ = {frame(210, 320),
                     frame(210, 320),
                     frame(210, 170),
                     frame(540, 190),
                     frame(390, 343),
                     frame(540, 190),
                     {},
                     {}};
        landscape_ = {frame(210, 510),
                      frame(210, 510),
                      frame(210, 260),
                      frame(730, 260),
                      frame(480, 510),
                      frame(730, 260),
                      {},
                      {}};
    } else {
        // Phone frames scale from the screen's size, with width and height swapped when the status
        // bar is landscape. Portrait frames scale by s = W/320 and landscape frames by t = H/480.
        auto size = ui::Screen::mainScreen().bounds().size;
        if (ui::isLandscape(ui::Application::sharedApplication().statusBarOrientation()))
            std::swap(size.width, size.height);
        const double W = size.width;
        const double H = size.height;
        const double s = W / 320;
        const double t = H / 480;
        const auto field = [](double x, double w) { return Rect{{x, 21}, {w, 31}}; };
        const auto cancel = [](double x) { return Rect{{x, 22}, {60, 30}}; };
        // An x of -W (or -480) puts a field off the left edge, and W + 10 or a cancel at W puts it
        // off the right. On a 320-wide screen, s is 1: one address frame is 196 wide at x 5 and
        // one search frame is 99 wide at 209, the same rects loadView uses.
        portrait_ = {field(5, W - 124 * s),  field(5, W - 84 * s),
                     field(-W, W - 124 * s), field(W - 111 * s, W - 221 * s),
                     field(5, W - 84 * s),   field(W + 10, W - 221 * s),
                     cancel(W - 69 * s),     cancel(W)};
        landscape_ = {field(5, H - 179 * t),    field(5, H - 84 * t),
                      field(-480, H - 179 * t), field(H - 162 * t, H - 329 * t),
                      field(5, H - 84 * t),     field(H + 10, H - 329 * t),
                      cancel(H - 69 * t),       cancel(H)};
        auto refresh = addressBarRefreshButton_->frame();
        // On a 320-wide screen the refresh button sits at x 187.
        addressBarRefreshButton_->setFrame({{W - 133 * s, 0}, refresh.size});
        searchBarCancelButton_->setHidden(true);
    }
    addressTextField_->setRightViewMode(ui::TextFieldViewMode::Always);
    fullUrlString_.clear();
    applyNormalFrames();
}

const BrowserNavigationItem::Frames& BrowserNavigationItem::frames() const {
    // currentOrientation_ is set only by shouldAutorotateToInterfaceOrientation, so until then its
    // initial value picks the set.
    return ui::isLandscape(currentOrientation_) ? landscape_ : portrait_;
}

void BrowserNavigationItem::applyNormalFrames() {
    addressTextField_->setFrame(frames().addressNormal);
    searchTextField_->setFrame(frames().searchNormal);
    if (!isTablet()) searchBarCancelButton_->setFrame(frames().cancelHidden);
}

void BrowserNavigationItem::viewWillAppear() {
    // Stored engine indices 0 to 3 name the placeholder; any other value leaves the placeholder
    // empty.
    static const char* const kEngines[] = {"Google", "Yahoo", "Bing", "Wikipedia"};
    const auto engine =
        platform::fnd::UserDefaults::standardUserDefaults().integerForKey(kSearchEngineKey);
    searchTextField_->setPlaceholder(engine >= 0 && engine <= 3 ? kEngines[engine] : "");
}

bool BrowserNavigationItem::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) {
    // The bar takes the width of its superview's superview, or the main screen's width when it has
    // none. It then re-applies the frames of whichever state is active and re-places the lock. It
    // returns false in every case; its effect is the relayout.
    currentOrientation_ = o;
    double width = 0;
    if (const auto parent = superview()) {
        if (const auto grand = parent->superview()) width = grand->bounds().width();
    }
    if (width == 0) width = ui::Screen::mainScreen().bounds().width();
    auto frame = this->frame();
    if (frame.width() != width) setFrame({frame.origin, {width, frame.height()}});
    const auto& f = frames();
    if (isAddressBarActiveFlag_) {
        addressTextField_->setFrame(f.addressExpanded);
        searchTextField_->setFrame(f.searchHidden);
        if (!isTablet()) searchBarCancelButton_->setFrame(f.cancelNormal);
    } else if (isSearchBarActiveFlag_) {
        addressTextField_->setFrame(f.addressHidden);
        searchTextField_->setFrame(f.searchExpanded);
        if (!isTablet()) searchBarCancelButton_->setFrame(f.cancelNormal);
    } else {
        applyNormalFrames();
    }
    checkForHTTPSLink();
    return false;
}

void BrowserNavigationItem::setMode(int mode) {
    mode_ = mode;
    // Modes 2 and 3 show the stop button, and every other mode shows refresh; mode 2 also hides
    // the lock.
    if (mode == 2) httpsLockImageView_->setHidden(true);
    addressTextField_->setRightView(mode == 2 || mode == 3 ? addressBarStopButton_
                                                           : addressBarRefreshButton_);
    addressTextField_->setRightViewMode(ui::TextFieldViewMode::Always);
}

void BrowserNavigationItem::setLoadingProgress(double progress) {
    addressTextField_->setLoadingProgress(progress);
}

double BrowserNavigationItem::getLoadingProgress() const {
    return addressTextField_->loadingProgress();
}

void BrowserNavigationItem::makeAddressBarActive(bool active) {
    const auto& f = frames();
    if (active) {
        isAddressBarActiveFlag_ = true;
        // The progress bar is hidden while editing.
        setLoadingProgress(-1.0);
        if (isTablet()) {
            // Only the tablet clears the other bar's flag here. On the phone, cancel is shown
            // transparent and then fades in as the search field fades out.
            isSearchBarActiveFlag_ = false;
        } else {
            searchBarCancelButton_->setHidden(false);
            searchBarCancelButton_->setAlpha(0);
            searchTextField_->setAlpha(1);
        }
        // The delegate hears of the change before the right view is removed and the frames
        // animate.
        if (delegate_) delegate_->browserNavigationItemAddressBarStateChanged(*this, true);
        addressTextField_->setRightView(nullptr);
        addressTextField_->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
        // The animation captures f by reference, which is safe because it refers to a member frame
        // set, not a temporary.
        View::animateWithDuration(0.25, [&] {
            addressTextField_->setFrame(f.addressExpanded);
            searchTextField_->setFrame(f.searchHidden);
            if (!isTablet()) {
                searchBarCancelButton_->setFrame(f.cancelNormal);
                searchBarCancelButton_->setAlpha(1);
                searchTextField_->setAlpha(0);
            }
        });
        return;
    }
    isAddressBarActiveFlag_ = false;
    setLoadingProgress(-1.0);
    if (delegate_) delegate_->browserNavigationItemAddressBarStateChanged(*this, false);
    addressTextField_->resignFirstResponder();
    // Leaving the state restores the right view that matches mode_, as setMode would.
    addressTextField_->setRightView(mode_ == 2 || mode_ == 3 ? addressBarStopButton_
                                                             : addressBarRefreshButton_);
    addressTextField_->setRightViewMode(ui::TextFieldViewMode::Always);
    addressTextField_->setLeftViewMode(ui::TextFieldViewMode::Always);
    if (!isTablet()) {
        searchBarCancelButton_->setHidden(true);
        searchBarCancelButton_->setAlpha(1);
        searchTextField_->setAlpha(0);
    }
    View::animateWithDuration(0.25, [&] {
        addressTextField_->setFrame(f.addressNormal);
        searchTextField_->setFrame(f.searchNormal);
        if (!isTablet()) {
            searchBarCancelButton_->setFrame(f.cancelHidden);
            searchBarCancelButton_->setAlpha(0);
            searchTextField_->setAlpha(1);
        }
    });
}

void BrowserNavigationItem::makeSearchBarActive(bool active) {
    const auto& f = frames();
    if (active) {
        isSearchBarActiveFlag_ = true;
        setLoadingProgress(-1.0);
        // The saved search text comes back when the search bar opens, and it is saved again and
        // cleared when the bar closes. The field therefore shows the engine placeholder while
        // inactive.
        searchTextField_->setText(tempSearchString_);
        if (isTablet()) {
            isAddressBarActiveFlag_ = false;
        } else {
            searchBarCancelButton_->setHidden(false);
            searchBarCancelButton_->setAlpha(0);
        }
        if (delegate_) delegate_->browserNavigationItemSearchBarStateChanged(*this, true);
        addressTextField_->setRightView(nullptr);
        addressTextField_->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
        searchTextField_->setHidden(false);
        View::animateWithDuration(0.25, [&] {
            addressTextField_->setFrame(f.addressHidden);
            searchTextField_->setFrame(f.searchExpanded);
            if (!isTablet()) {
                searchBarCancelButton_->setFrame(f.cancelNormal);
                searchBarCancelButton_->setAlpha(1);
            }
        });
        return;
    }
    isSearchBarActiveFlag_ = false;
    if (!isTablet()) searchBarCancelButton_->setAlpha(1);
    if (delegate_) delegate_->browserNavigationItemSearchBarStateChanged(*this, false);
    addressTextField_->setRightView(mode_ == 2 || mode_ == 3 ? addressBarStopButton_
                                                             : addressBarRefreshButton_);
    addressTextField_->setRightViewMode(ui::TextFieldViewMode::Always);
    searchTextField_->resignFirstResponder();
    searchTextField_->setHidden(false);
    View::animateWithDuration(0.25, [&] {
        addressTextField_->setFrame(f.addressNormal);
        searchTextField_->setFrame(f.searchNormal);
        if (!isTablet()) {
            searchBarCancelButton_->setFrame(f.cancelHidden);
            searchBarCancelButton_->setAlpha(0);
        }
    });
    // Saving happens after the animation is started; the text is saved either way.
    tempSearchString_ = searchTextField_->text();
    searchTextField_->setText("");
}

bool BrowserNavigationItem::textFieldShouldBeginEditing(ui::TextField& field) {
    // The cast relies on the delegate being set only on the two VLCRTextField fields made in
    // loadView.
    auto* f = static_cast<VLCRTextField*>(&field);
    selectedTextField_ = f;
    if (delegate_) delegate_->stopLoadingForBrowserNavigationItem(*this);
    if (f == addressTextField_.get()) {
        addressTextField_->setTextColor(ui::Color::blackColor());
        // While editing, the field shows the full display form of the address rather than the
        // shortened one, and that text is kept for restoring.
        if (!fullUrlString_.empty()) addressTextField_->setText(addressDisplayForm(fullUrlString_));
        beforeEditUrlString_ = addressTextField_->text();
        // When the search bar is active, its text is moved into tempSearchString_ before the
        // address bar takes over.
        if (isSearchBarActiveFlag_) {
            tempSearchString_ = searchTextField_->text();
            searchTextField_->setText("");
        }
        makeAddressBarActive(true);
    } else {
        makeSearchBarActive(true);
    }
    // The delegate is told last, after the active state and its frames are set.
    if (delegate_) delegate_->browserNavigationItemTextFieldShouldBeginEditing(*this, *f);
    return true;
}

void BrowserNavigationItem::textFieldDidEndEditing(ui::TextField& field) {
    if (&field == addressTextField_.get()) {
        // An edit that ends without Go shows the page's own address again: what was typed
        // there is not the page's address (Go has made it the address before this).
        addressTextField_->setText(beforeEditUrlString_);
        // With no stored address, the restored text becomes the address. Then the shortened
        // display form is shown in grey.
        if (fullUrlString_.empty()) fullUrlString_ = addressTextField_->text();
        addressTextField_->setText(
            removeExtraStringFromURLString(addressDisplayForm(fullUrlString_)));
        addressTextField_->setTextColor(kDarkGrey);
        // On the tablet both flags can be set, and a field closes its state only when it is the
        // sole active one.
        if (!isTablet() || (isAddressBarActiveFlag_ && !isSearchBarActiveFlag_))
            makeAddressBarActive(false);
    } else if (&field == searchTextField_.get()) {
        if (!isTablet() || (isSearchBarActiveFlag_ && !isAddressBarActiveFlag_))
            makeSearchBarActive(false);
    }
}

bool BrowserNavigationItem::textFieldShouldClear(ui::TextField& field) {
    // Clearing is forwarded to the delegate as an empty replacement of range {0, 0}. The
    // delegate's answer is ignored, and the field always clears.
    if (delegate_)
        delegate_->browserNavigationItemTextFieldShouldChangeCharactersInRangeReplacementString(
            *this, static_cast<VLCRTextField&>(field), {0, 0}, "");
    return true;
}

bool BrowserNavigationItem::textFieldShouldReturn(ui::TextField& field) {
    if (&field == addressTextField_.get()) {
        const std::string text = field.text();
        // Go: what was typed is what the bar now stands for.
        beforeEditUrlString_ = text;
        fullUrlString_ = text;
        if (delegate_) delegate_->browserNavigationItemGotoUrl(*this, text);
    } else if (isTablet() && delegate_) {
        delegate_->browserNavigationItemSearchString(*this, field.text());
    }
    field.resignFirstResponder();
    return true;
}

bool BrowserNavigationItem::textFieldShouldChangeCharactersInRangeReplacementString(
    ui::TextField& field, ui::TextRange range, const std::string& replacement) {
    if (!delegate_) return true;
    return delegate_->browserNavigationItemTextFieldShouldChangeCharactersInRangeReplacementString(
        *this, static_cast<VLCRTextField&>(field), range, replacement);
}

void BrowserNavigationItem::addressBarRefreshButtonTapped() {
    // A progress of 0 shows the tenth-wide stub at once, before the delegate reloads.
    addressTextField_->setLoadingProgress(0);
    if (delegate_) delegate_->addressBarRefreshButtonTappedForBrowserNavigationItem(*this);
}

void BrowserNavigationItem::addressBarStopButtonTapped() {
    // The refresh button comes back right away, without waiting for a mode change.
    addressTextField_->setRightView(addressBarRefreshButton_);
    addressTextField_->setRightViewMode(ui::TextFieldViewMode::Always);
    if (delegate_) delegate_->addressBarStopButtonTappedForBrowserNavigationItem(*this);
}

void BrowserNavigationItem::cancelButtonTapped() {
    if (selectedTextField_ == addressTextField_.get()) {
        // Only an address edit is rolled back. Its resign is deferred to a later run loop turn
        // with this as target, so the destructor can cancel it, and a weak pointer skips it if the
        // field is gone.
        addressTextField_->setText(beforeEditUrlString_);
        std::weak_ptr<ui::Responder> weak = addressTextField_;
        platform::fnd::RunLoop::main().performAfterDelay(this, "resignFirstResponder", 0, [weak] {
            if (auto field = weak.lock()) field->resignFirstResponder();
        });
    }
    selectedTextField_ = nullptr;
    if (delegate_) delegate_->cancelButtonTappedForBrowserNavigationItem(*this);
}

void BrowserNavigationItem::setURL(const std::optional<std::string>& url) {
    // An empty or missing address also removes the right view, leaving no reload or stop button.
    if (!url || url->empty()) {
        fullUrlString_.clear();
        addressTextField_->setText("");
        addressTextField_->setRightView(nullptr);
        return;
    }
    // The same address only refills an emptied field; the lock is not checked again.
    if (*url == fullUrlString_) {
        if (addressTextField_->text().empty())
            addressTextField_->setText(
                removeExtraStringFromURLString(addressDisplayForm(fullUrlString_)));
        return;
    }
    fullUrlString_ = *url;
    checkForHTTPSLink();
    addressTextField_->setText(removeExtraStringFromURLString(addressDisplayForm(*url)));
}

std::string BrowserNavigationItem::removeExtraStringFromURLString(
    const std::optional<std::string>& url) {
    if (!url) return {};
    if (url->size() < 8) return *url;
    std::string_view rest = *url;
    if (startsWithIgnoringCase(rest, "http://")) {
        rest.remove_prefix(7);
    } else if (startsWithIgnoringCase(rest, "https://")) {
        rest.remove_prefix(8);
    }
    if (rest.size() >= 4 && startsWithIgnoringCase(rest, "www.")) rest.remove_prefix(4);
    return std::string(rest);
}

void BrowserNavigationItem::setPageTitle(const std::optional<std::string>& title) {
    // A missing title shows as empty, and the label is set only when the text changes. The lock is
    // re-placed because its x depends on the title's width.
    const std::string text = title.value_or("");
    if (titleLabel_->text() != text) titleLabel_->setText(text);
    checkForHTTPSLink();
}

void BrowserNavigationItem::checkForHTTPSLink() {
    // While the title is the localized "Loading", the lock stays hidden.
    if (!titleLabel_ || titleLabel_->text() == ui::localizedString("Loading")) {
        httpsLockImageView_->setHidden(true);
        return;
    }
    auto label = titleLabel_->frame();
    if (startsWithIgnoringCase(fullUrlString_, "https://")) {
        const auto text = ui::sizeOfTextConstrainedToSize(titleLabel_->text(), titleLabel_->font(),
                                                          label.size, titleLabel_->numberOfLines());
        auto lock = httpsLockImageView_->frame();
        // The lock ends 6 before the title's centred text, with the label shifted to x 19. For a
        // label 292 wide, text 100 wide and a lock 10 wide: 146 - 50 + 19 - 16 = 99. The lock ends
        // at 109, and the text starts at 19 + 146 - 50 = 115.
        lock.origin.x = label.width() * 0.5 - text.width * 0.5 + 19 - (lock.width() + 6);
        httpsLockImageView_->setFrame(lock);
        httpsLockImageView_->setHidden(false);
        label.origin.x = 19;
    } else {
        httpsLockImageView_->setHidden(true);
        label.origin.x = 14;
    }
    titleLabel_->setFrame(label);
}

}  // namespace corvanella
