// The string helpers that meet outside text: escapes, HTML, folding, ordering, case mapping and
// patterns filled from outside text.

#include <cstdlib>

#include "FuzzInput.h"
#include "platform/foundation/Strings.h"

namespace fnd = platform::fnd;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The input splits at its first NUL into two texts; with no NUL, the second is empty.
    const auto parts = fuzz::pieces(fuzz::text(data, size), 2);
    const std::string_view a = parts[0];
    const std::string_view b = parts[1];

    // Text that decodes must come back unchanged after it is escaped as a query value and decoded
    // again.
    const auto decoded = fnd::stringByReplacingPercentEscapes(a);
    if (decoded && fnd::stringByReplacingPercentEscapes(
                       fnd::stringByAddingPercentEscapesForQueryValue(*decoded)) != *decoded)
        std::abort();
    fnd::stringByAddingPercentEscapes(a);
    fnd::stringByEscapingHTML(a);
    fnd::stringByStrippingHTML(a);
    fnd::caseInsensitiveCompare(a, b);
    fnd::containsFolded(a, b);
    fnd::FoldedSearch(b).foundIn(a);
    fnd::foldedEqual(a, b);
    fnd::localizedStandardCompare(a, b);
    fnd::caseInsensitiveSortKey(a);
    fnd::localizedStandardSortKey(a);
    // Swapping the arguments must reverse the ordering: if a is less than b, then b compares
    // greater than a.
    if (fnd::compareVersions(a, b) != (0 <=> fnd::compareVersions(b, a))) std::abort();
    fnd::lowercaseString(a);
    fnd::uppercaseString(a);
    // A pattern from the input is filled with string, integer, floating and text arguments.
    fnd::formatString(a, {b, 42, -7.5, "x", 3});
    return 0;
}
