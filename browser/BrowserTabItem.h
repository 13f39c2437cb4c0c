#pragma once
// One tab of the browser's tab strip: background image, close button (shown while active),
// title and activity indicator. Its page view writes the title, the loading state and the
// blinking state (a background tab whose page offered a file blinks until it is selected).
// Main thread only.

#include <memory>
#include <string>

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/View.h"

namespace platform::ui {
class ActivityIndicatorView;
class Button;
class Image;
class ImageView;
class Label;
}  // namespace platform::ui

namespace corvanella {

class BrowserTabItem;

// The strip's side of a tab (sender first).
class BrowserTabItemDelegate {
  public:
    virtual ~BrowserTabItemDelegate() = default;
    virtual void browserTabItemTapped(BrowserTabItem& tab) = 0;
    virtual void browserTabItemTapEnded(BrowserTabItem& tab) = 0;
    virtual void browserTabItemTapMovedWithTouches(
        BrowserTabItem& tab, const platform::ui::Touches& touches,
        const std::shared_ptr<platform::ui::Event>& event) = 0;
    virtual bool closeButtonTappedForBrowserTabItem(BrowserTabItem& tab) = 0;
};

class BrowserTabItem : public platform::ui::View {
  public:
    static constexpr double kHeight = 32;

    // Views hold their subviews through shared pointers: a tab is made whole by make().
    static std::shared_ptr<BrowserTabItem> make(const platform::ui::Rect& frame);
    explicit BrowserTabItem(const platform::ui::Rect& frame) : View(frame) {}
    ~BrowserTabItem() override;

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title);
    bool loading() const { return loading_; }
    void setLoading(bool loading);
    bool blinking() const { return blinking_; }
    void setBlinking(bool blinking);
    bool active() const { return active_; }
    void setActive(bool active);
    bool hideBackground() const { return hideBackground_; }
    void setHideBackground(bool hide);
    BrowserTabItemDelegate* delegate() const { return delegate_; }
    void setDelegate(BrowserTabItemDelegate* delegate) { delegate_ = delegate; }

    const std::shared_ptr<platform::ui::ImageView>& backgroundImageView() const {
        return backgroundImageView_;
    }
    const std::shared_ptr<platform::ui::Button>& closeButton() const { return closeButton_; }
    const std::shared_ptr<platform::ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<platform::ui::ActivityIndicatorView>& activityIndicator() const {
        return activityIndicator_;
    }

    void closeButtonTapped();

    void touchesBeganWithEvent(const platform::ui::Touches& touches,
                               const std::shared_ptr<platform::ui::Event>& event) override;
    void touchesMovedWithEvent(const platform::ui::Touches& touches,
                               const std::shared_ptr<platform::ui::Event>& event) override;
    void touchesEndedWithEvent(const platform::ui::Touches& touches,
                               const std::shared_ptr<platform::ui::Event>& event) override;

  private:
    static void initClass();
    void initialize();
    void doBlinkingAnimation();

    std::shared_ptr<platform::ui::ImageView> backgroundImageView_;
    std::shared_ptr<platform::ui::Button> closeButton_;
    std::shared_ptr<platform::ui::Label> titleLabel_;
    std::shared_ptr<platform::ui::ActivityIndicatorView> activityIndicator_;
    std::string title_ = "Untitled";
    std::shared_ptr<platform::fnd::Timer> blinkingTimer_;
    double tabWidth_ = 0;
    bool active_ = true;
    bool hideBackground_ = false;
    bool loading_ = false;
    bool blinking_ = false;
    BrowserTabItemDelegate* delegate_ = nullptr;
};

}  // namespace corvanella
