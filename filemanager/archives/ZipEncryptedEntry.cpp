/*
 * Reads one entry with the traditional ZIP encryption from raw bytes that a RawReader callback
 * supplies. The first read takes the 12-byte encryption header, decrypts it and compares its last
 * byte with a check byte taken from the entry's CRC or DOS time. Later reads refill a 64 KiB
 * buffer, decrypt it in place once, and either copy it out (stored) or pass it through a raw
 * inflate stream (deflated). minizip's keys change with each byte, so every byte is decrypted
 * exactly once and in order. Each read extends the CRC of the bytes it returned, for the reader to
 * check on close.
 */
#include "filemanager/archives/ZipEncryptedEntry.h"

#include <string.h>

#include <algorithm>
#include <cstring>

#include "filemanager/archives/ZipArchiveReader.h"

// minizip's decryption steps, written for C: they take the CRC table as unsigned longs and are
// static functions this file does not all use.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wregister"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <minizip/crypt.h>
#pragma GCC diagnostic pop

namespace corvanella {

namespace {

// Length of the encryption header that precedes the entry's data.
constexpr std::size_t kHeaderLength = 12;
// General-purpose flag bit 3: the sizes and CRC follow the data in a data descriptor.
constexpr std::uint32_t kDataDescriptorFlag = 0x08;

// crypt.h wants the table as unsigned long; zlib's entries are 32 bits wide.
const unsigned long* crcTable() {
    // Built once on first use (a static local's initialisation is thread-safe), widening each
    // 32-bit entry.
    static const auto table = [] {
        std::array<unsigned long, 256> widened{};
        const z_crc_t* zlibTable = ::get_crc_table();
        for (std::size_t i = 0; i < widened.size(); ++i) widened[i] = zlibTable[i];
        return widened;
    }();
    return table.data();
}

// With a data descriptor the CRC is not known when the header is written, so the check byte
// is the high byte of the entry's DOS time instead.
int checkByteFor(const ZipEntryInfo& entry) {
    // Without a descriptor, a CRC of 0x1A2B3C4D gives 0x1A; with one, a dosDate of 0x5A3C6E21
    // gives (0x5A3C6E21 >> 8) & 0xFF = 0x6E.
    return static_cast<int>(entry.flags & kDataDescriptorFlag ? (entry.dosDate >> 8) & 0xFF
                                                              : (entry.crc >> 24) & 0xFF);
}

}  // namespace

ZipEncryptedEntry::ZipEncryptedEntry(const ZipEntryInfo& entry, std::string_view password,
                                     RawReader raw)
    : raw_(std::move(raw)), deflated_(entry.method == Z_DEFLATED), checkByte_(checkByteFor(entry)) {
    // Copied so that init_keys gets a NUL-terminated string, which a string_view does not promise.
    const std::string text(password);
    init_keys(text.c_str(), keys_, crcTable());
    // Raw inflate, with no zlib header; when it cannot start, inflating_ stays false and read
    // fails with Unreadable.
    if (deflated_) inflating_ = ::inflateInit2(&stream_, -MAX_WBITS) == Z_OK;
}

ZipEncryptedEntry::~ZipEncryptedEntry() {
    // The stream is ended only when it was started; the keys are zeroed so that material derived
    // from the password does not stay in freed memory.
    if (inflating_) ::inflateEnd(&stream_);
    ::explicit_bzero(keys_, sizeof keys_);
}

void ZipEncryptedEntry::decrypt(std::span<std::uint8_t> bytes) {
    for (auto& byte : bytes) {
        int c = byte;
        // zdecode updates the keys with each plain byte, so the next byte depends on this one.
        zdecode(keys_, crcTable(), c);
        byte = static_cast<std::uint8_t>(c);
    }
}

bool ZipEncryptedEntry::fillInput(ZipEntryFailure& failure) {
    // The buffer is emptied first; after the raw end it stays empty, which read takes as the end
    // of the input.
    inputStart_ = inputEnd_ = 0;
    if (rawEnded_) return true;
    const long count = raw_(input_);
    if (count < 0) {
        failure = ZipEntryFailure::Unreadable;
        return false;
    }
    if (count == 0) rawEnded_ = true;
    inputEnd_ = static_cast<std::size_t>(count);
    decrypt(std::span(input_.data(), inputEnd_));
    return true;
}

bool ZipEncryptedEntry::checkHeader(ZipEntryFailure& failure) {
    std::array<std::uint8_t, kHeaderLength> header{};
    std::size_t have = 0;
    while (have < header.size()) {
        // The raw reader can answer fewer bytes than asked, so this loops. An end before 12 bytes
        // means the entry is too short (Damaged).
        const long count = raw_(std::span(header).subspan(have));
        if (count <= 0) {
            failure = count < 0 ? ZipEntryFailure::Unreadable : ZipEntryFailure::Damaged;
            return false;
        }
        have += static_cast<std::size_t>(count);
    }
    decrypt(header);
    headerChecked_ = true;
    // Only one byte is compared, so a wrong password can still pass here; the CRC kept by read
    // catches that at close.
    if (header.back() != checkByte_) {
        failure = ZipEntryFailure::WrongPassword;
        return false;
    }
    return true;
}

long ZipEncryptedEntry::read(std::span<std::uint8_t> buffer, ZipEntryFailure& failure) {
    if (!headerChecked_ && !checkHeader(failure)) return -1;
    if (deflated_ && !inflating_) {
        failure = ZipEntryFailure::Unreadable;
        return -1;
    }
    std::size_t produced = 0;
    // Runs until the buffer is full or the entry's data has ended; an entry already finished
    // answers 0.
    while (produced < buffer.size() && !finished_) {
        if (inputStart_ == inputEnd_) {
            if (rawEnded_) {
                // The raw data ran out: a stored entry ends here, a deflated one was cut short.
                if (deflated_) {
                    failure = ZipEntryFailure::Damaged;
                    return -1;
                }
                finished_ = true;
                break;
            }
            if (!fillInput(failure)) return -1;
            continue;
        }
        if (!deflated_) {
            const std::size_t count = std::min(inputEnd_ - inputStart_, buffer.size() - produced);
            std::memcpy(buffer.data() + produced, input_.data() + inputStart_, count);
            inputStart_ += count;
            produced += count;
            continue;
        }
        // Feeds the rest of the decrypted input straight into the caller's buffer.
        stream_.next_in = input_.data() + inputStart_;
        stream_.avail_in = static_cast<uInt>(inputEnd_ - inputStart_);
        stream_.next_out = buffer.data() + produced;
        stream_.avail_out = static_cast<uInt>(buffer.size() - produced);
        const int result = ::inflate(&stream_, Z_NO_FLUSH);
        // Consumed input and produced output come from zlib's counters: with a 4096-byte buffer, 0
        // already produced and 1000 left free, produced becomes 3096.
        inputStart_ = inputEnd_ - stream_.avail_in;
        produced = buffer.size() - stream_.avail_out;
        // Z_BUF_ERROR only means no progress with these buffers; the loop then refills the input
        // or stops because the output is full.
        if (result == Z_STREAM_END) {
            finished_ = true;
        } else if (result != Z_OK && result != Z_BUF_ERROR) {
            failure = ZipEntryFailure::Damaged;
            return -1;
        }
    }
    // Chains from the CRC so far over only this call's bytes.
    crc_ = static_cast<std::uint32_t>(::crc32(crc_, buffer.data(), static_cast<uInt>(produced)));
    return static_cast<long>(produced);
}

}  // namespace corvanella
