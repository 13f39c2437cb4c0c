/*
 * Checks the progress alert's fixed layout, its two display states and how it behaves when driven
 * from a background thread. The helpers test the two states as opposites: normal shows the status
 * labels and both bars, processing hides them and shows the processing label with a running
 * spinner. Tests create the dialog through its factory, call its setters and read the resulting
 * views back, while worker threads do the driving and virtual time runs the main loop.
 */
#include "core/views/ProgressIOSAlertView.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "tests/support/VirtualTime.h"
#include "tests/support/Worker.h"

namespace corvanella {
namespace {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

// True only when every status element is shown and the processing label and spinner are hidden and
// still.
bool inNormalState(const ProgressIOSAlertView& dialog) {
    return !dialog.currentStatusLabel()->hidden() && !dialog.totalStatusLabel()->hidden() &&
           !dialog.currentProgressView()->hidden() && !dialog.totalProgressView()->hidden() &&
           dialog.processingLabel()->hidden() && !dialog.processingIndicatorView()->isAnimating() &&
           dialog.processingIndicatorView()->hidden();
}

// The exact reverse of inNormalState, including the spinner animating.
bool inProcessingState(const ProgressIOSAlertView& dialog) {
    return dialog.currentStatusLabel()->hidden() && dialog.totalStatusLabel()->hidden() &&
           dialog.currentProgressView()->hidden() && dialog.totalProgressView()->hidden() &&
           !dialog.processingLabel()->hidden() && dialog.processingIndicatorView()->isAnimating() &&
           !dialog.processingIndicatorView()->hidden();
}

TEST(ProgressIOSAlertView, TheContentIsLaidOutRowByRow) {
    test::VirtualTime time;
    const auto dialog = ProgressIOSAlertView::create();
    const auto& content = dialog->contentView();
    ASSERT_TRUE(content);
    // The content is 290 wide, so a 276-wide title at x 7 leaves 7 on each side, and the centred
    // bars have a midX of 145.
    EXPECT_EQ(content->bounds().size, (ui::Size{290, 160}));

    const auto title = dialog->titleLabel()->frame();
    EXPECT_EQ(dialog->titleLabel()->text(), "Title");
    EXPECT_EQ(dialog->titleLabel()->font(), ui::Font::boldSystemFontOfSize(22));
    EXPECT_EQ(title.origin, (ui::Point{7, 10}));
    EXPECT_EQ(title.width(), 276);
    EXPECT_GT(title.height(), 0);

    const auto current = dialog->currentStatusLabel()->frame();
    EXPECT_EQ(dialog->currentStatusLabel()->text(), "current status:");
    // Rows stack downward from the title: 15 to the current status, 5 to its bar, 20 to the total
    // status, 5 to its bar.
    EXPECT_DOUBLE_EQ(current.minY(), title.maxY() + 15);
    const auto currentBar = dialog->currentProgressView()->frame();
    EXPECT_DOUBLE_EQ(currentBar.minY(), current.maxY() + 5);
    EXPECT_EQ(currentBar.size, (ui::Size{276, 2}));
    EXPECT_EQ(currentBar.midX(), 145);
    const auto total = dialog->totalStatusLabel()->frame();
    EXPECT_EQ(dialog->totalStatusLabel()->text(), "Total:");
    EXPECT_DOUBLE_EQ(total.minY(), currentBar.maxY() + 20);
    EXPECT_DOUBLE_EQ(dialog->totalProgressView()->frame().minY(), total.maxY() + 5);

    const auto processing = dialog->processingLabel()->frame();
    EXPECT_EQ(dialog->processingLabel()->text(), "Processing...");
    // The processing label takes the current status row's place, which is why the two states show
    // one or the other.
    EXPECT_EQ(processing.minY(), current.minY());
    const auto spinner = dialog->processingIndicatorView()->frame();
    EXPECT_DOUBLE_EQ(spinner.minY(), processing.maxY() + 30);
    EXPECT_EQ(spinner.midX(), 145);
    EXPECT_EQ(dialog->processingIndicatorView()->activityIndicatorViewStyle(),
              ui::ActivityIndicatorViewStyle::Gray);
    EXPECT_TRUE(inNormalState(*dialog));
    // A new dialog starts in the normal state and is not yet shown.
    EXPECT_FALSE(dialog->visible());
}

TEST(ProgressIOSAlertView, AWorkerDrivesTheDialogInStepWithTheMainThread) {
    test::VirtualTime time;
    std::shared_ptr<ProgressIOSAlertView> dialog;
    bool visibleAfterShow = false;
    double totalAfterSet = -1;
    bool goneAfterDismiss = false;
    // Every call runs on a worker thread; the captured flags record what the worker saw straight
    // after each call, so the expectations below check that show, setTotalStatusProgress and
    // dismiss had taken effect by the time they returned to it.
    ASSERT_TRUE(test::runOnWorker([&] {
        dialog = ProgressIOSAlertView::create();
        // Set before the dialog shows: they show with it.
        dialog->setTitle("Copying");
        dialog->setCurrentStatusLabelText("song.mp3");
        dialog->setCurrentStatusProgress(0.25);
        dialog->setButtonTitles({"Cancel"});
        dialog->setUseMotionEffects(false);
        dialog->show();
        visibleAfterShow = dialog->visible();
        dialog->setTotalStatusProgress(0.5);
        totalAfterSet = dialog->totalProgressView()->progress();
        dialog->dismiss();
        goneAfterDismiss = !dialog->visible() && ui::CustomAlertView::shownDialogs().empty();
    }));
    EXPECT_TRUE(visibleAfterShow);
    EXPECT_EQ(totalAfterSet, 0.5);
    EXPECT_TRUE(goneAfterDismiss);
    // Values set before show are still in place once the dialog is gone.
    EXPECT_EQ(dialog->titleLabel()->text(), "Copying");
    EXPECT_EQ(dialog->currentStatusLabel()->text(), "song.mp3");
    EXPECT_EQ(dialog->currentProgressView()->progress(), 0.25);
    EXPECT_FALSE(dialog->useMotionEffects());
}

TEST(ProgressIOSAlertView, BarsShowValuesOutsideTheirRangeAtTheirLimits) {
    test::VirtualTime time;
    const auto dialog = ProgressIOSAlertView::create();
    // Out-of-range values are clamped: -0.5 shows as 0 and 1.7 as 1.
    dialog->setCurrentStatusProgress(-0.5);
    dialog->setTotalStatusProgress(1.7);
    EXPECT_EQ(dialog->currentProgressView()->progress(), 0);
    EXPECT_EQ(dialog->totalProgressView()->progress(), 1);
}

TEST(ProgressIOSAlertView, OneHideUndoesAnyNumberOfShows) {
    test::VirtualTime time;
    const auto dialog = ProgressIOSAlertView::create();
    // Hiding while already normal changes nothing, and a second show needs no second hide.
    dialog->hideProcessingMsg();
    EXPECT_TRUE(inNormalState(*dialog));
    dialog->showProcessingMsg();
    EXPECT_TRUE(inProcessingState(*dialog));
    dialog->showProcessingMsg();
    EXPECT_TRUE(inProcessingState(*dialog));
    dialog->hideProcessingMsg();
    EXPECT_TRUE(inNormalState(*dialog));
}

TEST(ProgressIOSAlertView, TheCancelButtonStopsTheJobThatDrivesTheDialog) {
    test::VirtualTime time;
    std::shared_ptr<ProgressIOSAlertView> dialog;
    std::atomic<int> steps{0};
    std::atomic<bool> finished{false};
    std::atomic<bool> closureOnMain{false};
    std::shared_ptr<fnd::Thread> job;
    // The job makes and drives the dialog itself; the button closure captures job by reference,
    // which is assigned only after detach returns, so the loop tests the current thread rather
    // than job.
    job = fnd::Thread::detach([&] {
        dialog = ProgressIOSAlertView::create();
        dialog->setButtonTitles({"Cancel"});
        // Expected to run on the main thread with index 0; it cancels the job, which ends the
        // loop, and closes the dialog.
        dialog->setOnButtonTouchUpInside([&](ui::CustomAlertView& shown, long index) {
            closureOnMain = fnd::RunLoop::main().isMainThread() && index == 0;
            job->cancel();
            shown.close();
        });
        dialog->show();
        for (int step = 0; !fnd::Thread::current().isCancelled(); ++step) {
            dialog->setCurrentStatusLabelText("item " + std::to_string(step));
            dialog->setTotalStatusProgress(step / 100.0);
            ++steps;
        }
        dialog->dismiss();
        finished = true;
        // Gives the main loop one more task after finished is set.
        fnd::RunLoop::main().post([] {});
    });
    // Waits, with a limit of 5, until a few steps have run, so the dialog is shown and busy before
    // the tap.
    ASSERT_TRUE(time.runUntil([&] { return steps >= 3; }, 5));
    ASSERT_TRUE(dialog->simulateButtonTap(0));
    ASSERT_TRUE(time.runUntil([&] { return finished.load(); }, 5));
    EXPECT_TRUE(closureOnMain);
    EXPECT_FALSE(dialog->visible());
}

}  // namespace
}  // namespace corvanella
