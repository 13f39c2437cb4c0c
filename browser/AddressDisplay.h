#pragma once
// How the address bar writes an address for a person: percent escapes replaced and the host
// in Unicode, except where that would mislead. A host whose labels mix scripts, use invisible
// characters or look like another (ASCII) name stays in its ASCII (punycode) form, and control
// and bidirectional formatting characters are never shown decoded: they stay escaped.
// Any thread.

#include <string>
#include <string_view>

namespace corvanella {

// The display form of an address; the address itself when it is no URL.
std::string addressDisplayForm(std::string_view address);
// The Unicode form of an ASCII host when it passes the display policy, else the host as given.
std::string displayHost(std::string_view asciiHost);

}  // namespace corvanella
