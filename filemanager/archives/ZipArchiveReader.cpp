/*
 * Reads ZIP archives through minizip with buffered read functions. Listing walks every header
 * once, then puts the cursor back on the first entry, and callers step it with goToNextEntry.
 * Opening an entry resets the per-entry state. Each read counts bytes against the declared length,
 * and closing checks that the end was reached, the length matched and, for encrypted entries, that
 * ZipEncryptedEntry's CRC matched. failure_ is sticky: once set, later reads and the close report
 * it. An archive made only of its end record is accepted with no minizip handle, and every method
 * then treats it as empty.
 */
#include "filemanager/archives/ZipArchiveReader.h"

#include <fcntl.h>
#include <minizip/unzip.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>

#include "filemanager/archives/ZipEncryptedEntry.h"
#include "filemanager/archives/ZipReadFunctions.h"
#include "platform/foundation/FileHandle.h"

namespace corvanella {

namespace {

// Bit 0 of the general-purpose flags marks a traditionally encrypted entry.
constexpr std::uint32_t kEncryptedFlag = 0x01;
// The host system sits in the upper byte of the version-made-by field.
constexpr unsigned long kHostUnix = 3;
constexpr int kMethodStored = 0;
// A name length field is 16 bits, so no name exceeds 65,535 bytes.
constexpr std::size_t kLongestName = 0xFFFF;
// The fixed part of the end-of-central-directory record, before its comment.
constexpr std::size_t kEndRecordLength = 22;

unzFile handleOf(void* file) {
    return static_cast<unzFile>(file);
}

// The level the deflate flags stand for, as minizip reports it when an entry is opened.
int levelFromFlags(std::uint32_t flags) {
    // Bits 1 and 2 select the level. Example: flags 0x0B & 0x06 = 0x02 gives 9, and no bits give
    // 6.
    switch (flags & 0x06) {
        case 0x06:
            return 1;
        case 0x04:
            return 2;
        case 0x02:
            return 9;
        default:
            return 6;
    }
}

// An archive of no entries is its end record alone, which minizip does not find at offset 0.
bool isEmptyArchive(const std::string& path) {
    // Any failure to open, read or stat answers false, so open then returns nothing.
    const int fd = platform::fnd::openRegularFile(path, O_RDONLY);
    if (fd < 0) return false;
    std::array<unsigned char, kEndRecordLength> record{};
    struct stat status {};
    const bool read = ::pread(fd, record.data(), record.size(), 0) == ssize_t(record.size()) &&
                      ::fstat(fd, &status) == 0;
    ::close(fd);
    if (!read) return false;
    const bool signature = record[0] == 'P' && record[1] == 'K' && record[2] == 5 && record[3] == 6;
    // Bytes 8–11 hold the entry counts for this disk and in total; both must be zero.
    const bool noEntries = record[8] == 0 && record[9] == 0 && record[10] == 0 && record[11] == 0;
    const std::size_t commentLength = record[20] | (record[21] << 8);
    // The file must be exactly the record plus its comment: a 5-byte comment requires 27 bytes.
    return signature && noEntries &&
           static_cast<std::size_t>(status.st_size) == kEndRecordLength + commentLength;
}

}  // namespace

std::unique_ptr<ZipArchiveReader> ZipArchiveReader::open(const std::string& path) {
    zlib_filefunc64_def functions = bufferedZipReadFunctions();
    unzFile file = ::unzOpen2_64(path.c_str(), &functions);
    // A failed minizip open is accepted only for the empty archive, which gets a reader with a
    // null file_.
    if (!file && !isEmptyArchive(path)) return nullptr;
    return std::unique_ptr<ZipArchiveReader>(new ZipArchiveReader(file));
}

ZipArchiveReader::ZipArchiveReader(void* file) : file_(file) {}

ZipArchiveReader::~ZipArchiveReader() {
    // An open entry is closed first, so minizip's current file is released before the archive.
    if (open_) closeCurrentEntry();
    if (file_) ::unzClose(handleOf(file_));
}

std::optional<std::vector<ZipEntryInfo>> ZipArchiveReader::listEntries() {
    std::vector<ZipEntryInfo> entries;
    // The empty archive lists as an empty vector, not as a failure.
    if (!file_) return entries;
    int result = ::unzGoToFirstFile(handleOf(file_));
    while (result == UNZ_OK) {
        auto entry = currentEntry();
        // One unreadable header fails the whole listing.
        if (!entry) return std::nullopt;
        entries.push_back(std::move(*entry));
        result = ::unzGoToNextFile(handleOf(file_));
    }
    // An archive without entries has no first one either.
    if (result != UNZ_END_OF_LIST_OF_FILE) return std::nullopt;
    // Putting the cursor back on the first entry lets callers step through the list in order with
    // goToNextEntry.
    if (!entries.empty() && !goToFirstEntry()) return std::nullopt;
    return entries;
}

bool ZipArchiveReader::goToFirstEntry() {
    return file_ && ::unzGoToFirstFile(handleOf(file_)) == UNZ_OK;
}

bool ZipArchiveReader::goToNextEntry() {
    return file_ && ::unzGoToNextFile(handleOf(file_)) == UNZ_OK;
}

std::optional<ZipEntryInfo> ZipArchiveReader::currentEntry() {
    if (!file_) return std::nullopt;
    nameBuffer_.resize(kLongestName + 1);
    unz_file_info64 info{};
    if (::unzGetCurrentFileInfo64(handleOf(file_), &info, nameBuffer_.data(),
                                  static_cast<uLong>(nameBuffer_.size()), nullptr, 0, nullptr,
                                  0) != UNZ_OK)
        return std::nullopt;
    ZipEntryInfo entry;
    // The name length is clamped so a reported size never reads past the buffer.
    entry.name.assign(nameBuffer_.data(), std::min<std::size_t>(info.size_filename, kLongestName));
    entry.uncompressedLength = info.uncompressed_size;
    entry.compressedSize = info.compressed_size;
    entry.method = static_cast<int>(info.compression_method);
    entry.level = entry.method == kMethodStored ? 0 : levelFromFlags(info.flag);
    entry.crc = static_cast<std::uint32_t>(info.crc);
    entry.dosDate = static_cast<std::uint32_t>(info.dosDate);
    entry.flags = static_cast<std::uint32_t>(info.flag);
    entry.encrypted = (info.flag & kEncryptedFlag) != 0;
    // For a Unix host, the upper 16 bits of the external attributes hold the file mode.
    entry.isLink =
        (info.version >> 8) == kHostUnix && ((info.external_fa >> 16) & S_IFMT) == S_IFLNK;
    return entry;
}

ZipEntryFailure ZipArchiveReader::openCurrentEntry(const std::optional<std::string>& password) {
    // Only one entry is open at a time; opening another closes the previous one and discards its
    // result.
    if (open_) closeCurrentEntry();
    failure_ = ZipEntryFailure::None;
    bytesRead_ = 0;
    reachedEnd_ = false;
    auto entry = currentEntry();
    if (!entry) return failure_ = ZipEntryFailure::Unreadable;
    // The method is checked before the password, so an unsupported encrypted entry reports
    // Unsupported.
    if (entry->method != kMethodStored && entry->method != Z_DEFLATED)
        return failure_ = ZipEntryFailure::Unsupported;
    // An encrypted entry without a password fails before minizip is touched.
    if (entry->encrypted && !password) return failure_ = ZipEntryFailure::WrongPassword;
    int method = 0;
    int level = 0;
    // Encrypted entries are opened raw. ZipEncryptedEntry then decrypts whatever its lambda reads
    // from minizip.
    if (::unzOpenCurrentFile2(handleOf(file_), &method, &level, entry->encrypted ? 1 : 0) != UNZ_OK)
        return failure_ = ZipEntryFailure::Unreadable;
    if (entry->encrypted) {
        encrypted_ = std::make_unique<ZipEncryptedEntry>(
            *entry, *password, [this](std::span<std::uint8_t> buffer) {
                return static_cast<long>(::unzReadCurrentFile(
                    handleOf(file_), buffer.data(), static_cast<unsigned>(buffer.size())));
            });
    }
    // open_ is set last, so any earlier return leaves no entry open.
    open_ = std::move(entry);
    return failure_;
}

long ZipArchiveReader::fail(ZipEntryFailure failure) {
    failure_ = failure;
    return -1;
}

// Answers -1 on failure, 0 at the end, else the byte count. A failure already recorded answers -1
// again without reading.
long ZipArchiveReader::readCurrentEntry(std::span<std::uint8_t> buffer) {
    if (!open_) return fail(ZipEntryFailure::Unreadable);
    if (failure_ != ZipEntryFailure::None) return -1;
    long count;
    if (encrypted_) {
        // For encrypted entries, ZipEncryptedEntry sets failure_ itself.
        count = encrypted_->read(buffer, failure_);
        if (count < 0) return -1;
    } else {
        count = ::unzReadCurrentFile(handleOf(file_), buffer.data(),
                                     static_cast<unsigned>(buffer.size()));
        if (count < 0)
            return fail(count == Z_DATA_ERROR ? ZipEntryFailure::Damaged
                                              : ZipEntryFailure::Unreadable);
    }
    if (count == 0) reachedEnd_ = true;
    bytesRead_ += static_cast<std::uint64_t>(count);
    // Bytes beyond the declared size count as damage: with a declared 1,000, reads of 600 and 600
    // reach 1,200 and fail.
    if (bytesRead_ > open_->uncompressedLength) return fail(ZipEntryFailure::Damaged);
    return count;
}

ZipEntryFailure ZipArchiveReader::closeCurrentEntry() {
    // With no entry open, the last failure is answered again, so a repeated close is harmless.
    if (!open_) return failure_;
    const ZipEntryInfo entry = std::move(*open_);
    open_.reset();
    // An entry left early is not whole: stopping after 600 of 1,000 bytes reports Damaged.
    bool whole = reachedEnd_ && bytesRead_ == entry.uncompressedLength;
    // minizip checks the CRC of what it inflated itself; a raw read is checked here.
    if (encrypted_) {
        whole = whole && encrypted_->finished() && encrypted_->crc() == entry.crc;
        encrypted_.reset();
    }
    // minizip's current file is always closed, even when a failure is already recorded. An earlier
    // failure then takes precedence over what the close reports.
    const int closed = ::unzCloseCurrentFile(handleOf(file_));
    if (failure_ != ZipEntryFailure::None) return failure_;
    if (!whole || closed == UNZ_CRCERROR) return failure_ = ZipEntryFailure::Damaged;
    if (closed != UNZ_OK) return failure_ = ZipEntryFailure::Unreadable;
    return failure_;
}

}  // namespace corvanella
