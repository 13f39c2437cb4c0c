#pragma once
// Reads the pictures of a movie file: its size and duration, and the picture shown at a given
// time as 8-bit RGB (FFmpeg demuxes and decodes, libswscale converts). The file is opened as
// every media file is (MediaInput.h); a file without a video stream, or whose first picture
// cannot be decoded, does not open.
//
// Not thread-safe: one owner calls it. Each thumbnail takes a reader of its own.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"

namespace platform::media {

struct VideoPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // rows top down, 3 bytes a pixel, no padding
};

class VideoFrameReader {
  public:
    // nullptr with `error` filled when the file cannot be read or holds no picture.
    static std::unique_ptr<VideoFrameReader> open(const std::string& path,
                                                  fnd::Error* error = nullptr);
    ~VideoFrameReader();
    VideoFrameReader(const VideoFrameReader&) = delete;
    VideoFrameReader& operator=(const VideoFrameReader&) = delete;

    // Seconds; 0 when the container tells none.
    double duration() const { return duration_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // The picture on screen at `seconds` (clamped to the movie): the last one that starts at or
    // before it. nullopt with `error` filled when no picture can be decoded there.
    std::optional<VideoPicture> pictureAtTime(double seconds, fnd::Error* error = nullptr);

    // One picture of the movie at `path`, as a reader of its own would give it, without first
    // decoding the movie's first picture: the picture asked for is proof enough that it plays.
    static std::optional<VideoPicture> pictureInFileAtTime(const std::string& path, double seconds,
                                                           fnd::Error* error = nullptr);

    struct Context;

  private:
    VideoFrameReader();
    // Streams found and the decoder ready; no picture decoded yet.
    static std::unique_ptr<VideoFrameReader> openStreams(const std::string& path,
                                                         fnd::Error* error);

    std::unique_ptr<Context> context_;
    double duration_ = 0;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace platform::media
