#pragma once
// Stands in for the platform's audio file player: one file, opened when the player is made and
// kept open for the player's life, played from a position with a volume and a number of loops,
// and a delegate told on the main thread when the file has played to its end.
//
// The samples come from AudioDecoder and go to the sound device when the machine has one
// (AudioOutputDevice.h); otherwise they are consumed at the pace of the run loop's clock, so
// that with a virtual clock a test moves playback on by moving time: a song of 3 s that starts
// playing has ended once the loop ran 3 s further.
//
// Like the platform's player: after it played to its natural end its current time reads 0 and
// it is no longer playing; stop keeps the position (and tells the delegate nothing); a position
// is clamped to the song; a negative number of loops repeats without end. play refuses (false)
// while an interruption holds the audio and after the file could not be read on.
//
// Threads: every call is safe from any thread (play and seek arrive from workers); the
// delegate is called on the main thread.

#include <cstdint>
#include <memory>

#include "platform/foundation/Error.h"
#include "platform/foundation/URL.h"

namespace platform::media {

class AudioPlayer;

class AudioPlayerDelegate {
  public:
    virtual ~AudioPlayerDelegate() = default;
    // The file played to its end (successfully), or the rest of it could not be decoded.
    virtual void audioPlayerDidFinishPlayingSuccessfully(AudioPlayer&, bool) {}
    virtual void audioPlayerDecodeErrorDidOccurError(AudioPlayer&, const fnd::Error&) {}
};

class AudioPlayer : public std::enable_shared_from_this<AudioPlayer> {
  public:
    // A file URL; nullptr with `error` filled when the file cannot be opened or holds nothing
    // that can be played.
    static std::shared_ptr<AudioPlayer> initWithContentsOfURL(const fnd::URL& url,
                                                              fnd::Error* error = nullptr);
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    const fnd::URL& url() const { return url_; }
    // Not owned; the owner clears it before it goes.
    AudioPlayerDelegate* delegate() const;
    void setDelegate(AudioPlayerDelegate* delegate);

    bool prepareToPlay();
    bool play();
    void pause();
    void stop();
    bool playing() const;

    // Seconds.
    double duration() const;
    double currentTime() const;
    void setCurrentTime(double seconds);
    float volume() const;
    void setVolume(float volume);  // 0 to 1
    long numberOfLoops() const;
    void setNumberOfLoops(long loops);

    // What the system does when an interruption begins: every playing player pauses.
    static void pauseEveryPlayer();

    struct Impl;

  private:
    AudioPlayer(fnd::URL url, std::shared_ptr<Impl> impl);

    const fnd::URL url_;
    const std::shared_ptr<Impl> impl_;
};

}  // namespace platform::media
