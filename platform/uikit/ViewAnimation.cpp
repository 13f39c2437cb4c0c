/*
 * Runs view animations with no motion: the animation block changes the views at once, and only the
 * completion waits on the main run loop for as long as the animation would have taken. A
 * transition also records its kind on the view for that time, and a counter on the view makes sure
 * that only the latest transition's ending clears it. The short animateWithDuration passes no
 * delay and the ease-in-out curve to the full form.
 */
#include <algorithm>
#include <functional>
#include <utility>

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/View.h"

namespace platform::ui {

// Options only shape the motion on a screen, so they change nothing here.
void View::animateWithDuration(double duration, double delay, AnimationOptions,
                               const std::function<void()>& animations,
                               std::function<void(bool)> completion) {
    if (animations) animations();
    if (!completion) return;
    // Negative values count as zero, so the completion waits duration plus delay: 0.3 and 0.2 wait
    // 0.5 seconds, and -1 and 0.2 wait 0.2. The completion is passed true.
    fnd::RunLoop::main().performBlockAfterDelay(
        std::max(0.0, duration) + std::max(0.0, delay),
        [completion = std::move(completion)] { completion(true); });
}

void View::transitionWithView(const std::shared_ptr<View>& view, double duration,
                              AnimationOptions options, const std::function<void()>& animations,
                              std::function<void(bool)> completion) {
    // If turns 1 and 2 overlap on one view, turn 1's block finds the count at 2 and leaves turn
    // 2's kind in place.
    const unsigned turn = ++view->transitionCount_;
    view->runningTransition_ = options & kViewAnimationOptionTransitionMask;
    if (animations) animations();
    fnd::RunLoop::main().performBlockAfterDelay(
        std::max(0.0, duration),
        [weak = std::weak_ptr<View>(view), turn, completion = std::move(completion)] {
            // The view is held weakly, so a pending block does not keep it alive; once the view is
            // gone, only the completion runs.
            if (const auto ended = weak.lock(); ended && ended->transitionCount_ == turn)
                ended->runningTransition_ = kViewAnimationOptionTransitionNone;
            if (completion) completion(true);
        });
}

void View::animateWithDuration(double duration, const std::function<void()>& animations,
                               std::function<void(bool)> completion) {
    animateWithDuration(duration, 0, kViewAnimationOptionCurveEaseInOut, animations,
                        std::move(completion));
}

}  // namespace platform::ui
