/*
 * Builds the console's text picture of the screen, and for each line it lists the callbacks that
 * later act on the thing shown. describeScreen writes the header, then a Walker walks the key
 * window from its subviews down. It keeps only what a person would see and appends one
 * ScreenElement per line, its depth being the indent. After the window come the edit menu, then
 * custom dialogs, the action sheet and the alert, each marking the lines before it as covered. A
 * keyboard line is added last when no listed input has the focus. Callbacks hold their targets
 * weakly because they run after the walk. A static list of readings, shared with
 * setReadingPosition, remembers where each web view's text is read from.
 */
#include "app/console/ScreenDescriber.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

#include "app/console/CommandParser.h"
#include "platform/uikit/ActionSheet.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/CustomAlertView.h"
#include "platform/uikit/DatePicker.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/GestureRecognizer.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/MenuController.h"
#include "platform/uikit/NavigationBar.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/PopoverController.h"
#include "platform/uikit/ProgressView.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/SearchBar.h"
#include "platform/uikit/SearchDisplayController.h"
#include "platform/uikit/SegmentedControl.h"
#include "platform/uikit/Slider.h"
#include "platform/uikit/Switch.h"
#include "platform/uikit/TabBar.h"
#include "platform/uikit/TabBarController.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/TextView.h"
#include "platform/uikit/Toolbar.h"
#include "platform/uikit/TouchSimulation.h"
#include "platform/uikit/Utf8.h"
#include "platform/uikit/Window.h"
#include "platform/webkit/WebView.h"

namespace corvanella::console {

namespace {

namespace ui = platform::ui;
namespace web = platform::web;

// The platform's hit test passes over views this transparent.
constexpr double kLeastVisibleAlpha = 0.01;

// The first non-empty name wins, so the order of the list sets the precedence, for example a title
// before an accessibility label.
std::string firstNonEmpty(std::initializer_list<std::string_view> names) {
    for (const auto name : names)
        if (!name.empty()) return std::string(name);
    return {};
}

// Two decimals in fixed notation: 0.5 becomes "0.50".
std::string fraction(double value) {
    char text[32];
    const auto end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2).ptr;
    return std::string(text, end);
}

// "H:MM" of whole minutes.
std::string hoursAndMinutes(double seconds) {
    // Rounds to whole minutes first: 5430 s is 90.5 minutes, rounded to 91, which prints as
    // "1:31"; 300 s prints as "0:05".
    const long minutes = std::lround(seconds / 60);
    const long hours = minutes / 60;
    return std::to_string(hours) + (minutes % 60 < 10 ? ":0" : ":") + std::to_string(minutes % 60);
}

// Gives, for example, "screen phone portrait active". Any orientation other than the two portrait
// ones prints as landscape.
std::string header() {
    const auto& app = ui::Application::sharedApplication();
    std::string text = "screen ";
    text += ui::Device::currentDevice().userInterfaceIdiom() == ui::UserInterfaceIdiom::Tablet
                ? "tablet"
                : "phone";
    switch (app.statusBarOrientation()) {
        case ui::InterfaceOrientation::Portrait:
            text += " portrait";
            break;
        case ui::InterfaceOrientation::PortraitUpsideDown:
            text += " upside-down";
            break;
        default:
            text += " landscape";
    }
    switch (app.applicationState()) {
        case ui::ApplicationState::Active:
            return text + " active";
        case ui::ApplicationState::Inactive:
            return text + " inactive";
        case ui::ApplicationState::Background:
            return text + " background";
    }
    return text;
}

// A controller's view shows while the controller is its container's shown child (the top of a
// navigation stack, the selected tab); a leaving top keeps its view until its transition ends.
bool controllerShown(const ui::ViewController& controller) {
    // A controller with no parent counts as shown. Otherwise it must be one of the children its
    // parent currently gives appearance to.
    const auto* parent = controller.parentViewController();
    if (!parent) return true;
    const auto shown = parent->childViewControllersForAppearance();
    return std::any_of(shown.begin(), shown.end(),
                       [&](const auto& c) { return c.get() == &controller; });
}

// What an image's picture tells a person: its accessibility label (none for most pictures).
std::string imageLabel(const ui::Image* image) {
    // A null image gives an empty label, so callers can use it in firstNonEmpty without a check.
    return image ? image->accessibilityLabel() : std::string();
}

template <class Item>
std::string itemName(const Item& item) {
    // Names a bar item by its title, then its accessibility label, then its image's accessibility
    // label, then the image's file name.
    const auto image = item.imageName().empty() ? nullptr : ui::Image::imageNamed(item.imageName());
    return firstNonEmpty(
        {item.title(), item.accessibilityLabel(), imageLabel(image.get()), item.imageName()});
}

// Where the console reads each page: its first line shown, for the address it showed then.
struct Reading {
    // Held weakly, so a closed page drops out of the list instead of being kept alive by it.
    std::weak_ptr<web::WebView> page;
    std::string address;
    // The index of the first page line the console shows, counting from 0.
    std::size_t first = 0;
};

std::vector<Reading>& readings() {
    // Every access first drops the entries whose page is gone. A pointer from readingOf therefore
    // lasts only until the list is next touched.
    static std::vector<Reading> all;
    std::erase_if(all, [](const auto& r) { return r.page.expired(); });
    return all;
}

Reading* readingOf(const web::WebView& page) {
    for (auto& reading : readings())
        if (reading.page.lock().get() == &page) return &reading;
    return nullptr;
}

// From the page's top unless the console read on at this address.
std::size_t readingPosition(web::WebView& page, const std::string& address) {
    // A stored position counts only for the address it was stored at, so a page that navigated
    // elsewhere is read from its top.
    const auto* reading = readingOf(page);
    return reading && reading->address == address ? reading->first : 0;
}

// Appends ScreenElements to screen_ in the order a person reads them. window() sets the window
// bounds that visible() measures against, and it is what runs first in describeScreen.
class Walker {
  public:
    explicit Walker(Screen& screen) : screen_(screen) {}

    void window(ui::Window& window) {
        windowBounds_ = window.bounds();
        // Follows the presentation chain to its end, so that only the frontmost presented
        // controller's views are listed.
        auto top = window.rootViewController();
        while (top && top->presentedViewController()) top = top->presentedViewController();
        for (const auto& subview : ordered(window)) {
            const auto* owner = subview->viewController();
            // A subview that belongs to another controller, such as one lying beneath a
            // presentation, is skipped together with everything inside it.
            if (!owner || owner == top.get()) view(*subview, 0);
        }
        // Runs only once the whole window is described, because it wraps the taps of every element
        // found so far.
        tapsOutsidePopover();
    }

    // The edit menu over a selection in a view of the window: the items it offers.
    void editMenu(ui::Window& window) {
        auto& menu = ui::MenuController::sharedMenuController();
        const auto target = menu.targetView().lock();
        // The menu counts only for a target in this window and only if every view from the target
        // up to the window is visible.
        if (!target || target->window() != &window) return;
        for (auto* v = target.get(); v; v = v->superview().get())
            if (!visible(*v)) return;
        const auto items = menu.shownItems();
        if (items.empty()) return;
        add("menu", std::nullopt, 0);
        for (const auto& item : items)
            add("menu-item", item.title, 1).tap = [title = item.title] {
                return ui::MenuController::sharedMenuController().simulateItemTap(title);
            };
    }

    // A modal dialog in a window of its own over the screen (the file jobs' progress): its
    // content and its buttons.
    void dialog(ui::CustomAlertView& dialog) {
        // The dialog lies over everything described so far. Those lines are marked covered, and
        // their tables and pages are no longer listed in screen_.
        coverAll();
        add("dialog", std::nullopt, 0);
        for (const auto& subview : dialog.subviews()) view(*subview, 1);
    }

    void sheet(ui::ActionSheet& sheet) {
        coverAll();
        add("sheet", sheet.title(), 0);
        for (long i = 0; i < sheet.numberOfButtons(); ++i) {
            auto& button = add("sheet-button", sheet.buttonTitleAtIndex(i), 0);
            // A button's picture is mentioned only when it has an accessibility label.
            if (const auto label = imageLabel(sheet.buttonImageAtIndex(i).get()); !label.empty())
                button.details = " image " + quoteText(label);
            if (i == sheet.destructiveButtonIndex()) button.details += " destructive";
            if (i == sheet.cancelButtonIndex()) button.details += " cancel";
            // The index is captured by value; the sheet is held weakly, so a tap after the sheet
            // has gone reports failure.
            button.tap = [weak = weakOf(sheet), i] {
                const auto s = weak.lock();
                return s && s->simulateButtonTap(i);
            };
        }
    }

    void alert(ui::AlertView& alert) {
        coverAll();
        add("alert", alert.title(), 0);
        if (!alert.message().empty()) add("message", alert.message(), 0);
        // Walks the alert's text fields by index until textFieldAtIndex returns null.
        for (std::size_t i = 0; const auto field = alert.textFieldAtIndex(i); ++i)
            textField(*field, 0, {});
        // With no delegate, the first other button is always enabled; otherwise the delegate
        // decides, at the moment the screen is described.
        const bool firstOtherEnabled =
            !alert.delegate() || alert.delegate()->alertViewShouldEnableFirstOtherButton(alert);
        for (long i = 0; i < alert.numberOfButtons(); ++i) {
            auto& button = add("alert-button", alert.buttonTitleAtIndex(i), 0);
            if (i == alert.cancelButtonIndex()) button.details = " cancel";
            // Only the first other button can be disabled here; every other button stays enabled.
            button.enabled = i != alert.firstOtherButtonIndex() || firstOtherEnabled;
            button.tap = [weak = weakOf(alert), i] {
                const auto a = weak.lock();
                return a && a->simulateButtonTap(i);
            };
        }
    }

    // The keyboard may be up for a field that is not on the screen (the passcode screen takes
    // its digits through one): typing goes there as it would on the device.
    void keyboard(ui::Window& window) {
        // A focused input that is already listed takes the typing itself, so no separate keyboard
        // line is needed.
        if (std::any_of(screen_.elements.begin(), screen_.elements.end(),
                        [](const auto& e) { return e.focused; }))
            return;
        const auto responder = window.firstResponder();
        if (auto* field = dynamic_cast<ui::TextField*>(responder.get())) {
            takesTyping(add("keyboard", std::nullopt, 0), *field,
                        [](ui::TextField& f) { f.simulateReturnKey(); });
        } else if (auto* textView = dynamic_cast<ui::TextView*>(responder.get())) {
            takesTyping(add("keyboard", std::nullopt, 0), *textView,
                        [](ui::TextView& v) { v.simulateTyping("\n"); });
        } else if (auto* bar = dynamic_cast<ui::SearchBar*>(responder.get())) {
            takesTyping(add("keyboard", std::nullopt, 0), *bar,
                        [](ui::SearchBar& b) { b.simulateSearchButtonTap(); });
        } else {
            return;
        }
        // The keyboard line offers typing but no tap: there is nothing on the screen to tap.
        screen_.elements.back().tap = nullptr;
    }

  private:
    // Taps run after the walk: they hold what they act on weakly.
    template <class T>
    static std::weak_ptr<T> weakOf(T& object) {
        // Needs the object to be owned by a shared_ptr; the cast recovers T from the base that
        // shared_from_this returns.
        return std::static_pointer_cast<T>(object.shared_from_this());
    }

    // The new element; the reference lasts until the next one is added.
    ScreenElement& add(std::string kind, std::optional<std::string> name, int depth) {
        // emplace_back can move the vector's storage, which is why the reference lasts only until
        // the next add.
        auto& element = screen_.elements.emplace_back();
        element.kind = std::move(kind);
        element.name = std::move(name);
        element.depth = depth;
        return element;
    }

    // A finger anywhere but on the popover in front (or on a view it lets through) closes the
    // popover, if its delegate lets it, and the tap goes no further.
    void tapsOutsidePopover() {
        const auto popovers = ui::PopoverController::visiblePopovers();
        // Only the frontmost popover matters, and only when it has a view to measure against.
        if (popovers.empty() || !popovers.back()->popoverView()) return;
        const std::weak_ptr<ui::PopoverController> front = popovers.back();
        const auto* bubble = popovers.back()->popoverView().get();
        for (auto& element : screen_.elements) {
            const auto on = element.place.lock();
            // Elements with no tap, elements with no place on the window and elements inside the
            // bubble keep their own taps.
            if (!element.tap || !on || on->isDescendantOfView(bubble)) continue;
            // The decision is made when the tap happens, not when the screen is described, because
            // the popover may have closed in between.
            element.tap = [front, weakOn = element.place, tap = std::move(element.tap)] {
                const auto popover = front.lock();
                const auto v = weakOn.lock();
                // With the popover closed or gone, or the view gone, the original tap runs
                // unchanged.
                if (!popover || !popover->popoverVisible() || !v) return tap();
                const auto& through = popover->passthroughViews();
                if (std::any_of(through.begin(), through.end(),
                                [&](const auto& p) { return v->isDescendantOfView(p.get()); }))
                    return tap();
                // The tap only closes the popover; it counts as done even though the view under
                // the finger never gets it.
                popover->simulateTapOutside(v.get());
                return true;
            };
        }
    }

    void coverAll() {
        for (auto& element : screen_.elements) element.covered = true;
        screen_.tables.clear();
        screen_.pages.clear();
    }

    // A view's subviews, its tab bar and navigation bar first (they lead the screen).
    static std::vector<std::shared_ptr<ui::View>> ordered(const ui::View& view) {
        auto subviews = view.subviews();
        // A stable partition keeps the other subviews in their drawing order behind the bars.
        std::stable_partition(subviews.begin(), subviews.end(), [](const auto& v) {
            return dynamic_cast<ui::TabBar*>(v.get()) || dynamic_cast<ui::NavigationBar*>(v.get());
        });
        return subviews;
    }

    // The subviews a person sees (ordered): of a navigation controller's view, from the last
    // visible screen laid over it on; the controller's bar and pages lie beneath that screen.
    std::vector<std::shared_ptr<ui::View>> uncovered(const ui::View& view) const {
        auto subviews = ordered(view);
        const auto* navigation =
            dynamic_cast<const ui::NavigationController*>(view.viewController());
        if (!navigation) return subviews;
        // Searches from the front for the last visible subview that belongs to a controller
        // outside this navigation stack.
        const auto front = std::find_if(subviews.rbegin(), subviews.rend(), [&](const auto& v) {
            const auto* owner = v->viewController();
            return owner && owner != navigation && owner->parentViewController() != navigation &&
                   visible(*v);
        });
        // Keeps that screen and everything in front of it. For [bar, page, overlay, badge] with
        // the overlay found, the result is [overlay, badge]; prev(front.base()) is the found
        // subview itself.
        if (front != subviews.rend()) subviews.erase(subviews.begin(), std::prev(front.base()));
        return subviews;
    }

    bool visible(const ui::View& view) const {
        // Hidden views and views below the platform's hit-test alpha are invisible, along with
        // everything inside them.
        if (view.hidden() || view.alpha() < kLeastVisibleAlpha) return false;
        const auto inWindow = view.convertRectToView(view.bounds(), nullptr);
        // An empty rectangle counts as visible, so zero-sized containers are still walked for
        // their subviews. Otherwise the view must meet the window, or lie in a sideways row.
        return inWindow.isEmpty() || inWindow.intersectsRect(windowBounds_) || inSidewaysRow(view);
    }

    // Whether the view lies in the content of a row that scrolls only sideways (the browser's
    // tab strip) and shows on the window: a finger drags the row to any of it.
    bool inSidewaysRow(const ui::View& view) const {
        // Only the nearest scroll view above decides. It must scroll, must not page, must be no
        // taller than its bounds, and its content must be wider than those bounds.
        for (auto up = view.superview(); up; up = up->superview()) {
            const auto* row = dynamic_cast<const ui::ScrollView*>(up.get());
            if (!row) continue;
            const auto content = row->contentSize();
            if (!row->scrollEnabled() || row->pagingEnabled() ||
                content.height > row->bounds().height() || content.width <= row->bounds().width())
                return false;
            const auto inRow = view.convertRectToView(view.bounds(), up.get());
            // The view must overlap the row's content horizontally, and the row itself must be
            // visible; this recurses through visible().
            return inRow.maxX() > 0 && inRow.minX() < content.width && visible(*row);
        }
        return false;
    }

    // `fallbackName` names a control that names itself nothing (a switch in a row).
    void view(ui::View& view, int depth, const std::string& fallbackName = {}) {
        // Remembered so that this view can claim the elements it and its subviews added.
        const std::size_t first = screen_.elements.size();
        describeView(view, depth, fallbackName);
        // The innermost view on the window holds what it showed (a cell's content is no view
        // of the window: its table holds it).
        if (!view.window()) return;
        // Inner views finish first and claim their own elements, so each element ends up with the
        // innermost view on the window that produced it.
        for (auto it = screen_.elements.begin() + std::ptrdiff_t(first);
             it != screen_.elements.end(); ++it)
            if (it->place.expired()) it->place = weakOf(view);
    }

    void describeView(ui::View& view, int depth, const std::string& fallbackName) {
        // Returning here skips the view's whole subtree, not only the view.
        if (!visible(view)) return;
        // A popover shows its content whatever container the content belongs to.
        const bool inPopover = dynamic_cast<ui::PopoverView*>(view.superview().get());
        // Views of controllers that are not shown (a tab not selected, a page under the top of the
        // stack) are skipped, unless the view sits directly in a popover.
        if (const auto* owner = view.viewController();
            owner && !inPopover && !controllerShown(*owner))
            return;
        if (describeWhole(view, depth, fallbackName)) return;
        // A touchable view the screen named for accessibility (an image-only tap area, a tab
        // of the browser's strip); a label inside it that says the same is not repeated. An image
        // so named is a mark that tells a state.
        const std::string& name = view.accessibilityLabel();
        // A label alone is not enough: the view must also take touches to become a tappable "view"
        // line. An untouchable image with a label becomes an "image" line instead.
        const bool named = !name.empty() && view.userInteractionEnabled();
        if (named) {
            auto& element = add("view", name, depth);
            // A touchable image's picture may tell its state (a held marker).
            if (const auto* image = dynamic_cast<ui::ImageView*>(&view))
                if (const auto label = imageLabel(image->image().get()); !label.empty())
                    element.details = " image " + quoteText(label);
            // First scrolls the view into sight, then taps at a point of it that a finger can
            // reach. Success means the tap found a view to land on.
            element.tap = [weak = weakOf(view)] {
                const auto v = weak.lock();
                if (!v) return false;
                bringIntoView(*v);
                return ui::simulateTap(*v, uncoveredPoint(*v)) != nullptr;
            };
            element.touchable = weakOf(view);
            element.hold = holdOn(view);
        } else if (!name.empty() && dynamic_cast<ui::ImageView*>(&view))
            add("image", name, depth);
        // Only the elements the subviews add are candidates for the de-duplication below.
        const std::size_t inside = screen_.elements.size();
        for (const auto& subview : uncovered(view)) this->view(*subview, depth, fallbackName);
        // Removes the labels inside a named view that repeat its name, so "Close" is not listed
        // twice.
        if (named)
            screen_.elements.erase(
                std::remove_if(screen_.elements.begin() + std::ptrdiff_t(inside),
                               screen_.elements.end(),
                               [&](const auto& e) { return e.kind == "label" && e.name == name; }),
                screen_.elements.end());
    }

    // A finger first drags the scroll view that holds the view (the browser's tab strip) until
    // the view shows whole, or as much of it as the scroll view's page takes.
    static void bringIntoView(ui::View& view) {
        // Acts only on the nearest scroll view above that can scroll, and then stops.
        for (auto up = view.superview(); up; up = up->superview()) {
            auto* scroller = dynamic_cast<ui::ScrollView*>(up.get());
            if (!scroller || !scroller->scrollEnabled()) continue;
            const auto frame = view.convertRectToView(view.bounds(), scroller);
            const auto shown = scroller->bounds();
            auto offset = scroller->contentOffset();
            // Shown 0 to 320 wide with the view at 300 to 380 puts the right edges together:
            // offset.x = 380 − 320 = 60. A view wider than the page, or one left of it, is aligned
            // at its left edge.
            if (frame.minX() < shown.minX() || frame.width() > shown.width())
                offset.x = frame.minX();
            else if (frame.maxX() > shown.maxX())
                offset.x = frame.maxX() - shown.width();
            if (frame.minY() < shown.minY() || frame.height() > shown.height())
                offset.y = frame.minY();
            else if (frame.maxY() > shown.maxY())
                offset.y = frame.maxY() - shown.height();
            // The bounds origin is the current offset, so a drag happens only if the offset has to
            // change. The layout after it puts the view at its new place before the tap measures
            // it.
            if (offset.x != shown.minX() || offset.y != shown.minY()) {
                scroller->simulateDragToContentOffset(offset);
                scroller->layoutIfNeeded();
            }
            return;
        }
    }

    // A finger held on the view where a tap would land; answers whether a recognizer took it.
    static std::function<bool(double)> holdOn(ui::View& view) {
        return [weak = weakOf(view)](double seconds) {
            const auto v = weak.lock();
            if (!v) return false;
            bool held = false;
            // True only if the view or a view above it has a long-press recognizer. The press is
            // still made either way, and both conditions are needed for success.
            for (auto* on = v.get(); on && !held; on = on->superview().get())
                for (const auto& recognizer : on->gestureRecognizers())
                    held = held || dynamic_cast<ui::LongPressGestureRecognizer*>(recognizer.get());
            return ui::simulateLongPress(*v, uncoveredPoint(*v), seconds) != nullptr && held;
        };
    }

    // Where a finger lands on a view; its middle when nothing of it can be touched.
    static ui::Point uncoveredPoint(ui::View& view) {
        // reachablePoint has no answer when the view is covered everywhere; the middle is then
        // used anyway.
        return ui::reachablePoint(view).value_or(view.bounds().center());
    }

    // Describes a view whose content shows as a whole; answers whether it was one.
    bool describeWhole(ui::View& view, int depth, const std::string& fallbackName) {
        // The first kind that matches wins. A view matched here is not walked further by
        // describeView; only the popover and web branches walk their own subviews.
        if (auto* v = dynamic_cast<ui::TabBar*>(&view)) {
            tabBar(*v, depth);
        } else if (auto* v = dynamic_cast<ui::NavigationBar*>(&view)) {
            navigationBar(*v, depth);
        } else if (auto* v = dynamic_cast<ui::Toolbar*>(&view)) {
            for (const auto& item : v->items()) barButton(item, depth);
        } else if (auto* v = dynamic_cast<ui::TableView*>(&view)) {
            table(*v, depth);
        } else if (auto* v = dynamic_cast<ui::Label*>(&view)) {
            // An empty label adds no line but still counts as whole, so its subviews are not
            // walked.
            if (!v->text().empty()) add("label", v->text(), depth);
        } else if (auto* v = dynamic_cast<ui::Button*>(&view)) {
            button(*v, depth, fallbackName);
        } else if (auto* v = dynamic_cast<ui::TextField*>(&view)) {
            textField(*v, depth, fallbackName);
        } else if (auto* v = dynamic_cast<ui::TextView*>(&view)) {
            textView(*v, depth, fallbackName);
        } else if (auto* v = dynamic_cast<ui::SearchBar*>(&view)) {
            searchBar(*v, depth);
        } else if (auto* v = dynamic_cast<ui::Switch*>(&view)) {
            switchControl(*v, depth, fallbackName);
        } else if (auto* v = dynamic_cast<ui::SegmentedControl*>(&view)) {
            segments(*v, depth);
        } else if (auto* v = dynamic_cast<ui::Slider*>(&view)) {
            // A slider is named by its accessibility label, else by its row's name. Its value
            // shows to two decimals, and the weak control is what slide acts on.
            auto& slider =
                add("slider", firstNonEmpty({v->accessibilityLabel(), fallbackName}), depth);
            slider.details = " " + fraction(v->value());
            slider.enabled = v->enabled();
            slider.control = weakOf(*v);
        } else if (auto* v = dynamic_cast<ui::DatePicker*>(&view)) {
            auto& picker =
                add("picker", firstNonEmpty({v->accessibilityLabel(), fallbackName}), depth);
            // Count-down durations print as H:MM, rounded to whole minutes.
            picker.details = " " + hoursAndMinutes(v->countDownDuration());
            picker.enabled = v->enabled();
            picker.control = weakOf(*v);
        } else if (auto* v = dynamic_cast<ui::ProgressView*>(&view)) {
            add("progress", std::nullopt, depth).details = " " + fraction(v->progress());
        } else if (dynamic_cast<ui::ActivityIndicatorView*>(&view)) {
            add("spinner", std::nullopt, depth);
        } else if (auto* v = dynamic_cast<web::WebView*>(&view)) {
            webPage(*v, depth);
        } else if (dynamic_cast<ui::PopoverView*>(&view)) {
            add("popover", std::nullopt, depth);
            for (const auto& subview : ordered(view)) this->view(*subview, depth + 1);
        } else {
            return false;
        }
        return true;
    }

    // A web view: what the screen lays over the page in its scroll view (the phone's address
    // bar) first, then the page's title, address and load, and the page's links and buttons.
    // Only a page already made is asked: describing an empty view starts no engine.
    void webPage(web::WebView& page, int depth) {
        for (const auto& subview : ordered(page)) {
            // Subviews other than the scroll view are walked as ordinary views.
            if (subview != page.scrollView()) {
                view(*subview, depth);
                continue;
            }
            // Inside the scroll view, everything but the document is walked: those are the views
            // laid over the page. The document itself is read through readPage below.
            for (const auto& inside : ordered(*subview))
                if (inside != page.documentView()) view(*inside, depth);
        }
        const std::string title = page.mainFrameTitle();
        const std::string address = page.mainFrameURL();
        auto& line = add("page", title.empty() ? std::nullopt : std::optional(title), depth);
        if (!address.empty()) line.details = " address " + quoteText(address);
        // Progress is shown only while loading, as a fraction from 0 to 1 with two decimals.
        if (page.isLoading()) line.details += " loading " + fraction(page.estimatedProgress());
        std::size_t first = readingPosition(page, address);
        auto reading = page.readPage(first, kPageLines);
        // Nothing was read from a position past the start: the page has shrunk, so the read starts
        // over at the top and the stored position is reset to match.
        if (reading.lines.empty() && first > 0) {
            // The page grew shorter: it is read from its top again.
            setReadingPosition(page, first = 0);
            reading = page.readPage(0, kPageLines);
        }
        // A start of 40 prints " 40 lines above"; a start of 1 prints the singular.
        if (first > 0)
            add("more", std::nullopt, depth + 1).details =
                " " + std::to_string(first) + (first == 1 ? " line above" : " lines above");
        for (const auto& element : reading.lines) {
            if (element.kind == web::PageElement::Kind::Text) {
                // The element read is captured by value; a text line can be selected but not
                // tapped.
                add("text", element.text, depth + 1).select = [weak = weakOf(page), element] {
                    const auto p = weak.lock();
                    return p && p->simulateTextSelection(element);
                };
                continue;
            }
            // Any element that is neither text, a link nor a video is listed as a page-button.
            const char* kind = element.kind == web::PageElement::Kind::Link    ? "link"
                               : element.kind == web::PageElement::Kind::Video ? "video"
                                                                               : "page-button";
            auto& line = add(kind, element.text, depth + 1);
            if (element.playing) line.details = " playing";
            line.tap = [weak = weakOf(page), element] {
                const auto p = weak.lock();
                return p && p->simulateTapOnPageElement(element);
            };
            // A finger held on it: the page's own menu for the element under it. The page is
            // scrolled to the element only for the finger to reach it: it is left where the
            // person had it, with what lay above the document (the phone's address bar).
            line.hold = [weak = weakOf(page), element](double seconds) {
                const auto p = weak.lock();
                if (!p) return false;
                const auto& scroller = *p->scrollView();
                const auto had = scroller.contentOffset();
                const auto point = p->pointOfPageElement(element);
                const bool held = point && ui::simulateLongPress(*p, *point, seconds) != nullptr;
                p->scrollView()->setContentOffset(had);
                return held;
            };
        }
        // The lines-below marker carries no count, only the fact that more follows.
        if (reading.more) add("more", std::nullopt, depth + 1).details = " lines below";
        // Records where this page was read from and whether more follows, for commands that read
        // on.
        screen_.pages.push_back({weakOf(page), first, reading.more});
    }

    void tabBar(ui::TabBar& bar, int depth) {
        const auto superview = bar.superview();
        // Tabs can be tapped only when the bar belongs to a tab bar controller; otherwise they are
        // listed without a tap.
        auto* tabs =
            superview ? dynamic_cast<ui::TabBarController*>(superview->viewController()) : nullptr;
        const auto& items = bar.items();
        for (std::size_t i = 0; i < items.size(); ++i) {
            const auto& item = items[i];
            auto& tab = add("tab", itemName(*item), depth);
            if (item == bar.selectedItem()) tab.details = " selected";
            if (item->badgeValue()) tab.details += " badge " + quoteText(*item->badgeValue());
            tab.enabled = item->enabled();
            if (tabs)
                tab.tap = [weak = weakOf(*tabs), i] {
                    const auto c = weak.lock();
                    return c && c->simulateTabTap(i);
                };
        }
    }

    void navigationBar(ui::NavigationBar& bar, int depth) {
        const auto top = bar.topItem();
        // A bar with no top item shows nothing.
        if (!top) return;
        // A custom title view is described as an ordinary view in place of the title text.
        if (const auto& titleView = top->titleView())
            view(*titleView, depth);
        else if (!top->title().empty())
            add("title", top->title(), depth);
        // A left item takes the back button's place.
        if (const auto back = bar.backItem();
            back && !top->hidesBackButton() && top->leftBarButtonItems().empty()) {
            // The back item's own back button title comes first, then the back item's title, and
            // "Back" when both are empty.
            const std::string title =
                back->backBarButtonItem() ? back->backBarButtonItem()->title() : back->title();
            auto& button = add("back", title.empty() ? "Back" : title, depth);
            const auto superview = bar.superview();
            // The back button is tappable only when the bar's controller is a navigation
            // controller.
            if (auto* navigation =
                    superview ? dynamic_cast<ui::NavigationController*>(superview->viewController())
                              : nullptr)
                button.tap = [weak = weakOf(*navigation)] {
                    const auto c = weak.lock();
                    return c && c->simulateBackButtonTap();
                };
        }
        for (const auto& item : top->leftBarButtonItems()) barButton(item, depth);
        for (const auto& item : top->rightBarButtonItems()) barButton(item, depth);
    }

    void barButton(const std::shared_ptr<ui::BarButtonItem>& item, int depth) {
        // Spaces are skipped, and a custom view is described as the view it holds.
        if (item->isSpace()) return;
        if (const auto& custom = item->customView()) return view(*custom, depth);
        // A system item takes its platform name; any other item is named like a tab.
        auto& button =
            add("bar-button",
                item->systemItem()
                    ? std::string(ui::BarButtonItem::nameOfSystemItem(*item->systemItem()))
                    : itemName(*item),
                depth);
        button.enabled = item->enabled();
        // The item is held weakly, like every other tap target.
        button.tap = [weak = std::weak_ptr(item)] {
            const auto i = weak.lock();
            return i && i->simulateTap();
        };
        button.hold = [weak = std::weak_ptr(item)](double seconds) {
            const auto i = weak.lock();
            return i && i->simulateLongPress(seconds);
        };
    }

    // Section titles show with the first and after the last row of their section; the rows
    // outside the page are counted above and below it.
    void table(ui::TableView& table, int depth) {
        // The table header view is described first, above any row.
        if (const auto& header = table.tableHeaderView()) view(*header, depth);
        // A search display's results table lies over the rows of the table it searches (it
        // is described where it lies).
        if (auto* bar = dynamic_cast<ui::SearchBar*>(table.tableHeaderView().get())) {
            const auto* display = bar->searchDisplayController();
            // While a search display shows its results, the searched table lists no rows, only its
            // header.
            if (display && display->searchResultsTableViewVisible()) return;
        }
        // Recorded before the rows, so that later commands can find the table even when it has no
        // visible rows.
        screen_.tables.push_back(weakOf(table));
        const auto visible = table.indexPathsForVisibleRows();
        std::size_t total = 0;
        for (std::size_t section = 0; section < table.numberOfSections(); ++section)
            total += table.numberOfRowsInSection(section);
        // With 50 rows in all and rows 10 to 19 visible, 10 rows are above and 50 − 1 − 19 = 30
        // below. With no visible rows, all of them count as below.
        const std::size_t above = visible.empty() ? 0 : rowNumber(table, visible.front());
        const std::size_t below =
            visible.empty() ? total : total - 1 - rowNumber(table, visible.back());
        if (above > 0) add("more", std::nullopt, depth).details = rowCount(above) + " above";
        for (const auto& indexPath : visible) {
            // A section title shows only when its first row is visible; a footer only when its
            // last row is.
            if (indexPath.row == 0)
                if (const auto title = table.titleForHeaderInSection(indexPath.section))
                    add("header", *title, depth);
            row(table, indexPath, depth);
            if (indexPath.row + 1 == table.numberOfRowsInSection(indexPath.section))
                if (const auto title = table.titleForFooterInSection(indexPath.section))
                    add("footer", *title, depth);
        }
        if (below > 0) add("more", std::nullopt, depth).details = rowCount(below) + " below";
        if (const auto& footer = table.tableFooterView()) view(*footer, depth);
    }

    // The row's place among all rows of the table, from 0.
    static std::size_t rowNumber(ui::TableView& table, const ui::IndexPath& indexPath) {
        // Adds up the rows of the earlier sections: row 3 of section 2, after sections of 5 and 4
        // rows, is number 12.
        std::size_t number = indexPath.row;
        for (std::size_t section = 0; section < indexPath.section; ++section)
            number += table.numberOfRowsInSection(section);
        return number;
    }

    static std::string rowCount(std::size_t rows) {
        // Starts with a space, which the caller relies on: " 1 row", " 3 rows".
        return " " + std::to_string(rows) + (rows == 1 ? " row" : " rows");
    }

    void row(ui::TableView& table, const ui::IndexPath& indexPath, int depth) {
        const auto cell = table.cellForRowAtIndexPath(indexPath);
        // An invisible cell adds nothing, and neither do its subviews.
        if (!cell || !visible(*cell)) return;
        const auto& textLabel = cell->textLabel();
        const auto detailLabel = cell->detailTextLabel();
        // Views already accounted for; the walk over the content view below skips them.
        std::vector<const ui::View*> described{textLabel.get(), detailLabel.get(),
                                               cell->imageView().get()};
        std::string name = textLabel->text();
        // With no main text, the first other visible label in the content names the row, and is
        // then not listed again.
        if (name.empty())
            if (const auto* label = firstLabel(*cell->contentView(), described)) {
                name = label->text();
                described.push_back(label);
            }
        // A row without text of its own still gets a name a person can tap.
        const bool detailNames = name.empty() && detailLabel && !detailLabel->text().empty();
        // When the detail text names the row, it is not repeated as a detail.
        if (detailNames) name = detailLabel->text();
        // A row made of a text field alone is named by what the field holds, and a finger on it
        // lands in the field when the field takes touches.
        auto* const field = name.empty() ? firstField(*cell->contentView()) : nullptr;
        if (field)
            name =
                firstNonEmpty({field->accessibilityLabel(), field->placeholder(), field->text()});
        // The last fallback is the row's place among all rows, counting from 1 across sections.
        if (name.empty()) name = "row " + std::to_string(rowNumber(table, indexPath) + 1);

        auto& row = add("row", name, depth);
        if (detailLabel && !detailLabel->text().empty() && !detailNames)
            row.details += " detail " + quoteText(detailLabel->text());
        // An accessory view takes the place of the accessory type's button.
        const auto& accessoryView = cell->accessoryView();
        // While the table is editing, the editing accessory is the one shown.
        const auto accessoryType =
            table.editing() ? cell->editingAccessoryType() : cell->accessoryType();
        // The row's picture may tell what the row is (a folder, a bookmark).
        if (const auto& imageView = cell->imageView(); imageView && visible(*imageView))
            if (const auto label = imageLabel(imageView->image().get()); !label.empty())
                row.details += " image " + quoteText(label);
        // Without an accessory view, the accessory type's word is appended; the None type adds
        // nothing.
        if (!accessoryView) row.details += accessoryWord(accessoryType);
        if (cell->selected()) row.details += " selected";
        const auto tableOf = [weak = weakOf(table)] { return weak.lock(); };
        row.tap = [tableOf, indexPath] {
            const auto t = tableOf();
            return t && t->simulateTapOnRowAtIndexPath(indexPath);
        };
        // A row that is only a text field focuses the field when tapped, instead of selecting the
        // row, as long as the field takes touches.
        if (field && field->userInteractionEnabled() && field->enabled())
            row.tap = [weak = weakOf(*field)] {
                const auto f = weak.lock();
                return f && (f->isFirstResponder() || f->becomeFirstResponder());
            };
        // A visible accessory view is pressed directly. Without one, only the detail-button types
        // give the row an accessory tap, through the table.
        if (accessoryView && visible(*accessoryView))
            row.accessory = [weak = weakOf(*accessoryView)] {
                const auto v = weak.lock();
                return v && press(*v);
            };
        else if (!accessoryView &&
                 (accessoryType == ui::TableViewCellAccessoryType::DetailButton ||
                  accessoryType == ui::TableViewCellAccessoryType::DetailDisclosureButton))
            row.accessory = [tableOf, indexPath] {
                const auto t = tableOf();
                return t && t->simulateAccessoryButtonTapOnRowAtIndexPath(indexPath);
            };
        // The swipe has to succeed before the confirmation is tapped, and the delete counts only
        // when both do.
        row.swipeDelete = [tableOf, indexPath] {
            const auto t = tableOf();
            return t && t->simulateSwipeToDeleteRowAtIndexPath(indexPath) &&
                   t->simulateDeleteConfirmationTap();
        };
        // Editing actions exist only while the table is editing, and a move stays within the row's
        // section, to an index below its row count.
        if (table.editing()) {
            row.editControl = [tableOf, indexPath] {
                const auto t = tableOf();
                return t && t->simulateCommitEditingStyleForRowAtIndexPath(indexPath);
            };
            row.moveTo = [tableOf, indexPath](std::size_t to) {
                const auto t = tableOf();
                return t && to < t->numberOfRowsInSection(indexPath.section) &&
                       t->simulateMoveRowAtIndexPathToIndexPath(indexPath, {indexPath.section, to});
            };
        }

        // The row's name is handed down as the fallback name, so a nameless switch in the row
        // takes the row's name.
        for (const auto& subview : ordered(*cell->contentView()))
            if (std::find(described.begin(), described.end(), subview.get()) == described.end())
                view(*subview, depth + 1, name);
        if (const auto& accessory = cell->accessoryView()) view(*accessory, depth + 1, name);
    }

    static std::string accessoryWord(ui::TableViewCellAccessoryType type) {
        switch (type) {
            case ui::TableViewCellAccessoryType::DisclosureIndicator:
                return " disclosure";
            case ui::TableViewCellAccessoryType::DetailDisclosureButton:
                return " detail-disclosure";
            case ui::TableViewCellAccessoryType::Checkmark:
                return " checkmark";
            case ui::TableViewCellAccessoryType::DetailButton:
                return " detail-button";
            case ui::TableViewCellAccessoryType::None:
                break;
        }
        return {};
    }

    // The first visible label with text, depth first, that is not yet described.
    const ui::Label* firstLabel(const ui::View& view,
                                const std::vector<const ui::View*>& described) const {
        // Depth first in subview order; an invisible subview hides everything inside it from the
        // search.
        for (const auto& subview : view.subviews()) {
            if (!visible(*subview)) continue;
            const auto* label = dynamic_cast<const ui::Label*>(subview.get());
            if (label && !label->text().empty() &&
                std::find(described.begin(), described.end(), label) == described.end())
                return label;
            if (const auto* found = firstLabel(*subview, described)) return found;
        }
        return nullptr;
    }

    // The first visible text field of a row, depth first.
    ui::TextField* firstField(const ui::View& view) const {
        for (const auto& subview : view.subviews()) {
            if (!visible(*subview)) continue;
            if (auto* field = dynamic_cast<ui::TextField*>(subview.get())) return field;
            if (auto* found = firstField(*subview)) return found;
        }
        return nullptr;
    }

    void button(ui::Button& button, int depth, const std::string& fallbackName) {
        // The title comes first, then the accessibility label, the image's label, the image's file
        // name and finally the row's name. A button left with no name is not listed.
        const auto image = button.currentImage();
        const std::string name = firstNonEmpty(
            {button.currentTitle(), button.accessibilityLabel(), imageLabel(image.get()),
             image ? std::string_view(image->name()) : std::string_view(), fallbackName});
        if (name.empty()) return;
        auto& element = add("button", name, depth);
        if (button.selected()) element.details = " selected";
        element.enabled = button.enabled();
        element.tap = [weak = weakOf(button)] {
            const auto b = weak.lock();
            return b && press(*b);
        };
        element.hold = holdOn(button);
    }

    // A finger on a control sends its touch events; on any other view it is a tap in its middle.
    static bool press(ui::View& view) {
        // A control gets its touch-down and touch-up-inside actions directly, with no hit test.
        // Any other view gets a simulated tap at its middle.
        if (auto* control = dynamic_cast<ui::Control*>(&view)) {
            control->sendActionsForControlEvents(ui::kControlEventTouchDown);
            control->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
            return true;
        }
        return ui::simulateTap(view, view.bounds().center()) != nullptr;
    }

    void textField(ui::TextField& field, int depth, const std::string& fallbackName) {
        auto& element = add(
            "field", firstNonEmpty({field.accessibilityLabel(), field.placeholder(), fallbackName}),
            depth);
        if (field.secureTextEntry()) element.details = " secure";
        // Secure text shows one '*' per code point, not per byte: "héllo" shows as five stars.
        if (!field.text().empty())
            element.details +=
                " text " + quoteText(field.secureTextEntry()
                                         ? std::string(ui::utf8::codePointCount(field.text()), '*')
                                         : field.text());
        element.enabled = field.enabled();
        takesTyping(element, field, [](ui::TextField& f) { f.simulateReturnKey(); });
        // Buttons the field shows in itself (the browser's reload and stop).
        for (const auto& subview : ordered(field))
            if (auto* inside = dynamic_cast<ui::Button*>(subview.get()); inside && visible(*inside))
                button(*inside, depth + 1, {});
    }

    // A tap focuses the input; keystrokes reach it while it has the focus.
    template <class Input, class ReturnKey>
    static void takesTyping(ScreenElement& element, Input& input, ReturnKey returnKey) {
        // Focus is read when the screen is described; a tap focuses the input unless it already
        // has the focus.
        element.focused = input.isFirstResponder();
        const auto weak = weakOf(input);
        element.tap = [weak] {
            const auto i = weak.lock();
            return i && (i->isFirstResponder() || i->becomeFirstResponder());
        };
        // Typing, return and backspace do nothing once the input is gone; reading its text then
        // gives an empty string.
        element.type = [weak](std::string_view text) {
            if (const auto i = weak.lock()) i->simulateTyping(text);
        };
        element.pressReturn = [weak, returnKey = std::move(returnKey)] {
            if (const auto i = weak.lock()) returnKey(*i);
        };
        element.backspace = [weak] {
            if (const auto i = weak.lock()) i->simulateBackspace();
        };
        element.text = [weak] {
            const auto i = weak.lock();
            return i ? std::string(i->text()) : std::string();
        };
    }

    void textView(ui::TextView& textView, int depth, const std::string& fallbackName) {
        auto& element =
            add("text-view", firstNonEmpty({textView.accessibilityLabel(), fallbackName}), depth);
        if (!textView.text().empty()) element.details = " text " + quoteText(textView.text());
        takesTyping(element, textView, [](ui::TextView& v) { v.simulateTyping("\n"); });
        // A text view that cannot be edited keeps its typing callbacks but has no tap to focus it.
        if (!textView.editable()) element.tap = nullptr;
    }

    void searchBar(ui::SearchBar& bar, int depth) {
        const auto barOf = [weak = weakOf(bar)] { return weak.lock(); };
        auto& field =
            add("search", firstNonEmpty({bar.accessibilityLabel(), bar.placeholder()}), depth);
        if (!bar.text().empty()) field.details = " text " + quoteText(bar.text());
        takesTyping(field, bar, [](ui::SearchBar& b) { b.simulateSearchButtonTap(); });
        // The Cancel button is listed only while the bar shows it, one level deeper.
        if (bar.showsCancelButton())
            add("button", "Cancel", depth + 1).tap = [barOf] {
                const auto b = barOf();
                return b && b->simulateCancelButtonTap();
            };
        if (!bar.showsScopeBar()) return;
        const auto& titles = bar.scopeButtonTitles();
        // Scope titles are listed as segments only while the scope bar shows; each tap selects by
        // index.
        for (std::size_t i = 0; i < titles.size(); ++i) {
            auto& scope = add("segment", titles[i], depth + 1);
            if (long(i) == bar.selectedScopeButtonIndex()) scope.details = " selected";
            scope.tap = [barOf, i] {
                const auto b = barOf();
                return b && b->simulateScopeButtonTap(long(i));
            };
        }
    }

    void switchControl(ui::Switch& control, int depth, const std::string& fallbackName) {
        auto& element =
            add("switch", firstNonEmpty({control.accessibilityLabel(), fallbackName}), depth);
        element.details = control.on() ? " on" : " off";
        element.enabled = control.enabled();
        element.tap = [weak = weakOf(control)] {
            const auto s = weak.lock();
            if (!s) return false;
            // A finger flips it; the change is reported as the user's.
            s->setOn(!s->on());
            s->sendActionsForControlEvents(ui::kControlEventValueChanged);
            return true;
        };
    }

    void segments(ui::SegmentedControl& control, int depth) {
        for (std::size_t i = 0; i < control.numberOfSegments(); ++i) {
            auto& segment = add("segment", control.titleForSegmentAtIndex(i), depth);
            if (long(i) == control.selectedSegmentIndex()) segment.details = " selected";
            // A segment is enabled only when both the control and that segment are.
            segment.enabled = control.enabled() && control.isEnabledForSegmentAtIndex(i);
            segment.tap = [weak = weakOf(control), i] {
                const auto c = weak.lock();
                return c && c->simulateTapOnSegment(i);
            };
        }
    }

    Screen& screen_;
    ui::Rect windowBounds_;
};

}  // namespace

// Stores the current address with the position, so after the page moves to another address,
// readingPosition goes back to the top.
void setReadingPosition(web::WebView& page, std::size_t first) {
    const std::string address = page.mainFrameURL();
    if (auto* reading = readingOf(page)) {
        reading->address = address;
        reading->first = first;
        return;
    }
    // A new entry holds the page weakly, so the list never keeps a closed page alive.
    readings().push_back(
        {std::static_pointer_cast<web::WebView>(page.shared_from_this()), address, first});
}

std::string ScreenElement::line() const {
    // Two spaces of indent per depth. Then come the kind, the quoted name, the details, and the
    // focused and disabled marks, in that order.
    std::string text(std::size_t(depth) * 2, ' ');
    text += kind;
    if (name) text += " " + quoteText(*name);
    text += details;
    if (focused) text += " focused";
    if (!enabled) text += " disabled";
    return text;
}

std::string Screen::text() const {
    std::string text = header + "\n";
    for (const auto& element : elements) text += element.line() + "\n";
    // A blank line ends every screen, as it ends the lock-screen text.
    return text + "\n";
}

Screen describeScreen() {
    Screen screen;
    screen.header = header();
    Walker walker(screen);
    const auto window = ui::Application::sharedApplication().keyWindow();
    // A hidden or missing key window adds no lines, only the header.
    if (window && !window->hidden()) {
        walker.window(*window);
        walker.editMenu(*window);
    }
    const auto dialogs = ui::CustomAlertView::shownDialogs();
    const auto sheet = ui::ActionSheet::visibleSheet();
    const auto alert = ui::AlertView::visibleAlert();
    // Dialogs are described first, then the sheet, then the alert; each later one marks everything
    // before it as covered.
    if (!dialogs.empty()) walker.dialog(*dialogs.back());
    if (sheet) walker.sheet(*sheet);
    if (alert) walker.alert(*alert);
    // The keyboard line is added only when nothing covers the window.
    if (dialogs.empty() && !sheet && !alert && window && !window->hidden())
        walker.keyboard(*window);
    return screen;
}

}  // namespace corvanella::console
