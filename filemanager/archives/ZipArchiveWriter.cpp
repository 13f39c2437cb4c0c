/*
 * Builds a new ZIP archive with minizip, with every file operation routed to an Output that owns
 * the pending file made in the confined folder. Output collects minizip's small writes in memory
 * and passes them to the file in blocks, and keeps the first file error it meets. create hands the
 * Output to minizip as its stream; openEntry, writeToEntry and closeEntry then add entries one at
 * a time. commit closes any open entry, has minizip write the central directory, and only then
 * commits the pending file. lastError prefers the kept file error over a generic one.
 */
#include "filemanager/archives/ZipArchiveWriter.h"

#include <minizip/zip.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace corvanella {

namespace fnd = platform::fnd;

// minizip writes headers in pieces of a few bytes: they are gathered here and written in
// larger blocks.
struct ZipArchiveWriter::Output {
    // Pending bytes go to the file once they reach 262,144; one large write can carry a block past
    // that size.
    static constexpr std::size_t kBlock = 256 * 1024;

    std::unique_ptr<fnd::PendingFile> file;
    // The first failed file write; once set, flush writes nothing more and writeOutput answers 0
    // bytes, so minizip sees every later write as failed.
    std::optional<fnd::Error> error;
    std::vector<std::uint8_t> pending;

    // Pending bytes are dropped even after an error, so memory does not keep growing; the result
    // is false once any write has failed.
    bool flush() {
        if (!error && !pending.empty()) error = file->write(pending);
        pending.clear();
        return !error;
    }
};

namespace {

constexpr int kMethodDeflate = Z_DEFLATED;
constexpr unsigned long kUtf8NamesFlag = 0x800;
// Deflate can grow incompressible data a little; entries this large take the ZIP64 form so
// that neither of their sizes can overflow 32 bits.
constexpr std::uint64_t kLargeEntry = 0xF0000000ULL;

zipFile handleOf(void* zip) {
    return static_cast<zipFile>(zip);
}

ZipArchiveWriter::Output& outputOf(voidpf stream) {
    return *static_cast<ZipArchiveWriter::Output*>(stream);
}

// The opaque pointer is the Output given in create, so the Output itself becomes minizip's stream;
// the path and mode are ignored.
voidpf ZCALLBACK openOutput(voidpf opaque, const void*, int) {
    return opaque;
}

// Reading back answers 0 bytes: this stream offers nothing to read.
uLong ZCALLBACK readOutput(voidpf, voidpf, void*, uLong) {
    return 0;
}

uLong ZCALLBACK writeOutput(voidpf, voidpf stream, const void* buffer, uLong size) {
    auto& output = outputOf(stream);
    if (output.error) return 0;
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    output.pending.insert(output.pending.end(), bytes, bytes + size);
    if (output.pending.size() >= ZipArchiveWriter::Output::kBlock && !output.flush()) return 0;
    return size;
}

// Bytes still pending lie before the logical position: a file offset of 1000 with 30 pending
// answers 1030. Answers -1 when the file offset is unknown.
ZPOS64_T ZCALLBACK tellOutput(voidpf, voidpf stream) {
    auto& output = outputOf(stream);
    const auto offset = output.file->handle().offsetInFile();
    return offset ? *offset + output.pending.size() : ZPOS64_T(-1);
}

// Flushing first makes pending bytes land where they were written before the file position moves.
// The handle's seek answers an error on failure, which becomes -1.
long ZCALLBACK seekOutput(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    if (!outputOf(stream).flush()) return -1;
    auto& handle = outputOf(stream).file->handle();
    switch (origin) {
        case ZLIB_FILEFUNC_SEEK_SET:
            return handle.seekToFileOffset(offset) ? -1 : 0;
        case ZLIB_FILEFUNC_SEEK_END: {
            const auto end = handle.seekToEndOfFile();
            return end && !handle.seekToFileOffset(*end + offset) ? 0 : -1;
        }
        case ZLIB_FILEFUNC_SEEK_CUR: {
            const auto here = handle.offsetInFile();
            return here && !handle.seekToFileOffset(*here + offset) ? 0 : -1;
        }
        default:
            return -1;
    }
}

// The file itself is closed by the commit, which reports what the close reports.
int ZCALLBACK closeOutput(voidpf, voidpf stream) {
    // Flushes what is left; a failed write here turns into a failed zipClose in commit.
    return outputOf(stream).flush() ? 0 : -1;
}

int ZCALLBACK errorOutput(voidpf, voidpf stream) {
    return outputOf(stream).error ? 1 : 0;
}

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

// The name given to minizip only reaches openOutput, which ignores it; the real file is the one
// the folder created.
std::unique_ptr<ZipArchiveWriter> ZipArchiveWriter::create(fnd::ConfinedFolder& folder,
                                                           std::string_view name,
                                                           fnd::Error* error) {
    auto output = std::make_unique<Output>();
    output->file = folder.createFile(name, error);
    if (!output->file) return nullptr;
    zlib_filefunc64_def functions{openOutput, readOutput,  writeOutput, tellOutput,
                                  seekOutput, closeOutput, errorOutput, output.get()};
    zipFile zip = ::zipOpen2_64(name.data(), APPEND_STATUS_CREATE, nullptr, &functions);
    if (!zip) {
        // A file error met while minizip started comes first; otherwise a generic EIO.
        if (error) *error = output->error.value_or(fnd::Error::posix(EIO, "cannot start"));
        return nullptr;
    }
    return std::unique_ptr<ZipArchiveWriter>(new ZipArchiveWriter(std::move(output), zip));
}

ZipArchiveWriter::ZipArchiveWriter(std::unique_ptr<Output> output, void* zip)
    : output_(std::move(output)), zip_(zip) {}

ZipArchiveWriter::~ZipArchiveWriter() {
    // Runs only when commit was not reached; the pending file is not committed here.
    if (zip_) ::zipClose(handleOf(zip_), nullptr);
}

bool ZipArchiveWriter::openEntry(const std::string& name, std::time_t date, int level,
                                 std::uint64_t size) {
    // localtime_r reads `date` as local time. tm_mon stays zero-based, and 1900 is added because
    // tm_year counts from 1900.
    std::tm local{};
    ::localtime_r(&date, &local);
    zip_fileinfo info{};
    info.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
    info.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
    info.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
    info.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
    info.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
    info.tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);
    // Raw deflate (negative window bits) at `level`, with no extra fields, comment or password.
    // Bit 11 marks a non-ASCII name as UTF-8, and the last argument asks for ZIP64 from 0xF0000000
    // (4,026,531,840) bytes up.
    const int result = ::zipOpenNewFileInZip4_64(
        handleOf(zip_), name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, kMethodDeflate, level,
        0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0,
        isAscii(name) ? 0 : kUtf8NamesFlag, size >= kLargeEntry ? 1 : 0);
    // Kept so that commit can close an entry the caller left open.
    entryOpen_ = result == ZIP_OK;
    return entryOpen_;
}

bool ZipArchiveWriter::writeToEntry(std::span<const std::uint8_t> data) {
    return ::zipWriteInFileInZip(handleOf(zip_), data.data(), static_cast<unsigned>(data.size())) ==
           ZIP_OK;
}

bool ZipArchiveWriter::closeEntry() {
    // Cleared before the close, so commit does not retry a close that failed.
    entryOpen_ = false;
    return ::zipCloseFileInZip(handleOf(zip_)) == ZIP_OK;
}

std::optional<fnd::Error> ZipArchiveWriter::commit() {
    if (entryOpen_ && !closeEntry()) return lastError();
    const int closed = ::zipClose(handleOf(zip_), nullptr);
    // Cleared whatever zipClose answers, so the destructor never closes the handle a second time.
    zip_ = nullptr;
    if (closed != ZIP_OK) return lastError();
    // The file takes its name only after minizip has written everything; its commit reports errors
    // such as EEXIST.
    return output_->file->commit();
}

fnd::Error ZipArchiveWriter::lastError() const {
    return output_->error.value_or(fnd::Error::posix(EIO, "the archive could not be written"));
}

}  // namespace corvanella
