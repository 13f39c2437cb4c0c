#pragma once
// Reading and making the client's remote URLs (CloudItemMetadata.h tells their form). Parts of
// a path are escaped one by one, so a name can never add or climb a level.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/URL.h"

namespace platform::services {

// A name the client accepts as one level of a remote path: not empty, not "." or "..", without
// "/" or NUL.
bool isSafeRemoteName(std::string_view name);

// The decoded levels of the URL's path; nullopt when a level is not a safe name.
std::optional<std::vector<std::string>> remotePathComponents(const fnd::URL& url);

// The URL of `name` inside `folder`, ending in "/" for a folder.
std::optional<fnd::URL> childURL(const fnd::URL& folder, std::string_view name, bool isDirectory);

// "<scheme>://<account>/": an account's top folder.
std::string accountBaseURLString(std::string_view scheme, std::string_view accountKey);

}  // namespace platform::services
