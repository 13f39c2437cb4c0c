/*
 * Encodes 16-bit mono samples as IMA4 packets into a CAF file written under a temporary name in
 * the destination's directory. create writes the header with placeholder packet-table and data
 * sizes. append buffers samples and encodes each full packet as soon as it is complete. finish
 * writes the padded last packet, patches the sizes in place and moves the file to its path. The
 * encoder's predictor and step index carry over from packet to packet.
 */
#include "platform/media/IMA4CAFWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>

#include "platform/foundation/FileHandle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/JobTemporaries.h"
#include "platform/foundation/Path.h"

namespace platform::media {

namespace {

// Indexed by the encoder's step index, which is clamped to 0 through 88.
constexpr std::array<int, 89> kStepTable = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
constexpr std::array<int, 16> kIndexTable = {-1, -1, -1, -1, 2, 4, 6, 8,
                                             -1, -1, -1, -1, 2, 4, 6, 8};

// Chunk layout: the file header, "desc", "pakt" and "data" (its edit count, then packets).
constexpr std::uint64_t kFileHeaderSize = 8;
constexpr std::uint64_t kChunkHeaderSize = 12;
constexpr std::uint64_t kDescriptionSize = 32;
constexpr std::uint64_t kPacketTableSize = 24;
// 8 + 12 + 32 = 52, so the pakt chunk starts right after the desc chunk, and finish rewrites it
// there at the same size.
constexpr std::uint64_t kPacketTableOffset = kFileHeaderSize + kChunkHeaderSize + kDescriptionSize;
// 52 + 12 + 24 = 88 is where the data chunk's tag sits; its size field follows 4 bytes later, at
// 92.
constexpr std::uint64_t kDataChunkOffset = kPacketTableOffset + kChunkHeaderSize + kPacketTableSize;

// Writes the lowest `bytes` bytes of value, most significant first; for example, putBig(out, 1, 2)
// gives 00 01.
void putBig(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void putTag(std::vector<std::uint8_t>& out, const char (&tag)[5]) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

std::vector<std::uint8_t> packetTable(std::uint64_t packets, std::uint64_t frames) {
    std::vector<std::uint8_t> out;
    putTag(out, "pakt");
    putBig(out, kPacketTableSize, 8);
    putBig(out, packets, 8);
    putBig(out, frames, 8);                                            // valid frames
    putBig(out, 0, 4);                                                 // priming frames
    // This is the padding in the last packet: with 3 packets of N frames and 2N + 10 valid frames,
    // it is N - 10.
    putBig(out, packets * IMA4Encoder::kFramesPerPacket - frames, 4);  // remainder frames
    return out;
}

std::vector<std::uint8_t> header(int sampleRate) {
    std::vector<std::uint8_t> out;
    putTag(out, "caff");
    putBig(out, 1, 2);  // version
    putBig(out, 0, 2);  // flags
    putTag(out, "desc");
    putBig(out, kDescriptionSize, 8);
    // The rate is stored as the bit pattern of a double, not as an integer.
    putBig(out, std::bit_cast<std::uint64_t>(static_cast<double>(sampleRate)), 8);
    putTag(out, "ima4");
    putBig(out, 0, 4);  // format flags
    putBig(out, IMA4Encoder::kBytesPerPacket, 4);
    putBig(out, IMA4Encoder::kFramesPerPacket, 4);
    putBig(out, 1, 4);  // channels
    putBig(out, 0, 4);  // bits per channel: none for a compressed format
    const auto table = packetTable(0, 0);
    out.insert(out.end(), table.begin(), table.end());
    putTag(out, "data");
    putBig(out, ~std::uint64_t{0}, 8);  // unknown until finished; data is the last chunk
    putBig(out, 0, 4);                  // edit count
    return out;
}

}  // namespace

// ---- Encoder ---------------------------------------------------------------------------------

std::uint8_t IMA4Encoder::encodeSample(std::int16_t sample) {
    // Splits the gap between the sample and the prediction into a sign bit and three bits, tested
    // against step, step/2 and step/4. The predictor is then moved by what those bits rebuild.
    int step = kStepTable[stepIndex_];
    int difference = sample - predictor_;
    std::uint8_t code = 0;
    if (difference < 0) {
        code = 8;
        difference = -difference;
    }
    // change starts at step/8 and gains each part whose bit is set. For example, with step 7,
    // predictor 0 and sample 20, bits 4, 2 and 1 are set, so the code is 7 and change is 0 + 7 + 3
    // + 1 = 11.
    int change = step >> 3;
    if (difference >= step) {
        code |= 4;
        difference -= step;
        change += step;
    }
    step >>= 1;
    if (difference >= step) {
        code |= 2;
        difference -= step;
        change += step;
    }
    step >>= 1;
    if (difference >= step) {
        code |= 1;
        change += step;
    }
    // The rebuilt value is clamped to the 16-bit range; in the example, the predictor becomes 11.
    predictor_ = std::clamp(code & 8 ? predictor_ - change : predictor_ + change, -32768, 32767);
    // The index moves by the table entry for the code and stays within the step table's bounds.
    stepIndex_ = std::clamp(stepIndex_ + kIndexTable[code], 0, 88);
    return code;
}

void IMA4Encoder::encodePacket(std::span<const std::int16_t, kFramesPerPacket> samples,
                               std::span<std::uint8_t, kBytesPerPacket> packet) {
    // The decoder starts each packet from the predictor's top 9 bits: so does the encoder.
    predictor_ = static_cast<std::int16_t>(predictor_ & 0xFF80);
    // The step index fits in the low seven bits because it never exceeds 88.
    const auto head = static_cast<std::uint16_t>((predictor_ & 0xFF80) | stepIndex_);
    packet[0] = static_cast<std::uint8_t>(head >> 8);
    packet[1] = static_cast<std::uint8_t>(head);
    // Samples go two to a byte, with the earlier one in the low nibble.
    for (std::size_t i = 0; i < kFramesPerPacket; i += 2) {
        const std::uint8_t low = encodeSample(samples[i]);
        const std::uint8_t high = encodeSample(samples[i + 1]);
        packet[2 + i / 2] = static_cast<std::uint8_t>(low | (high << 4));
    }
}

// ---- File ------------------------------------------------------------------------------------

std::unique_ptr<IMA4CAFWriter> IMA4CAFWriter::create(const std::string& path, int sampleRate,
                                                     fnd::Error* error) {
    // The temporary gets a fresh job-temporary name next to the destination.
    const std::string temporary = fnd::stringByAppendingPathComponent(
        fnd::stringByDeletingLastPathComponent(path), fnd::newJobTemporaryName());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error) *error = fnd::Error::posix(errno, std::strerror(errno));
        return nullptr;
    }
    fnd::markAsJobTemporary(fd);
    auto file = std::make_shared<fnd::FileHandle>(fd);
    if (const auto failed = file->writeData(header(sampleRate))) {
        if (error) *error = *failed;
        ::unlink(temporary.c_str());
        return nullptr;
    }
    return std::unique_ptr<IMA4CAFWriter>(new IMA4CAFWriter(path, temporary, std::move(file)));
}

IMA4CAFWriter::IMA4CAFWriter(std::string path, std::string temporaryPath,
                             std::shared_ptr<fnd::FileHandle> file)
    : path_(std::move(path)), temporaryPath_(std::move(temporaryPath)), file_(std::move(file)) {}

IMA4CAFWriter::~IMA4CAFWriter() {
    if (!done_) discard();
}

std::optional<fnd::Error> IMA4CAFWriter::writePacket() {
    std::array<std::uint8_t, IMA4Encoder::kBytesPerPacket> packet{};
    encoder_.encodePacket(std::span<const std::int16_t, IMA4Encoder::kFramesPerPacket>(
                              pending_.data(), IMA4Encoder::kFramesPerPacket),
                          packet);
    // The samples leave the buffer and the packet is counted before the write, so a failed write
    // does not retry them.
    pending_.erase(pending_.begin(), pending_.begin() + IMA4Encoder::kFramesPerPacket);
    ++packets_;
    return file_->writeData(packet);
}

std::optional<fnd::Error> IMA4CAFWriter::append(std::span<const std::int16_t> samples) {
    if (done_) return fnd::Error::posix(EBADF, "The recording has ended.");
    pending_.insert(pending_.end(), samples.begin(), samples.end());
    // frames_ counts every sample given, including ones still waiting for a full packet.
    frames_ += samples.size();
    while (pending_.size() >= IMA4Encoder::kFramesPerPacket)
        if (auto failed = writePacket()) return failed;
    return std::nullopt;
}

std::optional<fnd::Error> IMA4CAFWriter::finish() {
    if (done_) return fnd::Error::posix(EBADF, "The recording has ended.");
    if (!pending_.empty()) {
        // The tail is padded with zero samples to a whole packet, while frames_ keeps the true
        // count, so the packet table records the padding as remainder frames.
        pending_.resize(IMA4Encoder::kFramesPerPacket, 0);
        if (auto failed = writePacket()) return failed;
    }
    std::vector<std::uint8_t> size;
    // The data size covers the 4-byte edit count plus every packet, so 10 packets of B bytes give
    // 4 + 10B.
    putBig(size, 4 + packets_ * IMA4Encoder::kBytesPerPacket, 8);
    std::optional<fnd::Error> failed = file_->seekToFileOffset(kPacketTableOffset);
    if (!failed) failed = file_->writeData(packetTable(packets_, frames_));
    if (!failed) failed = file_->seekToFileOffset(kDataChunkOffset + 4);
    if (!failed) failed = file_->writeData(size);
    if (failed) return failed;
    file_.reset();
    fnd::Error error;
    fnd::unmarkJobTemporaryAtPath(temporaryPath_);
    // If the move fails, done_ stays false, so discard or the destructor removes the temporary.
    if (!fnd::FileManager::moveItemAtPath(temporaryPath_, path_, &error)) return error;
    done_ = true;
    return std::nullopt;
}

void IMA4CAFWriter::discard() {
    file_.reset();
    ::unlink(temporaryPath_.c_str());
    done_ = true;
}

}  // namespace platform::media
