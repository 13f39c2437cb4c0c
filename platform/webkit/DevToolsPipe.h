#pragma once
// The engine's process and the pipe to it: the browser runs as a child in a process group of
// its own, reads commands on its file descriptor 3 and writes answers and events on 4, each
// message a JSON text ending in a NUL byte. A reader thread splits what arrives into messages.
// Stopping closes the pipe, waits a moment for the browser to exit, then kills the whole
// group, so no engine process outlives its owner; the child also dies with the thread that
// started it.
//
// Threads: send() from any thread; the handlers run on the reader thread.

#include <sys/types.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Error.h"

namespace platform::web {

class DevToolsPipe {
  public:
    using MessageHandler = std::function<void(std::string message)>;
    using ClosedHandler = std::function<void()>;

    // Starts `argv` (argv[0] is looked up in PATH) with the pipe on fds 3 and 4, the program's
    // environment with `environment`'s "NAME=value" entries in place of those of the same names,
    // and its output written to `logPath`. Answers nullptr, with `error` filled, when the program
    // cannot start.
    static std::unique_ptr<DevToolsPipe> start(const std::vector<std::string>& argv,
                                               const std::vector<std::string>& environment,
                                               const std::string& logPath, MessageHandler onMessage,
                                               ClosedHandler onClosed, fnd::Error* error);
    ~DevToolsPipe();
    DevToolsPipe(const DevToolsPipe&) = delete;
    DevToolsPipe& operator=(const DevToolsPipe&) = delete;

    // False once the pipe is closed.
    bool send(const std::string& message);
    // Closes the command pipe (the browser's sign to quit), waits up to `graceSeconds` for the
    // child, then kills its process group and reaps it. Idempotent.
    void stop(double graceSeconds);
    pid_t pid() const { return pid_; }

  private:
    DevToolsPipe() = default;
    void readLoop(int fd);

    pid_t pid_ = -1;
    std::mutex writeMutex_;
    int writeFd_ = -1;
    int readFd_ = -1;
    std::thread reader_;
    MessageHandler onMessage_;
    ClosedHandler onClosed_;
    bool stopped_ = false;
};

}  // namespace platform::web
