/*
 * Implements the foundation additions, most of them direct forwards to the platform's string,
 * version and notification calls. The photo library functions share one scheme test and one
 * parser. toExternalFilename and toExternalForm read the "id" and "ext" query variables, and
 * fromExternalForm reverses toExternalForm by cutting the text at the last marker and the last
 * dot.
 */
#include "core/util/FoundationAdditions.h"

#include "core/util/URLParser.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/URL.h"

namespace corvanella {

namespace fnd = platform::fnd;

fnd::Value::Dictionary dictionaryWithLowercaseKeys(const fnd::Value::Dictionary& dictionary) {
    fnd::Value::Dictionary lowered;
    // A later key whose lower-cased form matches an earlier one overwrites that key's value.
    for (const auto& [key, value] : dictionary) lowered[fnd::lowercaseString(key)] = value;
    return lowered;
}

std::optional<std::string> stringByReplacingRFC3875PercentEscapes(std::string_view text) {
    return fnd::stringByReplacingPercentEscapes(text);
}

bool isOlderVersionThan(std::string_view version, std::string_view other) {
    return fnd::compareVersions(version, other) < 0;
}

bool isNewerVersionThan(std::string_view version, std::string_view other) {
    return fnd::compareVersions(version, other) > 0;
}

void postNotificationOnMainThreadName(std::string name, fnd::Value object) {
    fnd::NotificationCenter::defaultCenter().postNotificationOnMainThread(std::move(name),
                                                                          std::move(object));
}

namespace {

// This path component separates the original URL from "ID.EXT" in the external form.
constexpr std::string_view kExternalFormMarker = "/assetExternalForm/";

bool isAssetURL(const fnd::URL& url) {
    // The scheme is lower-cased first, so "ASSETS-LIBRARY" matches as well.
    return fnd::lowercaseString(url.scheme()) == "assets-library";
}

// When the built text does not parse as a URL, the caller's URL comes back unchanged.
fnd::URL urlOrItself(const std::string& text, const fnd::URL& url) {
    auto parsed = fnd::URL::fromString(text);
    return parsed ? *parsed : url;
}

}  // namespace

std::optional<std::string> toExternalFilename(const fnd::URL& url) {
    const std::string& text = url.absoluteString();
    if (!isAssetURL(url) || text.find('?') == std::string::npos) return std::nullopt;
    const URLParser parser(text);
    const auto id = parser.valueForVariable("id");
    const auto extension = parser.valueForVariable("ext");
    if (!id || !extension) return std::nullopt;
    return fnd::formatString("%@.%@", {*id, *extension});
}

fnd::URL toExternalForm(const fnd::URL& url) {
    const std::string& text = url.absoluteString();
    const std::size_t query = text.find('?');
    if (!isAssetURL(url) || query == std::string::npos) return url;
    const URLParser parser(text);
    const auto id = parser.valueForVariable("id");
    const auto extension = parser.valueForVariable("ext");
    if (!id || !extension) return url;
    // The query is dropped and its values become path components: the text before '?' followed by
    // "/assetExternalForm/ABC.JPG".
    return urlOrItself(
        fnd::formatString("%@%@%@.%@", {text.substr(0, query), std::string(kExternalFormMarker),
                                        *id, *extension}),
        url);
}

fnd::URL fromExternalForm(const fnd::URL& url) {
    const std::string& text = url.absoluteString();
    const std::size_t marker = text.rfind(kExternalFormMarker);
    if (!isAssetURL(url) || marker == std::string::npos) return url;
    const std::size_t idStart = marker + kExternalFormMarker.size();
    // The last dot splits the id from the extension, so ".../assetExternalForm/A.B.JPG" gives id
    // "A.B" and ext "JPG". If the last dot comes before the id, there is no extension and the URL
    // is returned as it is.
    const std::size_t dot = text.rfind('.');
    if (dot == std::string::npos || dot < idStart) return url;
    return urlOrItself(fnd::formatString("%@?id=%@&ext=%@", {text.substr(0, marker),
                                                             text.substr(idStart, dot - idStart),
                                                             text.substr(dot + 1)}),
                       url);
}

}  // namespace corvanella
