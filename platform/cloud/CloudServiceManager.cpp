/*
 * Owns the two services, created in the manager's constructor. It answers lookups by kind, by URL
 * scheme, and from a remote URL to its linked account, whose host is the account key. The manager
 * is allocated on first use and never destroyed.
 */
#include "platform/cloud/CloudServiceManager.h"

#include "platform/cloud/CloudServiceSession.h"

namespace platform::services {

CloudServiceManager& CloudServiceManager::sharedManager() {
    // Never deleted, so the reference stays valid even while other statics are destroyed at exit.
    static CloudServiceManager* const manager = new CloudServiceManager();
    return *manager;
}

CloudServiceManager::CloudServiceManager() {
    services_.push_back(std::make_unique<CloudService>(CloudServiceKind::Dropbox));
    services_.push_back(std::make_unique<CloudService>(CloudServiceKind::GoogleDrive));
}

std::vector<CloudService*> CloudServiceManager::services() {
    std::vector<CloudService*> all;
    for (const auto& service : services_) all.push_back(service.get());
    return all;
}

CloudService& CloudServiceManager::service(CloudServiceKind kind) {
    for (const auto& service : services_)
        if (service->kind() == kind) return *service;
    // A kind that matches none falls back to the first service, Dropbox.
    return *services_.front();
}

CloudService* CloudServiceManager::serviceForURLScheme(const std::string& scheme) {
    for (const auto& service : services_)
        if (service->urlScheme() == scheme) return service.get();
    return nullptr;
}

std::shared_ptr<CloudServiceSession> CloudServiceManager::sessionForURL(const fnd::URL& url) {
    CloudService* service = serviceForURLScheme(url.scheme());
    return service ? service->sessionForAccountKey(url.host()) : nullptr;
}

}  // namespace platform::services
