#pragma once
// Stands in for the platform's HTTP URL response: the final response of a request after its
// redirects, with the values derived from its header fields. A plain value.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/URLRequest.h"

namespace platform::fnd {

class URLResponse {
  public:
    URLResponse() = default;
    // `url` is the address that answered (after redirects); `headerFields` as received.
    URLResponse(std::string url, long statusCode, HTTPHeaderFields headerFields);

    const std::string& URL() const { return URL_; }
    long statusCode() const { return statusCode_; }
    const HTTPHeaderFields& allHeaderFields() const { return headerFields_; }
    // The field's value compared without case; repeated fields joined with ", ".
    std::optional<std::string> valueForHTTPHeaderField(std::string_view field) const;

    // Content-Length, or -1 when the server gives none (or sends the body chunked).
    std::int64_t expectedContentLength() const { return expectedContentLength_; }
    // Content-Type without parameters, lower-cased; empty when the server gives none.
    const std::string& MIMEType() const { return MIMEType_; }
    // The Content-Type's charset, lower-cased; empty when none.
    const std::string& textEncodingName() const { return textEncodingName_; }

    // A file name for the body: the Content-Disposition's filename* or filename, else the
    // URL's last path component (percent escapes replaced), else its host, else "unknown";
    // with an extension from the MIME type when the name has none. Always one path component.
    std::string suggestedFilename() const;

  private:
    std::string URL_;
    long statusCode_ = 0;
    HTTPHeaderFields headerFields_;
    std::int64_t expectedContentLength_ = -1;
    std::string MIMEType_;
    std::string textEncodingName_;
};

}  // namespace platform::fnd
