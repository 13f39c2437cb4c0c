#pragma once
// What an audio file's tag says of its song, as the players show it: for an MP3 its ID3v2
// title, artist, album, lyrics and front picture; for an MPEG-4 file its cover picture. Read with
// TagLib; a file without a tag (or not an MP3) gives empty fields. Tags come from outside: text is
// taken as it stands and the picture is only bytes until an image is made of them. Any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::media {

struct SongTags {
    std::optional<std::string> title;
    std::optional<std::string> artist;
    std::optional<std::string> album;
    std::optional<std::string> lyrics;
    std::vector<std::uint8_t> artwork;  // PNG or JPEG bytes of the first picture, if any
};

SongTags readMP3SongTags(const std::string& path);

// The cover picture of an MPEG-4 audio file (m4a, m4r); empty when it has none or is no such
// file.
std::vector<std::uint8_t> readMP4Artwork(const std::string& path);

}  // namespace platform::media
