/*
 * Builds each cloud service's settings by starting from its kind's built-in defaults and
 * overriding them with what the user defaults and the credential store hold. The result is then
 * handed to every service the shared manager lists.
 */
#include "transfer/cloud/CloudServiceRegistration.h"

#include <limits>

#include "platform/cloud/CloudServiceManager.h"
#include "platform/foundation/CredentialStore.h"
#include "platform/foundation/UserDefaults.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace svc = platform::services;

namespace {

// A key that is absent or holds an empty string leaves value unchanged, so the built-in address
// stays in place.
void readText(const std::string& key, std::string& value) {
    const auto text = fnd::UserDefaults::standardUserDefaults().stringForKey(key);
    if (text && !text->empty()) value = *text;
}

}  // namespace

svc::CloudServiceSettings cloudServiceSettingsFromDefaults(svc::CloudServiceKind kind) {
    svc::CloudServiceSettings settings = svc::CloudServiceSettings::defaultsFor(kind);
    const std::string prefix = kind == svc::CloudServiceKind::Dropbox ? "kDropbox" : "kGoogleDrive";
    readText(prefix + "ClientIdKey", settings.clientId);
    readText(prefix + "AuthorizeURLKey", settings.authorizeURL);
    readText(prefix + "TokenURLKey", settings.tokenURL);
    readText(prefix + "APIURLKey", settings.apiURL);
    readText(prefix + "ContentURLKey", settings.contentURL);
    readText(kCloudCAFileKey, settings.caFile);
    // prefix.substr(1) drops the leading "k", so "kDropbox" becomes the account "Dropbox"; with no
    // stored password the secret is empty.
    settings.clientSecret =
        fnd::CredentialStore::sharedStore()
            .passwordForServiceAccount(kCloudClientSecretsService, prefix.substr(1))
            .value_or("");
    const auto port =
        fnd::UserDefaults::standardUserDefaults().integerForKey(prefix + "RedirectPortKey");
    // A port outside 1 to 65535, such as 0 or 70000, keeps the default's port instead of wrapping
    // when narrowed.
    if (port > 0 && port <= std::numeric_limits<std::uint16_t>::max())
        settings.redirectPort = static_cast<std::uint16_t>(port);
    return settings;
}

void registerCloudServicesFromDefaults() {
    auto& manager = svc::CloudServiceManager::sharedManager();
    for (auto* service : manager.services())
        service->setSettings(cloudServiceSettingsFromDefaults(service->kind()));
}

}  // namespace corvanella
