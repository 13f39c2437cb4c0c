/*
 * Builds bar button items through factories that set the content, style and action, gives each
 * system item a display name, and delivers simulated taps and long presses. A tap goes to the
 * action closure, while a long press goes to the attached gesture recognizers that accept it. Both
 * return false for a disabled item or a space, and both copy what they will call first, so a
 * callback may replace the action, change the recognizer list or release the item while it runs.
 */
#include "platform/uikit/BarButtonItem.h"

#include <array>

#include "platform/uikit/GestureRecognizer.h"
#include "platform/uikit/View.h"

namespace platform::ui {

namespace {

// Entries follow the enum values 0 to 22 in order, so casting an item indexes its name directly; a
// new system item needs its name at the matching position.
constexpr std::array<std::string_view, 23> kSystemItemNames = {
    "Done",       "Cancel",  "Edit",        "Save",   "Add",      "FlexibleSpace",
    "FixedSpace", "Compose", "Reply",       "Action", "Organize", "Bookmarks",
    "Search",     "Refresh", "Stop",        "Camera", "Trash",    "Play",
    "Pause",      "Rewind",  "FastForward", "Undo",   "Redo"};

}  // namespace

std::shared_ptr<BarButtonItem> BarButtonItem::withSystemItem(BarButtonSystemItem item,
                                                             Action action) {
    auto button = std::make_shared<BarButtonItem>();
    button->systemItem_ = item;
    // Only the Done system item gets the Done style; every other one is Bordered, e.g. Add becomes
    // Bordered.
    button->style_ =
        item == BarButtonSystemItem::Done ? BarButtonItemStyle::Done : BarButtonItemStyle::Bordered;
    button->action_ = std::move(action);
    return button;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withTitle(std::string title, BarButtonItemStyle style,
                                                        Action action) {
    auto button = std::make_shared<BarButtonItem>();
    button->setTitle(std::move(title));
    button->style_ = style;
    button->action_ = std::move(action);
    return button;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withImageName(std::string imageName,
                                                            BarButtonItemStyle style,
                                                            Action action) {
    auto button = std::make_shared<BarButtonItem>();
    button->setImageName(std::move(imageName));
    button->style_ = style;
    button->action_ = std::move(action);
    return button;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withCustomView(std::shared_ptr<View> view) {
    auto button = std::make_shared<BarButtonItem>();
    // A custom-view item keeps the Plain style and has no action, so simulateTap returns false
    // until setAction is called.
    button->customView_ = std::move(view);
    return button;
}

std::string_view BarButtonItem::nameOfSystemItem(BarButtonSystemItem item) {
    // at() throws std::out_of_range for a value outside 0 to 22 instead of reading past the table.
    return kSystemItemNames.at(static_cast<std::size_t>(item));
}

bool BarButtonItem::isSpace() const {
    return systemItem_ == BarButtonSystemItem::FlexibleSpace ||
           systemItem_ == BarButtonSystemItem::FixedSpace;
}

bool BarButtonItem::simulateTap() {
    // E.g. a FixedSpace item with an action still returns false.
    if (!enabled() || !action_ || isSpace()) return false;
    // The action may replace itself (or drop the last reference to this item) while it runs.
    const auto action = action_;
    action(*this);
    return true;
}

void BarButtonItem::addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer) {
    gestureRecognizers_.push_back(std::move(recognizer));
}

bool BarButtonItem::simulateLongPress(double seconds) {
    if (!enabled() || isSpace()) return false;
    const Gesture press{Gesture::Kind::LongPress, 1, seconds, {Point{}}};
    // A recognizer may drop the last reference to this item while it runs.
    const auto recognizers = gestureRecognizers_;
    bool recognized = false;
    for (const auto& recognizer : recognizers) {
        // Disabled recognizers, and those reporting no states for this press, are skipped; every
        // other one recognizes it, so several may act on one press and the result is true if any
        // did.
        if (!recognizer->enabled() || recognizer->statesForGesture(press).empty()) continue;
        recognizer->recognize(press);
        recognized = true;
    }
    return recognized;
}

}  // namespace platform::ui
