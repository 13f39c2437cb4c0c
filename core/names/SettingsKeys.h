#pragma once
// Names of the settings in the user defaults. The settings screen writes most of them; each
// subsystem reads the ones it needs. The action keys name rows of the settings schema that do
// something when tapped instead of holding a value.

#include "platform/webkit/WebPreferences.h"

namespace corvanella {

inline constexpr const char* kHomePageKey = "kHomePageKey";
inline constexpr const char* kSearchEngineKey = "kSearchEngineKey";
inline constexpr const char* kUserAgentKey = "kUserAgentKey";
inline constexpr const char* kPopupConfirmKey = "kPopupConfirmKey";
inline constexpr const char* kDisableAppstoreKey = "kDisableAppstoreKey";
inline constexpr const char* kPrivacyKey = "kPrivacyKey";
inline constexpr const char* kBlockAdsKey = "kBlockAdsKey";
inline constexpr const char* kDisableAdBlockerKey = "kDisableAdBlockerKey";
inline constexpr const char* kAutoRenameKey = "kAutoRenameKey";
inline constexpr const char* kSimDownloadsKey = "kSimDownloadsKey";
inline constexpr const char* kDownloadNotKey = "kDownloadNotKey";
inline constexpr const char* kDownloadErroNotfKey = "kDownloadErroNotfKey";
inline constexpr const char* kBackResumeKey = "kBackResumeKey";
inline constexpr const char* kSortKey = "kSortKey";
inline constexpr const char* kSlideSpeedKey = "kSlideSpeedKey";
inline constexpr const char* kFileSearchExecKey = "kFileSearchExecKey";
inline constexpr const char* kMusicBarKey = "kMusicBarKey";
inline constexpr const char* kMoviePlayerKey = "kMoviePlayerKey";
inline constexpr const char* kMovieSwipeKey = "kMovieSwipeKey";
inline constexpr const char* kSnapshotsKey = "kSnapshotsKey";
inline constexpr const char* kAudioCtrlSeekKey = "kAudioCtrlSeekKey";
inline constexpr const char* kOrientationLockKey = "kOrientationLockKey";
inline constexpr const char* kFileSharingKey = "kFileSharingKey";
inline constexpr const char* kFileSharingValueKey = "kFileSharingValueKey";
inline constexpr const char* kPasscodeKey = "kPasscodeKey";
// Secrets: the settings store keeps these two in the credential store, never in the defaults.
inline constexpr const char* kPasscodeVKey = "kPasscodeVKey";
inline constexpr const char* kPassRecoverKey = "kPassRecoverKey";

// The platform web view's private-browsing preference (a boolean in the user defaults), which
// the settings service keeps off unless remote options allow it.
inline constexpr const char* kWebViewPrivateBrowsingKey =
    platform::web::kPrivateBrowsingEnabledPreferenceKey;

// Action rows.
inline constexpr const char* kBookmarkletKey = "kBookmarkletKey";
inline constexpr const char* kClearCookiesKey = "kClearCookiesKey";
inline constexpr const char* kClearHistoryKey = "kClearHistoryKey";
inline constexpr const char* kTellFriendKey = "kTellFriendKey";
inline constexpr const char* kFollowUs = "kFollowUs";
inline constexpr const char* kFeedbackKey = "kFeedbackKey";
inline constexpr const char* kDropBoxKey = "kDropBoxKey";
inline constexpr const char* kShareKey = "kShareKey";

// Posted by the settings screen for every changed value: object the key, user info
// {key: new value}.
inline constexpr const char* kAppSettingChangedNotification = "kAppSettingChanged";

}  // namespace corvanella
