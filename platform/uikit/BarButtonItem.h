#pragma once
// Stands in for the platform's bar button item: a button of a navigation bar or toolbar, made
// with a title, an image, a custom view or one of the system's items (whose name the screen
// shows). The action is a closure; a tap reaches it only while the item is enabled. Gesture
// recognizers may sit on the item's own view (a long press on a toolbar button), as on the
// platform.

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/uikit/BarItem.h"

namespace platform::ui {

class GestureRecognizer;
class View;

// The platform's numbers.
enum class BarButtonSystemItem {
    Done = 0,
    Cancel = 1,
    Edit = 2,
    Save = 3,
    Add = 4,
    FlexibleSpace = 5,
    FixedSpace = 6,
    Compose = 7,
    Reply = 8,
    Action = 9,
    Organize = 10,
    Bookmarks = 11,
    Search = 12,
    Refresh = 13,
    Stop = 14,
    Camera = 15,
    Trash = 16,
    Play = 17,
    Pause = 18,
    Rewind = 19,
    FastForward = 20,
    Undo = 21,
    Redo = 22,
};

enum class BarButtonItemStyle { Plain = 0, Bordered = 1, Done = 2 };

class BarButtonItem : public BarItem {
  public:
    using Action = std::function<void(BarButtonItem&)>;

    static std::shared_ptr<BarButtonItem> withSystemItem(BarButtonSystemItem item,
                                                         Action action = {});
    static std::shared_ptr<BarButtonItem> withTitle(std::string title, BarButtonItemStyle style,
                                                    Action action = {});
    static std::shared_ptr<BarButtonItem> withImageName(std::string imageName,
                                                        BarButtonItemStyle style,
                                                        Action action = {});
    static std::shared_ptr<BarButtonItem> withCustomView(std::shared_ptr<View> view);
    // "Add", "Done", "FlexibleSpace", ...
    static std::string_view nameOfSystemItem(BarButtonSystemItem item);

    const std::optional<BarButtonSystemItem>& systemItem() const { return systemItem_; }
    bool isSpace() const;  // a flexible or fixed space, which takes no taps
    BarButtonItemStyle style() const { return style_; }
    void setStyle(BarButtonItemStyle style) { style_ = style; }
    double width() const { return width_; }  // of a fixed space
    void setWidth(double width) { width_ = width; }
    const std::shared_ptr<View>& customView() const { return customView_; }
    void setCustomView(std::shared_ptr<View> view) { customView_ = std::move(view); }
    void setAction(Action action) { action_ = std::move(action); }

    // A finger's tap: the action runs when the item is enabled, has one and is no space.
    bool simulateTap();

    void addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const {
        return gestureRecognizers_;
    }
    // A finger held on the item for `seconds`: its enabled recognizers see the press; answers
    // whether one recognized it.
    bool simulateLongPress(double seconds);

  private:
    std::optional<BarButtonSystemItem> systemItem_;
    BarButtonItemStyle style_ = BarButtonItemStyle::Plain;
    double width_ = 0;
    std::shared_ptr<View> customView_;
    Action action_;
    std::vector<std::shared_ptr<GestureRecognizer>> gestureRecognizers_;
};

}  // namespace platform::ui
