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

}  // namespace corvanella
