#pragma once
// The values of one ID3 tag, kept in one process-wide record, and the bytes of the ID3v2.3 tag
// made of them (header and frames, no padding) that the tag service writes in front of an MP3's
// audio. One tag is built at a time: initialise, set, take the bytes, free. Text is passed as
// UTF-16LE code units without a byte-order mark (the builder adds it) or as single-byte text.
// The lyrics and picture frames get empty descriptors, which the tag service's reader relies on.
// No lock: callers build one tag at a time.

#include <cstdint>
#include <vector>

namespace corvanella {

// 0; -1 when the record cannot be had. An existing record is left as it is.
int Id2v3InitTag();

// A null pointer or a negative length changes nothing; without a record a line naming the
// setter is printed. Otherwise the slot holds a copy of the bytes (the last call wins).
void id3v2SetTitle(const std::uint8_t* bytes, std::int32_t length);
void id3v2SetArtist(const std::uint8_t* bytes, std::int32_t length);
void id3v2SetAlbumArtist(const std::uint8_t* bytes, std::int32_t length);
void id3v2SetAlbum(const std::uint8_t* bytes, std::int32_t length);
void id3v2SetGenre(const std::uint8_t* bytes, std::int32_t length);
void id3v2SetComposer(const std::uint8_t* bytes, std::int32_t length);
void id3v2SetTrackNumber(const std::uint8_t* bytes, std::int32_t length);
void id3v2SetYear(const std::uint8_t* bytes, std::int32_t length);
void id3v2SetLyrics(const std::uint8_t* bytes, std::int32_t length);
void id3v2SetComments(const std::uint8_t* bytes, std::int32_t length);
void id3v2SetUrl(const std::uint8_t* bytes, std::int32_t length);
// JPEG bytes; a length of 0 writes no picture frame.
void id3v2SetAlbumArt(const std::uint8_t* bytes, std::int32_t length);
// Flags written as other taggers write them, and only when on: a "TCMP" text frame of "1" marks
// a song of a compilation, a "PCST" frame of four zero bytes a podcast episode. Without a record
// a line naming the setter is printed.
void id3v2SetCompilation(bool on);
void id3v2SetPodcast(bool on);

// Builds the tag (a title that was never set becomes the default title) into `out`: 0. -1
// without a record, or when the tag would be larger than an ID3v2 size can say; `out` is then
// empty.
int getId3v2TagBuf(std::vector<std::uint8_t>& out, const std::uint8_t* defaultTitle,
                   std::int32_t defaultTitleLength);

// Frees the record; setters then have nothing to set.
void id3v2FreeTag();

// The 24-bit big-endian number in three bytes.
std::uint32_t id3v2ReadSize24(const std::uint8_t* bytes);

}  // namespace corvanella
