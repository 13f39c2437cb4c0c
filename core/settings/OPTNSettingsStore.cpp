/*
 * Routes each read and write by key: the two secret keys go to the credential store under the
 * service "Settings", with the key as the account, and every other key goes to the standard user
 * defaults. The class keeps no state of its own, so every instance reaches the same stored values.
 */
#include "core/settings/OPTNSettingsStore.h"

#include "core/names/SettingsKeys.h"
#include "platform/foundation/CredentialStore.h"
#include "platform/foundation/UserDefaults.h"

namespace corvanella {

namespace {

namespace fnd = platform::fnd;

constexpr const char* kCredentialService = "Settings";

}  // namespace

bool OPTNSettingsStore::isSecretKey(std::string_view key) {
    return key == kPasscodeVKey || key == kPassRecoverKey;
}

fnd::Value OPTNSettingsStore::objectForKey(std::string_view key) const {
    if (!isSecretKey(key)) return fnd::UserDefaults::standardUserDefaults().objectForKey(key);
    auto secret =
        fnd::CredentialStore::sharedStore().passwordForServiceAccount(kCredentialService, key);
    // A missing credential reads as a null value, the same as an absent defaults entry.
    return secret ? fnd::Value(std::move(*secret)) : fnd::Value();
}

void OPTNSettingsStore::setObjectForKey(const fnd::Value& value, std::string_view key) {
    if (!isSecretKey(key)) {
        fnd::UserDefaults::standardUserDefaults().setObjectForKey(value, key);
        return;
    }
    auto& credentials = fnd::CredentialStore::sharedStore();
    // A null value deletes the credential instead of storing empty text.
    if (value.isNull())
        credentials.removePasswordForServiceAccount(kCredentialService, key);
    else
        credentials.setPasswordForServiceAccount(value.stringValue(), kCredentialService, key);
}

void OPTNSettingsStore::synchronize() {
    fnd::UserDefaults::standardUserDefaults().synchronize();
}

}  // namespace corvanella
