#pragma once
// Stands in for the XML reader that turns a web service's reply into nested dictionaries. The
// result maps the root element's name to the root's dictionary. An element's dictionary holds
// its attributes and its child elements by name, and its character data under
// kXMLReaderTextNodeKey; a name that occurs more than once holds a list, in document order.
// Character data is kept as it stands, except that white space between child elements is
// dropped. The reply is untrusted: no network, no document type declaration (so no external or
// expanding entities), and libxml2's nesting limit. Any thread.

#include <optional>
#include <string_view>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace platform::fnd {

inline constexpr std::string_view kXMLReaderTextNodeKey = "text";

// The text is UTF-8 whatever its declaration says. Broken XML gives nullopt and `error`.
std::optional<Value::Dictionary> dictionaryForXMLString(std::string_view xml,
                                                        Error* error = nullptr);

}  // namespace platform::fnd
