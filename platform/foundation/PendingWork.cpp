/*
 * PendingWork raises the main loop's pending count when built and lowers it once;
 * WaitingForMainLoop lowers it for its lifetime.
 */
#include "platform/foundation/PendingWork.h"

#include "platform/foundation/RunLoop.h"

namespace platform::fnd {

PendingWork::PendingWork() {
    RunLoop::main().beginPendingWork();
}

void PendingWork::end() {
    // exchange keeps a second call, including the destructor's, from lowering twice.
    if (!ended_.exchange(true)) RunLoop::main().endPendingWork();
}

WaitingForMainLoop::WaitingForMainLoop() {
    RunLoop::main().endPendingWork();
}

WaitingForMainLoop::~WaitingForMainLoop() {
    RunLoop::main().beginPendingWork();
}

}  // namespace platform::fnd
