#pragma once
// Work started again and again on a worker (opening the file chosen now) of which only the
// answer to the latest start matters: an answer that comes after a newer start, or after this
// object is gone, is dropped. Its owner may therefore name itself in the answer, as long as it
// is destroyed on the main thread.
//
// Threads: start and isRunning from the main thread; the answer runs there.

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"

namespace platform::fnd {

class LatestWork {
  public:
    // Runs `work` on a new worker and then `answer` with its result on the main run loop, unless
    // the work was started again meanwhile.
    template <class Work, class Answer>
    void start(Work work, Answer answer, std::string name) {
        using Result = std::invoke_result_t<Work&>;
        const std::weak_ptr<State> state = state_;
        const auto number = ++state_->starts;
        state_->running = true;
        Thread::detach(
            [state, number, work = std::move(work), answer = std::move(answer)]() mutable {
                auto result = std::make_shared<Result>(work());
                RunLoop::main().post([state, number, answer = std::move(answer), result] {
                    const auto latest = state.lock();
                    if (!latest || latest->starts != number) return;
                    latest->running = false;
                    answer(std::move(*result));
                });
            },
            std::move(name));
    }

    // Started, and its answer not yet run nor dropped for a newer start.
    bool isRunning() const { return state_->running; }

  private:
    struct State {
        std::uint64_t starts = 0;
        bool running = false;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace platform::fnd
