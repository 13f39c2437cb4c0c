// The upload job: the selected files and folders of the folder shown, with everything inside the
// folders, into a folder of a linked cloud account. The user picks the folder in the cloud
// account list; the cloud client does the transfers, one remote operation at a time, and the
// job's worker waits for each to end. Nothing in the Documents folder changes.
//
// Entries go shallowest first, so a folder is handled before what it holds. Each file goes to
// the remote folder of its own parent path: on Google Drive the folders are made one by one (a
// file is addressed by its folder's id); on Dropbox they come into being with the files put
// into them. A folder that could not be made takes everything meant for it along: those entries
// are skipped and named in the report, never put anywhere else.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

#include "core/hooks/Hook.h"
#include "filemanager/FileJob.h"
#include "filemanager/FileJobSteps.h"
#include "filemanager/FileUtilsManager.h"
#include "platform/cloud/CloudError.h"
#include "platform/cloud/CloudFileManager.h"
#include "platform/cloud/CloudItemMetadata.h"
#include "platform/cloud/CloudServiceManager.h"
#include "platform/cloud/CloudURLs.h"
#include "platform/cloud/CloudUploadOperation.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/PendingWork.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/NavigationController.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace svc = platform::services;
namespace ui = platform::ui;

// What the job shares with the client's handlers, which run on the main thread and may come
// after the job has ended (a cancelled request reports late).
class CloudUploadState {
  public:
    // The worker looks at its cancel flag this often while it waits.
    static constexpr auto kCancelPoll = std::chrono::milliseconds(100);

    // Worker: a remote operation starts.
    void begin() {
        std::lock_guard lock(mutex_);
        cloudWriteIsBusyFlag_ = true;
        failure_.reset();
        createdFolder_.reset();
    }
    // Main thread: its handler ran.
    void end(std::optional<fnd::Error> failure = std::nullopt,
             std::optional<fnd::URL> createdFolder = std::nullopt) {
        {
            std::lock_guard lock(mutex_);
            failure_ = std::move(failure);
            createdFolder_ = std::move(createdFolder);
            cloudWriteIsBusyFlag_ = false;
        }
        ended_.notify_all();
    }
    // Worker: waits for the handler; false when the job was cancelled first.
    bool waitForEnd(const FileJob& job) {
        const fnd::WaitingForMainLoop waiting;
        std::unique_lock lock(mutex_);
        while (cloudWriteIsBusyFlag_) {
            if (job.isCancelled()) return false;
            ended_.wait_for(lock, kCancelPoll);
        }
        return true;
    }
    std::optional<fnd::Error> failure() const {
        std::lock_guard lock(mutex_);
        return failure_;
    }
    std::optional<fnd::URL> createdFolder() const {
        std::lock_guard lock(mutex_);
        return createdFolder_;
    }

    // Main thread: the user cancelled the job; the running upload stops now, not at the
    // worker's next look.
    void cancelLastUpload() {
        const auto operation = lastUploadOperation.lock();
        if (operation && !operation->isFinished()) operation->cancel();
    }

    // Main thread only. Held by the client while it runs (its handlers hold this state).
    std::weak_ptr<svc::CloudUploadOperation> lastUploadOperation;

  private:
    mutable std::mutex mutex_;
    std::condition_variable ended_;
    bool cloudWriteIsBusyFlag_ = false;
    std::optional<fnd::Error> failure_;
    std::optional<fnd::URL> createdFolder_;
};

namespace {

constexpr const char* kUploadStartCall = "_uploadToCloudThread:";

// Path components of an entry; a folder's trailing "/" counts as one of its own, so a folder
// sorts with the files directly inside it and ahead of them.
std::size_t depthOf(const std::string& entry) {
    return static_cast<std::size_t>(std::count(entry.begin(), entry.end(), '/')) + 1;
}

std::string parentOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

class Uploader {
  public:
    Uploader(FileJob& job, const fnd::URL& destination, bool googleDrive, std::string localBase,
             std::size_t entryCount, std::shared_ptr<CloudUploadState> state)
        : job_(job),
          googleDrive_(googleDrive),
          localBase_(std::move(localBase)),
          entryCount_(entryCount),
          state_(std::move(state)) {
        folderURLs_.emplace("", destination);
    }

    // Answers false when the job was cancelled meanwhile.
    bool uploadEntry(const std::string& entry, std::size_t index) {
        const bool isFolder = entry.ends_with('/');
        const std::string path = isFolder ? entry.substr(0, entry.size() - 1) : entry;
        job_.beginEntry(path);
        const auto parent = folderURLs_.find(parentOf(path));
        if (parent == folderURLs_.end()) {
            job_.recordFailure(entry, ui::localizedString("its folder could not be made"));
            return true;
        }
        const std::string name = fnd::lastPathComponent(path);
        if (isFolder) return makeFolder(entry, path, name, parent->second);
        return uploadFile(entry, name, parent->second, index);
    }

  private:
    bool makeFolder(const std::string& entry, const std::string& path, const std::string& name,
                    const fnd::URL& parent) {
        if (!googleDrive_) {
            // No call: the folder comes into being with the first file put into it.
            if (auto url = svc::childURL(parent, name, true)) folderURLs_.emplace(path, *url);
            return true;
        }
        state_->begin();
        fnd::RunLoop::main().postAndWait([&, state = state_] {
            svc::CloudFileManager::sharedManager().createDirectoryNamedInParentURL(
                name, parent,
                [state](const std::shared_ptr<svc::CloudItemMetadata>& folder) {
                    state->end(std::nullopt, folder->url());
                },
                [state](const fnd::Error& error) { state->end(error); });
        });
        if (!state_->waitForEnd(job_)) return false;
        if (const auto folder = state_->createdFolder())
            folderURLs_.emplace(path, *folder);
        else
            job_.recordFailure(entry, reasonOf(state_->failure()));
        return true;
    }

    bool uploadFile(const std::string& entry, const std::string& name, const fnd::URL& parent,
                    std::size_t index) {
        state_->begin();
        fnd::RunLoop::main().postAndWait([&, state = state_] {
            auto operation =
                svc::CloudFileManager::sharedManager().persistentUploadOperationFromLocalPath(
                    localBase_ + "/" + entry, svc::CloudFileManager::kUploadSupersedesPending,
                    [state](const std::shared_ptr<svc::CloudItemMetadata>&) { state->end(); },
                    [state](const fnd::Error& error) { state->end(error); });
            operation->setUploadProgressHandler(progressHandler(index));
            fnd::logLine(fnd::formatString("upload filename = %@", {name}));
            fnd::logLine(fnd::formatString("with folder = %@", {parent.absoluteString()}));
            operation->setDestinationAsNewFile(name, std::nullopt, parent);
            state->lastUploadOperation = operation;
            svc::CloudFileManager::sharedManager().enqueueOperation(std::move(operation));
        });
        if (!state_->waitForEnd(job_)) {
            fnd::RunLoop::main().postAndWait([&] { state_->cancelLastUpload(); });
            return false;
        }
        // A request cancelled elsewhere (a newer upload to the same place) is no failure.
        if (const auto failure = state_->failure(); failure && !svc::isCancelledError(*failure))
            job_.recordFailure(entry, reasonOf(failure));
        return true;
    }

    // Main thread: the dialog follows the bytes of the file and the share of the entries.
    svc::CloudUploadOperation::Progress progressHandler(std::size_t index) const {
        const auto dialog = job_.dialog();
        const double count = static_cast<double>(entryCount_);
        return [dialog, index, count](std::int64_t, std::int64_t written, std::int64_t expected) {
            if (expected <= 0) return;
            const double current = static_cast<double>(written) / static_cast<double>(expected);
            dialog->setCurrentStatusProgress(current);
            dialog->setTotalStatusProgress((static_cast<double>(index) + current) / count);
        };
    }

    static std::string reasonOf(const std::optional<fnd::Error>& failure) {
        return failure ? failure->localizedDescription : std::string();
    }

    FileJob& job_;
    const bool googleDrive_;
    const std::string localBase_;
    const std::size_t entryCount_;
    const std::shared_ptr<CloudUploadState> state_;
    // The remote folder of each path relative to the folder shown ("" is the destination).
    std::map<std::string, fnd::URL> folderURLs_;
};

}  // namespace

void FileUtilsManager::uploadToCloud() {
    auto* accounts = Hook<CloudAccounts>::installed();
    const auto screen = parentFilesViewController_.lock();
    auto* presenter = dynamic_cast<ui::ViewController*>(screen.get());
    if (!presenter) presenter = parentFilesNavigationController().get();
    if (!accounts || !presenter) return;
    auto list = accounts->makeSessionList();
    auto navigation = std::make_shared<ui::NavigationController>(list);
    accounts->setSessionListDelegate(*list, this);
    accounts->setSessionListFolderSelectionMode(*list, true);
    list->view();
    presenter->presentViewControllerAnimatedCompletion(navigation, true);
}

void FileUtilsManager::fileServiceSessionListControllerFolderPathURL(ui::ViewController& list,
                                                                     const fnd::URL& folder) {
    if (auto* accounts = Hook<CloudAccounts>::installed())
        accounts->setSessionListDelegate(list, nullptr);
    if (auto* presenter = list.presentingViewController())
        presenter->dismissViewControllerAnimatedCompletion(true);
    if (workThread_) {
        workThread_->cancel();
        workThread_.reset();
    }
    const auto* service =
        svc::CloudServiceManager::sharedManager().serviceForURLScheme(folder.scheme());
    const bool googleDrive = service && service->kind() == svc::CloudServiceKind::GoogleDrive;
    fnd::RunLoop::main().cancelPreviousPerformRequests(this, kUploadStartCall);
    fnd::RunLoop::main().performAfterDelay(
        this, kUploadStartCall, kUploadStartDelay,
        [this, input = takeJobInput(), folder, googleDrive] {
            auto state = std::make_shared<CloudUploadState>();
            startJob(
                "Uploading",
                [input, folder, googleDrive, state](FileJob& job) {
                    _uploadToCloudThread(job, input, folder, googleDrive, state);
                },
                [state] { state->cancelLastUpload(); });
        });
}

void FileUtilsManager::_uploadToCloudThread(FileJob& job, const JobInput& input,
                                            const fnd::URL& folder, bool googleDrive,
                                            const std::shared_ptr<CloudUploadState>& state) {
    job.begin();
    std::vector<std::string> entries =
        listSelectionEntries(job, input.selection, input.shownFolderPath).paths;
    job.endListing();
    job.dialog()->setCurrentStatusProgress(0);
    job.dialog()->setTotalStatusProgress(0);
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return depthOf(a) < depthOf(b); });

    Uploader uploader(job, folder, googleDrive, documentsPathOf(input.shownFolderPath),
                      entries.size(), state);
    for (std::size_t k = 0; k < entries.size() && !job.isCancelled(); ++k) {
        if (!uploader.uploadEntry(entries[k], k)) break;
        job.dialog()->setTotalStatusProgress(static_cast<double>(k + 1) /
                                             static_cast<double>(entries.size()));
    }

    if (!job.isCancelled() && !job.failures().empty()) {
        job.dialog()->dismiss();
        job.showErrorAlert(ui::localizedString("Error"),
                           "An error occured during the upload process.");
    }
    job.end();
}

}  // namespace corvanella
