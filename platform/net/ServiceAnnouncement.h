#pragma once
// Announces a service on the local network (DNS-SD over multicast DNS) through the Avahi
// daemon, as the platform's network service publishing does. Best effort: without a running
// daemon nothing is announced and the owner carries on. A name taken by another host is
// replaced by Avahi's next alternative ("Name #2").
//
// Threads: Avahi's own poll thread runs the callbacks; create and destroy from one thread.

#include <cstdint>
#include <memory>
#include <string>

namespace platform::net {

class ServiceAnnouncement {
  public:
    // `type` as the platform writes it ("_http._tcp."); `name` empty means the host's name.
    // nullptr when the daemon cannot be reached.
    static std::unique_ptr<ServiceAnnouncement> announce(const std::string& type,
                                                         const std::string& name,
                                                         std::uint16_t port);
    ~ServiceAnnouncement();
    ServiceAnnouncement(const ServiceAnnouncement&) = delete;
    ServiceAnnouncement& operator=(const ServiceAnnouncement&) = delete;

    class Impl;

  private:
    explicit ServiceAnnouncement(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::net
