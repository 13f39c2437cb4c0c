#pragma once
// The parts of HTTP/1.1 messages that the embedded server and its connections share: header
// fields looked up without regard to case, the request as the server received it, single
// byte ranges, and the escaping rules for paths and file names placed in replies.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/Date.h"

namespace platform::net {

// Header fields in the order they were added; names compare without regard to case.
class HeaderFields {
  public:
    std::optional<std::string> value(std::string_view name) const;
    bool contains(std::string_view name) const { return value(name).has_value(); }
    void set(std::string name, std::string value);  // replaces every field of that name
    void add(std::string name, std::string value);
    void remove(std::string_view name);
    const std::vector<std::pair<std::string, std::string>>& fields() const { return fields_; }

  private:
    std::vector<std::pair<std::string, std::string>> fields_;
};

struct HTTPRequest {
    std::string method;
    // The request target as the client sent it, still escaped and with its query: a path
    // ("/a%20b?x") — an absolute-form target is cut to its path — or "*".
    std::string uri;
    std::string version;
    HeaderFields headers;
};

// The target's path without its query, its percent escapes decoded exactly once into bytes
// (UTF-8 or not, as names on disk are); nullopt when an escape is broken.
std::optional<std::string> decodedPathOfTarget(std::string_view target);

// A path ready for an href or a Location header: every component percent-escaped as one URL
// path segment (only unreserved characters stay), the "/" separators kept.
std::string percentEscapedPath(std::string_view path);

// The value of a Content-Disposition field naming `fileName`: `filename="..."` with a plain
// ASCII stand-in (quotes, backslashes, controls and non-ASCII bytes replaced by "_"), followed by
// an RFC 6266 `filename*=UTF-8''...` when the stand-in differs from the name. `disposition`
// ("attachment", "inline") comes first when given.
std::string contentDispositionValue(std::string_view fileName, std::string_view disposition = {});

// The strong entity tag of a file's current content, with its quotes.
std::string entityTag(std::int64_t size, fnd::Date modificationDate);

// The one byte range a "Range" field asks of a body of `length` bytes.
struct ByteRangeAnswer {
    enum class Kind {
        Ignore,   // no usable single range (absent, broken, several, another unit): send it all
        Partial,  // 206 for [first, last]
        Unsatisfiable,  // 416
    };
    Kind kind = Kind::Ignore;
    std::uint64_t first = 0;
    std::uint64_t last = 0;
};
ByteRangeAnswer evaluateRange(std::string_view rangeField, std::uint64_t length);

}  // namespace platform::net
