#include "platform/services/ShareServices.h"

namespace platform::services {

ShareServices& ShareServices::shared() {
    // One process-wide instance, heap-allocated and never freed.
    static ShareServices* const services = new ShareServices();
    return *services;
}

void ShareServices::logoutOfAllServices() {
    // Writes one logout record per logged-in service, in the set's sorted order.
    for (const auto& service : loggedIn_) record({service, "logout", {}});
    loggedIn_.clear();
}

void ShareServices::reset() {
    canSendText_ = false;
    loggedIn_.clear();
    records_.clear();
}

}  // namespace platform::services
