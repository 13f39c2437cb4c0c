#pragma once
// Stands in for the platform's shared HTTP cookie storage: the one cookie jar that every URL
// connection reads and fills (and that the web engine is given). It lives for the whole
// process and is safe from any thread. Cookies are kept in memory only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Date.h"

namespace platform::fnd {

struct HTTPCookie {
    std::string name;
    std::string value;
    std::string domain;  // a leading "." makes it a domain cookie (sent to subdomains too)
    std::string path = "/";
    std::optional<Date> expiresDate;  // none for a session cookie
    bool isSecure = false;
    bool isHTTPOnly = false;
};

class CookieStorage {
  public:
    static CookieStorage& sharedHTTPCookieStorage();
    ~CookieStorage();
    CookieStorage(const CookieStorage&) = delete;
    CookieStorage& operator=(const CookieStorage&) = delete;

    std::vector<HTTPCookie> cookies() const;
    // Adds the cookie or replaces the one with its name, domain and path. A cookie whose
    // fields hold tabs, line breaks or NULs, or that has no name or domain, is refused.
    bool setCookie(const HTTPCookie& cookie);
    void deleteAllCookies();

    // URL loading: makes a curl easy handle read and fill this jar. Every curl handle of the
    // process goes through here first, so this object also holds curl's global set-up.
    void shareWith(void* curlEasyHandle) const;

    class Impl;

  private:
    CookieStorage();
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::fnd
