/*
 * Turns an address into the text the address bar shows. addressDisplayForm decodes percent
 * escapes, re-escapes hidden characters and parses the result, then swaps the ASCII host for
 * displayHost's form. displayHost shows the Unicode spelling only when every label passes
 * labelPassesDisplayPolicy's ICU spoof checks and no control or hidden character appears.
 * Otherwise the ASCII host is kept whole.
 */
#include "browser/AddressDisplay.h"

#include <unicode/uspoof.h>

#include <memory>

#include "core/util/FoundationAdditions.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/URL.h"

namespace corvanella {

namespace fnd = platform::fnd;

namespace {

struct SpoofCheckerCloser {
    void operator()(USpoofChecker* checker) const { uspoof_close(checker); }
};

// One label passes when it keeps to one script (or an accepted East Asian mix), holds no
// invisible character and does not look like a name of plain letters and digits.
bool labelPassesDisplayPolicy(std::string_view label) {
    // Pure ASCII labels skip ICU entirely; an empty label counts as ASCII and passes.
    bool ascii = true;
    for (const char c : label) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) return true;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<USpoofChecker, SpoofCheckerCloser> checker(uspoof_open(&status));
    if (U_FAILURE(status)) return false;
    uspoof_setRestrictionLevel(checker.get(), USPOOF_HIGHLY_RESTRICTIVE);
    uspoof_setChecks(checker.get(),
                     USPOOF_RESTRICTION_LEVEL | USPOOF_INVISIBLE | USPOOF_MIXED_NUMBERS, &status);
    const int32_t failed = uspoof_checkUTF8(checker.get(), label.data(),
                                            static_cast<int32_t>(label.size()), nullptr, &status);
    if (U_FAILURE(status) || failed != 0) return false;
    // A skeleton longer than 256 bytes sets a failure status, and the label then fails.
    char skeleton[256];
    status = U_ZERO_ERROR;
    const int32_t length =
        uspoof_getSkeletonUTF8(checker.get(), 0, label.data(), static_cast<int32_t>(label.size()),
                               skeleton, sizeof skeleton, &status);
    if (U_FAILURE(status)) return false;
    // A whole-script look-alike of a plain name ("аррӏе" for "apple").
    for (int32_t k = 0; k < length; ++k) {
        // Any non-ASCII byte left in the skeleton means the label does not map onto a plain ASCII
        // name, so it may be shown.
        const auto c = static_cast<unsigned char>(skeleton[k]);
        if (c >= 0x80) return true;
    }
    return false;
}

}  // namespace

std::string displayHost(std::string_view asciiHost) {
    const auto unicode = fnd::URL::hostToUnicode(asciiHost);
    // If conversion fails, or the host has no encoded label, the input comes back unchanged.
    if (!unicode || *unicode == asciiHost) return std::string(asciiHost);
    std::string_view rest = *unicode;
    while (true) {
        const auto dot = rest.find('.');
        // substr(0, npos) takes the whole rest, so the last label is checked too; one failing
        // label keeps the entire host in ASCII.
        if (!labelPassesDisplayPolicy(rest.substr(0, dot))) return std::string(asciiHost);
        if (dot == std::string_view::npos) break;
        rest.remove_prefix(dot + 1);
    }
    for (const char c : *unicode) {
        if (static_cast<unsigned char>(c) < 0x20) return std::string(asciiHost);
    }
    // Escaping hidden characters must change nothing; if it changes anything, the ASCII host is
    // shown.
    return fnd::stringByPercentEscapingHiddenCharacters(*unicode) == *unicode
               ? *unicode
               : std::string(asciiHost);
}

std::string addressDisplayForm(std::string_view address) {
    // If decoding fails the raw address is kept; hidden characters are escaped either way.
    const auto decoded = stringByReplacingRFC3875PercentEscapes(address);
    const std::string text =
        decoded ? fnd::stringByPercentEscapingHiddenCharacters(*decoded) : std::string(address);
    const auto url = platform::fnd::URL::fromInternationalString(text);
    if (!url || url->host().empty()) return text;
    // From the parsed form, whose host is ASCII whatever the text held.
    const auto parsed = stringByReplacingRFC3875PercentEscapes(url->absoluteString());
    std::string shown =
        parsed ? fnd::stringByPercentEscapingHiddenCharacters(*parsed) : url->absoluteString();
    const std::string host = url->host();
    const auto authority = shown.find("://");
    const auto at = shown.find(host, authority == std::string::npos ? 0 : authority + 3);
    if (at != std::string::npos) shown.replace(at, host.size(), displayHost(host));
    return shown;
}

}  // namespace corvanella
