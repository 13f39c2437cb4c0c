// An ID3 tag from outside (any MP3 a page offers): scanned for lyrics and a picture as the tag
// service reads it, and its text decoded. A picture found is a piece of the tag, never more than
// the service decodes; text is always well-formed UTF-8 that reads back unchanged.

#include <cstdlib>
#include <string>
#include <vector>

#include "media/tags/Id3FrameScan.h"
#include "media/tags/TagText.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> tag(data, data + size);
    const auto found = corvanella::scanId3Frames(tag, true, true);
    if (found.picture) {
        check(!found.picture->empty() && found.picture->size() <= corvanella::kLargestTagPicture);
        check(found.picture->size() <= size);
    }
    if (found.lyrics) check(!found.lyrics->empty());
    // Text decoded from any bytes encodes to UTF-16 and back to the same text.
    const std::string text = corvanella::stringFromUtf16(data, size);
    const auto units = corvanella::utf16LittleEndianBytes(text);
    std::vector<std::uint8_t> marked{0xFF, 0xFE};
    marked.insert(marked.end(), units.begin(), units.end());
    check(corvanella::stringFromUtf16(marked.data(), marked.size()) == text);
    corvanella::singleByteText(corvanella::stringFromSingleByte(data, size));
    const std::string utf8 = corvanella::stringFromUtf8(data, size);
    check(corvanella::stringFromUtf8(reinterpret_cast<const std::uint8_t*>(utf8.data()),
                                     utf8.size()) == utf8);
    return 0;
}
