#pragma once
// Stands in for the platform's property-list serialization: reads XML and binary ("bplist00")
// lists, including what Python's plistlib writes, and writes XML. Dates are seconds since the
// reference date, whole seconds in XML. Input is untrusted: a broken, truncated or hostile list
// (nesting too deep, objects shared so often that the tree would explode) is refused with an
// error before it reaches the parser. Any thread.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace platform::fnd {

std::optional<Value> readPropertyList(std::span<const std::uint8_t> bytes, Error* error = nullptr);
std::optional<Value> readPropertyListFromFile(const std::string& path, Error* error = nullptr);

// The platform's arrayWithContentsOfFile / dictionaryWithContentsOfFile: nullopt also when the
// list's root has another type.
std::optional<Value::Array> readArrayFromFile(const std::string& path, Error* error = nullptr);
std::optional<Value::Dictionary> readDictionaryFromFile(const std::string& path,
                                                        Error* error = nullptr);

// The XML text; empty when the value holds something a property list cannot (a null, a program
// object, a string with a NUL, a date beyond what the format keeps) or the list would be nested
// deeper or be larger than the reader accepts, with the reason in `error`. Any other character
// XML cannot hold is written as U+FFFD, and a carriage return as a character reference, so that
// any conforming XML reader reads the text back.
std::string xmlPropertyList(const Value& value, Error* error = nullptr);
// Writes the XML text atomically; nullopt on success.
std::optional<Error> writePropertyListToFile(const std::string& path, const Value& value);

}  // namespace platform::fnd
