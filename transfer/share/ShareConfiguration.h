#pragma once
// Stands for the sharing kit's configuration until the sharing subsystem lands: the program's
// named values for the services, installed once by ShareActionSheet::initSelf. Main thread only.

#include <map>
#include <optional>
#include <string>

namespace corvanella {

class ShareConfiguration {
  public:
    static ShareConfiguration& sharedInstance();

    // nullopt for a name the configuration does not hold, and before one is installed.
    std::optional<std::string> configurationValue(const std::string& name) const;
    void setConfigurationValues(std::map<std::string, std::string> values) {
        values_ = std::move(values);
    }

  private:
    ShareConfiguration() = default;
    std::map<std::string, std::string> values_;
};

}  // namespace corvanella
