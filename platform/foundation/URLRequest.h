#pragma once
// Stands in for the platform's (mutable) URL request: the address, method, header fields, body
// and idle timeout of one HTTP request. A plain value; URLConnection sends it.

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/Value.h"

namespace platform::fnd {

// Header fields in order; names compare without case.
using HTTPHeaderFields = std::vector<std::pair<std::string, std::string>>;

inline bool HTTPHeaderNameEquals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

class URLRequest {
  public:
    URLRequest() = default;
    explicit URLRequest(std::string url, double timeoutInterval = 60)
        : URL_(std::move(url)), timeoutInterval_(timeoutInterval) {}

    const std::string& URL() const { return URL_; }
    void setURL(std::string url) { URL_ = std::move(url); }

    // The address of the document the request loads into: its own for a page, the page's for
    // one of its frames. Empty when not known.
    const std::string& mainDocumentURL() const { return mainDocumentURL_; }
    void setMainDocumentURL(std::string url) { mainDocumentURL_ = std::move(url); }

    const std::string& HTTPMethod() const { return HTTPMethod_; }
    void setHTTPMethod(std::string method) { HTTPMethod_ = std::move(method); }

    // Exactly the fields set, in the order first set, with their values as set: an empty value
    // is sent empty, and a field never set is not sent (no User-Agent unless one is set).
    // Accept-Encoding is "identity" unless set, so byte counts and offsets are the file's.
    const HTTPHeaderFields& allHTTPHeaderFields() const { return headerFields_; }
    std::optional<std::string> valueForHTTPHeaderField(std::string_view field) const {
        const auto it = find(field);
        if (it == headerFields_.end()) return std::nullopt;
        return it->second;
    }
    // Replaces the field's value (keeping its place); no value removes the field.
    void setValueForHTTPHeaderField(std::optional<std::string> value, std::string_view field) {
        const auto it = find(field);
        if (!value) {
            if (it != headerFields_.end()) headerFields_.erase(it);
        } else if (it != headerFields_.end()) {
            it->second = std::move(*value);
        } else {
            headerFields_.emplace_back(std::string(field), std::move(*value));
        }
    }

    const Value::Data& HTTPBody() const { return HTTPBody_; }
    void setHTTPBody(Value::Data body) { HTTPBody_ = std::move(body); }

    // Seconds without a byte received (or while connecting) before the request fails with
    // "timed out"; never a limit on the whole transfer. Zero or less means no limit.
    double timeoutInterval() const { return timeoutInterval_; }
    void setTimeoutInterval(double seconds) { timeoutInterval_ = seconds; }

    // Limits of our own (the platform has none) for replies that are read whole: a blocking
    // request whose body grows past `maximumBodyLength` bytes fails with
    // kURLErrorDataLengthExceedsMaximum, and any request fails as timed out once
    // `deadlineInterval` seconds have passed, however steadily bytes arrive. Zero or less
    // means no limit.
    std::int64_t maximumBodyLength() const { return maximumBodyLength_; }
    void setMaximumBodyLength(std::int64_t bytes) { maximumBodyLength_ = bytes; }
    double deadlineInterval() const { return deadlineInterval_; }
    void setDeadlineInterval(double seconds) { deadlineInterval_ = seconds; }

  private:
    HTTPHeaderFields::iterator find(std::string_view field) {
        return std::find_if(headerFields_.begin(), headerFields_.end(),
                            [&](const auto& f) { return HTTPHeaderNameEquals(f.first, field); });
    }
    HTTPHeaderFields::const_iterator find(std::string_view field) const {
        return const_cast<URLRequest*>(this)->find(field);
    }

    std::string URL_;
    std::string mainDocumentURL_;
    std::string HTTPMethod_ = "GET";
    HTTPHeaderFields headerFields_;
    Value::Data HTTPBody_;
    double timeoutInterval_ = 60;
    std::int64_t maximumBodyLength_ = 0;
    double deadlineInterval_ = 0;
};

}  // namespace platform::fnd
