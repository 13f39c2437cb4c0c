#pragma once
// The text encodings of ID3 tags, to and from the UTF-8 strings of the rest of the program.
// Tag bytes come from outside: malformed input gives replacement characters, never a failure.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvanella {

// UTF-16 little-endian code units, no byte-order mark.
std::vector<std::uint8_t> utf16LittleEndianBytes(std::string_view utf8);
// One byte per character; characters beyond U+00FF become '?'.
std::vector<std::uint8_t> singleByteText(std::string_view utf8);

// UTF-16 text led by a byte-order mark (big-endian without one); an odd last byte is dropped.
std::string stringFromUtf16(const std::uint8_t* bytes, std::size_t length);
// ISO-8859-1 text.
std::string stringFromSingleByte(const std::uint8_t* bytes, std::size_t length);
// UTF-8 text; a malformed sequence gives a replacement character.
std::string stringFromUtf8(const std::uint8_t* bytes, std::size_t length);

}  // namespace corvanella
