#pragma once
// The exact length of an MP3 stream: every frame header is read (mpg123's full scan), because
// the estimate from the first frames, which is all a VBR file without a Xing header offers,
// misses by tens of seconds. Encoder delay and padding are left out when the file records them.
// Any thread.

#include <optional>

namespace platform::media {

// Seconds of the MP3 stream in the open file `fd` (read with positioned reads, so the
// descriptor's offset is left alone); nullopt when it holds no MPEG audio frame.
std::optional<double> exactMP3Duration(int fd);

}  // namespace platform::media
