#pragma once
// Names of the notifications through which the shell and the other subsystems tell each other
// about changes.

namespace corvanella {

// Object: none. Posted on entering the background and on termination.
inline constexpr const char* kAppWillEnterBackgroundNotification = "AppWillEnterBackground";
// Object: the remote-control event.
inline constexpr const char* kReceivedRemoteControlEventNotification = "ReceivedRemoteControlEvent";
// Object: an array of the item to play first, the video items of the queue and, optionally, the
// video playlist's item.
inline constexpr const char* kPlayMovieNotification = "PlayMovie";
// Object: none.
inline constexpr const char* kCloseMovieNotification = "CloseMovie";

// Object: [parent path of the file's folder, path of the folder, path of the file], all
// relative to Documents.
inline constexpr const char* kFileAddedNotification = "FileAdded";
// Object: [folder path, old name, new name]; both names equal when only the contents changed.
inline constexpr const char* kFileModifiedNotification = "FileModified_String";
// A playlist was edited or saved from the now-playing list; the playlist editor reads it again.
inline constexpr const char* kMPMediaDeletedNotification = "kMPMediaDeletedKey";
// Object: [parent folder path, old name, new name] of a folder given a new name; the play queue
// follows.
inline constexpr const char* kAudioFolderEditedNotification = "AudioFolderEdited";

// Object: the text to search for. The browser shows its tab and searches the web in its current
// tab.
inline constexpr const char* kSearchSongInfoNotification = "SearchSongInfo";
// Object: the address (a string). The browser shows its tab and opens the address in a new tab.
inline constexpr const char* kOpenExternalURLNotification = "OpenExternalURL";
inline constexpr const char* kLocalhostAdressesResolvedNotification = "LocalhostAdressesResolved";
// Object: none. Posted by the settings service when a setting changed that the observer applies:
// the file list's order, the browser identity, the store-link setting, the number of
// simultaneous downloads.
inline constexpr const char* kSortFilesViewControllerNotification = "SortFilesViewController";
inline constexpr const char* kUpdateUserAgentNotification = "UpdateUserAgent";
inline constexpr const char* kDisableAppStoreAlertNotification = "DisableAppStoreAlert";
inline constexpr const char* kUpdateSimDownloadsNotification = "UpdateSimDownloads";

}  // namespace corvanella
