#pragma once
// TagLib reads two nested structures by recursion, as deep as a file says: the atoms of an
// MPEG-4 file (a box in a box) and the chapter frames of an ID3v2 tag (a chapter in a chapter).
// A file from outside nested some thousands deep overflows the stack of the thread reading it.
// So before TagLib is handed a file its nesting is measured here, cheaply and never less deep
// than TagLib would find it:
// - the atoms' headers are walked the way TagLib walks them (the media data is skipped), on
//   every path TagLib may take where its reading is in doubt;
// - in each ID3v2 tag TagLib may read (at the first "ID3" of the file, and in an "ID3 " chunk of
//   a RIFF or AIFF file) the chapter frames are laid over each other by the sizes they claim;
//   a compressed chapter frame hides what it holds and counts as too deep.
// Any thread.

#include <string>

namespace platform::media {

// The nesting TagLib is trusted with; ordinary files nest less than ten deep.
inline constexpr int kDeepestTagNesting = 32;

// Whether TagLib may read the file: no when it nests deeper than kDeepestTagNesting, or cannot
// be read.
bool isTagNestingShallow(const std::string& path);

}  // namespace platform::media
