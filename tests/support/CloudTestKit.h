#pragma once
// Points the cloud client at a CloudTestServer and links accounts on it, for tests of the
// client and of the screens over it. Header-only: its users link the cloud client.

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "platform/cloud/CloudAccountRecord.h"
#include "platform/cloud/CloudServiceManager.h"
#include "platform/cloud/CloudServiceSession.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "tests/support/CloudTestServer.h"

namespace corvanella::test {

inline platform::services::CloudServiceKind cloudKindOf(CloudTestService service) {
    return service == CloudTestService::Dropbox ? platform::services::CloudServiceKind::Dropbox
                                                : platform::services::CloudServiceKind::GoogleDrive;
}

// "Dropbox" or "Drive": the names of the cases that run for both services.
inline std::string cloudTestServiceName(const ::testing::TestParamInfo<CloudTestService>& info) {
    return info.param == CloudTestService::Dropbox ? "Dropbox" : "Drive";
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
    const std::string key =
        svc::CloudAccountRecord::accountKeyFor(registry.urlScheme(), account.id);
    svc::CloudAccountRecord{account.id, account.name, account.email, tokens.accessToken,
                            tokens.refreshToken}
        .save(registry.credentialServiceName(), key);
    return registry.sessionForAccountKey(key);
}

inline std::shared_ptr<platform::services::CloudServiceSession> linkCloudAccount(
    CloudTestServer& server, CloudTestService service) {
    return linkCloudAccount(server, service, server.account(service));
}

// The user's web browser: opens `address` and follows its redirects, trusting the stand-in's
// authority. Answers the last page's status, 0 when no page arrived. Blocks the caller.
inline long visitInBrowser(const std::string& address, const std::string& caFile) {
    long status = 0;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
    curl_easy_setopt(
        curl, CURLOPT_WRITEFUNCTION,
        +[](char*, size_t size, size_t count, void*) { return size * count; });
    if (curl_easy_perform(curl) == CURLE_OK)
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    return status;
}

// The browser at a login of this process: the redirect back to the loopback address is taken
// while the main loop runs (virtual time hardly moves meanwhile).
inline long openLoginInBrowser(const CloudTestServer& server, const std::string& address) {
    struct Visit {
        std::atomic<bool> done{false};
        long status = 0;
    };
    auto visit = std::make_shared<Visit>();
    platform::fnd::Thread::detach([visit, address, caFile = server.caFile()] {
        visit->status = visitInBrowser(address, caFile);
        visit->done = true;
        platform::fnd::RunLoop::main().post([] {});  // wakes the loop
    });
    auto& loop = platform::fnd::RunLoop::main();
    while (!visit->done) loop.runUntil([&] { return visit->done.load(); }, 0.001);
    return visit->status;
}

}  // namespace corvanella::test
