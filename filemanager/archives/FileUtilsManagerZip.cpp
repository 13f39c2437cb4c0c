// The ZIP extraction job: an archive unpacks into a new folder beside it, in two passes: the
// byte total (refused before anything is made when the disk cannot hold it) and the folders
// first, then every file in archive order through one 512,000-byte buffer. An entry whose data fail
// (a read error, a wrong password, a wrong CRC or length) ends the job with the error alert and
// leaves no file; an entry that cannot be placed (an unusable name, a link, a name already taken,
// an unknown method) is skipped and reported.
#include "filemanager/DiskReserve.h"
#include "filemanager/FileJob.h"
#include "filemanager/FileJobSteps.h"
#include "filemanager/FileUtilsManager.h"
#include "filemanager/archives/ArchiveEntryName.h"
#include "filemanager/archives/ZipArchiveReader.h"
#include "platform/foundation/ConfinedFolder.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/Strings.h"
#include "platform/uikit/Localization.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

namespace {

// Every entry's bytes pass through one buffer of 500 × 1024 = 512,000 bytes, so each read answers
// at most that many.
constexpr std::size_t kExtractBuffer = 500 * 1024;
// The method number an AES-encrypted entry carries; it lets an Unsupported failure name the
// encryption instead of a bare number.
constexpr int kMethodAES = 99;

// Turns a reader failure into the reason shown beside the entry's name. Unsupported with method 14
// gives "compression method 14 is not supported", and method 99 names AES. Unreadable and None
// fall through to the generic text after the switch.
std::string entryFailureReason(ZipEntryFailure failure, const ZipEntryInfo& entry) {
    switch (failure) {
        case ZipEntryFailure::Damaged:
            return ui::localizedString("the data are damaged (their checksum does not match)");
        case ZipEntryFailure::WrongPassword:
            return ui::localizedString("the password is wrong");
        case ZipEntryFailure::Unsupported:
            return entry.method == kMethodAES
                       ? ui::localizedString("AES encryption is not supported")
                       : fnd::formatString(
                             ui::localizedString("compression method %d is not supported"),
                             {entry.method});
        case ZipEntryFailure::Unreadable:
        case ZipEntryFailure::None:
            break;
    }
    return ui::localizedString("the archive cannot be read there");
}

// Unpacks the entries of an open archive below `output`.
class ZipExtraction {
  public:
    // Job, reader, folder and password are all held by reference, so each must outlive the
    // extraction.
    ZipExtraction(FileJob& job, ZipArchiveReader& reader, fnd::ConfinedFolder& output,
                  const std::optional<std::string>& password)
        : job_(job),
          reader_(reader),
          output_(output),
          password_(password),
          reserve_(output.path()) {}

    // False when the archive's data failed, or when they do not fit on the disk with its
    // reserve left (then nothing is made); the failure is recorded.
    bool run(const std::vector<ZipEntryInfo>& entries) {
        // Every entry's declared size, folders included, goes into total_. That sum serves both
        // the disk check and the job-wide progress.
        for (const ZipEntryInfo& entry : entries)
            total_ += static_cast<std::int64_t>(entry.uncompressedLength);
        // The check comes before anything is created. The failure is filed under the output
        // folder's last path component, since no entry is at fault.
        if (!diskHasRoomFor(output_.path(), total_)) {
            job_.recordFailure(fnd::lastPathComponent(output_.path()),
                               ui::localizedString("there is not enough free space"));
            return false;
        }
        // First pass, folders only, so every folder exists before any file is written. A folder
        // whose name yields no path is passed over silently. One that cannot be created is
        // recorded but does not stop the job.
        for (const ZipEntryInfo& entry : entries) {
            if (job_.isCancelled()) break;
            if (!entry.isFolder()) continue;
            fnd::Error error;
            if (const auto path = archiveEntryRelativePath(entry.name);
                path && !output_.createDirectory(*path, &error))
                job_.recordFailure(entry.name, reasonOf(error));
        }
        job_.endListing();
        // The reader already stands on the first entry after listing, so only indices above 0
        // advance it; entries[i] is then always the reader's current entry. A failed advance ends
        // the job, since later entries could no longer be matched.
        for (std::size_t i = 0; i < entries.size(); ++i) {
            // A cancel returns true, so nothing is recorded, and the caller also shows no alert
            // for a cancelled job.
            if (job_.isCancelled()) return true;
            if (i > 0 && !reader_.goToNextEntry()) {
                job_.recordFailure(entries[i].name,
                                   entryFailureReason(ZipEntryFailure::Unreadable, entries[i]));
                return false;
            }
            // Folders are still stepped over by the reader above, which keeps the two sequences
            // aligned.
            if (!entries[i].isFolder() && !extract(entries[i])) return false;
        }
        return true;
    }

  private:
    // False only when the entry's data fail or a write fails, which ends the job. True on success,
    // on a cancel and on every skip.
    bool extract(const ZipEntryInfo& entry) {
        const auto path = archiveEntryRelativePath(entry.name);
        if (!path) return skip(entry, ui::localizedString("the name is not usable"));
        if (entry.isLink) return skip(entry, ui::localizedString("links are not unpacked"));
        job_.beginEntry(*path);
        fnd::Error error;
        auto file = output_.createFile(*path, &error);
        if (!file) {
            // Logs the entry's name, compressed size, level and encryption before skipping it.
            fnd::logLine(fnd::formatString(
                "fileInfo = %@", {fnd::formatString("FILE NOT CREATED - %@ %lu (%d) crypted:(%d)",
                                                    {entry.name, entry.compressedSize, entry.level,
                                                     entry.encrypted ? 1 : 0})}));
            return skip(entry, reasonOf(error));
        }
        // The file already exists when the entry is opened. An unsupported method only skips the
        // entry; a wrong password or an unreadable entry ends the job. In neither case is the file
        // committed.
        const ZipEntryFailure opened = reader_.openCurrentEntry(password_);
        if (opened == ZipEntryFailure::Unsupported)
            return skip(entry, entryFailureReason(opened, entry));
        if (opened != ZipEntryFailure::None) return failed(entry, opened);
        // entryDone feeds the per-entry progress; jobDone_ accumulates across entries against
        // total_.
        std::int64_t entryDone = 0;
        for (;;) {
            if (job_.isCancelled()) {
                // The entry is closed so the reader holds nothing open; the file is not committed.
                reader_.closeCurrentEntry();
                return true;
            }
            // Negative means failure with its cause in lastFailure, 0 means the end, any other
            // value is the count placed in buffer_.
            const long count = reader_.readCurrentEntry(buffer_);
            if (count < 0) {
                reader_.closeCurrentEntry();
                return failed(entry, reader_.lastFailure());
            }
            if (count == 0) break;
            // write answers an error only when it fails.
            if (auto failure = file->write(std::span(buffer_.data(), std::size_t(count)))) {
                reader_.closeCurrentEntry();
                job_.recordFailure(*path, reasonOf(*failure));
                return false;
            }
            entryDone += count;
            // Declared sizes can lie: the reserve is checked again as the bytes come.
            if (!reserve_.wrote(count)) {
                reader_.closeCurrentEntry();
                job_.recordFailure(*path, ui::localizedString("the disk is full"));
                return false;
            }
            jobDone_ += count;
            // An entry declaring 0 bytes reports no progress, which avoids a zero denominator.
            if (entry.uncompressedLength != 0)
                job_.showProgress(entryDone, static_cast<std::int64_t>(entry.uncompressedLength),
                                  jobDone_, total_);
        }
        // The close is where the reader checks length and CRC. A mismatch ends the job even though
        // every byte was already written, because the file is never committed.
        if (const auto closed = reader_.closeCurrentEntry(); closed != ZipEntryFailure::None)
            return failed(entry, closed);
        // A failed commit only skips the entry; the job goes on.
        if (auto failure = file->commit()) return skip(entry, reasonOf(*failure));
        return true;
    }

    // Records the reason under the entry's archive name and returns true, so run goes on to the
    // next entry.
    bool skip(const ZipEntryInfo& entry, const std::string& reason) {
        job_.recordFailure(entry.name, reason);
        return true;
    }

    // Records the failure's reason and returns false, which ends the whole job.
    bool failed(const ZipEntryInfo& entry, ZipEntryFailure failure) {
        job_.recordFailure(entry.name, entryFailureReason(failure, entry));
        return false;
    }

    FileJob& job_;
    ZipArchiveReader& reader_;
    fnd::ConfinedFolder& output_;
    // A reference to the caller's optional, which is wiped after run returns.
    const std::optional<std::string>& password_;
    // Allocated once per extraction and reused for every entry.
    std::vector<std::uint8_t> buffer_ = std::vector<std::uint8_t>(kExtractBuffer);
    std::int64_t total_ = 0;
    std::int64_t jobDone_ = 0;
    DiskReserveWatch reserve_;
};

}  // namespace

// Each step runs only when the one before it succeeded: the folder, its confinement, the reader,
// and then the listing.
void FileUtilsManager::extractZIPFileItem(FileJob& job, JobInput& input, const FileItem& item) {
    job.begin();
    fnd::Error error;
    bool succeeded = false;
    if (const auto folder =
            createExtractionFolder(item, true, input.screen, input.shownFolderPath, &error)) {
        const auto output = fnd::ConfinedFolder::open(*folder, &error);
        const auto reader = output ? ZipArchiveReader::open(item.getRealFilePath()) : nullptr;
        const auto entries = reader ? reader->listEntries() : std::nullopt;
        if (entries) {
            ZipExtraction extraction(job, *reader, *output, input.password);
            succeeded = extraction.run(*entries);
        } else {
            // When the folder opened, the failure lies with the reader or the listing. Otherwise
            // the error from creating or confining the folder is reported.
            job.recordFailure(item.name(), output
                                               ? ui::localizedString("the archive cannot be read")
                                               : reasonOf(error));
        }
    } else {
        job.recordFailure(item.name(), reasonOf(error));
    }
    // The password is wiped on every path, before any alert.
    wipeSecret(input.password);
    // The alert appears only for a failed job that was not cancelled. Whether the archive is
    // password-protected selects the message.
    if (!succeeded && !job.isCancelled()) {
        const bool hint = isZipFilePasswordProtected(item);
        job.showErrorAlert(ui::localizedString("Error"), uncompressErrorMessage(hint));
    }
    // The files screen is refreshed in every outcome, so a folder made before a failure still
    // shows.
    refreshFilesScreen(input.screen);
    job.end();
}

}  // namespace corvanella
