#pragma once
// One entry with the traditional ZIP encryption, read from its raw bytes: the 12-byte header
// checks the password, the rest is decrypted and, for a deflated entry, inflated, and the CRC of
// what comes out is kept for the ZIP reader to check.

#include <zlib.h>

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

namespace corvanella {

struct ZipEntryInfo;
enum class ZipEntryFailure;

class ZipEncryptedEntry {
  public:
    // Reads raw bytes of the entry: a count, 0 at its end, negative on an error.
    using RawReader = std::function<long(std::span<std::uint8_t>)>;

    ZipEncryptedEntry(const ZipEntryInfo& entry, std::string_view password, RawReader raw);
    ~ZipEncryptedEntry();
    ZipEncryptedEntry(const ZipEncryptedEntry&) = delete;
    ZipEncryptedEntry& operator=(const ZipEncryptedEntry&) = delete;

    // Up to `buffer.size()` plain bytes; 0 at the end; negative with `failure` set.
    long read(std::span<std::uint8_t> buffer, ZipEntryFailure& failure);
    // Whether the entry's data ended where its format says it ends.
    bool finished() const { return finished_; }
    // CRC-32 of the plain bytes so far.
    std::uint32_t crc() const { return crc_; }

  private:
    bool checkHeader(ZipEntryFailure& failure);
    bool fillInput(ZipEntryFailure& failure);
    void decrypt(std::span<std::uint8_t> bytes);

    RawReader raw_;
    const bool deflated_;
    const int checkByte_;
    unsigned long keys_[3] = {};
    z_stream stream_{};
    bool inflating_ = false;
    bool headerChecked_ = false;
    bool rawEnded_ = false;
    bool finished_ = false;
    std::uint32_t crc_ = 0;
    std::array<std::uint8_t, 64 * 1024> input_{};
    std::size_t inputStart_ = 0;
    std::size_t inputEnd_ = 0;
};

}  // namespace corvanella
