// Any bytes must give a value or an error; a value read must write as JSON that reads again.

#include <cstdlib>

#include "FuzzInput.h"
#include "platform/foundation/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto value = platform::fnd::parseJSON(fuzz::text(data, size));
    if (!value) return 0;
    const std::string written = platform::fnd::jsonString(*value);
    const auto again = platform::fnd::parseJSON(written);
    if (!again || platform::fnd::jsonString(*again) != written) std::abort();
    return 0;
}
