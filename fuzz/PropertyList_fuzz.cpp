// Any bytes given to the property-list reader must give a value or an error, never a crash, a
// hang or a runaway allocation; whatever is read must also go through the writer.

#include <cstddef>
#include <cstdint>

#include "platform/foundation/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto value = platform::fnd::readPropertyList({data, size});
    if (value) platform::fnd::xmlPropertyList(*value);
    return 0;
}
