/*
 * Reads a schema row's fields for the settings screen. Each accessor goes through value(), which
 * gives a shared null Value for a missing field, so absent fields read as empty text, false or an
 * empty list. Setting values are compared with isSameSettingValue, which lets a number match text
 * holding the same number. titleForValue and isOnForValue rely on that comparison to map stored
 * values to titles and switch states.
 */
#include "core/settings/OPTNSchemaRow.h"

#include <charconv>
#include <optional>

#include "platform/uikit/Localization.h"
#include "platform/uikit/TextField.h"

namespace corvanella {

namespace {

using platform::fnd::Value;
namespace ui = platform::ui;

// A number, or text that is wholly a decimal number, as the user defaults read it.
std::optional<double> settingNumber(const Value& v) {
    if (v.isNumber()) return v.doubleValue();
    const auto* text = v.string();
    if (!text || text->empty()) return std::nullopt;
    double number = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), number);
    // The text must parse in full: "1.5" gives 1.5, while "1.5x" or an empty string gives none,
    // and the caller then falls back to exact comparison.
    if (error != std::errc() || end != text->data() + text->size()) return std::nullopt;
    return number;
}

}  // namespace

bool isSameSettingValue(const Value& a, const Value& b) {
    // Two strings compare exactly, so "1" and "1.0" differ here even though both parse to 1.
    if (a.isString() && b.isString()) return a == b;
    // The store keeps "1" where the schema says 1 (a tablet's identity, values typed in).
    const auto x = settingNumber(a);
    const auto y = settingNumber(b);
    // A number and a string that parses to the same number match, e.g. 2 against "2.0".
    if (x && y) return *x == *y;
    // Anything else, such as a dictionary or text that is not a number, must be exactly equal.
    return a == b;
}

const Value& OPTNSchemaRow::value(const char* name) const {
    // A single static null returned by reference, so callers can hold the result and a missing
    // field reads as null.
    static const Value none;
    const auto it = fields_.find(name);
    return it == fields_.end() ? none : it->second;
}

std::string OPTNSchemaRow::text(const char* name) const {
    const Value& v = value(name);
    // A field that is not text, such as a number under "Title", reads as empty.
    return v.isString() ? *v.string() : std::string();
}

std::vector<Value> OPTNSchemaRow::multipleValues() const {
    const auto* values = value("Values").array();
    return values ? *values : std::vector<Value>{};
}

std::vector<std::string> OPTNSchemaRow::multipleTitles() const {
    std::vector<std::string> titles;
    if (const auto* list = value("Titles").array())
        for (const Value& title : *list) titles.push_back(ui::localizedString(title.stringValue()));
    return titles;
}

bool OPTNSchemaRow::hasMultipleValuesOrTitles() const {
    return value("Values").count() > 0 || value("Titles").count() > 0;
}

std::optional<std::string> OPTNSchemaRow::titleForValue(const Value& v) const {
    const auto values = multipleValues();
    const auto titles = multipleTitles();
    // Values and titles are paired by position and the loop stops at the shorter list, so a value
    // without a title gives none; when values repeat, the first match wins.
    for (std::size_t i = 0; i < values.size() && i < titles.size(); ++i)
        if (isSameSettingValue(values[i], v)) return titles[i];
    return std::nullopt;
}

bool OPTNSchemaRow::isOnForValue(const Value& stored) const {
    // A null stored value falls back to the schema default. TrueValue is checked before
    // FalseValue, so if both match the same value the switch shows on; with neither set, the
    // value's own boolean decides.
    const Value& v = stored.isNull() ? defaultValue() : stored;
    if (!trueValue().isNull() && isSameSettingValue(v, trueValue())) return true;
    if (!falseValue().isNull() && isSameSettingValue(v, falseValue())) return false;
    return v.boolValue();
}

double OPTNSchemaRow::minimumValue() const {
    return value("MinimumValue").doubleValue();
}

double OPTNSchemaRow::maximumValue() const {
    const Value& v = value("MaximumValue");
    // With no MaximumValue the range ends at 1.0.
    return v.isNull() ? 1.0 : v.doubleValue();
}

ui::KeyboardType OPTNSchemaRow::keyboardType() const {
    const std::string type = text("KeyboardType");
    // An unknown or missing name gives the default keyboard; the two methods below fall back the
    // same way.
    if (type == "NumbersAndPunctuation") return ui::KeyboardType::NumbersAndPunctuation;
    if (type == "NumberPad") return ui::KeyboardType::NumberPad;
    if (type == "URL") return ui::KeyboardType::URL;
    if (type == "EmailAddress") return ui::KeyboardType::EmailAddress;
    return ui::KeyboardType::Default;
}

ui::TextAutocapitalizationType OPTNSchemaRow::autocapitalizationType() const {
    const std::string type = text("AutocapitalizationType");
    if (type == "Words") return ui::TextAutocapitalizationType::Words;
    if (type == "Sentences") return ui::TextAutocapitalizationType::Sentences;
    if (type == "AllCharacters") return ui::TextAutocapitalizationType::AllCharacters;
    return ui::TextAutocapitalizationType::None;
}

ui::TextAutocorrectionType OPTNSchemaRow::autoCorrectionType() const {
    const std::string type = text("AutocorrectionType");
    if (type == "Yes") return ui::TextAutocorrectionType::Yes;
    if (type == "No") return ui::TextAutocorrectionType::No;
    return ui::TextAutocorrectionType::Default;
}

}  // namespace corvanella
