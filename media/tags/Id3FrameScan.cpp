#include "media/tags/Id3FrameScan.h"

#include <algorithm>
#include <cstring>

#include "media/tags/Id3v2TagBuilder.h"
#include "media/tags/TagText.h"

namespace corvanella {

namespace {

using Bytes = std::vector<std::uint8_t>;

bool matches(const Bytes& tag, std::size_t at, const char* id) {
    const std::size_t n = std::strlen(id);
    return at + n <= tag.size() && std::memcmp(tag.data() + at, id, n) == 0;
}

// The position after the zero byte that ends a text starting at `from`, within `end`.
std::optional<std::size_t> afterTerminator(const Bytes& tag, std::size_t from, std::size_t end) {
    if (from >= end) return std::nullopt;
    const auto zero = std::find(tag.begin() + std::ptrdiff_t(from),
                                tag.begin() + std::ptrdiff_t(end), std::uint8_t{0});
    if (zero == tag.begin() + std::ptrdiff_t(end)) return std::nullopt;
    return std::size_t(zero - tag.begin()) + 1;
}

std::optional<Bytes> pictureBetween(const Bytes& tag, std::optional<std::size_t> from,
                                    std::size_t end) {
    if (!from || *from >= end || end - *from > kLargestTagPicture) return std::nullopt;
    return Bytes(tag.begin() + std::ptrdiff_t(*from), tag.begin() + std::ptrdiff_t(end));
}

// The lyrics of a "USLT" frame at `i`, read as the tag builder writes it (empty descriptor): a
// descriptor of one zero byte in ISO-8859-1 and UTF-8, of two in UTF-16 big-endian, of a
// byte-order mark and two zero bytes in UTF-16. The text's own terminator is left out.
std::optional<std::string> lyricsAt(const Bytes& tag, std::size_t i) {
    if (i + 8 > tag.size()) return std::nullopt;
    const std::int64_t n = std::int64_t(id3v2ReadSize24(&tag[i + 5])) - 5;
    if (n < 2 || std::uint64_t(i) + 15 + std::uint64_t(n) >= tag.size()) return std::nullopt;
    const auto length = [n](std::int64_t less) {
        return std::size_t(std::max<std::int64_t>(n - less, 0));
    };
    std::string text;
    switch (tag[i + 10]) {
        case 0:
            text = stringFromSingleByte(&tag[i + 15], length(0));
            break;
        case 2:
            text = stringFromUtf16(&tag[i + 16], length(1));
            break;
        case 3:
            text = stringFromUtf8(&tag[i + 15], length(0));
            break;
        default:
            text = stringFromUtf16(&tag[i + 18], length(3));
    }
    while (!text.empty() && text.back() == '\0') text.pop_back();
    if (text.empty()) return std::nullopt;
    return text;
}

std::optional<Bytes> pictureAt(const Bytes& tag, std::size_t i) {
    if (i > 0 && tag[i - 1] == 'A') {
        // ID3v2.3 "APIC": MIME type, picture type, description; the picture runs to the tag's end.
        const auto afterMime = afterTerminator(tag, i + 10, tag.size());
        if (!afterMime) return std::nullopt;
        return pictureBetween(tag, afterTerminator(tag, *afterMime + 1, tag.size()), tag.size());
    }
    // ID3v2.2 "PIC": 6-byte header, encoding, image format, picture type, description.
    if (i + 6 > tag.size()) return std::nullopt;
    const std::size_t m = id3v2ReadSize24(&tag[i + 3]);
    if (m < 1 || m > kLargestTagPicture || m > tag.size() - i) return std::nullopt;
    const std::size_t end = std::min(i + 6 + m, tag.size());
    return pictureBetween(tag, afterTerminator(tag, i + 11, end), end);
}

}  // namespace

Id3FrameScanResult scanId3Frames(const Bytes& tag, bool wantLyrics, bool wantPicture) {
    Id3FrameScanResult result;
    for (std::size_t i = 0; i < tag.size() && (wantLyrics || wantPicture); ++i) {
        if (wantLyrics && matches(tag, i, "USLT")) {
            result.lyrics = lyricsAt(tag, i);
            wantLyrics = false;
        } else if (wantPicture && matches(tag, i, "PIC")) {
            result.picture = pictureAt(tag, i);
            wantPicture = false;
        }
    }
    return result;
}

}  // namespace corvanella
