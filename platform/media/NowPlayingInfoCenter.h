#pragma once
// Stands in for the platform's now-playing information centre: what the lock screen and the
// control centre show of the song being played. There is no lock screen here; tests and the
// console read what was written. Any thread.

#include <memory>
#include <mutex>
#include <optional>

#include "platform/foundation/Value.h"

namespace platform::ui {
class Image;
}

namespace platform::media {

inline constexpr const char* kMPMediaItemPropertyTitle = "title";
inline constexpr const char* kMPMediaItemPropertyArtist = "artist";
inline constexpr const char* kMPMediaItemPropertyAlbumTitle = "albumTitle";
inline constexpr const char* kMPMediaItemPropertyArtwork = "artwork";
inline constexpr const char* kMPMediaItemPropertyPlaybackDuration = "playbackDuration";
inline constexpr const char* kMPNowPlayingInfoPropertyElapsedPlaybackTime =
    "MPNowPlayingInfoPropertyElapsedPlaybackTime";
inline constexpr const char* kMPNowPlayingInfoPropertyPlaybackRate =
    "MPNowPlayingInfoPropertyPlaybackRate";
inline constexpr const char* kMPNowPlayingInfoPropertyPlaybackQueueIndex =
    "MPNowPlayingInfoPropertyPlaybackQueueIndex";
inline constexpr const char* kMPNowPlayingInfoPropertyPlaybackQueueCount =
    "MPNowPlayingInfoPropertyPlaybackQueueCount";

// The picture the lock screen shows, as the information's artwork value.
class MediaItemArtwork : public fnd::Object {
  public:
    explicit MediaItemArtwork(std::shared_ptr<ui::Image> image) : image_(std::move(image)) {}
    const std::shared_ptr<ui::Image>& image() const { return image_; }

  private:
    std::shared_ptr<ui::Image> image_;
};

class NowPlayingInfoCenter {
  public:
    static NowPlayingInfoCenter& defaultCenter();

    // nullopt: nothing is shown.
    std::optional<fnd::Value::Dictionary> nowPlayingInfo() const;
    void setNowPlayingInfo(std::optional<fnd::Value::Dictionary> info);

  private:
    NowPlayingInfoCenter() = default;
    mutable std::mutex mutex_;
    std::optional<fnd::Value::Dictionary> info_;
};

}  // namespace platform::media
