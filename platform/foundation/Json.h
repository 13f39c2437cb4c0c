#pragma once
// Stands in for the platform's JSON serialization over nlohmann-json. Numbers read as integers
// when they are whole and fit 64 bits, else as reals; JSON null reads as a null Value. Input is
// untrusted: invalid UTF-8 and nesting beyond 512 levels are refused. Any thread.

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace platform::fnd {

std::optional<Value> parseJSON(std::string_view text, Error* error = nullptr);

// Compact JSON text. What JSON cannot hold (data, dates, program objects, NaN and infinities)
// is written as null; invalid UTF-8 in strings becomes U+FFFD.
std::string jsonString(const Value& value);

}  // namespace platform::fnd
