/*
 * Builds response values and derives what callers read from the header fields: the constructor
 * parses Content-Type into a lower-cased MIME type and charset and Content-Length into an expected
 * length, and header lookups join repeated fields. suggestedFilename tries Content-Disposition
 * (filename* before filename), then the URL's last path component, then its host, then "unknown",
 * and appends an extension from a MIME table when the name has none. The helpers split header
 * values on ';' outside quotes, undo quoting, and use libcurl for percent decoding and URL
 * parsing.
 */
#include "platform/foundation/URLResponse.h"

#include <curl/curl.h>

#include <cctype>
#include <memory>

namespace platform::fnd {

namespace {

// Trims only spaces and tabs; an all-blank value gives an empty view.
std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The cast to unsigned char keeps bytes above 0x7F from reaching tolower as negative values, which
// the C library does not allow.
std::string lowercased(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The parts of a header value separated by ';' outside quotes.
std::vector<std::string_view> splitParameters(std::string_view value) {
    // Inside quotes a backslash skips the next character, so an escaped quote does not end the
    // quoting. For example, `attachment; filename="a;b"` gives "attachment" and `filename="a;b"`.
    // There is always at least one part, so the constructor's front() has an element.
    std::vector<std::string_view> parts;
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && quoted) {
            ++i;
        } else if (value[i] == '"') {
            quoted = !quoted;
        } else if (value[i] == ';' && !quoted) {
            parts.push_back(trim(value.substr(start, i - start)));
            start = i + 1;
        }
    }
    parts.push_back(trim(value.substr(start)));
    return parts;
}

// A parameter's value: a quoted string with its escapes undone, or a token.
std::string parameterValue(std::string_view raw) {
    // Quotes are removed only when both ends have one. A backslash is dropped only when another
    // character follows before the closing quote: `"a\"b"` gives a"b.
    if (raw.size() < 2 || raw.front() != '"' || raw.back() != '"') return std::string(raw);
    std::string out;
    for (std::size_t i = 1; i + 1 < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 2 < raw.size()) ++i;
        out += raw[i];
    }
    return out;
}

// The value of parameter `name` (lower-case) in a header value such as Content-Type.
std::optional<std::string> parameter(std::string_view value, std::string_view name) {
    const auto parts = splitParameters(value);
    // The search starts at part 1 because part 0 is the value itself, such as the MIME type. The
    // first matching name wins, and names are compared lower-cased, so `name` must be lower-case.
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const auto equals = parts[i].find('=');
        if (equals == std::string_view::npos) continue;
        if (lowercased(trim(parts[i].substr(0, equals))) == name)
            return parameterValue(trim(parts[i].substr(equals + 1)));
    }
    return std::nullopt;
}

std::string percentDecoded(std::string_view text) {
    if (text.empty()) return {};  // a length of 0 would make curl measure the text itself
    // The length curl reports is used rather than the first NUL, so an encoded %00 stays in the
    // result. asFileName turns it into '_'. A null result from curl becomes an empty string.
    int length = 0;
    const std::unique_ptr<char, decltype(&curl_free)> decoded(
        curl_easy_unescape(nullptr, text.data(), static_cast<int>(text.size()), &length),
        curl_free);
    return decoded ? std::string(decoded.get(), static_cast<std::size_t>(length)) : std::string();
}

// Latin-1 bytes are the first 256 code points, so each byte above 0x7F becomes two UTF-8 bytes:
// 0xE9 becomes C3 A9.
std::string latin1ToUTF8(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

// RFC 6266 / 5987 "filename*=charset'language'percent-encoded".
std::optional<std::string> extendedFilename(std::string_view value) {
    // The charset is the text before the first quote, and the language between the quotes is
    // ignored. For example, "UTF-8''na%C3%AFve.txt" gives naïve.txt. Any charset other than utf-8
    // or iso-8859-1 gives none.
    const auto first = value.find('\'');
    const auto second = first == std::string_view::npos ? first : value.find('\'', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    const std::string charset = lowercased(value.substr(0, first));
    const std::string decoded = percentDecoded(value.substr(second + 1));
    if (charset == "utf-8") return decoded;
    if (charset == "iso-8859-1") return latin1ToUTF8(decoded);
    return std::nullopt;
}

// A name from the server made into one path component; none when nothing usable is left.
std::optional<std::string> asFileName(std::string name) {
    // Replacing '/', control bytes and DEL leaves a name that cannot hold a path separator.
    for (char& c : name)
        if (c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    return name;
}

std::optional<std::string> dispositionFilename(const std::optional<std::string>& disposition) {
    if (!disposition) return std::nullopt;
    // An unsupported filename* charset falls back to filename. A filename* that decodes but leaves
    // no usable name returns none, and filename is not tried.
    if (const auto extended = parameter(*disposition, "filename*")) {
        if (auto name = extendedFilename(*extended)) return asFileName(std::move(*name));
    }
    if (auto name = parameter(*disposition, "filename")) return asFileName(std::move(*name));
    return std::nullopt;
}

struct URLParts {
    std::string path;  // still escaped
    std::string host;
};

URLParts parseURL(const std::string& url) {
    URLParts parts;
    // If the URL does not parse, both parts stay empty. No decode flag is passed, so the path
    // keeps its escapes until lastPathComponentName decodes it.
    const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), curl_url_cleanup);
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return parts;
    char* text = nullptr;
    if (curl_url_get(handle.get(), CURLUPART_PATH, &text, 0) == CURLUE_OK) parts.path = text;
    curl_free(text);
    text = nullptr;
    if (curl_url_get(handle.get(), CURLUPART_HOST, &text, 0) == CURLUE_OK) parts.host = text;
    curl_free(text);
    return parts;
}

std::optional<std::string> lastPathComponentName(std::string_view path) {
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    const auto slash = path.rfind('/');
    const auto component = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return asFileName(percentDecoded(component));
}

// Extensions for the MIME types a download meets most.
constexpr std::pair<std::string_view, std::string_view> kExtensionForMIMEType[] = {
    {"application/epub+zip", "epub"},
    {"application/gzip", "gz"},
    {"application/json", "json"},
    {"application/msword", "doc"},
    {"application/pdf", "pdf"},
    {"application/rtf", "rtf"},
    {"application/vnd.ms-excel", "xls"},
    {"application/vnd.ms-powerpoint", "ppt"},
    {"application/vnd.openxmlformats-officedocument.presentationml.presentation", "pptx"},
    {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "xlsx"},
    {"application/vnd.openxmlformats-officedocument.wordprocessingml.document", "docx"},
    {"application/vnd.rar", "rar"},
    {"application/x-gzip", "gz"},
    {"application/x-rar-compressed", "rar"},
    {"application/x-tar", "tar"},
    {"application/xml", "xml"},
    {"application/zip", "zip"},
    {"audio/aac", "aac"},
    {"audio/mp4", "m4a"},
    {"audio/mpeg", "mp3"},
    {"audio/wav", "wav"},
    {"audio/x-m4a", "m4a"},
    {"audio/x-wav", "wav"},
    {"image/bmp", "bmp"},
    {"image/gif", "gif"},
    {"image/jpeg", "jpeg"},
    {"image/png", "png"},
    {"image/svg+xml", "svg"},
    {"image/tiff", "tiff"},
    {"text/css", "css"},
    {"text/csv", "csv"},
    {"text/html", "html"},
    {"text/plain", "txt"},
    {"text/rtf", "rtf"},
    {"text/xml", "xml"},
    {"video/mp4", "mp4"},
    {"video/quicktime", "mov"},
    {"video/x-m4v", "m4v"},
};

// This is an exact, linear match against the already lower-cased MIME type. An unknown type gives
// an empty extension, and no extension is added.
std::string_view extensionForMIMEType(std::string_view type) {
    for (const auto& [mime, extension] : kExtensionForMIMEType)
        if (mime == type) return extension;
    return {};
}

// As the platform's pathExtension: ".profile" has none.
bool hasExtension(std::string_view name) {
    // A dot at the start or at the end counts as no extension, as in ".profile" or "file.".
    const auto dot = name.rfind('.');
    return dot != std::string_view::npos && dot != 0 && dot + 1 < name.size();
}

}  // namespace

URLResponse::URLResponse(std::string url, long statusCode, HTTPHeaderFields headerFields)
    : URL_(std::move(url)), statusCode_(statusCode), headerFields_(std::move(headerFields)) {
    // For example, `text/HTML; charset="UTF-8"` gives "text/html" and "utf-8". A missing charset
    // gives an empty name.
    if (const auto type = valueForHTTPHeaderField("Content-Type")) {
        MIMEType_ = lowercased(trim(splitParameters(*type).front()));
        textEncodingName_ = lowercased(parameter(*type, "charset").value_or(""));
    }
    const auto length = valueForHTTPHeaderField("Content-Length");
    // With Transfer-Encoding present the length stays -1. At most 18 digits, all decimal, keeps
    // stoll below the int64 limit, and any other value also leaves -1.
    if (length && !valueForHTTPHeaderField("Transfer-Encoding")) {
        const auto digits = trim(*length);
        if (!digits.empty() && digits.size() <= 18 &&
            digits.find_first_not_of("0123456789") == std::string_view::npos)
            expectedContentLength_ = std::stoll(std::string(digits));
    }
}

std::optional<std::string> URLResponse::valueForHTTPHeaderField(std::string_view field) const {
    // Matches are joined in the order received: two Set-Cookie fields "a" and "b" give "a, b". No
    // match gives none.
    std::optional<std::string> joined;
    for (const auto& [name, value] : headerFields_) {
        if (!HTTPHeaderNameEquals(name, field)) continue;
        joined = joined ? *joined + ", " + value : value;
    }
    return joined;
}

std::string URLResponse::suggestedFilename() const {
    auto name = dispositionFilename(valueForHTTPHeaderField("Content-Disposition"));
    if (!name) {
        const auto parts = parseURL(URL_);
        name = lastPathComponentName(parts.path);
        if (!name) name = asFileName(parts.host);
    }
    if (!name) name = "unknown";
    const auto extension = extensionForMIMEType(MIMEType_);
    // For example, "report" with application/pdf becomes "report.pdf" and the fallback becomes
    // "unknown.txt" for text/plain. "archive.tar" with application/gzip stays as it is.
    if (!hasExtension(*name) && !extension.empty()) name->append(".").append(extension);
    return *name;
}

}  // namespace platform::fnd
