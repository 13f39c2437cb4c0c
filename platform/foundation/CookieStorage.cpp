/*
 * Keeps one in-memory cookie jar inside a libcurl share object and reaches it through short-lived
 * easy handles put on that share. Listing asks curl for its cookie list, whose lines are in the
 * Netscape cookie file format, and parses each into an HTTPCookie. Setting builds such a line and
 * hands it back to curl, and deleting passes "ALL". shareWith puts a caller's transfer handle on
 * the same share.
 */
#include "platform/foundation/CookieStorage.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <string_view>

namespace platform::fnd {

namespace {

struct EasyCleanup {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
using Easy = std::unique_ptr<CURL, EasyCleanup>;

// Splits at every tab and keeps empty fields: "a\t\tb" gives "a", "" and "b", and a line without a
// tab gives one field, so seven fields need exactly six tabs.
std::vector<std::string_view> splitTabs(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (auto tab = line.find('\t'); tab != std::string_view::npos; tab = line.find('\t', start)) {
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    fields.push_back(line.substr(start));
    return fields;
}

// One line of curl's cookie list (the Netscape cookie file format):
// domain, include subdomains, path, secure, expiry (Unix seconds, 0 for a session), name, value.
std::optional<HTTPCookie> parseCookieLine(std::string_view line) {
    constexpr std::string_view httpOnlyPrefix = "#HttpOnly_";
    HTTPCookie cookie;
    // curl marks an HttpOnly cookie by putting this prefix before its domain; it is taken off
    // before splitting, so the first field is the bare domain.
    if (line.substr(0, httpOnlyPrefix.size()) == httpOnlyPrefix) {
        cookie.isHTTPOnly = true;
        line.remove_prefix(httpOnlyPrefix.size());
    }
    const auto fields = splitTabs(line);
    if (fields.size() != 7) return std::nullopt;
    // The include-subdomains field is not read: a leading dot in the domain carries the same fact,
    // and setCookie derives that field from it.
    cookie.domain = fields[0];
    cookie.path = fields[2];
    cookie.isSecure = fields[3] == "TRUE";
    // The field is copied because strtod needs a terminated string; text it cannot read gives 0,
    // which makes a session cookie.
    const double expiry = std::strtod(std::string(fields[4]).c_str(), nullptr);
    if (expiry > 0) cookie.expiresDate = Date::fromUnixSeconds(expiry);
    cookie.name = fields[5];
    cookie.value = fields[6];
    return cookie;
}

bool isPlainField(std::string_view field) {
    // The view is given a length of four so the NUL is one of the characters looked for instead of
    // ending the literal.
    return field.find_first_of(std::string_view("\t\r\n\0", 4)) == std::string_view::npos;
}

}  // namespace

class CookieStorage::Impl {
  public:
    Impl() {
        // curl's global set-up comes before the share is made; the share carries only cookie data,
        // and `this` as user data lets the static lock callbacks reach the mutexes.
        curl_global_init(CURL_GLOBAL_DEFAULT);
        share_ = curl_share_init();
        curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, lock);
        curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, unlock);
        curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    }
    // A handle on the jar for listing and changing it.
    Easy jarHandle() const {
        Easy easy(curl_easy_init());
        if (easy) curl_easy_setopt(easy.get(), CURLOPT_SHARE, share_);
        return easy;
    }

    CURLSH* share_ = nullptr;

  private:
    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
        // One mutex per kind of shared data, picked by its value; shared and single access are
        // both taken exclusively.
        static_cast<Impl*>(user)->mutexes_[static_cast<std::size_t>(data)].lock();
    }
    static void unlock(CURL*, curl_lock_data data, void* user) {
        static_cast<Impl*>(user)->mutexes_[static_cast<std::size_t>(data)].unlock();
    }

    std::array<std::mutex, CURL_LOCK_DATA_LAST> mutexes_;
};

CookieStorage& CookieStorage::sharedHTTPCookieStorage() {
    // Never destroyed: curl handles that share the jar may be cleaned up by any other object's
    // destructor at exit, and curl's global state must outlive them all.
    static CookieStorage* const storage = new CookieStorage;
    return *storage;
}

CookieStorage::CookieStorage() : impl_(std::make_unique<Impl>()) {}
CookieStorage::~CookieStorage() = default;

std::vector<HTTPCookie> CookieStorage::cookies() const {
    std::vector<HTTPCookie> cookies;
    // A handle that cannot be made or a failed query gives an empty list; the list curl returns is
    // freed after parsing.
    const Easy easy = impl_->jarHandle();
    curl_slist* list = nullptr;
    if (!easy || curl_easy_getinfo(easy.get(), CURLINFO_COOKIELIST, &list) != CURLE_OK)
        return cookies;
    for (const curl_slist* item = list; item; item = item->next)
        if (auto cookie = parseCookieLine(item->data)) cookies.push_back(std::move(*cookie));
    curl_slist_free_all(list);
    return cookies;
}

bool CookieStorage::setCookie(const HTTPCookie& cookie) {
    // A tab or line break would shift the fields or start a new line in the text handed to curl,
    // so such cookies are refused before it is built.
    for (const std::string* field : {&cookie.name, &cookie.value, &cookie.domain, &cookie.path})
        if (!isPlainField(*field)) return false;
    if (cookie.name.empty() || cookie.domain.empty()) return false;
    // 0 makes a session cookie for curl; a date at or before 1970 is simply long past.
    const long long expiry =
        cookie.expiresDate
            ? std::max(1LL, std::llround(cookie.expiresDate->timeIntervalSince1970()))
            : 0;
    // A domain that starts with "." writes TRUE in the second field, any other FALSE; an empty
    // path is written as "/".
    const bool domainCookie = cookie.domain.front() == '.';
    const std::string line = std::string(cookie.isHTTPOnly ? "#HttpOnly_" : "") + cookie.domain +
                             "\t" + (domainCookie ? "TRUE" : "FALSE") + "\t" +
                             (cookie.path.empty() ? "/" : cookie.path) + "\t" +
                             (cookie.isSecure ? "TRUE" : "FALSE") + "\t" + std::to_string(expiry) +
                             "\t" + cookie.name + "\t" + cookie.value;
    const Easy easy = impl_->jarHandle();
    // False when no handle could be made or curl refuses the line.
    return easy && curl_easy_setopt(easy.get(), CURLOPT_COOKIELIST, line.c_str()) == CURLE_OK;
}

void CookieStorage::deleteAllCookies() {
    // With no handle nothing is cleared and nothing is reported.
    if (const Easy easy = impl_->jarHandle())
        curl_easy_setopt(easy.get(), CURLOPT_COOKIELIST, "ALL");
}

void CookieStorage::shareWith(void* curlEasyHandle) const {
    // The argument must be a curl easy handle; from then on its transfers read and fill the shared
    // jar.
    curl_easy_setopt(static_cast<CURL*>(curlEasyHandle), CURLOPT_SHARE, impl_->share_);
    // An empty file name turns the cookie engine on without reading any file.
    curl_easy_setopt(static_cast<CURL*>(curlEasyHandle), CURLOPT_COOKIEFILE, "");
}

}  // namespace platform::fnd
