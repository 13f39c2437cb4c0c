/*
 * Keeps the values of one ID3 tag in a single heap record reached through a file-scope pointer,
 * and turns them into ID3v2.3 bytes. Id2v3InitTag makes the record, and the setters copy bytes or
 * flags into it. getId3v2TagBuf writes every frame into a separate buffer in a fixed order, then
 * puts the ten-byte header in front. id3v2FreeTag drops the record. Setters called without a
 * record only print a line, so the calls must come in that order.
 */
#include "media/tags/Id3v2TagBuilder.h"

#include <array>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <string_view>

namespace corvanella {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Only the title is optional, so a title set to zero bytes still counts as set and keeps the
// default title out. The other text slots start empty, and their frames are still written, with
// empty text.
struct Id3v2TagRecord {
    std::optional<Bytes> title;  // none until set: the default title then stands in
    Bytes artist, albumArtist, album, genre, composer, trackNumber, year, beatsPerMinute, lyrics,
        publisherUrl, comment, picture;
    bool compilation = false, podcast = false;
};

// Null means no tag is being built; every setter and getId3v2TagBuf check it first.
std::unique_ptr<Id3v2TagRecord> gRecord;

constexpr std::size_t kTagHeaderSize = 10;
// The largest size four synchsafe bytes can say.
constexpr std::size_t kLargestFramesSize = (std::size_t{1} << 28) - 1;

constexpr std::uint8_t kLatin1 = 0x00;
constexpr std::uint8_t kUtf16 = 0x01;
constexpr std::array<std::uint8_t, 2> kByteOrderMark{0xFF, 0xFE};

// A pointer to member lets one helper serve every byte slot; the result is null when there is no
// record.
Bytes* slotFor(Bytes Id3v2TagRecord::*slot) {
    return gRecord ? &(gRecord.get()->*slot) : nullptr;
}

void setSlot(const char* setter, Bytes Id3v2TagRecord::*slot, const std::uint8_t* bytes,
             std::int32_t length) {
    // Checked before the record, so a null pointer prints nothing even without a record; a
    // non-null pointer with length 0 empties the slot.
    if (!bytes || length < 0) return;
    Bytes* target = slotFor(slot);
    if (!target) {
        std::printf("%s: id3v2 Tags not Initialized yet\n", setter);
        return;
    }
    target->assign(bytes, bytes + length);
}

void setFlag(const char* setter, bool Id3v2TagRecord::*flag, bool on) {
    if (!gRecord) {
        std::printf("%s: id3v2 Tags not Initialized yet\n", setter);
        return;
    }
    gRecord.get()->*flag = on;
}

void append(Bytes& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
}

void append(Bytes& out, const Bytes& bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// One frame: ID, big-endian size of what follows the header, two zero flag bytes, then `body`.
void writeFrame(Bytes& out, std::string_view id, const Bytes& body) {
    append(out, id);
    // ID3v2.3 frame sizes are plain big-endian, not synchsafe: a 300-byte body gives 00 00 01 2C.
    const auto size = std::uint32_t(body.size());
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(size >> shift));
    out.push_back(0);
    out.push_back(0);
    append(out, body);
}

Bytes utf16Text(const Bytes& text, bool terminated = false) {
    // Encoding byte 1 and the byte-order mark FF FE, which marks the caller's bytes that follow as
    // little-endian code units.
    Bytes body{kUtf16, kByteOrderMark[0], kByteOrderMark[1]};
    append(body, text);
    // Only the album artist frame asks for the two-byte terminator.
    if (terminated) body.insert(body.end(), {0, 0});
    return body;
}

Bytes latin1Text(const Bytes& text) {
    Bytes body{kLatin1};
    append(body, text);
    return body;
}

}  // namespace

int Id2v3InitTag() {
    // Returning early keeps the values already set when init is called twice.
    if (gRecord) return 0;
    // nothrow new turns an allocation failure into -1 rather than an exception.
    gRecord.reset(new (std::nothrow) Id3v2TagRecord());
    if (!gRecord) {
        std::printf("Id2v3InitTag: Memory Allocation Failed\n");
        return -1;
    }
    return 0;
}

void id3v2SetTitle(const std::uint8_t* bytes, std::int32_t length) {
    if (!bytes || length < 0) return;
    if (!gRecord) {
        std::printf("id3v2SetTitle: id3v2 Tags not Initialized yet\n");
        return;
    }
    // emplace on the optional marks the title as set even when the length is 0.
    gRecord->title.emplace(bytes, bytes + length);
}

// #name puts the setter's own name in its printed line.
#define CORVANELLA_ID3_SETTER(name, field)                      \
    void name(const std::uint8_t* bytes, std::int32_t length) { \
        setSlot(#name, &Id3v2TagRecord::field, bytes, length);  \
    }
CORVANELLA_ID3_SETTER(id3v2SetArtist, artist)
CORVANELLA_ID3_SETTER(id3v2SetAlbumArtist, albumArtist)
CORVANELLA_ID3_SETTER(id3v2SetAlbum, album)
CORVANELLA_ID3_SETTER(id3v2SetGenre, genre)
CORVANELLA_ID3_SETTER(id3v2SetComposer, composer)
CORVANELLA_ID3_SETTER(id3v2SetTrackNumber, trackNumber)
CORVANELLA_ID3_SETTER(id3v2SetYear, year)
CORVANELLA_ID3_SETTER(id3v2SetLyrics, lyrics)
CORVANELLA_ID3_SETTER(id3v2SetComments, comment)
CORVANELLA_ID3_SETTER(id3v2SetUrl, publisherUrl)
CORVANELLA_ID3_SETTER(id3v2SetAlbumArt, picture)
#undef CORVANELLA_ID3_SETTER

void id3v2SetCompilation(bool on) {
    setFlag("id3v2SetCompilation", &Id3v2TagRecord::compilation, on);
}

void id3v2SetPodcast(bool on) {
    setFlag("id3v2SetPodcast", &Id3v2TagRecord::podcast, on);
}

int getId3v2TagBuf(Bytes& out, const std::uint8_t* defaultTitle, std::int32_t defaultTitleLength) {
    // Cleared first so that every -1 return leaves `out` empty.
    out.clear();
    if (!gRecord) return -1;
    auto& tag = *gRecord;
    // The default is stored in the record, so it stays for later builds until the record is freed;
    // with no default and no title, no TIT2 frame is written.
    if (!tag.title && defaultTitle && defaultTitleLength >= 0)
        tag.title.emplace(defaultTitle, defaultTitle + defaultTitleLength);

    Bytes frames;
    if (tag.title) writeFrame(frames, "TIT2", utf16Text(*tag.title));
    writeFrame(frames, "TPE1", utf16Text(tag.artist));
    writeFrame(frames, "TPE2", utf16Text(tag.albumArtist, true));
    writeFrame(frames, "TALB", utf16Text(tag.album));
    writeFrame(frames, "TCON", utf16Text(tag.genre));
    writeFrame(frames, "TCOM", utf16Text(tag.composer));
    writeFrame(frames, "TRCK", latin1Text(tag.trackNumber));
    writeFrame(frames, "TYER", latin1Text(tag.year));
    writeFrame(frames, "TBPM", latin1Text(tag.beatsPerMinute));
    if (tag.compilation) writeFrame(frames, "TCMP", latin1Text({'1'}));
    if (tag.podcast) writeFrame(frames, "PCST", {0, 0, 0, 0});
    // Encoding 1, language "eng", an empty descriptor (byte-order mark and two zero bytes), then
    // another byte-order mark before the lyrics: the layout that the scanner's UTF-16 case reads.
    Bytes lyrics{kUtf16,
                 'e',
                 'n',
                 'g',
                 kByteOrderMark[0],
                 kByteOrderMark[1],
                 0,
                 0,
                 kByteOrderMark[0],
                 kByteOrderMark[1]};
    append(lyrics, tag.lyrics);
    writeFrame(frames, "USLT", lyrics);
    // Latin-1 comment with language "eng" and an empty descriptor ended by one zero byte.
    Bytes comment{kLatin1, 'e', 'n', 'g', 0};
    append(comment, tag.comment);
    writeFrame(frames, "COMM", comment);
    // URL frames have no encoding byte, so the bytes go in as they are.
    writeFrame(frames, "WPUB", tag.publisherUrl);
    if (!tag.picture.empty()) {
        Bytes picture{kLatin1};
        append(picture, "image/jpeg");
        // The MIME type's terminator, picture type 0, then the zero byte of an empty description;
        // the scanner skips these to reach the picture.
        picture.insert(picture.end(), {0, 0x00 /* other */, 0 /* empty description */});
        append(picture, tag.picture);
        writeFrame(frames, "APIC", picture);
    }
    // Checked before any header byte is written, so this failure also leaves `out` empty.
    if (frames.size() > kLargestFramesSize) return -1;

    const auto size = std::uint32_t(frames.size());
    out.reserve(kTagHeaderSize + frames.size());
    append(out, "ID3");
    // Version 3, revision 0, no header flags.
    out.insert(out.end(), {0x03, 0x00, 0x00});
    // Synchsafe size, seven bits a byte from the top: 300 bytes of frames give 00 00 02 2C.
    for (int shift = 21; shift >= 0; shift -= 7)
        out.push_back(std::uint8_t((size >> shift) & 0x7F));
    append(out, frames);
    return 0;
}

void id3v2FreeTag() {
    // Later setters print their line until Id2v3InitTag runs again.
    gRecord.reset();
}

std::uint32_t id3v2ReadSize24(const std::uint8_t* bytes) {
    // Plain, not synchsafe, as ID3v2.2 frame sizes are: 00 01 00 gives 256.
    return std::uint32_t(bytes[0]) << 16 | std::uint32_t(bytes[1]) << 8 | bytes[2];
}

}  // namespace corvanella
