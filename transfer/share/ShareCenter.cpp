/*
 * Keeps the favourite sender names per share type in the user defaults, under the configured
 * prefix followed by the type number. On first use the list is seeded from the configuration's
 * default list for that type. Every read then drops unknown and excluded names and writes the
 * trimmed list back. The shared center holds the controller that forms are presented from, and
 * log-out is delegated to the platform's share services.
 */
#include "transfer/share/ShareCenter.h"

#include <algorithm>

#include "platform/foundation/UserDefaults.h"
#include "platform/services/ShareServices.h"
#include "transfer/share/ShareConfiguration.h"
#include "transfer/share/ShareItem.h"
#include "transfer/share/Sharer.h"

namespace corvanella {

namespace fnd = platform::fnd;

namespace {

// Tell-a-friend reuses the text list. User information and any other type get nullptr, so their
// stored list is seeded empty.
const char* defaultsSettingFor(int shareType) {
    switch (shareType) {
        case ShareItem::kShareTypeURL:
            return "defaultFavoriteURLSharers";
        case ShareItem::kShareTypeImage:
            return "defaultFavoriteImageSharers";
        case ShareItem::kShareTypeFile:
            return "defaultFavoriteFileSharers";
        case ShareItem::kShareTypeText:
        case ShareItem::kShareTypeTellFriend:
            return "defaultFavoriteTextSharers";
        default:
            return nullptr;
    }
}

// A value that is not an array gives an empty list, and entries that are not strings are dropped.
std::vector<std::string> names(const fnd::Value& list) {
    std::vector<std::string> result;
    if (const auto* array = list.array())
        for (const auto& name : *array)
            if (name.isString()) result.push_back(*name.string());
    return result;
}

fnd::Value::Array asArray(const std::vector<std::string>& list) {
    return fnd::Value::Array(list.begin(), list.end());
}

}  // namespace

ShareCenter& ShareCenter::sharedCenter() {
    // The center is never deleted, so the reference stays valid for the rest of the process.
    static ShareCenter* const center = new ShareCenter();
    return *center;
}

std::vector<std::string> ShareCenter::favoriteSharersForType(int shareType) {
    auto& defaults = fnd::UserDefaults::standardUserDefaults();
    const auto& configuration = ShareConfiguration::sharedInstance();
    // With the default configurator, type 1 gives the key "ShareFavorites1". When the prefix is
    // not text, the key is the type number alone.
    const std::string key =
        configuration.configurationValue("sharersFavoritesPrefix").value_or("") +
        std::to_string(shareType);
    const fnd::Value stored = defaults.objectForKey(key);
    std::vector<std::string> favorites;
    if (stored.isArray()) {
        favorites = names(stored);
    } else {
        if (const char* setting = defaultsSettingFor(shareType))
            favorites = names(configuration.configurationValueWithObject(setting));
        // The seed is stored even when it is empty, so later calls take the stored branch and
        // never read the configuration's defaults again.
        defaults.setObjectForKey(asArray(favorites), key);
    }
    const auto before = favorites.size();
    // The default text list names EvernoteSharer and ReadItLaterSharer, which are not in
    // knownSharers, so the stored list shrinks to three names and is rewritten.
    std::erase_if(favorites,
                  [](const std::string& name) { return !Sharer::sharerClassNamed(name); });
    if (favorites.size() != before) defaults.setObjectForKey(asArray(favorites), key);
    const fnd::Value excluded = defaults.objectForKey(kExcludedSharersKey);
    if (excluded.isArray()) {
        const auto left = names(excluded);
        std::erase_if(favorites, [&](const std::string& name) {
            return std::find(left.begin(), left.end(), name) != left.end();
        });
        // The list is rewritten whenever the excluded key holds an array, so an excluded name is
        // gone from the stored favourites even if it is later taken off the excluded list.
        defaults.setObjectForKey(asArray(favorites), key);
    }
    return favorites;
}

void ShareCenter::logoutOfAllServices() {
    platform::services::ShareServices::shared().logoutOfAllServices();
}

}  // namespace corvanella
