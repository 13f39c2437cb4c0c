/*
 * Opens ALSA playback devices in the decoder's output format and feeds them blocking writes.
 * chosenDeviceName decides whether any device is wanted, open configures one, and the other
 * methods act on its PCM handle. drain and discard both re-prepare the handle so that later writes
 * can start again.
 */
#include "platform/media/AudioOutputDevice.h"

#include <alsa/asoundlib.h>

#include <cstdlib>
#include <mutex>
#include <string_view>

#include "platform/foundation/RunLoop.h"
#include "platform/media/AudioDecoder.h"

namespace platform::media {

namespace {

// The total buffering asked of ALSA, in microseconds: a fifth of a second.
constexpr unsigned kLatencyMicroseconds = 200000;
constexpr std::string_view kNoDevice = "none";

// ALSA reports every failed lookup on standard error; the players fall back quietly instead.
void quietErrors(const char*, int, const char*, int, const char*, ...) {}

void silenceLibrary() {
    // The handler is installed once per process, however many threads open devices.
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(quietErrors); });
}

}  // namespace

std::optional<std::string> AudioOutputDevice::chosenDeviceName() {
    if (const char* named = std::getenv("CORVANELLA_AUDIO_DEVICE"); named && *named)
        return std::string_view(named) == kNoDevice ? std::nullopt
                                                    : std::optional<std::string>(named);
    // Checked after the environment variable, so a named device still plays under a virtual clock.
    if (fnd::RunLoop::main().clock().isVirtual()) return std::nullopt;
    silenceLibrary();
    int card = -1;
    // Only the existence of a first card is checked. "default" then plays through ALSA's own
    // configuration.
    if (snd_card_next(&card) != 0 || card < 0) return std::nullopt;
    return std::string("default");
}

std::unique_ptr<AudioOutputDevice> AudioOutputDevice::open(const std::string& name) {
    silenceLibrary();
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, name.c_str(), SND_PCM_STREAM_PLAYBACK, 0) < 0) return nullptr;
    // The 1 allows ALSA to resample. On failure the handle is closed so it is not leaked.
    if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, kOutputChannels,
                           kOutputSampleRate, 1, kLatencyMicroseconds) < 0) {
        snd_pcm_close(pcm);
        return nullptr;
    }
    return std::unique_ptr<AudioOutputDevice>(new AudioOutputDevice(pcm));
}

AudioOutputDevice::~AudioOutputDevice() {
    snd_pcm_close(pcm_);
}

bool AudioOutputDevice::write(const std::int16_t* frames, std::int64_t count) {
    while (count > 0) {
        // writei may take fewer frames than given, so the loop advances by what was written, at
        // two samples per frame.
        const snd_pcm_sframes_t written = snd_pcm_writei(pcm_, frames, snd_pcm_uframes_t(count));
        if (written < 0) {
            // An underrun or a suspend is recovered; a discard from another thread ends the
            // write, and the frames are not wanted any more.
            if (written == -EBADFD) return true;
            // Recovery is done silently (1). An error it cannot recover fails the write for good.
            if (snd_pcm_recover(pcm_, int(written), 1) < 0) return false;
            continue;
        }
        frames += written * kOutputChannels;
        count -= written;
    }
    return true;
}

std::int64_t AudioOutputDevice::delay() {
    snd_pcm_sframes_t frames = 0;
    // An error or a negative delay reads as 0, so a heard position computed from it never passes
    // the decoder's position.
    if (snd_pcm_delay(pcm_, &frames) < 0 || frames < 0) return 0;
    return frames;
}

void AudioOutputDevice::drain() {
    snd_pcm_drain(pcm_);
    // Drain leaves the PCM stopped, and prepare makes it accept writes again.
    snd_pcm_prepare(pcm_);
}

void AudioOutputDevice::discard() {
    snd_pcm_drop(pcm_);
    snd_pcm_prepare(pcm_);
}

}  // namespace platform::media
