// The two library imports. The music import copies each chosen song (once, however often it was
// picked) into " Imported Music" through the library's exporter and writes the song's tags and
// artwork into the MP3s; the photo import copies each chosen photo's bytes into
// " Imported Photos". Names come from outside: each becomes one safe component, made free in
// the folder, and a file is put in place only when whole and never over an existing one. A song
// whose tags cannot be written stays as it was copied and is named in the job's report.
#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <set>

#include "filemanager/FileJob.h"
#include "filemanager/FileJobSteps.h"
#include "filemanager/FileUtilsManager.h"
#include "platform/foundation/ConfinedFolder.h"
#include "platform/foundation/FileHandle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/Strings.h"
#include "platform/services/MusicLibrary.h"
#include "platform/services/PhotoLibrary.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageContext.h"
#include "platform/uikit/Localization.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace svc = platform::services;
namespace ui = platform::ui;
using Bytes = std::vector<std::uint8_t>;

namespace {

constexpr std::size_t kPhotoChunk = 1 << 20;
constexpr std::int64_t kHighestAudioMediaType = 255;
// How often a waiting worker moves the bars while a song is exported.
constexpr auto kExportPoll = std::chrono::milliseconds(100);

std::string numberText(std::optional<std::int64_t> value) {
    return value ? fnd::formatString("%li", {*value}) : std::string();
}

// The song's values under the library's names, and under the tag writer's where they differ,
// so that the copy keeps every one of them.
fnd::Value::Dictionary tagDictionary(const svc::MediaItem& song) {
    const std::string year = song.year != 0 ? numberText(song.year) : "";
    const std::string track = numberText(song.albumTrackNumber);
    const std::string podcast = song.mediaType == svc::kMediaTypePodcast ? "1" : "";
    const std::string compilation = numberText(song.isCompilation);
    return {{"title", fnd::Value(song.title)},
            {"artist", fnd::Value(song.artist)},
            {"albumArtist", fnd::Value(song.albumArtist)},
            {"albumTitle", fnd::Value(song.albumTitle)},
            {"releaseDate", fnd::Value(year)},
            {"albumTrackNumber", fnd::Value(track)},
            {"genre", fnd::Value(song.genre)},
            {"composer", fnd::Value(song.composer)},
            {"isPodcast", fnd::Value(podcast)},
            {"isCompilation", fnd::Value(compilation)},
            {"lyrics", fnd::Value(song.lyrics)},
            {MP3UtilsManager::kAlbumKey, fnd::Value(song.albumTitle)},
            {MP3UtilsManager::kAlbumArtistKey, fnd::Value(song.albumArtist)},
            {MP3UtilsManager::kYearKey, fnd::Value(year)},
            {MP3UtilsManager::kTrackNumberKey, fnd::Value(track)},
            {MP3UtilsManager::kCompilationKey, fnd::Value(compilation)},
            {MP3UtilsManager::kPodcastKey, fnd::Value(podcast)}};
}

// The artwork as JPEG at full quality, or at 0.7 when that is too large; none when the song has
// none or its picture cannot be decoded (within the bitmap limit).
std::optional<Bytes> artworkJPEG(const svc::MediaItem& song) {
    const Bytes stored = svc::MusicLibrary::artwork(song);
    if (stored.empty()) return std::nullopt;
    const auto picture = ui::Image::imageWithData(stored);
    if (!picture) return std::nullopt;
    Bytes jpeg = ui::jpegRepresentation(*picture, 1.0);
    if (jpeg.size() > FileUtilsManager::kLargestFullQualityArtwork)
        jpeg = ui::jpegRepresentation(*picture, 0.7);
    if (jpeg.empty()) return std::nullopt;
    return jpeg;
}

// The song's title; a song without one is known by its file, as the picker lists it.
std::string songName(const svc::MediaItem& song) {
    if (!song.title.empty()) return song.title;
    const std::string stem = fnd::stringByDeletingPathExtension(song.fileName);
    return stem.empty() ? ui::localizedString("Untitled") : stem;
}

// "AC/DC. Live" becomes "AC_DC- Live"; then one safe component, free in `folder`.
std::optional<std::string> songFileName(const std::string& title, const std::string& extension,
                                        const std::string& folder) {
    std::string name = title;
    std::replace(name.begin(), name.end(), '/', '_');
    std::replace(name.begin(), name.end(), '.', '-');
    const auto safe = FileManager::safeFileName(fnd::formatString("%@.%@", {name, extension}));
    if (!safe) return std::nullopt;
    return FileManager::getValidFileNameForFileNamePath(*safe, folder);
}

// The import folder inside the folder shown; nothing (with the failure recorded) when it
// cannot be made.
std::optional<std::string> importFolder(FileJob& job, const std::string& shownFolderPath,
                                        const char* name) {
    const std::string folder = documentsPathOf(shownFolderPath) + "/" + name;
    fnd::Error error;
    if (fnd::FileManager::createDirectoryAtPath(folder, true, &error)) return folder;
    job.showErrorAlert(ui::localizedString("Error"), reasonOf(error));
    return std::nullopt;
}

// One song's export and tag write, which run on the exporter's thread while the worker waits.
class SongImport {
  public:
    SongImport(FileJob& job, std::atomic<double>& tagProgress)
        : job_(job), tagProgress_(tagProgress) {}

    void run(const svc::MediaItem& song, const std::string& folder, std::size_t index,
             std::size_t count) {
        const auto exporter = svc::SongExporter::exporterForAssetURL(song.assetURL);
        if (!exporter || exporter->fileExtension().empty()) return;
        const auto name = songFileName(songName(song), exporter->fileExtension(), folder);
        if (!name) {
            job_.recordFailure(songName(song), ui::localizedString("The song has no usable name."));
            return;
        }
        const std::string path = folder + "/" + *name;
        waiting_ = true;
        exporter->exportAsynchronouslyToPath(
            path, [this, song, path, name = *name](svc::SongExporter& done) {
                finished(done, song, path, name);
            });
        wait(*exporter, index, count);
    }

  private:
    // Exporter's thread.
    void finished(svc::SongExporter& exporter, const svc::MediaItem& song, const std::string& path,
                  const std::string& name) {
        if (exporter.status() == svc::SongExporter::Status::Completed) {
            if (song.mediaType > kHighestAudioMediaType) {
                job_.dialog()->setCurrentStatusProgress(1.0);
            } else {
                auto& tags = MP3UtilsManager::sharedInstance();
                tags.setDelegate(&FileUtilsManager::sharedInstance());
                if (!tags.changeAndSaveID3TagAlbumArtId3DictionaryFilePath(
                        artworkJPEG(song), tagDictionary(song), path))
                    job_.recordFailure(name, ui::localizedString("Its tags could not be written."));
            }
        } else if (exporter.status() == svc::SongExporter::Status::Failed) {
            fnd::logLine(
                fnd::formatString("Error importing: %@", {exporter.error().localizedDescription}));
            job_.recordFailure(name, reasonOf(exporter.error()));
        }
        std::lock_guard lock(mutex_);
        waiting_ = false;
        done_.notify_all();
    }

    // The worker waits for the export's end; a cancel stops the export, whose end it still
    // awaits, so nothing of this song runs on once the worker goes on.
    void wait(svc::SongExporter& exporter, std::size_t index, std::size_t count) {
        std::unique_lock lock(mutex_);
        while (waiting_) {
            if (job_.isCancelled()) exporter.cancelExport();
            done_.wait_for(lock, kExportPoll);
            const double current = exporter.progress() * 0.5 + tagProgress_.load() * 0.5;
            lock.unlock();
            job_.dialog()->setCurrentStatusProgress(current);
            job_.dialog()->setTotalStatusProgress((double(index) + current) / double(count));
            lock.lock();
        }
    }

    FileJob& job_;
    std::atomic<double>& tagProgress_;
    std::mutex mutex_;
    std::condition_variable done_;
    bool waiting_ = false;  // guarded by mutex_
};

}  // namespace

void FileUtilsManager::importMediaFromIPodLibrary(const std::vector<svc::MediaItem>& items) {
    iPodMediaImportInProgress_ = true;
    startJob("Importing iPod Music", [input = takeJobInput(), items](FileJob& job) {
        _importMediaFromIPodLibrary(job, input, items);
    });
}

void FileUtilsManager::_importMediaFromIPodLibrary(FileJob& job, const JobInput& input,
                                                   const std::vector<svc::MediaItem>& items) {
    auto& manager = sharedInstance();
    manager.iPodMediaImportInProgress_ = true;
    std::vector<svc::MediaItem> songs;
    std::set<std::string> seen;
    for (const auto& item : items)
        if (seen.insert(item.assetURL).second) songs.push_back(item);
    job.begin();
    const auto folder = importFolder(job, input.shownFolderPath, kImportedMusicFolder);
    job.endListing();
    for (std::size_t i = 0; folder && i < songs.size(); ++i) {
        if (job.isCancelled()) break;
        const double n = double(songs.size());
        job.dialog()->setCurrentStatusLabelText(songName(songs[i]));
        job.dialog()->setCurrentStatusProgress(0);
        job.dialog()->setTotalStatusProgress(double(i) / n);
        manager.id3TagsInsertProgress_ = 0;
        SongImport(job, manager.id3TagsInsertProgress_).run(songs[i], *folder, i, songs.size());
        job.dialog()->setTotalStatusProgress(double(i + 1) / n);
    }
    postRefreshFilesViewController(input.shownFolderPath);
    job.end();
    manager.iPodMediaImportInProgress_ = false;
}

void FileUtilsManager::mp3UtilsManagerDidMakeProgress(double progress) {
    id3TagsInsertProgress_ = progress;
    std::shared_ptr<ProgressIOSAlertView> dialog;
    {
        std::lock_guard lock(globalDialogLock_);
        dialog = globalFilesProgressAlertView_;
    }
    if (dialog) dialog->setCurrentStatusProgress(progress);
}

void FileUtilsManager::setGlobalFilesProgressAlertView(
    std::shared_ptr<ProgressIOSAlertView> dialog) {
    std::lock_guard lock(globalDialogLock_);
    globalFilesProgressAlertView_ = std::move(dialog);
}

void FileUtilsManager::importPhotosFromPhotosLibrary(std::vector<PhotoPickerEntry> entries) {
    startJob("Importing Photos",
             [input = takeJobInput(), entries = std::move(entries)](FileJob& job) {
                 _importPhotosFromPhotosLibrary(job, input, entries);
             });
}

void FileUtilsManager::_importPhotosFromPhotosLibrary(
    FileJob& job, const JobInput& input, const std::vector<PhotoPickerEntry>& entries) {
    job.begin();
    const auto folderPath = importFolder(job, input.shownFolderPath, kImportedPhotosFolder);
    fnd::Error error;
    const auto folder = folderPath ? fnd::ConfinedFolder::open(*folderPath, &error) : nullptr;
    if (folderPath && !folder) job.showErrorAlert(ui::localizedString("Error"), reasonOf(error));
    job.endListing();
    const double n = double(entries.size());
    for (std::size_t i = 0; folder && i < entries.size(); ++i) {
        if (job.isCancelled()) break;
        const auto& entry = entries[i];
        if (!entry.referenceName || !entry.asset) continue;
        const auto safe = FileManager::safeFileName(*entry.referenceName);
        if (!safe) {
            job.recordFailure(*entry.referenceName,
                              ui::localizedString("The name cannot be used."));
            continue;
        }
        job.dialog()->setCurrentStatusLabelText(*safe);
        job.dialog()->setCurrentStatusProgress(0);
        job.dialog()->setTotalStatusProgress(double(i) / n);
        const std::string name = FileManager::getValidFileNameForFileNamePath(*safe, *folderPath);
        const auto input = fnd::FileHandle::fileHandleForReadingAtPath(entry.asset->path, &error);
        const auto attributes = fnd::FileManager::attributesOfItemAtPath(entry.asset->path);
        auto file = input ? folder->createFile(name, &error) : nullptr;
        if (!file) {
            job.recordFailure(name, reasonOf(error));
            continue;
        }
        const double size = attributes ? double(attributes->size) : 0;
        double offset = 0;
        std::optional<std::size_t> copied;
        while ((copied = file->copyFrom(*input, kPhotoChunk, &error)) && *copied > 0) {
            offset += double(*copied);
            if (size <= 0) continue;
            job.dialog()->setCurrentStatusProgress(offset / size);
            job.dialog()->setTotalStatusProgress(double(i) / n + offset / size / n);
        }
        const auto committed = copied ? file->commit() : std::optional<fnd::Error>(error);
        if (committed) job.recordFailure(name, reasonOf(*committed));
        job.dialog()->setCurrentStatusProgress(1.0);
    }
    postRefreshFilesViewController(input.shownFolderPath);
    job.end();
}

}  // namespace corvanella
