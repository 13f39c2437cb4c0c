#include "platform/media/TagNesting.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <queue>
#include <set>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/foundation/FileHandle.h"

namespace platform::media {

namespace {

using Offset = std::uint64_t;

// Past this many atoms or chunks a file is not worth the walk: no real one comes near.
constexpr std::size_t kMostStructures = 2'000'000;

// Reads the file through a window, as the walks read small pieces close to each other.
class Reader {
  public:
    Reader(int fd, Offset size) : fd_(fd), size_(size) {}

    Offset size() const { return size_; }

    // The `count` bytes at `offset`; false when the file holds fewer.
    bool read(Offset offset, std::uint8_t* into, std::size_t count) {
        if (offset > size_ || count > size_ - offset) return false;
        while (count > 0) {
            if (offset < windowStart_ || offset >= windowStart_ + window_.size())
                if (!fill(offset)) return false;
            const std::size_t at = std::size_t(offset - windowStart_);
            const std::size_t n = std::min(count, window_.size() - at);
            std::memcpy(into, window_.data() + at, n);
            into += n;
            offset += n;
            count -= n;
        }
        return true;
    }

    // Where `pattern` first occurs in [from, to), or none.
    std::optional<Offset> find(std::string_view pattern, Offset from, Offset to) {
        to = std::min(to, size_);
        while (from + pattern.size() <= to) {
            const Offset windowEnd = windowStart_ + window_.size();
            if (from < windowStart_ || from + pattern.size() > windowEnd ||
                (windowEnd < to && windowEnd - from < kWindow / 2))
                if (!fill(from)) return std::nullopt;
            const Offset searchEnd = std::min(windowStart_ + window_.size(), to);
            const auto* begin =
                reinterpret_cast<const char*>(window_.data() + (from - windowStart_));
            const std::size_t length = std::size_t(searchEnd - from);
            const auto* found =
                static_cast<const char*>(::memmem(begin, length, pattern.data(), pattern.size()));
            if (found) return from + Offset(found - begin);
            if (searchEnd >= to) return std::nullopt;
            from += length - (pattern.size() - 1);  // a match may straddle two windows
        }
        return std::nullopt;
    }

  private:
    static constexpr std::size_t kWindow = 1 << 20;

    bool fill(Offset offset) {
        window_.resize(std::size_t(std::min<Offset>(kWindow, size_ - offset)));
        std::size_t got = 0;
        while (got < window_.size()) {
            const ssize_t n =
                ::pread(fd_, window_.data() + got, window_.size() - got, off_t(offset + got));
            if (n <= 0) return false;
            got += std::size_t(n);
        }
        windowStart_ = offset;
        return true;
    }

    int fd_;
    Offset size_;
    std::vector<std::uint8_t> window_;
    Offset windowStart_ = 0;
};

std::uint32_t bigEndian32(const std::uint8_t* bytes) {
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 |
           std::uint32_t(bytes[2]) << 8 | bytes[3];
}

std::uint32_t littleEndian32(const std::uint8_t* bytes) {
    return std::uint32_t(bytes[3]) << 24 | std::uint32_t(bytes[2]) << 16 |
           std::uint32_t(bytes[1]) << 8 | bytes[0];
}

// --- MPEG-4 atoms ---

// The atoms TagLib reads as holding other atoms.
constexpr std::array<std::string_view, 11> kContainers{
    "moov", "udta", "mdia", "meta", "ilst", "stbl", "minf", "moof", "traf", "trak", "stsd"};

// Walks the atoms as TagLib's reader does: after an atom it reads on where that atom's reading
// ended (for one that holds others, where its last child ended, which may lie beyond its own
// end), and an atom it cannot read ends the reading of all. Where TagLib's steps are in doubt
// (whether a "meta" atom has four bytes of version and flags first, whether an atom may claim
// to run past the end of the file) every way is walked.
class AtomWalk {
  public:
    explicit AtomWalk(Reader& file) : file_(file) {}

    bool shallow() {
        Reach top;
        return walkSiblings(
            {0}, [&](Offset at) { return at + 8 <= file_.size(); }, 1, top);
    }

  private:
    // What reading an atom gives: how deep it nests (itself counted) and where its reading
    // may end.
    struct Reach {
        int depth = 0;
        std::set<Offset> ends;
    };

    struct Header {
        Offset length;
        Offset body;
        std::array<char, 4> name;
    };

    std::optional<Header> headerAt(Offset offset) {
        std::uint8_t bytes[16];
        if (!file_.read(offset, bytes, 8)) return std::nullopt;
        Header header{bigEndian32(bytes), offset + 8, {}};
        std::memcpy(header.name.data(), bytes + 4, 4);
        if (header.length == 0) {
            header.length = file_.size() - offset;
        } else if (header.length == 1) {
            if (!file_.read(offset + 8, bytes + 8, 8)) return std::nullopt;
            header.length = Offset(bigEndian32(bytes + 8)) << 32 | bigEndian32(bytes + 12);
            if (header.length > Offset(INT64_MAX)) return std::nullopt;
            header.body = offset + 16;
        }
        if (header.length < 8) return std::nullopt;
        return header;
    }

    static std::vector<Offset> bodyStarts(std::string_view name, Offset body) {
        if (name == "meta") return {body, body + 4};
        if (name == "stsd") return {body + 8};
        return {body};
    }

    // Reads on from `starts` while `goesOn` a position; `level` is the depth of the atoms read
    // here. False when they nest too deep.
    bool walkSiblings(const std::vector<Offset>& starts, const std::function<bool(Offset)>& goesOn,
                      int level, Reach& reach) {
        std::set<Offset> pending(starts.begin(), starts.end());
        while (!pending.empty()) {
            const Offset at = *pending.begin();
            pending.erase(pending.begin());
            if (!goesOn(at)) {
                reach.ends.insert(at);
                continue;
            }
            const auto child = atomAt(at, level);
            if (tooDeep_) return false;
            if (!child) {  // unreadable: TagLib jumps to the end of the file and stops
                reach.ends.insert(file_.size());
                continue;
            }
            reach.depth = std::max(reach.depth, child->depth);
            pending.insert(child->ends.begin(), child->ends.end());
        }
        return true;
    }

    // The atom at `offset`, read at depth `level`; none when it cannot be read. Those that hold
    // others are remembered, as several ways may reach them.
    std::optional<Reach> atomAt(Offset offset, int level) {
        if (level > kDeepestTagNesting || ++steps_ > kMostStructures) {
            tooDeep_ = true;
            return std::nullopt;
        }
        if (const auto known = containers_.find(offset); known != containers_.end())
            return known->second;
        const auto header = headerAt(offset);
        if (!header) return std::nullopt;
        const std::string_view name(header->name.data(), header->name.size());
        const Offset end = offset + header->length;
        if (std::find(kContainers.begin(), kContainers.end(), name) == kContainers.end())
            return Reach{1, {end}};
        Reach children;
        if (!walkSiblings(
                bodyStarts(name, header->body), [end](Offset at) { return at < end; }, level + 1,
                children))
            return std::nullopt;
        children.depth += 1;
        return containers_.emplace(offset, std::move(children)).first->second;
    }

    Reader& file_;
    std::unordered_map<Offset, Reach> containers_;
    std::size_t steps_ = 0;
    bool tooDeep_ = false;
};

// --- ID3v2 chapter frames ---

// Where TagLib may find an ID3v2 tag: at the first "ID3" of the file (an MPEG file's tag may
// follow other bytes; the formats that carry one at their start have it there), and in each
// "ID3 " chunk of a RIFF or AIFF file, read with either byte order, padded or not.
std::optional<std::vector<Offset>> id3TagPlaces(Reader& file) {
    std::vector<Offset> places;
    if (const auto first = file.find("ID3", 0, file.size())) places.push_back(*first);
    for (const bool bigEndian : {false, true}) {
        std::set<Offset> pending{12}, seen;
        while (!pending.empty()) {
            const Offset at = *pending.begin();
            pending.erase(pending.begin());
            if (!seen.insert(at).second) continue;
            if (seen.size() > kMostStructures) return std::nullopt;
            std::uint8_t header[8];
            if (!file.read(at, header, 8)) continue;
            const Offset length = bigEndian ? bigEndian32(header + 4) : littleEndian32(header + 4);
            const Offset next = at + 8 + length;
            if (next > file.size()) continue;
            if (strncasecmp(reinterpret_cast<const char*>(header), "id3 ", 4) == 0)
                places.push_back(at + 8);
            pending.insert(next);
            if (next % 2 == 1) pending.insert(next + 1);
        }
    }
    return places;
}

// The bytes of a frame header from `offset` on as they stand, and as they read once a tag's
// unsynchronisation (a zero after every 0xFF) is undone.
std::array<std::array<std::uint8_t, 16>, 2> frameHeaderReadings(Reader& file, Offset offset) {
    std::array<std::array<std::uint8_t, 16>, 2> readings{};
    std::uint8_t raw[32]{};
    const std::size_t available =
        std::size_t(std::min<Offset>(sizeof raw, file.size() - std::min(offset, file.size())));
    file.read(offset, raw, available);
    std::memcpy(readings[0].data(), raw, readings[0].size());
    std::size_t out = 0;
    for (std::size_t in = 0; in < available && out < readings[1].size(); ++in) {
        readings[1][out++] = raw[in];
        if (raw[in] == 0xFF && in + 1 < available && raw[in + 1] == 0) ++in;
    }
    return readings;
}

bool startsCompressedData(const std::uint8_t* bytes) {
    const bool zlib = (bytes[0] & 0x0F) == 8 && (bytes[0] >> 4) <= 7 &&
                      ((std::uint32_t(bytes[0]) << 8 | bytes[1]) % 31) == 0;
    const bool gzip = bytes[0] == 0x1F && bytes[1] == 0x8B;
    return zlib || gzip;
}

// Whether the chapter frames of the tag at `place` nest no deeper than the limit. A frame
// within another lies within the bytes the outer one claims (twice its size, should the tag be
// unsynchronised, and the size taken the larger way TagLib may read it), so the number of
// claims over any one place bounds the depth from above.
bool chaptersShallow(Reader& file, Offset place) {
    std::uint8_t header[10];
    if (!file.read(place, header, sizeof header)) return true;
    Offset tagSize = 0;
    for (int i = 6; i < 10; ++i) {
        if (header[i] >= 0x80) return true;  // TagLib reads no tag of such a size
        tagSize = tagSize << 7 | header[i];
    }
    const Offset end = std::min(file.size(), place + 20 + tagSize);
    std::priority_queue<Offset, std::vector<Offset>, std::greater<>> claimsEnd;
    constexpr std::array<std::string_view, 2> kChapterFrames{"CHAP", "CTOC"};
    std::array<std::optional<Offset>, 2> next;
    for (std::size_t k = 0; k < next.size(); ++k)
        next[k] = file.find(kChapterFrames[k], place + 10, end);
    for (;;) {
        if (!next[0] && !next[1]) return true;
        const std::size_t k = !next[1] || (next[0] && *next[0] < *next[1]) ? 0 : 1;
        const Offset at = *next[k];
        next[k] = file.find(kChapterFrames[k], at + 1, end);
        Offset size = 0;
        for (const auto& reading : frameHeaderReadings(file, at)) {
            // v2.3 marks compression with 0x80 of the second flag byte, v2.4 with 0x08.
            if ((reading[9] & 0x88) != 0 && startsCompressedData(&reading[14])) return false;
            size = std::max<Offset>(size, bigEndian32(&reading[4]));
        }
        while (!claimsEnd.empty() && claimsEnd.top() <= at) claimsEnd.pop();
        claimsEnd.push(std::min(end, at + 14 + 2 * size));
        if (claimsEnd.size() > std::size_t(kDeepestTagNesting)) return false;
    }
}

}  // namespace

bool isTagNestingShallow(const std::string& path) {
    const int fd = fnd::openRegularFile(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat status {};
    const bool sized = ::fstat(fd, &status) == 0;
    Reader file(fd, sized ? Offset(status.st_size) : 0);
    bool shallow = sized && AtomWalk(file).shallow();
    if (shallow) {
        const auto places = id3TagPlaces(file);
        shallow = places.has_value();
        for (std::size_t i = 0; shallow && places && i < places->size(); ++i)
            shallow = chaptersShallow(file, (*places)[i]);
    }
    ::close(fd);
    return shallow;
}

}  // namespace platform::media
