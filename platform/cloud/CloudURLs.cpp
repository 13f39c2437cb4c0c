/*
 * Checks, splits and builds remote URL paths one name at a time. Each decoded level must be a
 * single safe name, and each added name is escaped before it is joined.
 */
#include "platform/cloud/CloudURLs.h"

#include "platform/foundation/Strings.h"

namespace platform::services {

bool isSafeRemoteName(std::string_view name) {
    // The two-byte view includes the NUL; a plain "/\0" literal would end at its terminator and
    // match only "/".
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

std::optional<std::vector<std::string>> remotePathComponents(const fnd::URL& url) {
    std::vector<std::string> components;
    std::string_view path = url.rawPath();
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view raw = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (raw.empty()) continue;  // the leading "/", a folder's trailing one, doubled ones
        auto name = fnd::stringByReplacingPercentEscapes(raw);
        // Escapes are decoded before the check, so "%2F" inside a level, or ".." written as
        // "%2E%2E", is rejected too.
        if (!name || !isSafeRemoteName(*name)) return std::nullopt;
        components.push_back(std::move(*name));
    }
    return components;
}

std::optional<fnd::URL> childURL(const fnd::URL& folder, std::string_view name, bool isDirectory) {
    if (!isSafeRemoteName(name)) return std::nullopt;
    std::string text = folder.absoluteString();
    if (text.empty() || text.back() != '/') text += '/';
    text += fnd::stringByAddingPercentEscapesForQueryValue(name);
    if (isDirectory) text += '/';
    return fnd::URL::fromString(text);
}

std::string accountBaseURLString(std::string_view scheme, std::string_view accountKey) {
    return std::string(scheme) + "://" + std::string(accountKey) + "/";
}

}  // namespace platform::services
