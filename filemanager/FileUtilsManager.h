#pragma once
// The file manager's job service: one shared instance that runs the batch file jobs of the
// Files screen (copy, ZIP and RAR extraction, ZIP compression, upload to a cloud account) one at
// a time on a worker thread
// behind the progress dialog, lets the user cancel them, and tells the Files screen to re-list
// when a job ends (FileJob has the life of a job). The move runs at once on the main thread.
// It also holds the references other screens read: the Files screen, and the audio player and
// the mini player bar as the shell hands them over.
//
// A job works on what it was given when it started: the selected records of `itemsArray`, the
// folder shown, the archive password. Starting a job cancels the one before, which stops at its
// next cancel test. What a job writes never leaves its destination folder, appears under its
// final name only when complete, and never replaces an existing item; every item that fails is
// named in the job's closing report.
//
// Threads: main thread, except isProcessing (any thread) and the password tests (any thread).

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/filestore/FileManager.h"
#include "core/hooks/CloudAccounts.h"
#include "filemanager/library/PhotoPickerEntry.h"
#include "media/playlists/PlayListPickerViewController.h"
#include "media/tags/MP3UtilsManager.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/URL.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/IndexPath.h"

namespace platform::ui {
class Image;
class NavigationController;
}  // namespace platform::ui

namespace platform::services {
struct MediaItem;
struct PhotoAsset;
}  // namespace platform::services

namespace corvanella {

class AudioPlayerViewController;
class CloudUploadState;
class FileJob;
class GlobalMusicPlayer;
class ProgressIOSAlertView;

// The Files screen as the jobs see it; FilesViewController's own accessors answer it. Main
// thread.
class FileJobsScreen {
  public:
    virtual ~FileJobsScreen() = default;
    // The folder shown: its folderPath is relative to Documents, empty for Documents itself.
    virtual const std::shared_ptr<FolderItem>& currentFolderItem() const = 0;
    // Lists the folder shown again.
    virtual void refreshFileManager() = 0;
};

class FileUtilsManager : public platform::ui::AlertViewDelegate,
                         public TQFileServiceSessionListControllerDelegate,
                         public MP3UtilsManagerDelegate,
                         public PlayListPickerViewControllerDelegate {
  public:
    static constexpr long kArchivePasswordAlertTag = 10251;
    static constexpr std::int32_t kTypeZip = 23;
    static constexpr std::int32_t kTypeRar = 15;

    static FileUtilsManager& sharedInstance();

    // --- Held references ---
    std::shared_ptr<platform::ui::NavigationController> parentFilesNavigationController() const {
        return parentFilesNavigationController_.lock();
    }
    void setParentFilesNavigationController(
        std::weak_ptr<platform::ui::NavigationController> controller) {
        parentFilesNavigationController_ = std::move(controller);
    }
    std::shared_ptr<FileJobsScreen> parentFilesViewController() const {
        return parentFilesViewController_.lock();
    }
    void setParentFilesViewController(std::weak_ptr<FileJobsScreen> screen) {
        parentFilesViewController_ = std::move(screen);
    }
    const std::shared_ptr<AudioPlayerViewController>& audioPlayerViewController() const {
        return audioPlayerViewController_;
    }
    void setAudioPlayerViewController(std::shared_ptr<AudioPlayerViewController> player) {
        audioPlayerViewController_ = std::move(player);
    }
    const std::shared_ptr<GlobalMusicPlayer>& globalMusicPlayer() const {
        return globalMusicPlayer_;
    }
    void setGlobalMusicPlayer(std::shared_ptr<GlobalMusicPlayer> player) {
        globalMusicPlayer_ = std::move(player);
    }

    // The Files screen's listing in row order; the caller sets it before starting a job.
    const std::vector<FileRecord>& itemsArray() const { return itemsArray_; }
    void setItemsArray(std::vector<FileRecord> items) { itemsArray_ = std::move(items); }
    // The row of `itemsArray` holding the archive to extract.
    int selectFileItemIndex() const { return selectFileItemIndex_; }
    void setSelectFileItemIndex(int index) { selectFileItemIndex_ = index; }

    // Whether a copy, an extraction, a compression or an upload runs (any thread).
    bool isProcessing() const { return processingJobs_.load() > 0; }

    // --- Copy and move ---
    // Starts copying the selected records into `destination` and returns at once.
    void copySelectedItemsToFolder(std::shared_ptr<FolderItem> destination);
    // Moves the selected records into `destination` now; answers the rows (section 0, counted
    // as in the table before the move) of the records moved, which leave `itemsArray` and, for
    // audio files, `audioItemsArray`.
    std::vector<platform::ui::IndexPath> moveSelectedItemsToFolder(
        const std::shared_ptr<FolderItem>& destination,
        std::vector<std::shared_ptr<FileItem>>& audioItemsArray, bool hasBackToFolderCell);

    // --- Archives ---
    // Asks for the password first when the archive needs one, else starts the extraction.
    void extractFileItem(const std::shared_ptr<FileItem>& item);
    static bool isZipFilePasswordProtected(const FileItem& item);
    // 1 an entry is encrypted, 0 none, -1 the archive cannot be opened.
    static int isRARFilePasswordProtected(const FileItem& item);
    void showArchivePasswordInputAlert();
    // Extracts the record of `itemsArray` at `selectFileItemIndex` with `password`.
    void extractArchiveWithPassword(std::string password);
    // Starts packing the selected records into a new archive named `archiveName` in the folder
    // shown (a free name like it when that one is taken).
    void addToZip(std::string archiveName);

    void alertViewDidDismissWithButtonIndex(platform::ui::AlertView& alert,
                                            long buttonIndex) override;

    // --- Cloud upload ---
    // The upload job starts this long after the folder was chosen, once the list has gone.
    static constexpr double kUploadStartDelay = 0.4;
    // Presents the cloud account list from the Files screen, to choose the remote folder that
    // the selected records go to. Nothing without the list or the screen.
    void uploadToCloud();
    // The folder was chosen: the list goes, and the upload of the selected records (as they
    // are now) starts kUploadStartDelay later. Every item not uploaded is named in the report.
    void fileServiceSessionListControllerFolderPathURL(platform::ui::ViewController& list,
                                                       const platform::fnd::URL& folder) override;

    // --- Libraries and album art ---
    // Folders, inside the folder shown, that the imports write into.
    static constexpr const char* kImportedMusicFolder = " Imported Music";
    static constexpr const char* kImportedPhotosFolder = " Imported Photos";
    // A song's artwork is written as JPEG at quality 1.0, or 0.7 when that is larger than this.
    static constexpr std::size_t kLargestFullQualityArtwork = 1'500'000;
    // Album art is scaled to fit this square.
    static constexpr double kAlbumArtSide = 1024;

    // Copies the songs (each once) into " Imported Music" and writes their tags into the MP3s.
    // A song whose tags cannot be written stays as copied and is named in the job's report.
    void importMediaFromIPodLibrary(const std::vector<platform::services::MediaItem>& items);
    // Copies the photos' bytes into " Imported Photos".
    void importPhotosFromPhotosLibrary(std::vector<PhotoPickerEntry> entries);
    // Writes `image`, scaled to fit kAlbumArtSide, as the picture of every selected MP3 file.
    void addAlbumArtToFiles(std::shared_ptr<platform::ui::Image> image);
    // Saves the selected images to the photo album, one at a time.
    void addToPhotos();
    bool iPodMediaImportInProgress() const { return iPodMediaImportInProgress_.load(); }
    // The tag writer's progress (any thread): the album-art dialog's current bar.
    void mp3UtilsManagerDidMakeProgress(double progress) override;

    // --- Add to playlist (main thread) ---
    // Presents the playlist picker for the selected audio files (audio playlists), else the
    // selected video files (video playlists); an alert when neither is selected.
    void addToplaylist();
    // Appends the selected files of the playlist's kind to it and closes the picker.
    void playListPickerViewControllerPlaylistSelected(
        PlayListPickerViewController& picker,
        const std::shared_ptr<PlayListItem>& playlist) override;

    // The last started job's worker, until the job is cancelled or the next one starts.
    const std::shared_ptr<platform::fnd::Thread>& workThread() const { return workThread_; }
    // The password typed for the archive about to be extracted; a job takes it when it starts.
    const std::optional<std::string>& compressedFilePasswordString() const {
        return compressedFilePasswordString_;
    }

    // Tests: forgets the references, the listing, the password and an upload about to start.
    // Jobs still running go on.
    void resetForTesting();

  private:
    FileUtilsManager() = default;

    // What a job works on, taken on the main thread when it starts.
    struct JobInput {
        std::vector<FileRecord> selection;  // the selected records of itemsArray, in order
        std::string shownFolderPath;        // relative to Documents
        std::weak_ptr<FileJobsScreen> screen;
        std::optional<std::string> password;
    };
    JobInput takeJobInput();
    // `onCancel`, when given, also runs (main thread) when the user cancels the job.
    void startJob(const std::string& title, std::function<void(FileJob&)> body,
                  std::function<void()> onCancel = {});
    void startExtraction(const std::shared_ptr<FileItem>& item);

    // Job bodies, on the job's worker.
    static void _copySelectedItemsToFolder(FileJob& job, const JobInput& input,
                                           const FolderItem& destination);
    static void extractZIPFileItem(FileJob& job, JobInput& input, const FileItem& item);
    static void extractRARFileItem(FileJob& job, JobInput& input, const FileItem& item);
    static void compressToZipFile(FileJob& job, const JobInput& input,
                                  const std::string& archiveName);
    static void _importMediaFromIPodLibrary(
        FileJob& job, const JobInput& input,
        const std::vector<platform::services::MediaItem>& items);
    static void _importPhotosFromPhotosLibrary(FileJob& job, const JobInput& input,
                                               const std::vector<PhotoPickerEntry>& entries);
    void addAlbumArtToFilesThread(FileJob& job, const JobInput& input,
                                  const std::shared_ptr<platform::ui::Image>& image);
    static void _addToPhotosThread(FileJob& job, const JobInput& input);
    void setGlobalFilesProgressAlertView(std::shared_ptr<ProgressIOSAlertView> dialog);

    static void _uploadToCloudThread(FileJob& job, const JobInput& input,
                                     const platform::fnd::URL& folder, bool googleDrive,
                                     const std::shared_ptr<CloudUploadState>& state);

    std::weak_ptr<platform::ui::NavigationController> parentFilesNavigationController_;
    std::weak_ptr<FileJobsScreen> parentFilesViewController_;
    std::shared_ptr<AudioPlayerViewController> audioPlayerViewController_;
    std::shared_ptr<GlobalMusicPlayer> globalMusicPlayer_;
    std::vector<FileRecord> itemsArray_;
    int selectFileItemIndex_ = -1;
    std::atomic<int> processingJobs_{0};
    std::shared_ptr<platform::fnd::Thread> workThread_;
    std::optional<std::string> compressedFilePasswordString_;
    std::shared_ptr<platform::ui::AlertView> passwordAlert_;
    std::atomic<bool> iPodMediaImportInProgress_{false};
    std::atomic<double> id3TagsInsertProgress_{0};
    std::mutex globalDialogLock_;
    std::shared_ptr<ProgressIOSAlertView> globalFilesProgressAlertView_;  // guarded by the lock
};

}  // namespace corvanella
