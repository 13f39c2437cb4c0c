/*
 * Builds a RAR 4 archive by streaming blocks to one file in a fixed order: the constructor writes
 * the marker and the archive header, each addFile writes a file header block followed directly by
 * the file's bytes, and close writes the end block. Every header goes through writeBlock, which
 * puts the CRC of its body in front of it. All numbers are written little-endian by put16 and
 * put32.
 */
#include "tests/support/StoredRar.h"

#include <zlib.h>

#include <vector>

namespace corvanella::test {

namespace {

constexpr std::uint8_t kMarker[] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
constexpr std::uint8_t kEndBlock[] = {0xC4, 0x3D, 0x7B, 0x00, 0x40, 0x07, 0x00};
constexpr std::uint8_t kArchiveHeader = 0x73;
constexpr std::uint8_t kFileHeader = 0x74;
constexpr std::uint16_t kLongBlock = 0x8000;
constexpr std::uint8_t kHostUnix = 3;
constexpr std::uint8_t kVersion20 = 20;
constexpr std::uint8_t kStored = 0x30;
constexpr std::uint32_t kRegularFile = 0100644;
constexpr std::uint32_t kDosTime = (44u << 25) | (1u << 21) | (2u << 16);  // 2024-01-02

// Writes the low 16 bits of `value`, low byte first; any higher bits are dropped.
void put16(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
    bytes.push_back(std::uint8_t(value));
    bytes.push_back(std::uint8_t(value >> 8));
}

void put32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
    put16(bytes, value & 0xFFFF);
    put16(bytes, value >> 16);
}

std::uint32_t crcOf(std::span<const std::uint8_t> bytes) {
    return static_cast<std::uint32_t>(::crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
}

// A block: its CRC (low 16 bits of the CRC-32 of everything after it), then `body`.
void writeBlock(std::ofstream& out, const std::vector<std::uint8_t>& body) {
    std::vector<std::uint8_t> block;
    put16(block, crcOf(body) & 0xFFFF);
    block.insert(block.end(), body.begin(), body.end());
    out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size()));
}

}  // namespace

StoredRarWriter::StoredRarWriter(const std::string& path) : out_(path, std::ios::binary) {
    out_.write(reinterpret_cast<const char*>(kMarker), sizeof kMarker);
    std::vector<std::uint8_t> header{kArchiveHeader};
    put16(header, 0);   // flags
    // 13 counts the whole block: the 2 CRC bytes that writeBlock adds plus the 11 bytes here (type
    // 1, flags 2, size 2, reserved 2 and 4).
    put16(header, 13);  // header size
    put16(header, 0);   // reserved
    put32(header, 0);
    writeBlock(out_, header);
}

void StoredRarWriter::addFile(const std::string& name, std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> header{kFileHeader};
    put16(header, kLongBlock);
    // Header size is the 2 CRC bytes plus the 30 fixed bytes written here, then the name; a 5-byte
    // name gives 37.
    put16(header, static_cast<std::uint32_t>(32 + name.size()));
    // Stored data is not packed, so both sizes are the byte count of `data`.
    put32(header, static_cast<std::uint32_t>(data.size()));  // packed
    put32(header, static_cast<std::uint32_t>(data.size()));  // unpacked
    header.push_back(kHostUnix);
    put32(header, crcOf(data));
    put32(header, kDosTime);
    header.push_back(kVersion20);
    header.push_back(kStored);
    put16(header, static_cast<std::uint32_t>(name.size()));
    put32(header, kRegularFile);
    header.insert(header.end(), name.begin(), name.end());
    writeBlock(out_, header);
    // The file's bytes follow its header block directly, with no CRC block of their own.
    out_.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

void StoredRarWriter::addFile(const std::string& name, const std::string& data) {
    addFile(name, std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
}

void StoredRarWriter::close() {
    out_.write(reinterpret_cast<const char*>(kEndBlock), sizeof kEndBlock);
    out_.close();
}

}  // namespace corvanella::test
