#pragma once
// Stands in for the platform's navigation item: what a controller shows in the navigation bar
// while it is on top (title or title view, bar buttons, whether the back button shows).

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/uikit/BarButtonItem.h"

namespace platform::ui {

class View;

class NavigationItem : public fnd::Object {
  public:
    using Items = std::vector<std::shared_ptr<BarButtonItem>>;

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    const std::shared_ptr<View>& titleView() const { return titleView_; }
    void setTitleView(std::shared_ptr<View> view) { titleView_ = std::move(view); }
    const std::string& prompt() const { return prompt_; }
    void setPrompt(std::string prompt) { prompt_ = std::move(prompt); }

    // The single-item forms answer and replace the first of the lists.
    std::shared_ptr<BarButtonItem> leftBarButtonItem() const;
    void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item);
    void setLeftBarButtonItemAnimated(std::shared_ptr<BarButtonItem> item, bool) {
        setLeftBarButtonItem(std::move(item));
    }
    std::shared_ptr<BarButtonItem> rightBarButtonItem() const;
    void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item);
    void setRightBarButtonItemAnimated(std::shared_ptr<BarButtonItem> item, bool) {
        setRightBarButtonItem(std::move(item));
    }
    const Items& leftBarButtonItems() const { return left_; }
    void setLeftBarButtonItems(Items items) { left_ = std::move(items); }
    const Items& rightBarButtonItems() const { return right_; }
    void setRightBarButtonItems(Items items) { right_ = std::move(items); }
    // What the next controller's back button shows; none shows this item's title.
    const std::shared_ptr<BarButtonItem>& backBarButtonItem() const { return back_; }
    void setBackBarButtonItem(std::shared_ptr<BarButtonItem> item) { back_ = std::move(item); }
    bool hidesBackButton() const { return hidesBackButton_; }
    void setHidesBackButton(bool hides) { hidesBackButton_ = hides; }
    void setHidesBackButtonAnimated(bool hides, bool) { hidesBackButton_ = hides; }

  private:
    std::string title_;
    std::shared_ptr<View> titleView_;
    std::string prompt_;
    Items left_;
    Items right_;
    std::shared_ptr<BarButtonItem> back_;
    bool hidesBackButton_ = false;
};

}  // namespace platform::ui
