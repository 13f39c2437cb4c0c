#include "transfer/share/ShareConfiguration.h"

namespace corvanella {

ShareConfiguration& ShareConfiguration::sharedInstance() {
    static ShareConfiguration* const instance = new ShareConfiguration();
    return *instance;
}

std::optional<std::string> ShareConfiguration::configurationValue(const std::string& name) const {
    const auto it = values_.find(name);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

}  // namespace corvanella
