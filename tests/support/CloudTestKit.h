#pragma once
// Points the cloud client at a CloudTestServer and links accounts on it, for tests of the
// client and of the screens over it. Header-only: its users link the cloud client.

#include <memory>
#include <string>

#include "platform/services/CloudAccountRecord.h"
#include "platform/services/CloudServiceManager.h"
#include "platform/services/CloudServiceSession.h"
#include "tests/support/CloudTestServer.h"

namespace corvanella::test {

inline platform::services::CloudServiceKind cloudKindOf(CloudTestService service) {
    return service == CloudTestService::Dropbox ? platform::services::CloudServiceKind::Dropbox
                                                : platform::services::CloudServiceKind::GoogleDrive;
}

inline platform::services::CloudServiceSettings cloudSettingsFor(const CloudTestServer& server,
                                                                 CloudTestService service) {
    platform::services::CloudServiceSettings settings;
    settings.clientId = CloudTestServer::kClientId;
    settings.authorizeURL = server.authorizeURL(service);
    settings.tokenURL = server.tokenURL(service);
    settings.apiURL = server.apiURL(service);
    settings.contentURL = server.contentURL(service);
    settings.caFile = server.caFile();
    return settings;
}

// Both services of the client's registry talk to `server` from now on.
inline void pointCloudServicesAt(const CloudTestServer& server) {
    auto& manager = platform::services::CloudServiceManager::sharedManager();
    for (const auto service : {CloudTestService::Dropbox, CloudTestService::Drive})
        manager.service(cloudKindOf(service)).setSettings(cloudSettingsFor(server, service));
}

// An account of `service` linked as a login would leave it, with fresh tokens.
inline std::shared_ptr<platform::services::CloudServiceSession> linkCloudAccount(
    CloudTestServer& server, CloudTestService service, const CloudTestAccount& account) {
    namespace svc = platform::services;
    auto& registry = svc::CloudServiceManager::sharedManager().service(cloudKindOf(service));
    const auto tokens = server.issueTokens(service);
    const std::string key = svc::CloudAccountRecord::accountKeyFor(registry.urlScheme(), account.id);
    svc::CloudAccountRecord{account.id, account.name, account.email, tokens.accessToken,
                            tokens.refreshToken}
        .save(registry.credentialServiceName(), key);
    return registry.sessionForAccountKey(key);
}

inline std::shared_ptr<platform::services::CloudServiceSession> linkCloudAccount(
    CloudTestServer& server, CloudTestService service) {
    return linkCloudAccount(server, service, server.account(service));
}

}  // namespace corvanella::test
