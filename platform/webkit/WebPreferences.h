#pragma once
// The web views' preferences that the program keeps in the user defaults.

namespace platform::web {

// A boolean: while it is on, the pages a web view makes keep cookies, cache and storage in a
// store of their own, in memory only, that pages made while it is off never see. A page made
// before a change goes on in its own mode only until its next navigation.
inline constexpr const char* kPrivateBrowsingEnabledPreferenceKey = "WebViewPrivateBrowsingEnabled";

}  // namespace platform::web
