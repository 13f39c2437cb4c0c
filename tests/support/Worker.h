#pragma once
// Runs blocking work (a synchronous request, a file job) on a worker thread while the calling
// main thread keeps running the main loop, as the program does: a test never joins a worker
// without running the loop.

#include <functional>

namespace corvanella::test {

// Answers false when `body` did not end within `limitSeconds` of the main loop's clock; even
// then it returns only once the body has ended, since the body may use the caller's locals.
bool runOnWorker(std::function<void()> body, double limitSeconds = 30);

}  // namespace corvanella::test
