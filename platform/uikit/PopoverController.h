#pragma once
// Stands in for the platform's popover controller (tablets): a controller's view shown in a
// bubble pointing at a rectangle of a view or at a bar button. The bubble is a PopoverView laid
// over everything in the anchor's window (the key window for a bar button), beside the anchor on
// the side the arrow tells, kept inside the window. Visible popovers are in a process-wide list. A
// finger's tap outside the popover (and outside its passthrough views) asks the delegate whether it
// may close, closes it and tells the delegate; closing it from code tells the delegate nothing, as
// on the platform. The content controller appears when the popover is shown and disappears when it
// closes. Main thread only.

#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/uikit/Geometry.h"
#include "platform/uikit/View.h"

namespace platform::ui {

class BarButtonItem;
class PopoverController;
class ViewController;

using PopoverArrowDirection = unsigned;
constexpr PopoverArrowDirection kPopoverArrowDirectionUp = 1u << 0;
constexpr PopoverArrowDirection kPopoverArrowDirectionDown = 1u << 1;
constexpr PopoverArrowDirection kPopoverArrowDirectionLeft = 1u << 2;
constexpr PopoverArrowDirection kPopoverArrowDirectionRight = 1u << 3;
constexpr PopoverArrowDirection kPopoverArrowDirectionAny = 0xF;
constexpr PopoverArrowDirection kPopoverArrowDirectionUnknown = 0xFFFFFFFFu;

class PopoverControllerDelegate {
  public:
    virtual ~PopoverControllerDelegate() = default;
    virtual bool popoverControllerShouldDismissPopover(PopoverController&) { return true; }
    virtual void popoverControllerDidDismissPopover(PopoverController&) {}
};

// The bubble on the screen: the content controller's view fills it.
class PopoverView : public View {
  public:
    explicit PopoverView(std::weak_ptr<PopoverController> controller)
        : controller_(std::move(controller)) {}
    std::shared_ptr<PopoverController> controller() const { return controller_.lock(); }

  private:
    std::weak_ptr<PopoverController> controller_;
};

class PopoverController : public fnd::Object,
                          public std::enable_shared_from_this<PopoverController> {
  public:
    explicit PopoverController(std::shared_ptr<ViewController> contentViewController);

    static std::vector<std::shared_ptr<PopoverController>> visiblePopovers();

    const std::shared_ptr<ViewController>& contentViewController() const { return content_; }
    void setContentViewController(std::shared_ptr<ViewController> controller) {
        content_ = std::move(controller);
    }
    // The content controller's preferred size unless set.
    Size popoverContentSize() const;
    void setPopoverContentSize(Size size) { contentSize_ = size; }
    void setPopoverContentSizeAnimated(Size size, bool) { contentSize_ = size; }
    const std::vector<std::shared_ptr<View>>& passthroughViews() const { return passthrough_; }
    void setPassthroughViews(std::vector<std::shared_ptr<View>> views) {
        passthrough_ = std::move(views);
    }
    PopoverControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(PopoverControllerDelegate* delegate) { delegate_ = delegate; }

    bool popoverVisible() const { return visible_; }
    // The bubble while the popover shows, else none.
    const std::shared_ptr<PopoverView>& popoverView() const { return popoverView_; }
    // The arrow chosen from the permitted ones (up first, then down, left, right); unknown
    // while the popover is not shown.
    PopoverArrowDirection popoverArrowDirection() const { return arrow_; }
    // What it points at.
    const std::weak_ptr<View>& anchorView() const { return anchorView_; }
    const Rect& anchorRect() const { return anchorRect_; }
    const std::weak_ptr<BarButtonItem>& anchorBarButtonItem() const { return anchorItem_; }

    void presentPopoverFromRectInViewPermittedArrowDirectionsAnimated(
        const Rect& rect, const std::shared_ptr<View>& view, PopoverArrowDirection directions,
        bool animated);
    void presentPopoverFromBarButtonItemPermittedArrowDirectionsAnimated(
        const std::shared_ptr<BarButtonItem>& item, PopoverArrowDirection directions,
        bool animated);
    void dismissPopoverAnimated(bool animated);

    // A finger taps outside the popover, on `tapped` (nullptr: nothing in particular); answers
    // whether the popover closed.
    bool simulateTapOutside(const View* tapped = nullptr);

  private:
    void present(PopoverArrowDirection directions, bool animated);
    void showOverWindow();
    // Where the bubble points, in the window's coordinates.
    Rect anchorInWindow(const View& window) const;

    std::shared_ptr<ViewController> content_;
    std::optional<Size> contentSize_;
    std::vector<std::shared_ptr<View>> passthrough_;
    PopoverControllerDelegate* delegate_ = nullptr;
    bool visible_ = false;
    PopoverArrowDirection arrow_ = kPopoverArrowDirectionUnknown;
    std::weak_ptr<View> anchorView_;
    Rect anchorRect_;
    std::weak_ptr<BarButtonItem> anchorItem_;
    std::shared_ptr<PopoverView> popoverView_;
};

}  // namespace platform::ui
