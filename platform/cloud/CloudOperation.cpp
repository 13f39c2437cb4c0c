/*
 * Drives an operation through Ready, then Executing, then Finished. Every ending passes through
 * markFinished(), which tells the file manager that the operation is done.
 */
#include "platform/cloud/CloudOperation.h"

#include "platform/cloud/CloudError.h"
#include "platform/cloud/CloudFileManager.h"
#include "platform/foundation/RunLoop.h"

namespace platform::services {

void CloudOperation::begin() {
    // Only a Ready operation starts, so one cancelled before it was started is already Finished
    // and never runs main().
    if (state_ != State::Ready) return;
    state_ = State::Executing;
    main();
}

void CloudOperation::cancel() {
    if (state_ == State::Finished || cancelled_) return;
    // operationDidFinish may drop the manager's reference, so this keeps the operation alive until
    // cancel() returns.
    const auto keepAlive = shared_from_this();
    cancelled_ = true;
    if (state_ == State::Executing) stopRunning();
    markFinished();
    // The -999 failure is posted to the run loop, so it is never called from inside cancel().
    fnd::RunLoop::main().post([self = shared_from_this()] {
        if (self->failure_) self->failure_(cloudCancelledError());
        self->failure_ = nullptr;
    });
}

void CloudOperation::finishWithSuccess(const std::function<void()>& report) {
    if (state_ == State::Finished) return;
    const auto keepAlive = shared_from_this();
    markFinished();
    failure_ = nullptr;
    if (report) report();
}

void CloudOperation::finishWithError(const fnd::Error& error) {
    if (state_ == State::Finished) return;
    const auto keepAlive = shared_from_this();
    markFinished();
    // Moving the handler out and clearing it before the call means it runs at most once, even if
    // it re-enters.
    const Failure failure = std::move(failure_);
    failure_ = nullptr;
    if (failure) failure(error);
}

void CloudOperation::markFinished() {
    state_ = State::Finished;
    CloudFileManager::sharedManager().operationDidFinish(*this);
}

}  // namespace platform::services
