#pragma once
// The application's own keys in the user defaults (beside the settings).

namespace corvanella {

// String: the version that ran last.
inline constexpr const char* kAppVersionKey = "CorvanellaPlusVersion";
// Booleans of the new-version notice.
inline constexpr const char* kSkipAppUpdateKey = "SkipAppUpdate";
inline constexpr const char* kShouldUpdateKey = "ShouldUpdate";
// Integer: the position (not the tag) of the tab selected when the application last went to
// the background or terminated.
inline constexpr const char* kSelectedIndexKey = "_SelectedIndex";
// Seconds: when the update service was last asked, and the interval it asked for.
inline constexpr const char* kLastUpdateTimeKey = "_luTime";
inline constexpr const char* kNextUpdateIntervalKey = "_nuTime";

}  // namespace corvanella
