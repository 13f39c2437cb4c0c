/*
 * Runs one thread that sleeps in poll on the listening socket and an eventfd. Each wake-up drains
 * every waiting client through accept4 and hands it over. The destructor's write to the eventfd
 * ends the loop; the thread is then joined and both descriptors are closed.
 */
#include "platform/net/ConnectionAcceptor.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace platform::net {

namespace {

// Out of descriptors or memory: the clients wait in the listen queue meanwhile.
constexpr int kRetryMilliseconds = 100;

// Errors after which accepting again at once would fail the same way.
bool outOfResources(int error) {
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

}  // namespace

ConnectionAcceptor::ConnectionAcceptor(int listener, HandOver handOver)
    : listener_(listener),
      stop_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      handOver_(std::move(handOver)) {
    // A client that gives up between the wake-up and the accept must not block the thread.
    ::fcntl(listener_, F_SETFL, ::fcntl(listener_, F_GETFL) | O_NONBLOCK);
    // If eventfd or thread creation fails, whatever was opened and the listener are closed before
    // the exception is rethrown.
    try {
        if (stop_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        if (stop_ >= 0) ::close(stop_);
        ::close(listener_);
        throw;
    }
}

ConnectionAcceptor::~ConnectionAcceptor() {
    const std::uint64_t one = 1;
    // Writing 1 makes the eventfd readable, which both poll calls watch, so the thread returns
    // promptly even in the middle of a resource back-off.
    [[maybe_unused]] const ssize_t written = ::write(stop_, &one, sizeof one);
    thread_.join();
    ::close(stop_);
    ::close(listener_);
}

void ConnectionAcceptor::run() {
    pollfd watched[2] = {{listener_, POLLIN, 0}, {stop_, POLLIN, 0}};
    for (;;) {
        // A failed poll, such as one cut short by a signal, just polls again. Stop is checked
        // first, so it wins over waiting clients.
        if (::poll(watched, 2, -1) < 0) continue;
        if (watched[1].revents) return;
        acceptWaiting();
    }
}

void ConnectionAcceptor::acceptWaiting() {
    for (;;) {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        // Clients come out non-blocking and close-on-exec.
        const int client = ::accept4(listener_, reinterpret_cast<sockaddr*>(&address), &length,
                                     SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client >= 0) {
            handOver_(client, reinterpret_cast<const sockaddr*>(&address), length);
            continue;
        }
        // An interrupted call, or a client that left before being taken, is skipped and accepting
        // goes on.
        if (errno == EINTR || errno == ECONNABORTED) continue;
        // EAGAIN ends the burst. Running out of resources waits up to 100 ms, or until stop,
        // before going back to poll, so the thread does not spin on a listener that stays
        // readable.
        if (outOfResources(errno)) {
            pollfd stop{stop_, POLLIN, 0};
            ::poll(&stop, 1, kRetryMilliseconds);
        }
        return;
    }
}

}  // namespace platform::net
