#pragma once
// The program's sharing configuration: its name, its store link, its registrations with the
// social services and the URL shortener, and the bar colours of the Twitter and Facebook
// screens. The registrations are the user's to set (no built-in keys): the identifiers and
// the shortener's login and address in the user defaults, the two secrets in the credential
// store (service "ShareKit", accounts "twitterSecret" and "bitLyKey"). Unset, they are empty
// (the Facebook id keeps the stand-in "0" the program had). Main thread only.
//
//   kFacebookAppIdKey, kTwitterConsumerKeyKey, kBitLyLoginKey, kURLShortenerAddressKey

#include "transfer/share/ShareConfiguration.h"

namespace corvanella {

class CorvanellaPlusShareConfigurator : public DefaultShareConfigurator {
  public:
    static constexpr const char* kCredentialService = "ShareKit";

    platform::fnd::Value valueForSetting(const std::string& name) const override;
    std::optional<platform::ui::Color> barTintForView(const std::string& sharerName) const override;
};

}  // namespace corvanella
