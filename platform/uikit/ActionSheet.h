#pragma once
// Stands in for the platform's action sheet: a title and a column of buttons (cancel,
// destructive, others) shown from a view, a rectangle in a view, a bar button, a toolbar or a
// tab bar; where it was shown from is kept. Shown sheets are in a process-wide list; the last
// one shown is the visible one. A tapped button sends clickedButtonAtIndex, willDismiss and
// didDismiss to the delegate and calls the closures; dismissWithClickedButtonIndexAnimated
// sends only the two dismiss calls. Everything happens at once. Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/ButtonList.h"
#include "platform/uikit/View.h"

namespace platform::ui {

class ActionSheet;
class BarButtonItem;
class Image;
class TabBar;
class Toolbar;

enum class ActionSheetStyle { Automatic = -1, Default = 0, BlackOpaque = 1, BlackTranslucent = 2 };

class ActionSheetDelegate {
  public:
    virtual ~ActionSheetDelegate() = default;
    virtual void actionSheetClickedButtonAtIndex(ActionSheet&, long) {}
    virtual void willPresentActionSheet(ActionSheet&) {}
    virtual void didPresentActionSheet(ActionSheet&) {}
    virtual void actionSheetWillDismissWithButtonIndex(ActionSheet&, long) {}
    virtual void actionSheetDidDismissWithButtonIndex(ActionSheet&, long) {}
};

class ActionSheet : public View, public ButtonList {
  public:
    using Handler = std::function<void(ActionSheet&, long buttonIndex)>;

    // Where a sheet was shown from.
    struct Origin {
        enum class Kind { View, Rect, BarButtonItem, Toolbar, TabBar };
        Kind kind;
        std::weak_ptr<View> view;  // the view, the rectangle's view, the toolbar or the tab bar
        Rect rect;
        std::weak_ptr<BarButtonItem> barButtonItem;
    };

    // Buttons in the platform's order: destructive, others, cancel.
    ActionSheet(std::string title, ActionSheetDelegate* delegate = nullptr,
                std::optional<std::string> cancelButtonTitle = std::nullopt,
                std::optional<std::string> destructiveButtonTitle = std::nullopt,
                std::vector<std::string> otherButtonTitles = {});

    static std::vector<std::shared_ptr<ActionSheet>> shownSheets();
    static std::shared_ptr<ActionSheet> visibleSheet();

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    ActionSheetDelegate* delegate() const { return delegate_; }
    void setDelegate(ActionSheetDelegate* delegate) { delegate_ = delegate; }
    ActionSheetStyle actionSheetStyle() const { return actionSheetStyle_; }
    void setActionSheetStyle(ActionSheetStyle style) { actionSheetStyle_ = style; }
    void setClickedButtonHandler(Handler handler) { clickedHandler_ = std::move(handler); }
    void setDidDismissHandler(Handler handler) { didDismissHandler_ = std::move(handler); }

    bool visible() const { return origin_.has_value(); }
    const std::optional<Origin>& origin() const { return origin_; }
    void showInView(const std::shared_ptr<View>& view);
    void showFromRectInViewAnimated(const Rect& rect, const std::shared_ptr<View>& view,
                                    bool animated);
    void showFromBarButtonItemAnimated(const std::shared_ptr<BarButtonItem>& item, bool animated);
    void showFromToolbar(const std::shared_ptr<Toolbar>& toolbar);
    void showFromTabBar(const std::shared_ptr<TabBar>& tabBar);
    void dismissWithClickedButtonIndexAnimated(long buttonIndex, bool animated);

    bool simulateButtonTap(long buttonIndex);

    // The picture shown beside a button's title (a share sheet's activity); nullptr for none.
    std::shared_ptr<Image> buttonImageAtIndex(long buttonIndex) const;
    void setButtonImageAtIndex(long buttonIndex, std::shared_ptr<Image> image);

  private:
    void present(Origin origin);

    std::string title_;
    ActionSheetDelegate* delegate_;
    ActionSheetStyle actionSheetStyle_ = ActionSheetStyle::Automatic;
    std::optional<Origin> origin_;
    Handler clickedHandler_;
    Handler didDismissHandler_;
    std::map<long, std::shared_ptr<Image>> buttonImages_;
};

}  // namespace platform::ui
