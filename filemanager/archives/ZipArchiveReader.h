#pragma once
// Reading a ZIP archive through minizip: the entries from the central directory, and the data
// of one entry at a time. Entries with the traditional encryption are read raw and decrypted
// here (the system's minizip is built without decryption), then inflated with zlib. Every
// entry's length and CRC are checked when it is closed: a short, damaged or wrongly decrypted
// entry is a failure, never a success.
//
// One thread at a time.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace corvanella {

class ZipEncryptedEntry;

struct ZipEntryInfo {
    std::string name;  // as stored; a name ending in "/" is a folder
    std::uint64_t uncompressedLength = 0;
    std::uint64_t compressedSize = 0;
    int level = 0;
    int method = 0;  // 0 stored, 8 deflate, 99 AES
    std::uint32_t crc = 0;
    std::uint32_t dosDate = 0;
    std::uint32_t flags = 0;
    bool encrypted = false;
    bool isLink = false;  // a symbolic link stored by a Unix host

    bool isFolder() const { return !name.empty() && name.back() == '/'; }
};

enum class ZipEntryFailure {
    None,
    Unreadable,     // the archive could not be read there
    Damaged,        // bad data, a wrong CRC or a length that does not match
    WrongPassword,  // the password check of an encrypted entry failed
    Unsupported,    // a method or an encryption this reader does not know (AES among them)
};

class ZipArchiveReader {
  public:
    // nullptr when `path` is no ZIP archive that can be read (its end record is missing, for
    // one).
    static std::unique_ptr<ZipArchiveReader> open(const std::string& path);
    ~ZipArchiveReader();
    ZipArchiveReader(const ZipArchiveReader&) = delete;
    ZipArchiveReader& operator=(const ZipArchiveReader&) = delete;

    // The entries in archive order; nothing when the central directory cannot be read. Leaves
    // the archive at its first entry.
    std::optional<std::vector<ZipEntryInfo>> listEntries();

    bool goToFirstEntry();
    // False at the end of the archive and on an error.
    bool goToNextEntry();
    std::optional<ZipEntryInfo> currentEntry();

    // Opens the current entry for reading; `password` decrypts an encrypted one (without it,
    // an encrypted entry fails with WrongPassword).
    ZipEntryFailure openCurrentEntry(const std::optional<std::string>& password);
    // Up to `buffer.size()` bytes; 0 at the end of the entry; negative when the entry failed
    // (lastFailure() tells why).
    long readCurrentEntry(std::span<std::uint8_t> buffer);
    // Closes the entry; its length and CRC are checked when it was read to the end.
    ZipEntryFailure closeCurrentEntry();
    ZipEntryFailure lastFailure() const { return failure_; }

  private:
    explicit ZipArchiveReader(void* file);
    long fail(ZipEntryFailure failure);

    void* file_;  // none for an archive without entries
    std::vector<char> nameBuffer_;
    std::optional<ZipEntryInfo> open_;  // the entry being read
    std::unique_ptr<ZipEncryptedEntry> encrypted_;
    std::uint64_t bytesRead_ = 0;
    bool reachedEnd_ = false;
    ZipEntryFailure failure_ = ZipEntryFailure::None;
};

}  // namespace corvanella
