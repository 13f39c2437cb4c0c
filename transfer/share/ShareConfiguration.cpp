/*
 * Supplies the kit's default settings from a fixed table and keeps the process-wide configuration,
 * which starts with those defaults until another configurator is set. configurationValue passes on
 * only settings whose value is text.
 */
#include "transfer/share/ShareConfiguration.h"

namespace corvanella {

namespace fnd = platform::fnd;

fnd::Value DefaultShareConfigurator::valueForSetting(const std::string& name) const {
    // The table is built on the first call and shared by every later call.
    static const fnd::Value::Dictionary defaults = {
        {"appName", ""},
        {"appURL", ""},
        {"showActionSheetMoreButton", true},
        {"sharersFavoritesPrefix", "ShareFavorites"},
        {"defaultFavoriteURLSharers",
         fnd::Value::Array{"MailSharer", "TwitterSharer", "FacebookSharer", "SystemBrowserSharer",
                           "CopySharer"}},
        {"defaultFavoriteImageSharers",
         fnd::Value::Array{"PhotoAlbumSharer", "MailSharer", "TwitterSharer", "FacebookSharer",
                           "PrintSharer"}},
        {"defaultFavoriteFileSharers", fnd::Value::Array{"MailSharer", "PrintSharer"}},
        // The last two are services the program has no sender for.
        {"defaultFavoriteTextSharers",
         fnd::Value::Array{"MailSharer", "TwitterSharer", "FacebookSharer", "EvernoteSharer",
                           "ReadItLaterSharer"}},
    };
    const auto it = defaults.find(name);
    // A name missing from the table gives a null value, which configurationValue turns into
    // nullopt.
    return it == defaults.end() ? fnd::Value() : it->second;
}

std::optional<platform::ui::Color> DefaultShareConfigurator::barTintForView(
    const std::string&) const {
    // No colour here means the screens keep the kit's own look.
    return std::nullopt;
}

ShareConfiguration& ShareConfiguration::sharedInstance() {
    static ShareConfiguration* const instance = new ShareConfiguration();
    return *instance;
}

std::optional<std::string> ShareConfiguration::configurationValue(const std::string& name) const {
    // "showActionSheetMoreButton" holds a bool, so this returns nullopt for it; callers read such
    // settings through configurationValueWithObject.
    const fnd::Value value = configurator_->valueForSetting(name);
    if (!value.isString()) return std::nullopt;
    return *value.string();
}

}  // namespace corvanella
