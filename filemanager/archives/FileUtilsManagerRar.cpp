// The RAR extraction job: the archive unpacks into a new folder beside it. The folders and the
// byte total come from the listing; then the reader walks the archive once and each file
// entry's bytes are written as they arrive, under a temporary name until the entry is whole
// and its checksum verified. An entry that fails (damage, a wrong or missing password, a
// missing volume) ends the job with the error alert and leaves no file; an entry that cannot
// be placed (an unusable name, a link, a name already taken) is skipped and reported.
#include "filemanager/DiskReserve.h"
#include "filemanager/FileJob.h"
#include "filemanager/FileJobSteps.h"
#include "filemanager/FileUtilsManager.h"
#include "filemanager/archives/ArchiveEntryName.h"
#include "filemanager/archives/Orvelin.h"
#include "platform/foundation/ConfinedFolder.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/Strings.h"
#include "platform/uikit/Localization.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

namespace {

// The bars move every second chunk, and on the last bytes of an entry.
constexpr int kChunksPerBarUpdate = 2;
constexpr std::int64_t kLastBytes = 100;

// unrar tells a wrong password from damaged data in no way.
bool passwordMayBeWrong(int result) {
    return result == Orvelin::kBadData || result == Orvelin::kMissingPassword;
}

std::string resultReason(int result) {
    switch (result) {
        case Orvelin::kBadData:
            return ui::localizedString("the data are damaged, or the password is wrong");
        case Orvelin::kMissingPassword:
            return ui::localizedString("a password is needed");
        case Orvelin::kOpenFailed:
            return ui::localizedString("a volume of the archive is missing or cannot be read");
        default:
            return fnd::formatString(ui::localizedString("the archive cannot be read (error %d)"),
                                     {result});
    }
}

// One RAR job's own state: the reader's delegate and visitor, the file being written, the
// counts of bytes.
class RarExtraction : public OrvelinDelegate, public OrvelinEntryVisitor {
  public:
    RarExtraction(FileJob& job, fnd::ConfinedFolder& output)
        : job_(job), output_(output), reserve_(output.path()) {}

    // The byte total and the folders come from the listing. False, with the failure recorded
    // and nothing made, when the total does not fit on the disk with its reserve left.
    bool countEntries(const std::vector<OrvelinEntry>& entries) {
        for (const OrvelinEntry& entry : entries)
            if (!entry.isLink && !entry.isDirectory()) rarTotalSize_ += entry.unpSize;
        if (!diskHasRoomFor(output_.path(), rarTotalSize_)) {
            job_.recordFailure(fnd::lastPathComponent(output_.path()),
                               ui::localizedString("there is not enough free space"));
            return false;
        }
        for (const OrvelinEntry& entry : entries) {
            if (job_.isCancelled()) break;
            if (entry.isLink || !entry.isDirectory()) continue;
            fnd::Error error;
            if (const auto path = archiveEntryRelativePath(entry.utf8FileName);
                path && !output_.createDirectory(*path, &error))
                job_.recordFailure(entry.utf8FileName, reasonOf(error));
        }
        return true;
    }

    // The entry that ended the walk, with the reader's code; nothing when none failed.
    std::optional<int> failedResult() const { return failedResult_; }
    bool writeFailed() const { return writeFailed_; }

    Choice orvelinChoiceForEntry(Orvelin&, const OrvelinEntry& entry) override {
        if (job_.isCancelled()) return Choice::Stop;
        if (entry.isDirectory()) return Choice::Skip;
        const auto path = archiveEntryRelativePath(entry.utf8FileName);
        if (!path) return skip(entry, ui::localizedString("the name is not usable"));
        if (entry.isLink) return skip(entry, ui::localizedString("links are not unpacked"));
        rarCurrFilePacketCount_ = 0;
        rarCurrTotalBytesRead_ = 0;
        rarCurrUnPackSize_ = entry.unpSize;
        currentName_ = entry.utf8FileName;
        job_.beginEntry(*path);
        fnd::Error error;
        rarFileHandle_ = output_.createFile(*path, &error);
        if (!rarFileHandle_) return skip(entry, reasonOf(error));
        return Choice::Extract;
    }

    void orvelinDidExtractEntry(Orvelin&, const OrvelinEntry& entry, int result) override {
        auto file = std::move(rarFileHandle_);
        if (writeFailed_ || job_.isCancelled()) return;
        if (result != Orvelin::kSuccess) {
            failedResult_ = result;
            job_.recordFailure(entry.utf8FileName, resultReason(result));
            return;
        }
        if (auto failure = file->commit())
            job_.recordFailure(entry.utf8FileName, reasonOf(*failure));
    }

    int orvelinExtractDataRecieved(Orvelin&, std::span<const std::uint8_t> data) override {
        if (rarFileHandle_) {
            if (auto failure = rarFileHandle_->write(data)) {
                writeFailed_ = true;
                job_.recordFailure(currentName_, reasonOf(*failure));
                return -1;
            }
            // Others write to the disk meanwhile: the reserve is checked again as the bytes come.
            if (!reserve_.wrote(static_cast<std::int64_t>(data.size()))) {
                writeFailed_ = true;
                job_.recordFailure(currentName_, ui::localizedString("the disk is full"));
                return -1;
            }
            rarCurrTotalBytesRead_ += static_cast<std::int64_t>(data.size());
            rarTotalSizeRead_ += static_cast<std::int64_t>(data.size());
        }
        if (rarCurrUnPackSize_ - rarCurrTotalBytesRead_ <= kLastBytes ||
            rarCurrFilePacketCount_ >= kChunksPerBarUpdate) {
            job_.showProgress(rarCurrTotalBytesRead_, rarCurrUnPackSize_, rarTotalSizeRead_,
                              rarTotalSize_);
            rarCurrFilePacketCount_ = 1;
        } else {
            ++rarCurrFilePacketCount_;
        }
        return job_.isCancelled() ? -1 : 0;
    }

    void orvelinExceptionOccured(Orvelin&, const std::exception& exception) override {
        job_.showAlert(ui::localizedString("Error"),
                       fnd::formatString("%@:\n%@", {ui::localizedString("An error occurred"),
                                                     exception.what()}));
    }

  private:
    Choice skip(const OrvelinEntry& entry, const std::string& reason) {
        job_.recordFailure(entry.utf8FileName, reason);
        return Choice::Skip;
    }

    FileJob& job_;
    fnd::ConfinedFolder& output_;
    std::string currentName_;
    std::unique_ptr<fnd::PendingFile> rarFileHandle_;
    std::int64_t rarTotalSize_ = 0;
    std::int64_t rarTotalSizeRead_ = 0;
    std::int64_t rarCurrUnPackSize_ = 0;
    std::int64_t rarCurrTotalBytesRead_ = 0;
    int rarCurrFilePacketCount_ = 0;
    std::optional<int> failedResult_;
    bool writeFailed_ = false;
    DiskReserveWatch reserve_;
};

}  // namespace

void FileUtilsManager::extractRARFileItem(FileJob& job, JobInput& input, const FileItem& item) {
    Orvelin reader;
    reader.unrarOpenFile(item.getRealFilePath());
    fnd::Error error;
    const auto folder =
        createExtractionFolder(item, false, input.screen, input.shownFolderPath, &error);
    job.begin();
    const auto output = folder ? fnd::ConfinedFolder::open(*folder, &error) : nullptr;
    std::optional<std::string> message;
    int listFailure = Orvelin::kSuccess;
    if (!output) {
        job.recordFailure(item.name(), reasonOf(error));
        message = uncompressErrorMessage(false);
    } else if (const auto entries = reader.unrarListFileHeader(input.password, &listFailure)) {
        RarExtraction extraction(job, *output);
        reader.setDelegate(&extraction);
        if (!extraction.countEntries(*entries)) {
            message = uncompressErrorMessage(false);
        } else {
            job.endListing();
            const int result = reader.extractEntries(input.password, extraction);
            const int failed = extraction.failedResult().value_or(result);
            if (extraction.writeFailed())
                message = uncompressErrorMessage(false);
            else if (!job.isCancelled() && failed != Orvelin::kSuccess) {
                if (!extraction.failedResult())
                    job.recordFailure(item.name(), resultReason(failed));
                message = uncompressErrorMessage(passwordMayBeWrong(failed));
            }
        }
        reader.setDelegate(nullptr);
    } else {
        job.recordFailure(item.name(), resultReason(listFailure));
        message = uncompressErrorMessage(passwordMayBeWrong(listFailure));
    }
    wipeSecret(input.password);
    reader.unrarCloseFile();
    if (message && !job.isCancelled()) job.showErrorAlert(ui::localizedString("Error"), *message);
    refreshFilesScreen(input.screen);
    job.end();
}

}  // namespace corvanella
