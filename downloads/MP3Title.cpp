/*
 * Reads the title tag of an MP3 file through TagLib and turns a title into a single file name.
 * readMP3Title first checks the tag nesting depth, then opens the file and returns the title as
 * UTF-8, or nullopt on any failure. fileNameFromMP3Title trims control characters at both ends,
 * using lastCharacterStart to step back a whole UTF-8 character at a time, and then replaces path
 * and extension separators.
 */
#include "downloads/MP3Title.h"

#include <mpegfile.h>
#include <tag.h>

#include "downloads/DownloadFiles.h"
#include "platform/foundation/Log.h"
#include "platform/media/TagNesting.h"

namespace corvanella {

namespace {

// The start of the last character of `text` (UTF-8).
std::size_t lastCharacterStart(std::string_view text) {
    // The caller must pass non-empty text, because size() - 1 wraps around on empty input. The
    // loop moves back over UTF-8 continuation bytes (10xxxxxx). For "é" (0xC3 0xA9), it starts at
    // 1, where 0xA9 is a continuation byte, and stops at 0.
    std::size_t at = text.size() - 1;
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xc0) == 0x80) --at;
    return at;
}

}  // namespace

std::optional<std::string> readMP3Title(const std::string& path) {
    if (!platform::media::isTagNestingShallow(path)) return std::nullopt;
    // The false argument skips reading the audio properties, so only the tag is needed.
    TagLib::MPEG::File file(path.c_str(), false);
    if (!file.isOpen()) {
        platform::fnd::logLine("FileOpen failed");
        return std::nullopt;
    }
    const TagLib::Tag* tag = file.isValid() ? file.tag() : nullptr;
    if (!tag) {
        platform::fnd::logLine("Property failed for property info dictionary");
        return std::nullopt;
    }
    const TagLib::String title = tag->title();
    if (title.isEmpty()) return std::nullopt;
    // to8Bit(true) yields UTF-8.
    return title.to8Bit(true);
}

std::string fileNameFromMP3Title(std::string_view title) {
    while (const std::size_t n = controlCharacterLength(title)) title.remove_prefix(n);
    while (!title.empty()) {
        const std::size_t last = lastCharacterStart(title);
        // The trimming stops at the first trailing character that is not a control character.
        if (!controlCharacterLength(title.substr(last))) break;
        title.remove_suffix(title.size() - last);
    }
    std::string name;
    for (std::size_t at = 0; at < title.size(); ++at) {
        // Anything after an inner control character is dropped.
        if (controlCharacterLength(title.substr(at))) break;
        const char c = title[at];
        // For example, "a/b.c" becomes "a_b-c", so the result cannot name a folder or carry an
        // extension of its own.
        name += c == '/' ? '_' : c == '.' ? '-' : c;
    }
    return name;
}

}  // namespace corvanella
