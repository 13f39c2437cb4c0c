/*
 * Implements the coercions and lookups of Value over its std::variant storage, whose active index
 * is what type() reports. The lookups return a reference to one shared static null Value when
 * nothing is found, so callers always get a valid reference.
 */
#include "platform/foundation/Value.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <strings.h>

namespace platform::fnd {

namespace {

// A function-local static, built on first use, so the returned reference stays valid for the rest
// of the program.
const Value& nullValue() {
    static const Value null;
    return null;
}

// Skips leading white space, then accepts a case-insensitive YES or true prefix, else an optional
// sign, any leading zeros and a digit 1 to 9: " -007" is true, "000" and "0.5" are false.
bool stringIsTrue(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    const std::string rest = s.substr(i);
    if (strncasecmp(rest.c_str(), "YES", 3) == 0 || strncasecmp(rest.c_str(), "true", 4) == 0)
        return true;
    // From here i indexes rest, no longer s.
    if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) i = 1;
    else i = 0;
    while (i < rest.size() && rest[i] == '0') ++i;
    return i < rest.size() && rest[i] >= '1' && rest[i] <= '9';
}

}  // namespace

bool Value::boolValue() const {
    switch (type()) {
        case Type::Bool: return std::get<bool>(storage_);
        case Type::Integer: return std::get<std::int64_t>(storage_) != 0;
        case Type::Real: return std::get<double>(storage_) != 0;
        case Type::String: return stringIsTrue(std::get<std::string>(storage_));
        default: return false;
    }
}

std::int64_t Value::integerValue() const {
    switch (type()) {
        case Type::Bool: return std::get<bool>(storage_) ? 1 : 0;
        case Type::Integer: return std::get<std::int64_t>(storage_);
        case Type::Real: {
            const double d = std::get<double>(storage_);
            // NaN and infinities give 0.
            if (!std::isfinite(d)) return 0;
            // Out-of-range doubles saturate instead of reaching the cast below, where out-of-range
            // conversion is undefined; 9.2e18 lies just under INT64_MAX (about 9.22e18).
            if (d >= 9.2e18) return INT64_MAX;
            if (d <= -9.2e18) return INT64_MIN;
            // Truncates toward zero: 2.9 gives 2, -2.9 gives -2.
            return static_cast<std::int64_t>(d);
        }
        // Leading white space and a sign are accepted and parsing stops at the first non-digit, so
        // "12abc" gives 12 and "abc" gives 0.
        case Type::String: return std::strtoll(std::get<std::string>(storage_).c_str(), nullptr, 10);
        default: return 0;
    }
}

double Value::doubleValue() const {
    switch (type()) {
        case Type::Bool: return std::get<bool>(storage_) ? 1 : 0;
        case Type::Integer: return static_cast<double>(std::get<std::int64_t>(storage_));
        case Type::Real: return std::get<double>(storage_);
        case Type::String: return std::strtod(std::get<std::string>(storage_).c_str(), nullptr);
        default: return 0;
    }
}

std::string Value::stringValue() const {
    switch (type()) {
        case Type::String: return std::get<std::string>(storage_);
        // Booleans print as 1 and 0, not YES and NO.
        case Type::Bool: return std::get<bool>(storage_) ? "1" : "0";
        case Type::Integer: return std::to_string(std::get<std::int64_t>(storage_));
        case Type::Real: {
            char buffer[64];
            // %.17g gives enough digits to read the same double back, so 0.1 prints as
            // 0.10000000000000001.
            std::snprintf(buffer, sizeof buffer, "%.17g", std::get<double>(storage_));
            return buffer;
        }
        default: return {};
    }
}

const Value& Value::operator[](std::string_view key) const {
    const auto* dict = dictionary();
    if (!dict) return nullValue();
    const auto it = dict->find(std::string(key));
    return it == dict->end() ? nullValue() : it->second;
}

const Value& Value::at(std::size_t index) const {
    const auto* arr = array();
    if (!arr || index >= arr->size()) return nullValue();
    return (*arr)[index];
}

std::size_t Value::count() const {
    if (const auto* arr = array()) return arr->size();
    if (const auto* dict = dictionary()) return dict->size();
    return 0;
}

// Compares the variants, so values of different types are unequal even when their numbers agree:
// Value(1) differs from Value(true) and from Value(1.0).
bool Value::operator==(const Value& other) const { return storage_ == other.storage_; }

}  // namespace platform::fnd
