/*
 * Publishes one DNS-SD service through an Avahi client that runs on its own threaded poll.
 * announce strips the type's closing dot, builds an Impl and starts it; start makes the poll and
 * the client, then starts the poll thread. From then on Avahi's callbacks drive the work:
 * clientChanged publishes once the client is running and empties the entry group on a host-name
 * collision or re-registration. groupChanged and publish move the service to Avahi's alternative
 * name on a collision and publish again. name_ and group_ are shared by these callbacks.
 */
#include "platform/net/ServiceAnnouncement.h"

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/thread-watch.h>

#include "platform/foundation/Log.h"

namespace platform::net {

class ServiceAnnouncement::Impl {
  public:
    Impl(std::string type, std::string name, std::uint16_t port)
        : type_(std::move(type)), name_(std::move(name)), port_(port) {}

    // The poll thread stops before the client is freed, so no callback runs against a client being
    // torn down; the poll goes last because the client was built on it.
    ~Impl() {
        if (poll_) avahi_threaded_poll_stop(poll_);
        if (client_) avahi_client_free(client_);  // frees the entry group too
        if (poll_) avahi_threaded_poll_free(poll_);
    }

    // False when the poll or client cannot be made or the poll thread does not start; whatever was
    // made is then released by the destructor when announce drops the Impl.
    bool start() {
        poll_ = avahi_threaded_poll_new();
        if (!poll_) return false;
        int error = 0;
        // clientChanged can already run inside this call, which is why it stores the client
        // itself.
        client_ = avahi_client_new(avahi_threaded_poll_get(poll_), AvahiClientFlags(0),
                                   &Impl::clientChanged, this, &error);
        if (!client_) {
            fnd::logLine(std::string("Service announcement unavailable: ") + avahi_strerror(error));
            return false;
        }
        return avahi_threaded_poll_start(poll_) == 0;
    }

  private:
    static void clientChanged(AvahiClient* client, AvahiClientState state, void* context) {
        auto* self = static_cast<Impl*>(context);
        self->client_ = client;  // the first call comes before avahi_client_new returns
        // After a collision or re-registration empties the group, publish adds the service again
        // when the client next reports running.
        if (state == AVAHI_CLIENT_S_RUNNING) self->publish();
        if ((state == AVAHI_CLIENT_S_COLLISION || state == AVAHI_CLIENT_S_REGISTERING) &&
            self->group_)
            avahi_entry_group_reset(self->group_);
    }

    static void groupChanged(AvahiEntryGroup*, AvahiEntryGroupState state, void* context) {
        auto* self = static_cast<Impl*>(context);
        // Only a collision needs action; the group's other states are ignored.
        if (state != AVAHI_ENTRY_GROUP_COLLISION) return;
        // Avahi returns a newly allocated string, which is copied into name_ and then freed with
        // avahi_free.
        char* alternative = avahi_alternative_service_name(self->name_.c_str());
        self->name_ = alternative;
        avahi_free(alternative);
        avahi_entry_group_reset(self->group_);
        self->publish();
    }

    void publish() {
        // The group is made on first use and reused. A group that already holds entries is left as
        // it is, so a repeated running notice does not add the service twice.
        if (!group_) group_ = avahi_entry_group_new(client_, &Impl::groupChanged, this);
        if (!group_ || !avahi_entry_group_is_empty(group_)) return;
        // An empty name becomes the host's name once, so later collision renames start from it.
        if (name_.empty()) name_ = avahi_client_get_host_name(client_);
        const int result = avahi_entry_group_add_service(
            group_, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, AvahiPublishFlags(0), name_.c_str(),
            type_.c_str(), nullptr, nullptr, port_, nullptr);
        // A collision at add time renames and retries by recursion, each retry with the next
        // alternative name.
        if (result == AVAHI_ERR_COLLISION) {
            char* alternative = avahi_alternative_service_name(name_.c_str());
            name_ = alternative;
            avahi_free(alternative);
            publish();
            return;
        }
        if (result < 0 || avahi_entry_group_commit(group_) < 0)
            fnd::logLine(std::string("Service announcement failed: ") + avahi_strerror(result));
    }

    const std::string type_;
    std::string name_;
    const std::uint16_t port_;
    AvahiThreadedPoll* poll_ = nullptr;
    AvahiClient* client_ = nullptr;
    AvahiEntryGroup* group_ = nullptr;
};

std::unique_ptr<ServiceAnnouncement> ServiceAnnouncement::announce(const std::string& type,
                                                                   const std::string& name,
                                                                   std::uint16_t port) {
    // Avahi takes the type without the platform's closing dot.
    std::string avahiType = type;
    if (!avahiType.empty() && avahiType.back() == '.') avahiType.pop_back();
    auto impl = std::make_unique<Impl>(avahiType, name, port);
    if (!impl->start()) return nullptr;
    return std::unique_ptr<ServiceAnnouncement>(new ServiceAnnouncement(std::move(impl)));
}

ServiceAnnouncement::ServiceAnnouncement(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

ServiceAnnouncement::~ServiceAnnouncement() = default;

}  // namespace platform::net
