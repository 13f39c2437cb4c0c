// The ZIP compression job: the selected files and folders of the folder shown, with everything
// inside the folders, packed into a new archive there, at level 9, each entry dated one day
// before the packing. Files go in 512 KiB chunks. The archive takes its name (a free one like
// the name asked for) only when it is complete: a cancelled or failed packing leaves nothing.
#include <ctime>

#include "filemanager/FileJob.h"
#include "filemanager/FileJobSteps.h"
#include "filemanager/FileUtilsManager.h"
#include "filemanager/archives/ZipArchiveWriter.h"
#include "platform/foundation/ConfinedFolder.h"
#include "platform/foundation/FileHandle.h"
#include "platform/foundation/FileManager.h"
#include "platform/uikit/Localization.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

namespace {

constexpr int kCompressionLevel = 9;
constexpr std::time_t kOneDay = 86400;

class ZipCompression {
  public:
    ZipCompression(FileJob& job, ZipArchiveWriter& writer, std::string sourceFolder)
        : job_(job), writer_(writer), sourceFolder_(std::move(sourceFolder)) {}

    // False when the archive could not be written; the failure is recorded.
    bool run(const SelectionEntries& entries) {
        jobTotal_ = entries.totalSize;
        for (const std::string& entry : entries.paths) {
            if (job_.isCancelled()) return true;
            job_.beginEntry(entry);
            if (!(entry.ends_with('/') ? addFolder(entry) : addFile(entry))) return false;
        }
        return true;
    }

  private:
    bool addFolder(const std::string& entry) {
        if (writer_.openEntry(entry, date_, kCompressionLevel, 0) && writer_.closeEntry())
            return true;
        return failed(entry, writer_.lastError());
    }

    bool addFile(const std::string& entry) {
        const std::string source = sourceFolder_ + "/" + entry;
        fnd::Error error;
        const auto input = fnd::FileHandle::fileHandleForReadingAtPath(source, &error);
        if (!input) {
            // Nothing of it is in the archive yet: the others go on.
            job_.recordFailure(entry, reasonOf(error));
            return true;
        }
        const auto attributes = fnd::FileManager::attributesOfItemAtPath(source);
        const std::int64_t size = attributes ? attributes->size : 0;
        if (!writer_.openEntry(entry, date_, kCompressionLevel, std::uint64_t(size)))
            return failed(entry, writer_.lastError());
        const auto streamed = streamFile(
            job_, size, jobDone_, jobTotal_, [&]() -> std::variant<std::size_t, StreamResult> {
                const std::size_t count = input->readDataIntoBuffer(buffer_, &error);
                if (error.code != 0) return StreamResult::ReadFailed;
                if (count > 0 && !writer_.writeToEntry(std::span(buffer_.data(), count)))
                    return StreamResult::WriteFailed;
                return count;
            });
        switch (streamed) {
            case StreamResult::Cancelled:
                return true;
            case StreamResult::ReadFailed:
                return failed(entry, error);
            case StreamResult::WriteFailed:
                return failed(entry, writer_.lastError());
            case StreamResult::Done:
                break;
        }
        return writer_.closeEntry() || failed(entry, writer_.lastError());
    }

    bool failed(const std::string& entry, const fnd::Error& error) {
        job_.recordFailure(entry, reasonOf(error));
        return false;
    }

    FileJob& job_;
    ZipArchiveWriter& writer_;
    const std::string sourceFolder_;
    const std::time_t date_ = std::time(nullptr) - kOneDay;
    std::int64_t jobTotal_ = 0;
    std::int64_t jobDone_ = 0;
    std::vector<std::uint8_t> buffer_ = std::vector<std::uint8_t>(kFileChunk);
};

}  // namespace

void FileUtilsManager::compressToZipFile(FileJob& job, const JobInput& input,
                                         const std::string& archiveName) {
    job.begin();
    const std::string folderPath = documentsPathOf(input.shownFolderPath);
    const std::string name = FileManager::getValidFileNameForFileNamePath(archiveName, folderPath);
    fnd::Error error;
    const auto folder = fnd::ConfinedFolder::open(folderPath, &error);
    auto writer = folder ? ZipArchiveWriter::create(*folder, name, &error) : nullptr;
    bool written = false;
    if (writer) {
        const SelectionEntries entries =
            listSelectionEntries(job, input.selection, input.shownFolderPath);
        job.endListing();
        ZipCompression compression(job, *writer, folderPath);
        written = compression.run(entries);
    } else {
        job.recordFailure(name, reasonOf(error));
    }
    if (written && !job.isCancelled()) {
        if (const auto committed = writer->commit()) {
            job.recordFailure(name, reasonOf(*committed));
            written = false;
        }
    }
    // What is not committed goes with the writer.
    writer.reset();
    if (!written && !job.isCancelled())
        job.showErrorAlert(ui::localizedString("Error"), uncompressErrorMessage(false));
    refreshFilesScreen(input.screen);
    job.end();
}

}  // namespace corvanella
