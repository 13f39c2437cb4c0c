// A string and a reference: both parsed, the reference resolved against the string, and every
// accessor read. What parses must parse again from its own absolute string to the same URL.

#include <cstdlib>

#include "FuzzInput.h"
#include "platform/foundation/URL.h"

using platform::fnd::URL;

namespace {

void readAll(const URL& url) {
    if (URL::fromString(url.absoluteString()) != url) std::abort();
    url.absoluteStringWithUnicodeHost();
    url.isFileURL();
    url.user();
    url.password();
    url.host();
    url.port();
    url.path();
    url.lastPathComponent();
    url.pathExtension();
    url.standardized();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parts = fuzz::pieces(fuzz::text(data, size), 2);
    const auto url = URL::fromString(parts[0]);
    if (url) readAll(*url);
    if (const auto international = URL::fromInternationalString(parts[0])) readAll(*international);
    if (url && !url->scheme().empty()) {
        if (const auto resolved = URL::resolve(*url, parts[1])) readAll(*resolved);
    }
    URL::hostToASCII(parts[1]);
    URL::hostToUnicode(parts[1]);
    readAll(URL::fileURLWithPath(parts[1]));
    return 0;
}
