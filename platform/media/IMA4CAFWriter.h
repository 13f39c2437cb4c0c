#pragma once
// Writes a Core Audio Format file of mono IMA 4:1 ADPCM audio, packed as the platform packs it:
// packets of 64 samples in 34 bytes (a 2-byte header of the predictor's top 9 bits and the step
// index, then 32 bytes of 4-bit codes, the earlier sample in the low half of each byte).
//
// The file is written under a temporary name in the target's folder and takes its final name
// only in finish(), which never replaces a file that is there: an interrupted recording leaves
// no half-written file under the final name. One thread at a time.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"

namespace platform::fnd {
class FileHandle;
}

namespace platform::media {

// One channel of the encoder: its predictor and step index carry over from packet to packet.
class IMA4Encoder {
  public:
    static constexpr std::size_t kFramesPerPacket = 64;
    static constexpr std::size_t kBytesPerPacket = 34;

    // Encodes exactly 64 samples into one packet.
    void encodePacket(std::span<const std::int16_t, kFramesPerPacket> samples,
                      std::span<std::uint8_t, kBytesPerPacket> packet);

  private:
    std::uint8_t encodeSample(std::int16_t sample);

    int predictor_ = 0;
    int stepIndex_ = 0;
};

class IMA4CAFWriter {
  public:
    // Creates the temporary file; nothing when it cannot be made (`error` says why).
    static std::unique_ptr<IMA4CAFWriter> create(const std::string& path, int sampleRate,
                                                 fnd::Error* error = nullptr);
    ~IMA4CAFWriter();
    IMA4CAFWriter(const IMA4CAFWriter&) = delete;
    IMA4CAFWriter& operator=(const IMA4CAFWriter&) = delete;

    std::optional<fnd::Error> append(std::span<const std::int16_t> samples);
    // Frames written so far.
    std::uint64_t frameCount() const { return frames_; }
    // Pads the last packet, writes the sizes and gives the file its name.
    std::optional<fnd::Error> finish();
    // Drops what was written.
    void discard();

    const std::string& path() const { return path_; }

  private:
    IMA4CAFWriter(std::string path, std::string temporaryPath,
                  std::shared_ptr<fnd::FileHandle> file);
    std::optional<fnd::Error> writePacket();

    std::string path_;
    std::string temporaryPath_;
    std::shared_ptr<fnd::FileHandle> file_;
    IMA4Encoder encoder_;
    std::vector<std::int16_t> pending_;
    std::uint64_t frames_ = 0;
    std::uint64_t packets_ = 0;
    bool done_ = false;
};

}  // namespace platform::media
