#pragma once
// The machine's sound device (ALSA), for the players when there is one. Which device plays:
// the one named by $CORVANELLA_AUDIO_DEVICE (an ALSA name such as "default" or "null"; ALSA's
// "null" takes samples as fast as they come), else "default" when the machine has a sound card.
// Without either, with $CORVANELLA_AUDIO_DEVICE set to "none" (a program run that must stay
// silent), and always while the run loop runs on a virtual clock, the players use no device and
// consume their samples at the pace of the run loop's clock instead.
//
// One device object belongs to one player's output thread; discard() may come from another
// thread while that thread writes.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct _snd_pcm;

namespace platform::media {

class AudioOutputDevice {
  public:
    // The device the players should open now; nullopt for none.
    static std::optional<std::string> chosenDeviceName();
    // Interleaved 16-bit stereo at 44,100 Hz; nullptr when the device cannot be opened.
    static std::unique_ptr<AudioOutputDevice> open(const std::string& name);
    ~AudioOutputDevice();
    AudioOutputDevice(const AudioOutputDevice&) = delete;
    AudioOutputDevice& operator=(const AudioOutputDevice&) = delete;

    // Blocks until the frames are queued; false when the device failed for good.
    bool write(const std::int16_t* frames, std::int64_t count);
    // Frames queued but not heard yet.
    std::int64_t delay();
    // Waits until everything queued was heard.
    void drain();
    // Throws away what is queued and gets ready for new frames.
    void discard();

  private:
    explicit AudioOutputDevice(_snd_pcm* pcm) : pcm_(pcm) {}
    _snd_pcm* pcm_;
};

}  // namespace platform::media
