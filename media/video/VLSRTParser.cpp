/*
 * Turns SubRip bytes into cues ordered by start time. The bytes first become text, with the byte
 * order mark dropped and Latin-1 used when the text is not UTF-8. The text is split into lines,
 * and each line holding "-->" opens a cue whose text runs to the next empty line. Both sides of
 * the timing line are parsed into seconds, and tags are stripped from the cue text. Reading by
 * path refuses files that are not regular or that exceed the size limit, both before and after the
 * read. The helpers are file-local and keep no state.
 */
#include "media/video/VLSRTParser.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <optional>

#include "platform/foundation/FileHandle.h"
#include "platform/foundation/Strings.h"

namespace corvanella {

namespace {

namespace fnd = platform::fnd;

constexpr std::string_view kTimingMark = "-->";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Hours beyond this make no movie time; the bound keeps the sums far from overflowing.
constexpr long long kLargestNumber = 1'000'000'000;

// Every separator splits, and empty pieces are kept, so "a\n\nb" split at "\n" gives "a", "", "b".
// The pieces point into `text`, so they must not outlive it.
std::vector<std::string_view> splitAt(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> pieces;
    for (std::size_t at = 0;;) {
        const auto found = text.find(separator, at);
        if (found == std::string_view::npos) {
            pieces.push_back(text.substr(at));
            return pieces;
        }
        pieces.push_back(text.substr(at, found - at));
        at = found + separator.size();
    }
}

// A C integer conversion: leading blanks, a sign, digits, the rest ignored; nothing when there
// is no digit.
std::optional<long long> leadingInteger(std::string_view piece) {
    // Only spaces and tabs count as blanks here. For example, " 12abc" gives 12 and "-0" gives 0.
    std::size_t at = 0;
    while (at < piece.size() && (piece[at] == ' ' || piece[at] == '\t')) ++at;
    bool negative = false;
    if (at < piece.size() && (piece[at] == '-' || piece[at] == '+')) negative = piece[at++] == '-';
    if (at == piece.size() || piece[at] < '0' || piece[at] > '9') return std::nullopt;
    long long value = 0;
    // Each step is clamped to kLargestNumber, so a long run of digits saturates instead of
    // overflowing.
    for (; at < piece.size() && piece[at] >= '0' && piece[at] <= '9'; ++at)
        value = std::min(value * 10 + (piece[at] - '0'), kLargestNumber);
    return negative ? -value : value;
}

// Hours, minutes, seconds and milliseconds, split at every ":" and ",".
std::optional<double> timeOf(std::string_view side) {
    // "00:01:02,500 " gives 0, 1, 2 and 500, which is 62.5 seconds. The trailing blank is ignored
    // by leadingInteger. Splitting stops after the fourth number.
    std::array<long long, 4> numbers{};
    std::size_t count = 0;
    std::size_t start = 0;
    for (std::size_t at = 0; at <= side.size() && count < numbers.size(); ++at) {
        if (at < side.size() && side[at] != ':' && side[at] != ',') continue;
        const auto number = leadingInteger(side.substr(start, at - start));
        if (!number) return std::nullopt;
        numbers[count++] = *number;
        start = at + 1;
    }
    // With fewer than four numbers, the cue is dropped.
    if (count < numbers.size()) return std::nullopt;
    const long long whole = numbers[0] * 3600 + numbers[1] * 60 + numbers[2];
    // Milliseconds are not capped at 999, so ",1500" adds 1.5 seconds.
    const double seconds = double(whole) + double(numbers[3]) / 1000.0;
    // Single negative parts are allowed, and only a negative total is rejected. For example,
    // "00:-1:30,0" is -30 seconds and is refused.
    if (seconds < 0) return std::nullopt;
    return seconds;
}

std::string textOf(std::string_view bytes) {
    if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
    if (fnd::isValidUTF8(bytes)) return std::string(bytes);
    return fnd::stringFromLatin1(bytes);
}

}  // namespace

// The stat check rejects missing files, directories and other non-regular files, and oversized
// files before any byte is read. The size is checked again after the read because the file can
// grow in between.
std::vector<VLSRTItem> VLSRTParser::arrayForSRTFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        std::size_t(st.st_size) > kLargestSubtitleFile)
        return {};
    const auto bytes = fnd::contentsOfRegularFile(path);
    if (!bytes || bytes->size() > kLargestSubtitleFile) return {};
    return arrayForSRTText(*bytes);
}

std::vector<VLSRTItem> VLSRTParser::arrayForSRTText(std::string_view bytes) {
    const std::string text = textOf(bytes);
    // CR LF is used when it occurs anywhere in the text. Otherwise LF is used, and any lone LF in
    // a CR LF file stays inside its line.
    auto lines = splitAt(text, "\r\n");
    if (lines.size() == 1) lines = splitAt(text, "\n");

    std::vector<VLSRTItem> items;
    for (std::size_t at = 0; at < lines.size();) {
        const auto line = lines[at];
        const auto mark = line.find(kTimingMark);
        if (mark == std::string_view::npos) {
            ++at;
            continue;
        }
        std::size_t end = at + 1;
        std::string dialog;
        for (; end < lines.size() && !lines[end].empty(); ++end) {
            if (end > at + 1) dialog += '\n';
            dialog += lines[end];
        }
        const auto start = timeOf(line.substr(0, mark));
        const auto stop = timeOf(line.substr(mark + kTimingMark.size()));
        // A cue is kept only when both sides parse. An end time before the start time is not
        // checked.
        if (start && stop) items.emplace_back(*start, *stop, stripHTMLFromString(dialog));
        // Skips the empty line that ended the cue and the line after it. A cue ending at the last
        // line moves `at` past the end, which ends the loop.
        at = end + 2;
    }
    // The stable sort keeps file order among cues that start together.
    std::stable_sort(items.begin(), items.end(), [](const VLSRTItem& a, const VLSRTItem& b) {
        return a.startTime < b.startTime;
    });
    return items;
}

// One pass does what removing the first "<[^>]+>" again and again does: a tag taken out never
// lets text before it form a new one, since that text could only have started one earlier.
std::string VLSRTParser::stripHTMLFromString(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        // "<>" and a "<" with no later ">" stay as text. So "a<i>b</i>" becomes "ab", while "x<>y"
        // is unchanged.
        if (text[at] == '<' && at + 1 < text.size() && text[at + 1] != '>') {
            const auto close = text.find('>', at + 1);
            if (close != std::string_view::npos) {
                at = close + 1;
                continue;
            }
        }
        out += text[at++];
    }
    return out;
}

}  // namespace corvanella
