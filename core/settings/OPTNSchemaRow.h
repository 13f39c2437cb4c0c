#pragma once
// One row of the settings schema: its dictionary in the platform's settings-bundle format
// ("Type", "Title", "Key", "DefaultValue", "Values", "Titles", "TrueValue", ...), read through
// named accessors. A plain value; any thread.

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace platform::ui {
enum class KeyboardType;
enum class TextAutocapitalizationType;
enum class TextAutocorrectionType;
}  // namespace platform::ui

namespace corvanella {

inline constexpr const char* kPSGroupSpecifier = "PSGroupSpecifier";
inline constexpr const char* kPSToggleSwitchSpecifier = "PSToggleSwitchSpecifier";
inline constexpr const char* kPSMultiValueSpecifier = "PSMultiValueSpecifier";
inline constexpr const char* kPSTitleValueSpecifier = "PSTitleValueSpecifier";
inline constexpr const char* kPSTextFieldSpecifier = "PSTextFieldSpecifier";
inline constexpr const char* kPSSliderSpecifier = "PSSliderSpecifier";
inline constexpr const char* kPSChildPaneSpecifier = "PSChildPaneSpecifier";
inline constexpr const char* kOPTNCustomViewSpecifier = "OPTNCustomViewSpecifier";
inline constexpr const char* kOPTNOpenURLSpecifier = "OPTNOpenURLSpecifier";
inline constexpr const char* kOPTNButtonSpecifier = "OPTNButtonSpecifier";
inline constexpr const char* kOPTNMailComposeSpecifier = "OPTNMailComposeSpecifier";

// Values as the platform's number objects compare them: numbers (booleans included) by their
// value, everything else exactly.
bool isSameSettingValue(const platform::fnd::Value& a, const platform::fnd::Value& b);

class OPTNSchemaRow {
  public:
    explicit OPTNSchemaRow(platform::fnd::Value::Dictionary fields) : fields_(std::move(fields)) {}

    std::string type() const { return text("Type"); }
    std::string key() const { return text("Key"); }
    std::string title() const { return text("Title"); }
    std::string footerText() const { return text("FooterText"); }
    const platform::fnd::Value& defaultValue() const { return value("DefaultValue"); }

    // Multiple values and the titles shown for them, in order.
    std::vector<platform::fnd::Value> multipleValues() const;
    std::vector<std::string> multipleTitles() const;
    bool hasMultipleValuesOrTitles() const;
    // The title shown for `value`; none when the value is not in the list.
    std::optional<std::string> titleForValue(const platform::fnd::Value& value) const;

    // Toggles: what "on" and "off" store, when the schema says (a boolean otherwise).
    const platform::fnd::Value& trueValue() const { return value("TrueValue"); }
    const platform::fnd::Value& falseValue() const { return value("FalseValue"); }
    // Whether a stored value (or, when none is stored, the default) shows the switch on.
    bool isOnForValue(const platform::fnd::Value& stored) const;

    // Sliders.
    double minimumValue() const;
    double maximumValue() const;
    std::string minimumValueImage() const { return text("MinimumValueImage"); }
    std::string maximumValueImage() const { return text("MaximumValueImage"); }

    // Text fields.
    bool isSecure() const { return value("IsSecure").boolValue(); }
    platform::ui::KeyboardType keyboardType() const;
    platform::ui::TextAutocapitalizationType autocapitalizationType() const;
    platform::ui::TextAutocorrectionType autoCorrectionType() const;

    // Child panes: a schema file of the same bundle, or a screen named by its class; URL rows
    // keep their address under "File" too.
    std::string file() const { return text("File"); }
    std::string viewControllerClass() const { return text("OPTNViewControllerClass"); }

  private:
    const platform::fnd::Value& value(const char* name) const;
    std::string text(const char* name) const;

    platform::fnd::Value::Dictionary fields_;
};

}  // namespace corvanella
