/*
 * Runs FileJob on its own. A job takes a title, a pointer to a shared busy counter and an optional
 * cancel callback; start runs the given body on another thread, where it reports begin, end of
 * listing, entries, progress, failures and end. Meanwhile the test runs virtual time on the main
 * loop and spin-waits on atomics to hold the body at a chosen point. The dialog-update interval is
 * a class-wide setting, so the fixture puts it back to 0 after every case and closes any alert and
 * dialog left shown.
 */
#include "filemanager/FileJob.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/AlertView.h"
#include "tests/support/VirtualTime.h"

namespace corvanella {
namespace {

namespace ui = platform::ui;

class FileJobRunner : public ::testing::Test {
  protected:
    // Dismisses alerts with button index -1 and closes dialogs, so nothing shown carries into the
    // next case.
    ~FileJobRunner() override {
        FileJob::setDialogUpdateInterval(0);
        for (const auto& alert : ui::AlertView::shownAlerts())
            alert->dismissWithClickedButtonIndexAnimated(-1, false);
        for (const auto& dialog : ui::CustomAlertView::shownDialogs()) dialog->close();
    }
    // A job raises the counter on construction and lowers it when it ends, so 0 means every job
    // here has finished.
    bool runUntilEnded() {
        return time.runUntil([&] { return busy.load() == 0; }, 60);
    }

    test::VirtualTime time;
    // The number of jobs alive, shared with every FileJob made in the case.
    std::atomic<int> busy{0};
};

// With an interval of one hour, only the first update reaches the dialog. It shows the bare name
// "first.txt" from "folder/first.txt", and both bars stay at 0 although second.txt and
// showProgress(1, 2, 1, 4) came later.
TEST_F(FileJobRunner, TheDialogIsToldAtMostOncePerInterval) {
    FileJob::setDialogUpdateInterval(3600);
    std::atomic<bool> waiting{false};
    std::atomic<bool> release{false};
    auto job = std::make_shared<FileJob>("Extracting", &busy, nullptr);
    EXPECT_EQ(busy.load(), 1);
    job->start([&](FileJob& running) {
        running.begin();
        running.endListing();
        running.beginEntry("folder/first.txt");
        running.beginEntry("folder/second.txt");
        // Had this been shown, the total bar would read 1/4 = 0.25.
        running.showProgress(1, 2, 1, 4);
        waiting = true;
        while (!release) std::this_thread::yield();
        running.end();
    });
    ASSERT_TRUE(time.runUntil([&] { return waiting.load(); }, 60));
    const auto dialog = job->dialog();
    ASSERT_TRUE(dialog && dialog->visible());
    EXPECT_EQ(dialog->currentStatusLabel()->text(), "first.txt");
    // Still 0 because the progress update was dropped.
    EXPECT_EQ(dialog->currentProgressView()->progress(), 0);
    EXPECT_EQ(dialog->totalProgressView()->progress(), 0);
    release = true;
    ASSERT_TRUE(runUntilEnded());
    EXPECT_FALSE(dialog->visible());
}

// A name dropped by the throttle is not lost; the next update that gets through carries it.
// Setting the interval to 0 inside the body lets showProgress(1, 2, 3, 4) through, which shows
// "second.txt" and a total of 3/4.
TEST_F(FileJobRunner, AnItemWhoseNameWasDroppedShowsWithTheNextUpdate) {
    FileJob::setDialogUpdateInterval(3600);
    std::atomic<bool> waiting{false};
    std::atomic<bool> release{false};
    auto job = std::make_shared<FileJob>("Extracting", &busy, nullptr);
    job->start([&](FileJob& running) {
        running.begin();
        running.endListing();
        running.beginEntry("folder/first.txt");
        running.beginEntry("folder/second.txt");
        // Set from the job's thread, after second.txt was already dropped.
        FileJob::setDialogUpdateInterval(0);
        running.showProgress(1, 2, 3, 4);
        waiting = true;
        while (!release) std::this_thread::yield();
        running.end();
    });
    ASSERT_TRUE(time.runUntil([&] { return waiting.load(); }, 60));
    const auto dialog = job->dialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->currentStatusLabel()->text(), "second.txt");
    // Total progress is the third argument over the fourth: 3 / 4 = 0.75.
    EXPECT_EQ(dialog->totalProgressView()->progress(), 0.75);
    release = true;
    ASSERT_TRUE(runUntilEnded());
}

// Twelve failures give one alert titled with the job title plus " Error". Its message is "These
// items failed:", then the first ten "name: reason" lines, then "and 2 more" for the 12 − 10 left.
TEST_F(FileJobRunner, TheReportNamesTenItemsAndCountsTheRest) {
    auto job = std::make_shared<FileJob>("Copying", &busy, nullptr);
    job->start([](FileJob& running) {
        running.begin();
        for (int i = 0; i < 12; ++i) running.recordFailure("item" + std::to_string(i), "gone");
        running.end();
    });
    ASSERT_TRUE(runUntilEnded());
    ASSERT_EQ(ui::AlertView::shownAlerts().size(), 1u);
    const auto alert = ui::AlertView::shownAlerts()[0];
    EXPECT_EQ(alert->title(), "Copying Error");
    std::string expected = "These items failed:";
    for (int i = 0; i < 10; ++i) expected += "\nitem" + std::to_string(i) + ": gone";
    EXPECT_EQ(alert->message(), expected + "\nand 2 more");
}

// Tapping the dialog's Cancel calls the owner's callback with this very job before any loop time
// passes. It also sets the flag the body polls; the body then ends, and the end shows "Operation
// cancelled by user".
TEST_F(FileJobRunner, CancelStopsItsOwnJobAndTellsItsOwner) {
    std::atomic<bool> sawCancel{false};
    FileJob* told = nullptr;
    auto job =
        std::make_shared<FileJob>("Copying", &busy, [&](FileJob& cancelled) { told = &cancelled; });
    job->start([&](FileJob& running) {
        running.begin();
        while (!running.isCancelled()) std::this_thread::yield();
        sawCancel = true;
        running.end();
    });
    ASSERT_TRUE(time.runUntil([] { return !ui::CustomAlertView::shownDialogs().empty(); }, 60));
    // Button 0 is the dialog's Cancel.
    ASSERT_TRUE(ui::CustomAlertView::shownDialogs()[0]->simulateButtonTap(0));
    // Checked right after the tap: the callback is called synchronously, with the job itself.
    EXPECT_EQ(told, job.get());
    ASSERT_TRUE(runUntilEnded());
    EXPECT_TRUE(sawCancel);
    ASSERT_EQ(ui::AlertView::shownAlerts().size(), 1u);
    EXPECT_EQ(ui::AlertView::shownAlerts()[0]->message(), "Operation cancelled by user");
}

}  // namespace
}  // namespace corvanella
