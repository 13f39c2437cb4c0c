// The folder list's delete job: the selected items go one remote deletion at a time, on a
// worker behind the "Deleting" dialog. Cancel closes the dialog and stops the job after the
// deletion in flight, and the user is told how many items were deleted.

#include <algorithm>
#include <chrono>
#include <thread>

#include "core/views/ProgressIOSAlertView.h"
#include "platform/cloud/CloudFileManager.h"
#include "platform/cloud/CloudItemMetadata.h"
#include "platform/foundation/PendingWork.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/Thread.h"
#include "platform/uikit/ActionSheet.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/TableView.h"
#include "transfer/cloud/TQFileListViewController.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace svc = platform::services;
namespace ui = platform::ui;
using ui::localizedString;

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(100);

}  // namespace

struct TQFileListViewController::DeleteJob {
    struct Entry {
        Item item;
        ui::IndexPath row;  // where the table showed it when the job began
    };
    std::vector<Entry> entries;  // set before the worker starts, then only read
    unsigned tableGeneration = 0;
    std::atomic<bool> requestEnded{false};
    std::atomic<bool> cancelled{false};
    // Main thread only.
    std::vector<ui::IndexPath> deletedRows;
};

TQFileListViewController::Items TQFileListViewController::selectedItems() const {
    Items selected;
    for (const Items* items : {&folders_, &files_})
        for (const auto& item : *items)
            if (item->selected()) selected.push_back(item);
    return selected;
}

void TQFileListViewController::trashBarButtonTapped() {
    confirmDeletion(selectedItems(), {});
}

void TQFileListViewController::confirmDeletion(Items confirmed, std::function<void()> cancelled) {
    auto sheet = std::make_shared<ui::ActionSheet>(
        localizedString("Are you sure you want to delete the selected file(s)?"), nullptr,
        localizedString("Cancel"), localizedString("Delete"));
    const auto weak =
        std::weak_ptr(std::static_pointer_cast<TQFileListViewController>(shared_from_this()));
    sheet->setClickedButtonHandler(
        [weak, confirmed = std::move(confirmed), cancelled = std::move(cancelled)](
            ui::ActionSheet& shown, long index) {
            const auto list = weak.lock();
            if (!list) return;
            if (index >= 0 && shown.buttonTitleAtIndex(index) == localizedString("Delete"))
                list->deleteItems(confirmed);
            else if (cancelled)
                cancelled();
        });
    sheet->showInView(sheetView());
}

void TQFileListViewController::deleteItemsInBackground() {
    deleteItems(selectedItems());
}

void TQFileListViewController::deleteItems(const Items& chosen) {
    if (workThread_) workThread_->cancel();
    workThread_.reset();
    auto job = std::make_shared<DeleteJob>();
    job->tableGeneration = tableGeneration_;
    // A chosen item no longer listed (listed again meanwhile) is left alone.
    for (std::size_t section = 0; section < 2; ++section) {
        const Items& items = metadataArrayForSection(section);
        for (std::size_t row = 0; row < items.size(); ++row)
            if (std::find(chosen.begin(), chosen.end(), items[row]) != chosen.end())
                job->entries.push_back({items[row], {section, row}});
    }
    const auto self = std::static_pointer_cast<TQFileListViewController>(shared_from_this());
    workThread_ = fnd::Thread::detach([self, job] { self->deleteItemsInBackgroundMethod(job); },
                                      "CloudDelete");
}

// Worker thread.
void TQFileListViewController::deleteItemsInBackgroundMethod(
    const std::shared_ptr<DeleteJob>& job) {
    fnd::Thread& worker = fnd::Thread::current();
    const auto dialog = ProgressIOSAlertView::create();
    dialog->setButtonTitles({"Cancel"});
    dialog->setTitle("Deleting");
    // Runs on the main thread: the dialog closes, and no further item is deleted.
    dialog->setOnButtonTouchUpInside(
        [job, thread = worker.shared_from_this()](ui::CustomAlertView& shown, long) {
            job->cancelled = true;
            thread->cancel();
            shown.close();
        });
    dialog->setUseMotionEffects(true);
    dialog->show();

    long done = 0;
    svc::CloudFileManager* files = fileManager_;
    const auto weak =
        std::weak_ptr(std::static_pointer_cast<TQFileListViewController>(shared_from_this()));
    for (const auto& entry : job->entries) {
        if (worker.isCancelled()) break;
        dialog->setCurrentStatusProgress(1.0);
        dialog->setCurrentStatusLabelText(entry.item->filename());
        job->requestEnded = false;
        fnd::RunLoop::main().post([files, job, entry, weak] {
            files->deleteItemAtURL(
                entry.item->url(),
                [job, entry, weak] {
                    job->deletedRows.push_back(entry.row);
                    if (const auto list = weak.lock()) {
                        Items& items = list->metadataArrayForSection(entry.row.section);
                        std::erase(items, entry.item);
                    }
                    job->requestEnded = true;
                },
                [job](const fnd::Error&) { job->requestEnded = true; });
        });
        // A deletion sent cannot be called back: its end is awaited even after Cancel, so that
        // the report tells what happened.
        {
            const fnd::WaitingForMainLoop waiting;
            while (!job->requestEnded) std::this_thread::sleep_for(kPollInterval);
        }
        ++done;
        if (!job->entries.empty())
            dialog->setTotalStatusProgress(static_cast<double>(done) / job->entries.size());
    }
    dialog->dismiss();
    fnd::RunLoop::main().post([weak, job] {
        if (const auto list = weak.lock()) list->deleteJobEnded(job);
    });
}

void TQFileListViewController::deleteJobEnded(const std::shared_ptr<DeleteJob>& job) {
    // Out of edit mode a mark is seen nowhere: what a row's Delete marked and did not delete
    // must not ride along with a later deletion.
    if (!isEditModeFlag_)
        for (const Items* items : {&folders_, &files_})
            for (const auto& item : *items) item->setSelected(false);
    selectedItemsCount_ = 0;
    for (const Items* items : {&folders_, &files_})
        for (const auto& item : *items) selectedItemsCount_ += item->selected() ? 1 : 0;
    updateSelectionItemsCountLabel();
    if (job->tableGeneration == tableGeneration_)
        tableView_->deleteRowsAtIndexPathsWithRowAnimation(job->deletedRows,
                                                           ui::TableViewRowAnimation::Fade);
    else
        tableView_->reloadData();  // listed again meanwhile: the rows moved
    if (job->cancelled) {
        std::make_shared<ui::AlertView>(
            localizedString("Info"),
            fnd::formatString(localizedString("Deleting stopped: %ld of %ld item(s) deleted."),
                              {static_cast<long>(job->deletedRows.size()),
                               static_cast<long>(job->entries.size())}),
            nullptr, localizedString("Ok"))
            ->show();
    }
}

}  // namespace corvanella
