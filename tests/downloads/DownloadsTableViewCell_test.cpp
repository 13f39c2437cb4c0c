/*
 * Checks how one download row turns a DownloadItem's status, byte counts, rate and resume flag
 * into its status text, file name, icon, and the shown or selected state of its progress bar and
 * its stop and pause buttons. It also checks which delegate call each button tap makes. Every test
 * goes through the Row fixture: fields are set on one shared item, then show() stores a status and
 * hands the item to the cell again. Each check therefore reads what the cell drew from the item's
 * latest state.
 */
#include "downloads/DownloadsTableViewCell.h"

#include <gtest/gtest.h>

#include "core/filestore/FileItem.h"
#include "downloads/DownloadItem.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/ProgressView.h"
#include "tests/support/TempHome.h"

namespace corvanella {
namespace {

using S = DownloadStatus;

class Row : public ::testing::Test {
  protected:
    // Declared first, so it is constructed before the cell and the item and destroyed after them.
    test::TempHome home;
    std::shared_ptr<DownloadsTableViewCell> cellRef = DownloadsTableViewCell::make();
    // Valid for the whole test because cellRef is declared just above and lives as long as the
    // fixture.
    DownloadsTableViewCell& cell = *cellRef;
    std::shared_ptr<DownloadItem> item = std::make_shared<DownloadItem>();

    // These counts print as "1.00 KB of 2.00 KB" in the expected texts, and the ".download" suffix
    // is what a running row strips from the name.
    Row() {
        item->fileItem()->setName("movie.mp4.download");
        item->setCanResumeFlag(true);
        item->setCurrentBytes(1024);
        item->setTotalBytes(2048);
    }
    // The status is stored before setDownloadItem1 because the tests expect the cell to draw from
    // the item at hand-over. Calling this again after changing the item redraws the row.
    std::string show(S status) {
        item->setDownloadStatusValue(status);
        cell.setDownloadItem1(item);
        return cell.statusLabel()->text();
    }
    // Progress bar, stop button, pause button shown; stop and pause selected.
    std::array<bool, 5> controls() const {
        // The element order matches the third column of the cases table below.
        return {!cell.progressBar()->hidden(), !cell.stopButton()->hidden(),
                !cell.pauseButton()->hidden(), cell.stopButton()->selected(),
                cell.pauseButton()->selected()};
    }
};

// New and an out-of-range value (42) both fall back to "Status Unknown". Only Completed hides the
// stop button. Cancelled, Failed and Completed show it selected.
TEST_F(Row, EachStatusHasItsTextAndButtons) {
    const struct {
        S status;
        std::string text;
        std::array<bool, 5> controls;
    } cases[] = {
        {S::Starting, "Starting Download", {false, true, false, false, false}},
        {S::Restarting, "Restarting Download", {false, true, false, false, false}},
        {S::Paused, "1.00 KB of 2.00 KB (Paused)", {true, true, true, false, true}},
        {S::Resuming, "1.00 KB of 2.00 KB (Resuming Download)", {true, true, true, false, false}},
        {S::Cancelled, "Download Cancelled", {false, true, false, true, true}},
        {S::Failed, "1.00 KB of 2.00 KB (Error Occurred)", {false, true, true, true, true}},
        {S::Completed, "1.00 KB", {false, false, false, true, true}},
        {S::WaitingToStart, "Waiting in Queue", {false, true, false, false, true}},
        {S::WaitingToResume, "Waiting in Queue", {false, true, false, false, true}},
        {S::New, "Status Unknown", {false, true, false, false, true}},
        {static_cast<S>(42), "Status Unknown", {false, true, false, false, true}},
    };
    for (const auto& c : cases) {
        // Streaming the status as an int names the failing case, since the loop otherwise gives no
        // hint which row broke.
        EXPECT_EQ(show(c.status), c.text) << static_cast<int>(c.status);
        EXPECT_EQ(controls(), c.controls) << static_cast<int>(c.status);
    }
}

// While running, the row drops the ".download" suffix. Once completed, it shows the stored name
// unchanged.
TEST_F(Row, ARunningDownloadShowsItsFinalNameAndACompletedOneItsWholeName) {
    show(S::Downloading);
    EXPECT_EQ(cell.fileNameLabel()->text(), "movie.mp4");
    item->fileItem()->setName("movie.mp4");
    show(S::Completed);
    EXPECT_EQ(cell.fileNameLabel()->text(), "movie.mp4");
}

TEST_F(Row, TheTimeLeftFollowsTheRate) {
    item->setDownloadRate(1024);
    // Bytes left at 1 KiB/s → the text (the time left is one second more than the bytes need).
    const std::pair<std::int64_t, std::string> cases[] = {
        {124 * 1024, "1.00 KB of 125.00 KB (1.00 KB/sec, 2m 5s)"},
        {119 * 1024, "1.00 KB of 120.00 KB (1.00 KB/sec, 2m)"},
        {44 * 1024, "1.00 KB of 45.00 KB (1.00 KB/sec, 45s)"},
    };
    // Example: 124 KiB left gives a total of 1024 + 126976 = 125 KiB, and 125 s at 1 KiB/s is
    // shown as "2m 5s". At 120 s the zero seconds are omitted ("2m").
    for (const auto& [left, text] : cases) {
        item->setTotalBytes(1024 + left);
        EXPECT_EQ(show(S::Downloading), text) << left;
        EXPECT_EQ(controls(), (std::array{true, true, true, false, false}));
    }
    // No rate yet: no time left is told, and nothing is divided by zero.
    item->setDownloadRate(0);
    // The total is still 45 KB from the last loop pass. With a zero rate, only the rate is shown.
    EXPECT_EQ(show(S::Downloading), "1.00 KB of 45.00 KB (0 Bytes/sec)");
    // More than the total (a server that sent more than it said): the text stays as it was.
    item->setDownloadRate(1024);
    item->setCurrentBytes(item->totalBytes() + 4096);
    // The expected text matches the zero-rate one, even though the rate is back at 1024.
    EXPECT_EQ(show(S::Downloading), "1.00 KB of 45.00 KB (0 Bytes/sec)");
}

// With a total of -1, the "of …" part is dropped for every status and the progress bar stays
// hidden.
TEST_F(Row, AnUnknownTotalHidesTheBar) {
    item->setTotalBytes(-1);
    item->setDownloadRate(2048);
    EXPECT_EQ(show(S::Downloading), "1.00 KB (2.00 KB/sec)");
    EXPECT_TRUE(cell.progressBar()->hidden());
    EXPECT_EQ(show(S::Paused), "1.00 KB (Paused)");
    EXPECT_EQ(show(S::Resuming), "1.00 KB (Resuming Download)");
    EXPECT_EQ(show(S::Failed), "1.00 KB (Error Occurred)");
}

// A download that failed before any answer has counted nothing (-1), and a list file may hold
// any count: no row shows a size below zero, and a total below zero is one not known.
TEST_F(Row, NoSizeShownIsNegative) {
    const struct {
        std::int64_t current, total;
        S status;
        std::string text;
    } cases[] = {
        {-1, -1, S::Failed, "0 Bytes (Error Occurred)"},
        {-1, -1, S::Paused, "0 Bytes (Paused)"},
        {-1, -1, S::Resuming, "0 Bytes (Resuming Download)"},
        {-1, -1, S::Completed, "0 Bytes"},
        {-1, 2048, S::Failed, "0 Bytes of 2.00 KB (Error Occurred)"},
        {-5000, -7, S::Failed, "0 Bytes (Error Occurred)"},
        {1024, -9, S::Paused, "1.00 KB (Paused)"},
        {-1, -1, S::Downloading, "0 Bytes (0 Bytes/sec)"},
    };
    // Each negative current count prints as "0 Bytes". Any negative total, such as -7 or -9, is
    // treated like -1: no "of" part.
    for (const auto& c : cases) {
        item->setCurrentBytes(c.current);
        item->setTotalBytes(c.total);
        EXPECT_EQ(show(c.status), c.text) << c.current << " of " << c.total;
    }
}

// When the resume flag is false, the pause button stays hidden even for statuses that show it in
// the table test.
TEST_F(Row, ADownloadTheServerWillNotResumeNeverShowsThePauseButton) {
    item->setCanResumeFlag(false);
    for (const S status : {S::Downloading, S::Paused, S::Resuming, S::Failed}) {
        show(status);
        EXPECT_TRUE(cell.pauseButton()->hidden()) << static_cast<int>(status);
    }
}

// The icon is set first so the test proves a null item also clears the image, not only the labels
// and controls.
TEST_F(Row, NoItemEmptiesTheRow) {
    show(S::Paused);
    cell.setIconImageForDownloadItem(item);
    cell.setDownloadItem1(nullptr);
    EXPECT_EQ(cell.fileNameLabel()->text(), "");
    EXPECT_EQ(cell.statusLabel()->text(), "");
    EXPECT_TRUE(cell.progressBar()->hidden());
    EXPECT_TRUE(cell.stopButton()->hidden());
    EXPECT_TRUE(cell.pauseButton()->hidden());
    EXPECT_EQ(cell.iconImageView()->image(), nullptr);
}

// Any set file type yields some image. A null item clears it.
TEST_F(Row, TheIconIsTheFileTypes) {
    item->fileItem()->setType(9);
    cell.setIconImageForDownloadItem(item);
    EXPECT_NE(cell.iconImageView()->image(), nullptr);
    cell.setIconImageForDownloadItem(nullptr);
    EXPECT_EQ(cell.iconImageView()->image(), nullptr);
}

// The stop and pause buttons each stand for two actions, chosen by the row's state. Stop on a
// cancelled row starts the download, deselects the button and shows pause. Stop on a running row
// stops it and hides pause. Pause on a failed row resumes, and pause on a running row pauses.
TEST_F(Row, TheButtonsSayWhatTheirStateMeans) {
    struct Recorder : DownloadsTableViewCellDelegate {
        std::vector<std::string> calls;
        void startButtonTappedForDownloadsTableViewCell(DownloadsTableViewCell&) override {
            calls.push_back("start");
        }
        void stopButtonTappedForDownloadsTableViewCell(DownloadsTableViewCell&) override {
            calls.push_back("stop");
        }
        void pauseButtonTappedForDownloadsTableViewCell(DownloadsTableViewCell&) override {
            calls.push_back("pause");
        }
        void resumeButtonTappedForDownloadsTableViewCell(DownloadsTableViewCell&) override {
            calls.push_back("resume");
        }
    } recorder;
    // The delegate is a plain pointer to a local, so the recorder must outlive every tap below.
    cell.setDelegate(&recorder);
    show(S::Cancelled);
    cell.stopButton()->sendActionsForControlEvents(platform::ui::kControlEventTouchUpInside);
    EXPECT_FALSE(cell.stopButton()->selected());
    EXPECT_FALSE(cell.pauseButton()->hidden());
    show(S::Downloading);
    cell.stopButton()->sendActionsForControlEvents(platform::ui::kControlEventTouchUpInside);
    EXPECT_TRUE(cell.pauseButton()->hidden());
    show(S::Failed);
    cell.pauseButton()->sendActionsForControlEvents(platform::ui::kControlEventTouchUpInside);
    show(S::Downloading);
    cell.pauseButton()->sendActionsForControlEvents(platform::ui::kControlEventTouchUpInside);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"start", "stop", "resume", "pause"}));
}

}  // namespace
}  // namespace corvanella
