#pragma once
// Where a recording's samples come from: 16-bit mono PCM at the rate the recorder asks for.
// The default is the sound card's capture device through ALSA when the machine has one, and
// silence otherwise; a test tone serves tests. A source belongs to the thread that reads it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace platform::media {

class PCMSource {
  public:
    using Factory = std::function<std::unique_ptr<PCMSource>(int sampleRate)>;

    virtual ~PCMSource() = default;
    // Fills up to `samples.size()` samples; answers how many it gave (a device may have fewer
    // ready; a generator always fills all).
    virtual std::size_t read(std::span<std::int16_t> samples) = 0;

    // The capture device when one opens, else silence. Tests may replace the factory.
    static std::unique_ptr<PCMSource> makeDefault(int sampleRate);
    static void setDefaultFactory(Factory factory);
};

class SilentSource : public PCMSource {
  public:
    std::size_t read(std::span<std::int16_t> samples) override;
};

// A sine tone, the same samples on every run.
class TestToneSource : public PCMSource {
  public:
    TestToneSource(int sampleRate, double frequency, double amplitude = 0.5);
    std::size_t read(std::span<std::int16_t> samples) override;

  private:
    double phaseStep_;
    double amplitude_;
    double phase_ = 0;
};

// The ALSA "default" capture device, read without blocking; nothing when it does not open.
std::unique_ptr<PCMSource> openCaptureDevice(int sampleRate);

}  // namespace platform::media
