#pragma once
// The maker's web site and pages: the home of the update, recovery and push services, the help
// pages, the bookmarklet page and the home page default, and the maker's pages elsewhere. These
// are settings of the program (user-defaults keys below), with nothing built in: until a site is
// configured, no request leaves the program and the pages that need one are not offered. Any
// thread.

#include <optional>
#include <string>
#include <string_view>

namespace corvanella {

// "http://host[:port]/" (a path prefix is allowed); the service paths are appended to it.
inline constexpr const char* kMakerWebSiteURLKey = "MakerWebSiteURL";
inline constexpr const char* kMakerFacebookPageKey = "MakerFacebookPage";
inline constexpr const char* kMakerTwitterPageKey = "MakerTwitterPage";

// The product's name as the maker's services and messages spell it.
inline constexpr const char* kProductName = "Corvanella PLUS";
// The product's own identifier in the application store.
inline constexpr const char* kProductStoreIdentifier = "1047118093";

class MakerSite {
  public:
    // The configured site, ending in "/"; none when no http or https site is configured.
    static std::optional<std::string> webSiteURL();
    // The site's host name; "" when none is configured.
    static std::string webSiteDomain();
    // The site followed by `path`; none when no site is configured.
    static std::optional<std::string> addressForPath(std::string_view path);
    // "" when not configured.
    static std::string facebookPageURL();
    static std::string twitterPageURL();
};

}  // namespace corvanella
