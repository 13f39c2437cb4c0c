/*
 * Runs one batch job on its own detached worker and drives its progress dialog and alerts through
 * the main run loop. The constructor counts the job as busy. The count drops once: in end(), or in
 * the destructor if end() never ran. start() keeps the job alive in the worker's closure. begin(),
 * beginEntry(), showProgress() and endListing() move the dialog, and dialogUpdateDue() thins those
 * updates. recordFailure() collects items that end() or showErrorAlert() report once.
 */
#include "filemanager/FileJob.h"

#include <algorithm>
#include <utility>

#include "platform/foundation/Path.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Localization.h"

namespace corvanella {

namespace {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

// A report names this many items, then counts the rest.
constexpr std::size_t kReportedItems = 10;

// A screen shows no more than this many changes a second that a person could follow.
std::atomic<double> dialogUpdateInterval{0.05};

// Callers pass only a positive total; 256 KiB done of 1 MiB gives 0.25.
double share(std::int64_t done, std::int64_t total) {
    return static_cast<double>(done) / static_cast<double>(total);
}

}  // namespace

FileJob::FileJob(std::string title, std::atomic<int>* busyCount, CancelHandler onCancel)
    : title_(std::move(title)), busyCount_(busyCount), onCancel_(std::move(onCancel)) {
    if (busyCount_) ++*busyCount_;
}

FileJob::~FileJob() {
    // The count drops here only when end() never ran, so each job drops it exactly once.
    if (busyCount_ && !ended_) --*busyCount_;
}

void FileJob::start(Body body) {
    // shared_from_this needs the job to be held by a shared_ptr already; the captured pointer
    // keeps the job alive until the body returns, even after the caller lets go.
    thread_ = fnd::Thread::detach(
        [self = shared_from_this(), body = std::move(body)] {
            try {
                body(*self);
            } catch (const std::exception& exception) {
                // Only a thrown exception ends the job here; a body that returns normally is not
                // ended by start().
                self->showErrorAlert(
                    fnd::formatString(ui::localizedString("%@ Error"),
                                      {ui::localizedString(self->title_)}),
                    fnd::formatString(
                        "%@:\n%@", {ui::localizedString("An error occurred"), exception.what()}));
                self->end();
            }
        },
        "FileJob");
}

void FileJob::begin() {
    dialog_ = ProgressIOSAlertView::create();
    // The button handler holds only a weak pointer, so the dialog does not keep the job alive, and
    // a tap after the job is gone only closes the dialog.
    std::weak_ptr<FileJob> weak = weak_from_this();
    // Capturing by reference is sound because postAndWait returns only after the block has run.
    fnd::RunLoop::main().postAndWait([&] {
        dialog_->setButtonTitles({"Cancel"});
        dialog_->setUseMotionEffects(true);
        dialog_->setOnButtonTouchUpInside([weak](ui::CustomAlertView& dialog, long) {
            if (const auto job = weak.lock()) job->cancelTapped();
            dialog.close();
        });
    });
    dialog_->setTitle(title_);
    dialog_->showProcessingMsg();
    dialog_->show();
}

void FileJob::cancelTapped() {
    // Sets the worker's cancel flag, which isCancelled() on that worker reads before its next
    // entry or chunk.
    if (thread_) thread_->cancel();
    if (onCancel_) onCancel_(*this);
}

void FileJob::endListing() {
    dialog_->hideProcessingMsg();
}

bool FileJob::isCancelled() const {
    // Reads the calling thread's flag, so it answers for this job only on the job's worker.
    return fnd::Thread::current().isCancelled();
}

void FileJob::setDialogUpdateInterval(double seconds) {
    // One interval for all jobs, atomic because workers read it while the main thread may set it.
    dialogUpdateInterval.store(seconds);
}

bool FileJob::dialogUpdateDue() {
    const auto now = std::chrono::steady_clock::now();
    // The first call always passes. With 0.05 s, calls at 0, 0.03 and 0.06 s pass, drop and pass,
    // because the gap counts from the last call let through.
    if (lastDialogUpdate_ &&
        now - *lastDialogUpdate_ < std::chrono::duration<double>(dialogUpdateInterval.load()))
        return false;
    lastDialogUpdate_ = now;
    return true;
}

void FileJob::beginEntry(std::string_view path, double progress) {
    // The name is stored before the rate check, so a dropped call leaves it pending for the next
    // showProgress() that is let through.
    entryName_ = fnd::lastPathComponent(path);
    if (!dialogUpdateDue()) return;
    dialog_->setCurrentStatusProgress(progress);
    dialog_->setCurrentStatusLabelText(*std::exchange(entryName_, std::nullopt));
}

void FileJob::showProgress(std::int64_t entryDone, std::int64_t entryTotal, std::int64_t jobDone,
                           std::int64_t jobTotal) {
    if (!dialogUpdateDue()) return;
    // The item in hand, when its own update was dropped.
    if (entryName_) dialog_->setCurrentStatusLabelText(*std::exchange(entryName_, std::nullopt));
    // A zero total leaves that bar as it was, which also keeps share() from dividing by zero.
    if (entryTotal > 0) dialog_->setCurrentStatusProgress(share(entryDone, entryTotal));
    if (jobTotal > 0) dialog_->setTotalStatusProgress(share(jobDone, jobTotal));
}

void FileJob::recordFailure(std::string item, std::string reason) {
    failures_.emplace_back(std::move(item), std::move(reason));
}

std::string FileJob::failureList() const {
    std::string list;
    // Thirteen failures give ten "item: reason" lines followed by "and 3 more".
    const std::size_t shown = std::min(failures_.size(), kReportedItems);
    for (std::size_t i = 0; i < shown; ++i) {
        if (!list.empty()) list += "\n";
        list += failures_[i].first + ": " + failures_[i].second;
    }
    if (failures_.size() > shown) {
        list += '\n';
        list += fnd::formatString(ui::localizedString("and %d more"), {failures_.size() - shown});
    }
    return list;
}

void FileJob::showAlert(const std::string& title, const std::string& message) {
    // Waiting keeps the by-reference captures valid and means the alert is up when this returns.
    fnd::RunLoop::main().postAndWait([&] {
        std::make_shared<ui::AlertView>(title, message, nullptr, ui::localizedString("Ok"))->show();
    });
}

void FileJob::showErrorAlert(const std::string& title, const std::string& message) {
    // The failure list is appended to one error alert at most; later alerts, and those of a job
    // without failures, show just the message.
    if (failures_.empty() || failuresShown_) return showAlert(title, message);
    failuresShown_ = true;
    showAlert(title, message + "\n\n" + failureList());
}

void FileJob::end() {
    if (ended_) return;
    if (dialog_) dialog_->dismiss();
    // Skipped when showErrorAlert() has already listed the failures.
    if (!failures_.empty() && !failuresShown_) {
        failuresShown_ = true;
        showAlert(fnd::formatString(ui::localizedString("%@ Error"), {ui::localizedString(title_)}),
                  fnd::formatString("%@:\n%@",
                                    {ui::localizedString("These items failed"), failureList()}));
    }
    // Reads the calling thread's cancel flag, so the cancel notice shows when end() runs on a
    // cancelled worker.
    if (isCancelled())
        showAlert(ui::localizedString("Error"), ui::localizedString("Operation cancelled by user"));
    // ended_ is set before the count drops, so the destructor never drops it a second time.
    ended_ = true;
    if (busyCount_) --*busyCount_;
}

}  // namespace corvanella
