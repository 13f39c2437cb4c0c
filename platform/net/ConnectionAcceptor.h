#pragma once
// Takes the clients of a listening socket on a thread of its own and hands each one over as
// it comes. The server's event loops then get new clients in turn: when they all watch the
// listening socket themselves, whichever wakes first takes a whole burst, and the clients of
// a crowded loop wait longer for every reply.
//
// Threads: create and destroy from one thread; `handOver` runs on the acceptor's thread.

#include <sys/socket.h>

#include <functional>
#include <thread>

namespace platform::net {

class ConnectionAcceptor {
  public:
    // Owns the client's descriptor from then on.
    using HandOver = std::function<void(int client, const sockaddr* address, socklen_t length)>;

    // Takes over `listener`, a socket that listens already (closed if this throws
    // std::system_error: no thread or descriptor to be had).
    ConnectionAcceptor(int listener, HandOver handOver);
    // No client is handed over once this returns; the listening socket is closed.
    ~ConnectionAcceptor();
    ConnectionAcceptor(const ConnectionAcceptor&) = delete;
    ConnectionAcceptor& operator=(const ConnectionAcceptor&) = delete;

  private:
    void run();
    void acceptWaiting();

    const int listener_;
    const int stop_;  // an event descriptor: readable once the acceptor is to stop
    const HandOver handOver_;
    std::thread thread_;
};

}  // namespace platform::net
