#pragma once
// The settings screen's store: a thin layer over the user defaults, except for the secrets (the
// passcode and its recovery address), which it keeps in the credential store so that they never
// reach the plain defaults file. Any thread.

#include <string_view>

#include "platform/foundation/Value.h"

namespace corvanella {

class OPTNSettingsStore {
  public:
    // Whether the store keeps `key` in the credential store.
    static bool isSecretKey(std::string_view key);

    // A null value when nothing is stored.
    platform::fnd::Value objectForKey(std::string_view key) const;
    bool boolForKey(std::string_view key) const { return objectForKey(key).boolValue(); }
    std::string stringForKey(std::string_view key) const { return objectForKey(key).stringValue(); }
    // A null value removes the key. A secret is stored as text.
    void setObjectForKey(const platform::fnd::Value& value, std::string_view key);
    void setBoolForKey(bool value, std::string_view key) { setObjectForKey(value, key); }
    void synchronize();
};

}  // namespace corvanella
