/*
 * Answers the sharing kit's setting names for this program with fixed values or the user's own
 * registrations, read from the user defaults or the credential store. It also gives bar colours
 * for two sharer names. Any other name falls through to DefaultShareConfigurator.
 */
#include "transfer/share/CorvanellaPlusShareConfigurator.h"

#include "core/updates/UpdateService.h"
#include "platform/foundation/CredentialStore.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/Application.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

namespace {

// A setting of the user defaults; null when unset, so that no service is configured by halves.
fnd::Value settingText(const char* key) {
    const auto text = fnd::UserDefaults::standardUserDefaults().stringForKey(key);
    // An empty string counts as unset and gives the null Value.
    return text && !text->empty() ? fnd::Value(*text) : fnd::Value();
}

fnd::Value secret(const char* account) {
    const auto text = fnd::CredentialStore::sharedStore().passwordForServiceAccount(
        CorvanellaPlusShareConfigurator::kCredentialService, account);
    // Same rule as settingText, but read from the credential store under kCredentialService, with
    // the setting's name as the account.
    return text && !text->empty() ? fnd::Value(*text) : fnd::Value();
}

ui::Color rgb(double red, double green, double blue) {
    // Components are given on a 0 to 255 scale: rgb(0, 151, 222) becomes red 0, green about 0.592,
    // blue about 0.871, fully opaque.
    return ui::Color::colorWithRedGreenBlueAlpha(red / 255, green / 255, blue / 255, 1);
}

}  // namespace

fnd::Value CorvanellaPlusShareConfigurator::valueForSetting(const std::string& name) const {
    if (name == "appName") return "Corvanella PLUS";
    if (name == "appURL") return UpdateService::delegateAppItunesAppStoreLink();
    if (name == "facebookAppId") {
        // Until the user sets the application's own, the stand-in id the program always had.
        const fnd::Value id = settingText("kFacebookAppIdKey");
        // Only a set, non-empty text replaces the fixed value.
        return id.isString() ? id : fnd::Value("0");
    }
    if (name == "facebookLocalAppId") return "";
    if (name == "twitterConsumerKey") return settingText("kTwitterConsumerKeyKey");
    if (name == "twitterSecret") return secret("twitterSecret");
    if (name == "twitterCallbackUrl") return "https://twitter.com";
    if (name == "twitterUseXAuth") return false;
    if (name == "twitterUsername") return "";
    if (name == "bitLyLogin") return settingText("kBitLyLoginKey");
    if (name == "bitLyKey") return secret("bitLyKey");
    if (name == "urlShortenerAddress") return settingText("kURLShortenerAddressKey");
    // Names not matched above keep the base configuration's answer.
    return DefaultShareConfigurator::valueForSetting(name);
}

std::optional<ui::Color> CorvanellaPlusShareConfigurator::barTintForView(
    const std::string& sharerName) const {
    if (sharerName == "TwitterSharer") return rgb(0, 151, 222);
    if (sharerName == "FacebookSharer") return rgb(59, 89, 152);
    return std::nullopt;
}

}  // namespace corvanella
