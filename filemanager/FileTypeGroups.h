#pragma once
// The groups of type codes by which the Files screen opens files and offers actions.

#include <cstdint>

namespace corvanella {

inline constexpr std::int32_t kPDFType = 11;
inline constexpr std::int32_t kAudioPlaylistType = 31;
inline constexpr std::int32_t kVideoPlaylistType = 32;

// gif, jpg/jpeg, png, tif, bmp.
constexpr bool isImageType(std::int32_t t) {
    return t == 1 || t == 4 || t == 12 || t == 17 || t == 20;
}
// mp3, m4a, aac, wav/caf.
constexpr bool isAudioType(std::int32_t t) {
    return t == 7 || t == 8 || t == 18 || t == 19;
}
// mp4, m4v, mov.
constexpr bool isVideoType(std::int32_t t) {
    return t == 9 || t == 13 || t == 14;
}
// rar, zip.
constexpr bool isArchiveType(std::int32_t t) {
    return t == 15 || t == 23;
}
constexpr bool isPlaylistType(std::int32_t t) {
    return t == kAudioPlaylistType || t == kVideoPlaylistType;
}

}  // namespace corvanella
