/*
 * Turns a read-only text view into a touch surface with four recognizers, two for taps and two for
 * swipes. Each one forwards to the touch delegate when one is set.
 */
#include "media/audio/VLLyricsView.h"

#include "platform/uikit/GestureRecognizer.h"

namespace corvanella {

namespace ui = platform::ui;

VLLyricsView::VLLyricsView(const ui::Rect& frame) : TextView(frame) {
    setEditable(false);
    auto doubleTap = std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) {
        // The lambdas capture this and check the delegate on every gesture, so clearing it
        // silences all four.
        if (touchDelegate_) touchDelegate_->vlLyricsViewDoubleTapped(*this);
    });
    doubleTap->setNumberOfTapsRequired(2);
    auto singleTap = std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) {
        if (touchDelegate_) touchDelegate_->vlLyricsViewSingleTapped(*this);
    });
    // The single tap waits for the double tap to fail, so a double tap never also reports a single
    // one.
    singleTap->requireGestureRecognizerToFail(doubleTap);
    auto leftSwipe = std::make_shared<ui::SwipeGestureRecognizer>([this](ui::GestureRecognizer&) {
        if (touchDelegate_) touchDelegate_->vlLyricsViewLeftSwipeGestureOccured(*this);
    });
    leftSwipe->setDirection(ui::kSwipeGestureRecognizerDirectionLeft);
    auto rightSwipe = std::make_shared<ui::SwipeGestureRecognizer>([this](ui::GestureRecognizer&) {
        if (touchDelegate_) touchDelegate_->vlLyricsViewRightSwipeGestureOccured(*this);
    });
    rightSwipe->setDirection(ui::kSwipeGestureRecognizerDirectionRight);
    for (const auto& recognizer : std::initializer_list<std::shared_ptr<ui::GestureRecognizer>>{
             doubleTap, singleTap, leftSwipe, rightSwipe})
        addGestureRecognizer(recognizer);
}

}  // namespace corvanella
