#pragma once
// Movie files for the video tests, made with FFmpeg's encoders and its MPEG-4 muxer: a test
// pattern whose every frame is known. Frame n is flat grey at level videoFrameLevel(n) with a
// white square at its top left, so a picture decoded at a time tells which frame it is.

#include <cstdint>
#include <string>

namespace corvanella::test {

enum class VideoCodec { Mpeg4, H264 };

struct VideoFileShape {
    double seconds = 3;
    int framesPerSecond = 10;
    int width = 160;
    int height = 120;
    VideoCodec codec = VideoCodec::Mpeg4;
    // B pictures between two others (decoded out of order; some are referred to by none).
    int bPictures = 0;
    // The movie's index ahead of its pictures, as a movie made for streaming has it: a player
    // reading from the start can play before the file's end has come.
    bool indexFirst = false;
};

// The grey level of frame n: 20 frames of distinct levels, 10 apart, then again.
inline int videoFrameLevel(std::int64_t frame) {
    return 30 + 10 * int(frame % 20);
}

// Writes the movie at `path` (parents must exist; the extension picks nothing, it is MPEG-4);
// false when the encoder failed.
bool writeVideoFile(const std::string& path, const VideoFileShape& shape);

}  // namespace corvanella::test
