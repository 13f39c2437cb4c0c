#pragma once
// Finds the lyrics and the picture in the raw bytes of an ID3 tag the way the tag service reads
// them: a byte-by-byte scan for the first "USLT" and the first "PIC" (an ID3v2.3 "APIC" frame
// when an "A" comes before it, else an ID3v2.2 "PIC" frame), wherever they occur. Every read is
// bounded by the end of the bytes, whatever sizes and terminators the tag claims.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvanella {

// Pictures of more bytes than this are not decoded.
inline constexpr std::size_t kLargestTagPicture = 1'048'575;

struct Id3FrameScanResult {
    std::optional<std::string> lyrics;  // only a non-empty text, without its terminator
    // The picture bytes of the first picture frame, when it has 1 to kLargestTagPicture of them.
    std::optional<std::vector<std::uint8_t>> picture;
};

Id3FrameScanResult scanId3Frames(const std::vector<std::uint8_t>& tag, bool wantLyrics,
                                 bool wantPicture);

}  // namespace corvanella
