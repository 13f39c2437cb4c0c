#include "core/updates/MakerSite.h"

#include "platform/foundation/URL.h"
#include "platform/foundation/UserDefaults.h"

namespace corvanella {

namespace {

namespace fnd = platform::fnd;

std::string setting(const char* key) {
    return fnd::UserDefaults::standardUserDefaults().stringForKey(key).value_or("");
}

// A query or fragment is refused because any service path appended to the address would land
// inside it.
std::optional<fnd::URL> configuredSite() {
    const auto url = fnd::URL::fromString(setting(kMakerWebSiteURLKey));
    if (!url || (url->scheme() != "http" && url->scheme() != "https") || url->host().empty() ||
        url->query() || url->fragment())
        return std::nullopt;
    return url;
}

}  // namespace

std::optional<std::string> MakerSite::webSiteURL() {
    const auto site = configuredSite();
    if (!site) return std::nullopt;
    std::string text = site->absoluteString();
    // Guarantees the separator, so each path is joined as a subpath of the configured one.
    if (text.back() != '/') text += '/';
    return text;
}

std::string MakerSite::webSiteDomain() {
    const auto site = configuredSite();
    return site ? site->host() : std::string();
}

std::optional<std::string> MakerSite::addressForPath(std::string_view path) {
    auto site = webSiteURL();
    if (!site) return std::nullopt;
    return *site + std::string(path);
}

std::string MakerSite::facebookPageURL() {
    return setting(kMakerFacebookPageKey);
}

std::string MakerSite::twitterPageURL() {
    return setting(kMakerTwitterPageKey);
}

}  // namespace corvanella
