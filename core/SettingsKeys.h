#pragma once
// Names of the settings in the user defaults that the shell reads and writes. The settings
// screen writes most of them; each subsystem reads the ones it needs.

namespace corvanella {

inline constexpr const char* kAudioCtrlSeekKey = "kAudioCtrlSeekKey";
inline constexpr const char* kBlockAdsKey = "kBlockAdsKey";
inline constexpr const char* kDownloadErroNotfKey = "kDownloadErroNotfKey";
inline constexpr const char* kFileSharingKey = "kFileSharingKey";
inline constexpr const char* kFileSharingValueKey = "kFileSharingValueKey";
inline constexpr const char* kMovieSwipeKey = "kMovieSwipeKey";
inline constexpr const char* kMoviePlayerKey = "kMoviePlayerKey";
inline constexpr const char* kMusicBarKey = "kMusicBarKey";
inline constexpr const char* kOrientationLockKey = "kOrientationLockKey";
inline constexpr const char* kPasscodeVKey = "kPasscodeVKey";

}  // namespace corvanella
