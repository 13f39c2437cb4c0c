#pragma once
// One batch job of FileUtilsManager, the life every threaded job follows:
//   started (main thread): counted as busy when it needs background time; its worker starts;
//   begun (worker): its progress dialog, with one "Cancel" button, shows "Processing..." while
//     the job lists what it will do;
//   listed: the bars show; the job processes its entries, testing its cancel flag before each
//     entry and each chunk of data, and records every item that fails and why;
//   ended: the job tells the Files screen in its own way, then the dialog goes, the report of
//     failed items shows, and "Operation cancelled by user" when the job was cancelled; busy no
//     more.
// A job owns all of its state (dialog, counts, password, open files), so a cancelled job still
// finishing its last chunk shares nothing with the next one; its Cancel button stops this job,
// never a later one.
//
// Threads: started and cancelled on the main thread; everything else runs on the job's worker,
// whose calls to the dialog and alerts wait for the main thread.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/views/ProgressIOSAlertView.h"
#include "platform/foundation/Thread.h"

namespace corvanella {

class FileJob : public std::enable_shared_from_this<FileJob> {
  public:
    using Body = std::function<void(FileJob&)>;
    // Told (main thread) when the user cancels the job.
    using CancelHandler = std::function<void(FileJob&)>;

    // `busyCount`, when given, counts the job as running from now until its end.
    FileJob(std::string title, std::atomic<int>* busyCount, CancelHandler onCancel);
    ~FileJob();
    FileJob(const FileJob&) = delete;
    FileJob& operator=(const FileJob&) = delete;

    // Main thread: runs `body` on a new worker thread of this job.
    void start(Body body);
    const std::shared_ptr<platform::fnd::Thread>& thread() const { return thread_; }
    const std::string& title() const { return title_; }

    // --- On the job's worker ---

    // Shows the dialog in its processing state.
    void begin();
    // The list is made: the bars show.
    void endListing();
    bool isCancelled() const;
    // The current text becomes the last component of `path`; the current bar `progress`.
    void beginEntry(std::string_view path, double progress = 0);
    // The bars: the entry's and the job's share of bytes done (a total of 0 leaves a bar).
    void showProgress(std::int64_t entryDone, std::int64_t entryTotal, std::int64_t jobDone,
                      std::int64_t jobTotal);

    // The two calls above reach the dialog at most once per this many seconds of real time
    // (skipped calls are dropped, but for the name of the item in hand, which the next call let
    // through shows): each waits for the main thread, and a job of many small items would spend
    // more time waiting than working. 0 lets every call through.
    static void setDialogUpdateInterval(double seconds);
    // An item that was not done, named as the user knows it, and why.
    void recordFailure(std::string item, std::string reason);
    const std::vector<std::pair<std::string, std::string>>& failures() const { return failures_; }

    // An alert with an "Ok" button, shown on the main thread; returns once it shows.
    void showAlert(const std::string& title, const std::string& message);
    // The alert of an error that ends the job; the failed items are listed below `message`.
    void showErrorAlert(const std::string& title, const std::string& message);
    // The end: the dialog goes, the report of failed items (unless an error alert listed them)
    // and the cancel alert show, and the job is busy no more.
    void end();

    const std::shared_ptr<ProgressIOSAlertView>& dialog() const { return dialog_; }

  private:
    std::string failureList() const;
    void cancelTapped();
    // Whether the dialog may be told now; counts it as told.
    bool dialogUpdateDue();

    const std::string title_;
    std::atomic<int>* busyCount_;
    CancelHandler onCancel_;
    std::shared_ptr<platform::fnd::Thread> thread_;
    std::shared_ptr<ProgressIOSAlertView> dialog_;
    std::vector<std::pair<std::string, std::string>> failures_;
    bool failuresShown_ = false;
    bool ended_ = false;
    std::optional<std::chrono::steady_clock::time_point> lastDialogUpdate_;
    // The name of the item in hand while the dialog does not show it yet.
    std::optional<std::string> entryName_;
};

}  // namespace corvanella
