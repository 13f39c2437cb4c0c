#include "transfer/share/ShareActionSheet.h"

#include <mutex>

#include "transfer/share/ShareConfiguration.h"

namespace corvanella {

namespace {

// The program's identifier with the social service; a configuration value, not a secret.
constexpr const char* kFacebookAppId = "0";

}  // namespace

void ShareActionSheet::initSelf() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        ShareConfiguration::sharedInstance().setConfigurationValues(
            {{"appName", "Corvanella PLUS"}, {"facebookAppId", kFacebookAppId}});
    });
}

}  // namespace corvanella
