#pragma once
// Reads SubRip subtitle files. The text is UTF-8 (ASCII included); a file that is not valid
// UTF-8 is read as Latin-1, the other encoding such files commonly come in. A leading byte
// order mark is dropped. Lines end in CR LF or LF.
//
// A cue is a timing line ("00:01:02,500 --> 00:01:05,000", anything after the fourth number of
// a side ignored) and the text lines after it up to an empty line; the line right after that
// empty line (the next cue's number in a well-formed file) is passed over. A cue whose timing
// line does not give four numbers on each side, or gives a negative time, is dropped with its
// text. The cues come out ordered by start time (file order among equal starts), so a file
// whose cues are out of order still shows each at its time. Any thread.

#include <string>
#include <string_view>
#include <vector>

#include "media/video/VLSRTItem.h"

namespace corvanella {

class VLSRTParser {
  public:
    // Empty when the file cannot be read, is larger than kLargestSubtitleFile, or holds no cue.
    static std::vector<VLSRTItem> arrayForSRTFile(const std::string& path);
    // The cues of a file's bytes.
    static std::vector<VLSRTItem> arrayForSRTText(std::string_view bytes);
    // The text without markup tags: every "<" followed by anything but ">" up to the next ">".
    static std::string stripHTMLFromString(std::string_view text);

    static constexpr std::size_t kLargestSubtitleFile = 64 * 1024 * 1024;
};

}  // namespace corvanella
