#pragma once
// The sharing kit's configuration: every setting is asked of the installed configurator, the
// kit's defaults (DefaultShareConfigurator) until the program installs its own
// (ShareActionSheet::initSelf). Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/uikit/Color.h"

namespace corvanella {

// The kit's own values: a name, favourites and "More..." button, and no keys for any service.
class DefaultShareConfigurator {
  public:
    virtual ~DefaultShareConfigurator() = default;
    // The setting's value; null for a setting this configurator does not know.
    virtual platform::fnd::Value valueForSetting(const std::string& name) const;
    // The bar colour of the screens of the sender `sharerName`; none: the kit's own look.
    virtual std::optional<platform::ui::Color> barTintForView(const std::string& sharerName) const;
};

class ShareConfiguration {
  public:
    static ShareConfiguration& sharedInstance();

    void setConfigurator(std::shared_ptr<DefaultShareConfigurator> configurator) {
        configurator_ = std::move(configurator);
    }
    const std::shared_ptr<DefaultShareConfigurator>& configurator() const { return configurator_; }

    platform::fnd::Value configurationValueWithObject(const std::string& name) const {
        return configurator_->valueForSetting(name);
    }
    // A text setting; nullopt for a setting without text.
    std::optional<std::string> configurationValue(const std::string& name) const;
    std::optional<platform::ui::Color> barTintForView(const std::string& sharerName) const {
        return configurator_->barTintForView(sharerName);
    }

  private:
    ShareConfiguration() : configurator_(std::make_shared<DefaultShareConfigurator>()) {}
    std::shared_ptr<DefaultShareConfigurator> configurator_;
};

}  // namespace corvanella
