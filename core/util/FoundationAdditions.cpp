#include "core/util/FoundationAdditions.h"

#include "core/util/URLParser.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/URL.h"

namespace corvanella {

namespace fnd = platform::fnd;

fnd::Value::Dictionary dictionaryWithLowercaseKeys(const fnd::Value::Dictionary& dictionary) {
    fnd::Value::Dictionary lowered;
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

std::optional<std::string> toExternalFilename(const fnd::URL& url) {
    const std::string& text = url.absoluteString();
    if (fnd::lowercaseString(url.scheme()) != "assets-library" ||
        text.find('?') == std::string::npos)
        return std::nullopt;
    const URLParser parser(text);
    const auto id = parser.valueForVariable("id");
    const auto extension = parser.valueForVariable("ext");
    if (!id || !extension) return std::nullopt;
    return fnd::formatString("%@.%@", {*id, *extension});
}

}  // namespace corvanella
