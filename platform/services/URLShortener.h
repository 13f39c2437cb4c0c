#pragma once
// The URL shortening service the sharing kit's Twitter sender uses: an HTTP GET of the
// service's "shorten" address with the account's login and key and the long address, which
// answers the short address as plain text. Without a service address, or when the service
// fails or answers no address, the completion gets nothing (and the caller keeps the long
// address). The key is never logged.
//
// Main thread only; the completion runs on the main run loop.

#include <functional>
#include <optional>
#include <string>

namespace platform::services {

class URLShortener {
  public:
    using Completion = std::function<void(const std::optional<std::string>& shortURL)>;

    static void shorten(const std::string& serviceAddress, const std::string& login,
                        const std::string& key, const std::string& longURL, Completion completion);
};

}  // namespace platform::services
