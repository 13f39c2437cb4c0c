#pragma once
// Stands in for the platform's movie player: one movie file, opened and checked (its first
// picture decoded) on the main loop's first turn after the player is made, then played by a
// time model that advances on the run loop's clock at the playback rate; nothing is drawn.
// With a virtual clock a test moves the movie on by moving time.
//
// Reports, as notifications whose object is the player: prepared to play once the file opened;
// playback did finish when the movie reached its end, when stop is called on a movie that was
// not stopped (delivered inside stop), and when the file cannot be opened (with an error, before
// the clock's first tick). With autoplay on, a movie starts playing as soon as it is prepared.
//
// Threads: main thread only, except thumbnailImageAtTimeTimeOption, which any thread may call.

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"

namespace platform::ui {
class Image;
class View;
}  // namespace platform::ui

namespace platform::fnd {
class Timer;
}

namespace platform::media {

inline constexpr const char* kMPMoviePlayerPlaybackDidFinishNotification =
    "MPMoviePlayerPlaybackDidFinishNotification";
inline constexpr const char* kMPMediaPlaybackIsPreparedToPlayDidChangeNotification =
    "MPMediaPlaybackIsPreparedToPlayDidChangeNotification";
inline constexpr const char* kMPMoviePlayerPlaybackDidFinishReasonUserInfoKey =
    "MPMoviePlayerPlaybackDidFinishReasonUserInfoKey";
inline constexpr const char* kMPMoviePlayerPlaybackDidFinishErrorUserInfoKey = "error";

enum class MovieFinishReason { PlaybackEnded = 0, PlaybackError = 1, UserExited = 2 };
enum class MovieScalingMode { None = 0, AspectFit = 1, AspectFill = 2, Fill = 3 };
enum class MovieControlStyle { None = 0, Embedded = 1, Fullscreen = 2 };
enum class MoviePlaybackState {
    Stopped,
    Playing,
    Paused,
    Interrupted,
    SeekingForward,
    SeekingBackward
};
enum class MovieTimeOption { NearestKeyFrame, Exact };

class MoviePlayerController : public fnd::Object,
                              public std::enable_shared_from_this<MoviePlayerController> {
  public:
    static std::shared_ptr<MoviePlayerController> initWithContentURL(const fnd::URL& url);
    ~MoviePlayerController() override;
    MoviePlayerController(const MoviePlayerController&) = delete;
    MoviePlayerController& operator=(const MoviePlayerController&) = delete;

    const fnd::URL& contentURL() const { return url_; }
    const std::shared_ptr<ui::View>& view() const { return view_; }

    void prepareToPlay();
    bool isPreparedToPlay() const { return prepared_; }
    void play();
    void pause();
    // The playing stops and the position goes back to the start; a movie not stopped before
    // reports that it finished, before stop returns.
    void stop();
    MoviePlaybackState playbackState() const { return state_; }

    // Seconds.
    double duration() const { return duration_; }
    double currentPlaybackTime() const;
    void setCurrentPlaybackTime(double seconds);
    // Where play starts when the movie opens; -1: at the start.
    double initialPlaybackTime() const { return initialPlaybackTime_; }
    void setInitialPlaybackTime(double seconds) { initialPlaybackTime_ = seconds; }
    // 1 normal, 0 held still, negative backwards. Setting a rate other than 0 plays.
    float currentPlaybackRate() const { return rate_; }
    void setCurrentPlaybackRate(float rate);
    void beginSeekingForward();
    void beginSeekingBackward();
    void endSeeking();

    MovieScalingMode scalingMode() const { return scalingMode_; }
    void setScalingMode(MovieScalingMode mode) { scalingMode_ = mode; }
    MovieControlStyle controlStyle() const { return controlStyle_; }
    void setControlStyle(MovieControlStyle style) { controlStyle_ = style; }
    bool shouldAutoplay() const { return shouldAutoplay_; }
    void setShouldAutoplay(bool autoplay) { shouldAutoplay_ = autoplay; }
    bool allowsAirPlay() const { return allowsAirPlay_; }
    void setAllowsAirPlay(bool allows) { allowsAirPlay_ = allows; }
    bool isFullscreen() const { return fullscreen_; }
    void setFullscreenAnimated(bool fullscreen, bool animated);

    // The picture at `seconds` as a PNG image; nullptr when the file has no picture there.
    // Any thread: each call reads the file afresh.
    std::shared_ptr<ui::Image> thumbnailImageAtTimeTimeOption(double seconds,
                                                              MovieTimeOption option,
                                                              fnd::Error* error = nullptr) const;

  private:
    explicit MoviePlayerController(fnd::URL url);
    void open();
    void finish(MovieFinishReason reason, std::optional<fnd::Error> error = std::nullopt);
    void setPlaying(bool playing);
    void tick();
    void reanchor();

    const fnd::URL url_;
    std::shared_ptr<ui::View> view_;
    bool opened_ = false;
    bool prepared_ = false;
    bool wantsPlay_ = false;
    std::optional<fnd::Error> openError_;
    MoviePlaybackState state_ = MoviePlaybackState::Stopped;
    double duration_ = 0;
    double initialPlaybackTime_ = -1;
    // The time model: the position at the anchor, moved on by the rate since.
    double anchorPosition_ = 0;
    double anchorTime_ = 0;
    float rate_ = 0;
    std::shared_ptr<fnd::Timer> clockTimer_;
    MovieScalingMode scalingMode_ = MovieScalingMode::AspectFit;
    MovieControlStyle controlStyle_ = MovieControlStyle::Embedded;
    bool shouldAutoplay_ = true;
    bool allowsAirPlay_ = false;
    bool fullscreen_ = false;
};

}  // namespace platform::media
