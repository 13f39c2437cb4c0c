/*
 * Routes SIGTERM, SIGINT and SIGHUP through a self-pipe. The handler writes the signal's number to
 * a non-blocking pipe. A watcher thread polls that pipe together with a stop pipe and posts each
 * number it reads to the main run loop. The destructor first restores the earlier handlers, then
 * wakes the watcher through the stop pipe, joins it and closes all four descriptors.
 */
#include "platform/foundation/TerminationSignals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <thread>

#include "platform/foundation/RunLoop.h"

namespace platform::fnd {

namespace {

constexpr std::array<int, 3> kSignals = {SIGTERM, SIGINT, SIGHUP};

// Written by the handler, which may run on any thread at any moment.
volatile std::sig_atomic_t gSignalPipe = -1;

void onSignal(int signal) {
    // The handler restores errno because write may change it under the code the signal
    // interrupted.
    const int saved = errno;
    const auto number = static_cast<unsigned char>(signal);
    // A full pipe already holds a signal that has not been handed on.
    [[maybe_unused]] const auto written = ::write(gSignalPipe, &number, 1);
    errno = saved;
}

}  // namespace

struct TerminationSignals::Watch {
    int signals[2] = {-1, -1};
    int stop[2] = {-1, -1};
    std::array<struct sigaction, kSignals.size()> earlier{};
    std::thread watcher;
};

TerminationSignals::TerminationSignals(std::function<void(int)> received)
    : watch_(std::make_unique<Watch>()) {
    auto& watch = *watch_;
    // If either pipe fails, no handler or thread is set up, and the destructor only closes what
    // opened.
    if (::pipe2(watch.signals, O_CLOEXEC | O_NONBLOCK) != 0 || ::pipe2(watch.stop, O_CLOEXEC) != 0)
        return;
    gSignalPipe = watch.signals[1];
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &action, &watch.earlier[i]);
    watch.watcher = std::thread([read = watch.signals[0], stop = watch.stop[0],
                                 received = std::move(received)] {
        for (;;) {
            pollfd fds[2] = {{read, POLLIN, 0}, {stop, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            // Any event on the stop pipe ends the thread, even while signal bytes remain unread.
            if (fds[1].revents) return;
            unsigned char number = 0;
            // The read end is non-blocking, so this loop drains every queued number and stops once
            // the pipe is empty.
            while (::read(read, &number, 1) == 1)
                RunLoop::main().post([received, signal = int(number)] { received(signal); });
        }
    });
}

TerminationSignals::~TerminationSignals() {
    auto& watch = *watch_;
    if (watch.watcher.joinable()) {
        for (std::size_t i = 0; i < kSignals.size(); ++i)
            ::sigaction(kSignals[i], &watch.earlier[i], nullptr);
        gSignalPipe = -1;
        const char done = 0;
        [[maybe_unused]] const auto written = ::write(watch.stop[1], &done, 1);
        watch.watcher.join();
    }
    for (const int fd : {watch.signals[0], watch.signals[1], watch.stop[0], watch.stop[1]})
        if (fd >= 0) ::close(fd);
}

}  // namespace platform::fnd
