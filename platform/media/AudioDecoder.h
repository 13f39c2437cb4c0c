#pragma once
// Turns an audio file into the samples the players hand to an output: interleaved signed 16-bit
// stereo at 44,100 Hz unless another output format is asked for, whatever the file holds (FFmpeg
// demuxes and decodes, libswresample converts). The file is opened once and kept open for the
// decoder's life, so a file moved or deleted while it plays goes on playing.
//
// Files come from outside. Only the demuxers of the audio formats the file table knows are
// allowed (MP3, MPEG-4/M4A, ADTS AAC, WAV, CAF, AIFF) and nested opens may use the "file"
// protocol alone, so a download that is really an HLS or concat playlist cannot make the player
// read other files or the network. A file that yields no audio sample at all (empty, truncated
// to its header, not audio) does not open.
//
// The duration is exact for MP3 (a full frame scan: the container's estimate misses by tens of
// seconds on VBR files without a Xing header); other formats report what their container says.
//
// Not thread-safe: one owner calls it, or several under one lock.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/media/MediaInput.h"

struct AVFrame;

namespace platform::media {

inline constexpr int kOutputSampleRate = 44100;
inline constexpr int kOutputChannels = 2;

class AudioDecoder {
  public:
    // nullptr with `error` filled when the file cannot be read or holds no audio it can play.
    static std::unique_ptr<AudioDecoder> open(const std::string& path, fnd::Error* error = nullptr);
    ~AudioDecoder();
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    // Seconds.
    double duration() const { return duration_; }
    // The duration in output frames.
    std::int64_t frameCount() const;
    // The demuxer that took the file ("mp3", "wav", "mov,mp4,m4a,3gp,3g2,mj2", ...).
    const std::string& formatName() const { return formatName_; }
    // Bits per second of the encoded stream as the file states it; 0 when it does not.
    std::int64_t bitRate() const { return bitRate_; }
    // The platform's four-character code of the stream's data format ('.mp3', 'aac ', 'lpcm',
    // ...); 0 for a codec that has none.
    std::uint32_t dataFormatID() const { return dataFormatID_; }

    // Up to `frames` frames into `out` (2 samples each); `out` nullptr decodes and drops them.
    // Fewer at the end of the stream, 0 after it or after a read failure (failed() tells).
    std::int64_t read(std::int16_t* out, std::int64_t frames);
    // The stream's own sample rate and channel count.
    int sourceSampleRate() const { return sourceSampleRate_; }
    int sourceChannels() const { return sourceChannels_; }
    // Samples come out at `sampleRate` in `channels` channels from here on (frames, positions
    // and the frame count then count at that rate), from the start of the stream again. False
    // when the format cannot be made or the stream cannot go back to its start.
    bool setOutputFormat(int sampleRate, int channels);
    int outputSampleRate() const;
    int outputChannels() const;

    // The frame that the next read starts with.
    std::int64_t position() const { return position_; }
    // Moves to `frame` (clamped to the stream); false when the stream cannot move there.
    bool seek(std::int64_t frame);
    // The stream could not be read on; reads answer 0.
    bool failed() const { return failed_; }

    struct Context;

  private:
    AudioDecoder();
    bool decodeMore();
    bool appendConverted(AVFrame* frame);
    bool prepareResampler(const AVFrame* frame);

    std::unique_ptr<Context> context_;
    double duration_ = 0;
    std::string formatName_;
    std::int64_t bitRate_ = 0;
    std::uint32_t dataFormatID_ = 0;
    int sourceSampleRate_ = 0;
    int sourceChannels_ = 0;
    std::int64_t position_ = 0;
    bool endOfStream_ = false;
    bool failed_ = false;
};

}  // namespace platform::media
