#pragma once
// The name a finished MP3 download can take from its title tag (ID3v2, APE or ID3v1, through
// TagLib). Tags come from outside: the answer is made fit to be one file name.

#include <optional>
#include <string>
#include <string_view>

namespace corvanella {

// The title tag of the MP3 file at `path`; nullopt when the file cannot be read as MP3 (with a
// diagnostic line), nests too deep for TagLib (TagNesting.h) or has no title.
std::optional<std::string> readMP3Title(const std::string& path);

// A title as a file name without extension: control characters trimmed from both ends, "/" as
// "_", "." as "-", and only the part before a control character that remains inside (a line
// break). May be empty.
std::string fileNameFromMP3Title(std::string_view title);

}  // namespace corvanella
