#pragma once
// A transparent view that turns raw touches into reports for the controller behind it: a single
// tap (0.25 s after the finger lifts, unless a second tap follows), a double tap, and a drag
// with its start, its moves and its end, each with the point in the view. A data source may
// declare points dead to taps and drags. The players lay one over their picture, the browser
// over the page while a bar is edited. Main thread only; the delayed single tap runs on the
// main run loop.

#include <memory>

#include "platform/uikit/GestureRecognizer.h"
#include "platform/uikit/View.h"

namespace corvanella {

class VLCRTapView;

// Every report is optional; the defaults are what a delegate without it gets.
class VLCRTapViewDelegate {
  public:
    virtual ~VLCRTapViewDelegate() = default;
    virtual void vlcrTapViewSingleTapped(VLCRTapView&) {}
    virtual void vlcrTapViewDoubleTapped(VLCRTapView&) {}
    virtual void vlcrTapViewMovedStartedWithPoint(VLCRTapView&, platform::ui::Point) {}
    // NO stops the move reports of this touch; every later move reports the end instead.
    virtual bool vlcrTapViewMovedWithPoint(VLCRTapView&, platform::ui::Point) { return true; }
    virtual void vlcrTapViewMovedEndedWithPoint(VLCRTapView&, platform::ui::Point) {}
    // Every touch start, passed on unchanged.
    virtual void touchesBeganWithEvent(const platform::ui::Touches&,
                                       const std::shared_ptr<platform::ui::Event>&) {}
};

class VLCRTapViewDataSource {
  public:
    virtual ~VLCRTapViewDataSource() = default;
    // NO: a move at the point, or a touch that ends there, counts for nothing.
    virtual bool isPointValidForTapWithPoint(VLCRTapView&, platform::ui::Point) { return true; }
};

class VLCRTapView : public platform::ui::View {
  public:
    explicit VLCRTapView(const platform::ui::Rect& frame = {});
    // Cancels a pending single tap.
    ~VLCRTapView() override;

    // Not owned; the owner clears them before it goes.
    VLCRTapViewDelegate* delegate() const { return delegate_; }
    void setDelegate(VLCRTapViewDelegate* delegate) { delegate_ = delegate; }
    VLCRTapViewDataSource* dataSource() const { return dataSource_; }
    void setDataSource(VLCRTapViewDataSource* dataSource) { dataSource_ = dataSource; }

    bool touchMovedFlag() const { return touchMovedFlag_; }
    bool canSendMoveEventsFlag() const { return canSendMoveEventsFlag_; }

    // The reports; the first is also the delayed step of a single tap.
    void singleTapOccured();
    void doubleTapOccured();

    // The touches go no further than this view.
    void touchesBeganWithEvent(const platform::ui::Touches& touches,
                               const std::shared_ptr<platform::ui::Event>& event) override;
    void touchesMovedWithEvent(const platform::ui::Touches& touches,
                               const std::shared_ptr<platform::ui::Event>& event) override;
    void touchesEndedWithEvent(const platform::ui::Touches& touches,
                               const std::shared_ptr<platform::ui::Event>& event) override;
    // A drag the system cancels ends as if the finger had lifted; a cancelled touch is never
    // a tap.
    void touchesCancelledWithEvent(const platform::ui::Touches& touches,
                                   const std::shared_ptr<platform::ui::Event>& event) override;

  private:
    platform::ui::Point pointOf(const platform::ui::Touches& touches) const;
    bool isValidPoint(platform::ui::Point point);

    bool touchMovedFlag_ = false;
    bool canSendMoveEventsFlag_ = false;
    VLCRTapViewDelegate* delegate_ = nullptr;
    VLCRTapViewDataSource* dataSource_ = nullptr;
};

// The platform's tap and long-press recognizers, except that no other recognizer can prevent
// them: the document viewer's tap is seen even over views whose own recognizers would win.
class UnPreventableUITapGestureRecognizer : public platform::ui::TapGestureRecognizer {
  public:
    using TapGestureRecognizer::TapGestureRecognizer;
    bool canBePreventedByGestureRecognizer(const platform::ui::GestureRecognizer&) const override {
        return false;
    }
};

class UnPreventableUILongPressGestureRecognizer : public platform::ui::LongPressGestureRecognizer {
  public:
    using LongPressGestureRecognizer::LongPressGestureRecognizer;
    bool canBePreventedByGestureRecognizer(const platform::ui::GestureRecognizer&) const override {
        return false;
    }
};

}  // namespace corvanella
