#pragma once
// Stands in for an extended audio file created for writing AAC in an M4A file: samples arrive as
// interleaved signed 16-bit PCM and are encoded with FFmpeg's native "aac" encoder into the
// "ipod" (M4A) container, the format named outright (FFmpeg does not know every extension such a
// file may have, ".m4r" among them). An existing file at the path is replaced. Not thread-safe:
// one owner.

#include <cstdint>
#include <memory>
#include <string>

namespace platform::media {

class AACFileWriter {
  public:
    // Whether this machine has the AAC encoder.
    static bool encoderAvailable();
    // `wanted` when the encoder takes that sample rate, else the next higher one it takes (its
    // highest when none is higher).
    static int sampleRateNear(int wanted);
    // nullptr when the encoder cannot be set up or the file cannot be created.
    static std::unique_ptr<AACFileWriter> create(const std::string& path, int sampleRate,
                                                 int channels, std::int64_t bitRate);
    ~AACFileWriter();
    AACFileWriter(const AACFileWriter&) = delete;
    AACFileWriter& operator=(const AACFileWriter&) = delete;

    // `frames` frames of interleaved samples; false when encoding or writing failed.
    bool write(const std::int16_t* samples, std::int64_t frames);
    // Encodes what is left and finishes the file; false when that failed.
    bool close();
    // The FFmpeg error of the last failure (0 when none failed).
    int lastError() const;

    struct Context;

  private:
    AACFileWriter();
    bool encodePending(bool flush);

    std::unique_ptr<Context> context_;
};

}  // namespace platform::media
