#pragma once
// Stands in for the platform's media playback taking over the movies web pages play: a video
// element of a page of the web engine that starts playing becomes the current item of the
// platform's player, reported as kAVPlayerItemBecameCurrentNotification whose object is the
// item (a dictionary: kPlayerItemAssetURLKey, the absolute address of its movie). Main thread.

namespace platform::media {

inline constexpr const char* kAVPlayerItemBecameCurrentNotification =
    "AVPlayerItemBecameCurrentNotification";
inline constexpr const char* kPlayerItemAssetURLKey = "URL";

// Starts taking the pages' movies over; once per process, later calls do nothing.
void takeOverWebPageMovies();

}  // namespace platform::media
