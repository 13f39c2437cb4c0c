#pragma once
// Files nested as deep as a hostile tagger likes, made byte by byte: MPEG-4 atoms in atoms and
// ID3v2 chapter frames in chapter frames.

#include <string>
#include <vector>

namespace corvanella::test {

// `depth` atoms, each the only content of the one before, named by `names` in turn ("meta"
// with its four bytes of version and flags, "stsd" with its eight of header). With `overlapping`
// every atom claims only its own header and the next atom's, so that the atoms run past the
// ones that hold them, as a reader that reads on from where a child ended still follows.
std::string nestedAtoms(const std::vector<std::string>& names, int depth, bool overlapping = false);
// A 64-bit size in every header.
std::string nestedLargeAtoms(const std::string& name, int depth);

// An ID3v2 tag of `version` (3 or 4) whose one frame `frameId` ("CHAP" or "CTOC") holds another
// of its kind, `depth` deep, the innermost holding a title. With `compressed`, the outermost
// frame's contents are zlib-compressed (its flags say so).
std::string nestedChapterTag(int version, const std::string& frameId, int depth,
                             bool compressed = false);

// A RIFF (WAV) or AIFF file's bytes with `chunk` as one more chunk named `name`.
std::string withChunk(const std::string& riffOrAiff, const std::string& name,
                      const std::string& chunk);

}  // namespace corvanella::test
