/*
 * Builds deeply nested containers byte by byte: chains of atoms and of ID3v2 frames get their
 * sizes worked out innermost first and are then written outermost first, and withChunk appends one
 * padded chunk to a RIFF or AIFF file and rewrites its top-level size.
 */
#include "tests/support/media/NestedTags.h"

#include <zlib.h>

#include <cstdint>

namespace corvanella::test {

namespace {

// The low `bytes` bytes of value, most significant first: bigEndian(0x1234, 4) gives 00 00 12 34.
std::string bigEndian(std::uint64_t value, int bytes) {
    std::string out;
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) out += char((value >> shift) & 0xFF);
    return out;
}

std::string littleEndian32(std::uint32_t value) {
    std::string out;
    for (int shift = 0; shift < 32; shift += 8) out += char((value >> shift) & 0xFF);
    return out;
}

// Seven bits in each byte, top bit always clear: 300 becomes 00 00 02 2C.
std::string syncSafe(std::uint32_t value) {
    std::string out;
    for (int shift : {21, 14, 7, 0}) out += char((value >> shift) & 0x7F);
    return out;
}

// The bytes an atom's header is followed by before the atoms it holds.
std::size_t bodyHeaderOf(const std::string& name) {
    return name == "meta" ? 4 : name == "stsd" ? 8 : 0;
}

}  // namespace

std::string nestedAtoms(const std::vector<std::string>& names, int depth, bool overlapping) {
    // Written front to back: the content of each atom is the header of the next.
    std::vector<std::uint64_t> sizes(static_cast<std::size_t>(depth));
    std::uint64_t inner = 0;
    // Innermost first, because each size needs everything inside it. Names {"moov"} at depth 3
    // give sizes 24, 16, 8; with overlapping, 16, 16, 16.
    for (int k = depth - 1; k >= 0; --k) {
        const auto& name = names[std::size_t(k) % names.size()];
        const std::uint64_t own = 8 + bodyHeaderOf(name);
        sizes[std::size_t(k)] = overlapping ? own + 8 : own + inner;
        inner = own + inner;
    }
    std::string out;
    out.reserve(std::size_t(inner));
    for (int k = 0; k < depth; ++k) {
        const auto& name = names[std::size_t(k) % names.size()];
        out += bigEndian(sizes[std::size_t(k)], 4) + name + std::string(bodyHeaderOf(name), '\0');
    }
    return out;
}

std::string nestedLargeAtoms(const std::string& name, int depth) {
    std::string out;
    for (int k = 0; k < depth; ++k)
        out += bigEndian(1, 4) + name + bigEndian(std::uint64_t(16) * std::uint64_t(depth - k), 8);
    return out;
}

std::string nestedChapterTag(int version, const std::string& frameId, int depth, bool compressed) {
    const auto size = [version](std::size_t value) {
        return version == 4 ? syncSafe(std::uint32_t(value)) : bigEndian(value, 4);
    };
    // A chapter: its element id and times; a table of contents: its id, flags, no entries.
    const std::string fields = frameId == "CHAP" ? std::string("c\0", 2) + std::string(16, '\0')
                                                 : std::string("t\0\x03\0", 4);
    const std::string title = std::string("\0Deep", 5);
    const std::string innermost = "TIT2" + size(title.size()) + std::string(2, '\0') + title;
    std::vector<std::uint64_t> bodies(static_cast<std::size_t>(depth));
    std::uint64_t inner = innermost.size();
    for (int k = depth - 1; k >= 0; --k) {
        // Each body is the fields plus the whole next frame, whose 10-byte header joins inner on
        // the way out. A CTOC at depth 2: the TIT2 is 15 bytes, and the bodies are 33 and 19.
        bodies[std::size_t(k)] = fields.size() + inner;
        inner = 10 + bodies[std::size_t(k)];
    }
    std::string frames;
    frames.reserve(std::size_t(inner));
    for (int k = 0; k < depth; ++k)
        frames += frameId + size(bodies[std::size_t(k)]) + std::string(2, '\0') + fields;
    frames += innermost;
    if (compressed) {
        // The outermost frame's body, every inner frame included, is what gets compressed; its
        // 10-byte header is rebuilt below.
        const std::string body = frames.substr(10);
        uLongf packedSize = compressBound(uLong(body.size()));
        std::string packed(packedSize, '\0');
        compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                 reinterpret_cast<const Bytef*>(body.data()), uLong(body.size()));
        packed.resize(packedSize);
        // v2.3: compression is 0x80 of the second flag byte, with the full size first; v2.4:
        // 0x08, with a data length indicator (0x01).
        const std::string flags =
            version == 4 ? std::string("\0\x09", 2) : std::string("\0\x80", 2);
        const std::string fullSize =
            version == 4 ? syncSafe(std::uint32_t(body.size())) : bigEndian(body.size(), 4);
        frames = frameId + size(4 + packed.size()) + flags + fullSize + packed;
    }
    // After ID3 come the major version, revision 0, no flags, and the sync-safe size of everything
    // after these 10 bytes.
    return "ID3" + std::string{char(version), '\0', '\0'} + syncSafe(std::uint32_t(frames.size())) +
           frames;
}

std::string withChunk(const std::string& riffOrAiff, const std::string& name,
                      const std::string& chunk) {
    // A file starting with FORM counts as AIFF, with big-endian sizes; anything else as RIFF,
    // little-endian.
    const bool bigEndianSizes = riffOrAiff.compare(0, 4, "FORM") == 0;
    const auto size = [bigEndianSizes](std::size_t value) {
        return bigEndianSizes ? bigEndian(value, 4) : littleEndian32(std::uint32_t(value));
    };
    std::string out = riffOrAiff;
    // Chunks start at even offsets: an odd input gets a pad byte before the chunk, an odd chunk
    // one after it.
    if (out.size() % 2 == 1) out += '\0';
    out += name + size(chunk.size()) + chunk;
    if (chunk.size() % 2 == 1) out += '\0';
    // Bytes 4 to 7 hold the size of everything after the first eight, padding included.
    out.replace(4, 4, size(out.size() - 8));
    return out;
}

}  // namespace corvanella::test
