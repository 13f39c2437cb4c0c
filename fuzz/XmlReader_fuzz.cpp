// Any bytes given to the XML reader must give dictionaries or an error, never a crash or a hang.

#include "FuzzInput.h"
#include "platform/foundation/XmlReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::fnd::dictionaryForXMLString(fuzz::text(data, size));
    return 0;
}
