#include "transfer/share/ShareActionSheet.h"

#include <mutex>

#include "platform/uikit/Localization.h"
#include "transfer/share/ShareConfiguration.h"

namespace corvanella {

namespace {

// The program's identifier with the social service; a configuration value, not a secret.
constexpr const char* kFacebookAppId = "0";

}  // namespace

ShareActionSheet::ShareActionSheet(ShareItem item)
    : ActionSheet(item.title(), nullptr, platform::ui::localizedString("Cancel")),
      item_(std::move(item)) {}

void ShareActionSheet::initSelf() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        ShareConfiguration::sharedInstance().setConfigurationValues(
            {{"appName", "Corvanella PLUS"}, {"facebookAppId", kFacebookAppId}});
    });
}

ShareCenter& ShareCenter::sharedCenter() {
    static ShareCenter* const center = new ShareCenter();
    return *center;
}

}  // namespace corvanella
