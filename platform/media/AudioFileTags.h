#pragma once
// Stands in for the media asset metadata the players read covers from: the cover picture of an
// MPEG-4 audio file (m4a, m4r), read with TagLib. Covers come from outside: they are only bytes
// until an image is made of them. Any thread.

#include <cstdint>
#include <string>
#include <vector>

namespace platform::media {

// Empty when the file has no cover, is no such file, or nests too deep for TagLib
// (TagNesting.h).
std::vector<std::uint8_t> readMP4Artwork(const std::string& path);

}  // namespace platform::media
