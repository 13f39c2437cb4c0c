/*
 * Builds the default sample source. A factory set by tests wins over ALSA's default capture
 * device, and silence is used when that device does not open. The device is opened non-blocking,
 * mono and 16-bit, so one frame read is one sample. A read error other than "nothing ready yet"
 * triggers a recovery and yields zero samples.
 */
#include "platform/media/PCMSource.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

namespace platform::media {

namespace {

// The factory is guarded by its own mutex, as makeDefault and setDefaultFactory may run on
// different threads.
struct Defaults {
    std::mutex mutex;
    PCMSource::Factory factory;
};

Defaults& defaults() {
    static Defaults* const instance = new Defaults();
    return *instance;
}

// ALSA reports a missing card on standard error by itself; the caller hears of it anyway.
void quietErrors(const char*, int, const char*, int, const char*, ...) {}

class CaptureDevice : public PCMSource {
  public:
    explicit CaptureDevice(snd_pcm_t* pcm) : pcm_(pcm) {}
    ~CaptureDevice() override { snd_pcm_close(pcm_); }

    std::size_t read(std::span<std::int16_t> samples) override {
        const snd_pcm_sframes_t got = snd_pcm_readi(pcm_, samples.data(), samples.size());
        if (got >= 0) return static_cast<std::size_t>(got);
        // With non-blocking capture, -EAGAIN only means no frames are ready. Other errors, such as
        // an overrun, go through snd_pcm_recover quietly, and the caller gets 0 samples either
        // way.
        if (got != -EAGAIN) snd_pcm_recover(pcm_, static_cast<int>(got), 1);
        return 0;
    }

  private:
    snd_pcm_t* pcm_;
};

}  // namespace

std::unique_ptr<PCMSource> PCMSource::makeDefault(int sampleRate) {
    {
        std::lock_guard lock(defaults().mutex);
        // The inner scope releases the lock before the capture device is opened.
        if (defaults().factory) return defaults().factory(sampleRate);
    }
    if (auto device = openCaptureDevice(sampleRate)) return device;
    return std::make_unique<SilentSource>();
}

void PCMSource::setDefaultFactory(Factory factory) {
    std::lock_guard lock(defaults().mutex);
    defaults().factory = std::move(factory);
}

std::size_t SilentSource::read(std::span<std::int16_t> samples) {
    std::fill(samples.begin(), samples.end(), 0);
    return samples.size();
}

TestToneSource::TestToneSource(int sampleRate, double frequency, double amplitude)
    : phaseStep_(2 * std::numbers::pi * frequency / sampleRate), amplitude_(amplitude) {}

std::size_t TestToneSource::read(std::span<std::int16_t> samples) {
    for (auto& sample : samples) {
        // The sine is scaled to the 16-bit range: with amplitude 0.5 the peak is lround(0.5 *
        // 32767) = 16384.
        sample = static_cast<std::int16_t>(std::lround(std::sin(phase_) * amplitude_ * 32767));
        // Wrapping the phase at 2π keeps sin's argument small, so precision does not drain over
        // long runs.
        phase_ = std::fmod(phase_ + phaseStep_, 2 * std::numbers::pi);
    }
    return samples.size();
}

std::unique_ptr<PCMSource> openCaptureDevice(int sampleRate) {
    snd_lib_error_set_handler(quietErrors);
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK) < 0) return nullptr;
    // Half a second of buffer keeps up with a reader that comes every tenth of a second.
    if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                           static_cast<unsigned>(sampleRate), 1, 500000) < 0 ||
        snd_pcm_start(pcm) < 0) {
        snd_pcm_close(pcm);
        return nullptr;
    }
    return std::make_unique<CaptureDevice>(pcm);
}

}  // namespace platform::media
