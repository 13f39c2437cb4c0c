#include <string>

#include "core/util/UtilitiesManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Strings.h"

namespace corvanella {

namespace fnd = platform::fnd;

namespace {

// The browser marks links that open in a new tab this way.
constexpr std::string_view kNewTabPrefix = "newtab:";

// The backup mark of older systems, dropped before the current one is set.
constexpr std::string_view kOlderBackupAttribute = "com.apple.MobileBackup";

constexpr std::string_view kAppStoreLinkPrefix = "https://store.corvanella.example/app/id";

std::string replacingEntityAmpersands(std::string_view text) {
    constexpr std::string_view entity = "&amp;";
    std::string result;
    for (std::size_t at = 0; at < text.size();) {
        if (text.substr(at, entity.size()) == entity) {
            result += '&';
            at += entity.size();
        } else {
            result += text[at++];
        }
    }
    return result;
}

}  // namespace

std::optional<std::string> UtilitiesManager::fixAndEscapeURLByReplacingRFC3875PercentEscapes(
    const std::optional<std::string>& urlString) {
    if (!urlString) return std::nullopt;
    std::string_view text = *urlString;
    if (text.starts_with(kNewTabPrefix)) text.remove_prefix(kNewTabPrefix.size());
    if (fnd::URL::fromString(text)) return std::string(text);
    if (const auto url = fnd::URL::fromInternationalString(text)) return url->absoluteString();
    return fnd::stringByAddingPercentEscapes(text);
}

std::string UtilitiesManager::prepareStringForHTTPQuery(std::string_view text) {
    // The URL escaping leaves these alone, yet inside one query value they would read as
    // delimiters, a space or the start of an escape. Escaping them first gives what escaping
    // them afterwards would, since the URL escaping leaves '%' and hex digits alone; '%' is
    // among them so that a typed "%26" reaches the server as typed.
    constexpr std::string_view kQueryDelimiters = "%&+#!@";
    constexpr std::string_view kHexDigits = "0123456789ABCDEF";
    std::string prepared;
    for (const char c : replacingEntityAmpersands(text)) {
        if (kQueryDelimiters.find(c) == std::string_view::npos) {
            prepared += c;
            continue;
        }
        const auto byte = static_cast<unsigned char>(c);
        prepared += {'%', kHexDigits[byte >> 4], kHexDigits[byte & 0xF]};
    }
    return fnd::stringByAddingPercentEscapes(prepared);
}

bool UtilitiesManager::setBackupAttributeToItemAtURLBackup(const fnd::URL& url, bool backup) {
    if (!url.isFileURL()) return false;
    const std::string path = url.path();
    if (fnd::FileManager::extendedAttribute(path, kOlderBackupAttribute))
        fnd::FileManager::removeExtendedAttribute(path, kOlderBackupAttribute);
    return fnd::FileManager::setExcludedFromBackup(path, !backup);
}

// The bundle carries one version string, which serves as the short version too.
std::string UtilitiesManager::currentAppVersionString() {
    return fnd::Bundle::mainBundle().version();
}

std::string UtilitiesManager::createAppStoreLinkForAppID(std::string_view appID) {
    return std::string(kAppStoreLinkPrefix) + fnd::stringByAddingPercentEscapesForQueryValue(appID);
}

}  // namespace corvanella
