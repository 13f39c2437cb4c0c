#pragma once
// A transfer the cloud client runs in the background once it is enqueued on the file manager
// (CloudFileManager), which runs a few at a time in the order they came. An operation reports
// its end once: success, or failure with an error; a cancelled one reports the URL-loading
// domain's -999 (soon after, never from inside cancel()).
//
// Main thread only.

#include <functional>
#include <memory>

#include "platform/foundation/Error.h"

namespace platform::services {

class CloudOperation : public std::enable_shared_from_this<CloudOperation> {
  public:
    using Failure = std::function<void(const fnd::Error&)>;

    virtual ~CloudOperation() = default;

    bool isExecuting() const { return state_ == State::Executing; }
    bool isFinished() const { return state_ == State::Finished; }
    bool isCancelled() const { return cancelled_; }
    void cancel();

  protected:
    explicit CloudOperation(Failure failure) : failure_(std::move(failure)) {}

    // Starts the work; the operation ends with finishWithSuccess or finishWithError.
    virtual void main() = 0;
    // Stops what runs (cancelled); nothing may report after.
    virtual void stopRunning() = 0;
    // The success handler is the subclass's; this only marks the end.
    void finishWithSuccess(const std::function<void()>& report);
    void finishWithError(const fnd::Error& error);

  private:
    friend class CloudFileManager;
    enum class State { Ready, Executing, Finished };
    void begin();
    void markFinished();

    Failure failure_;
    State state_ = State::Ready;
    bool cancelled_ = false;
};

}  // namespace platform::services
