/*
 * Checks DownloadItem on its own: its defaults and reset, copying another item's data, and the
 * status changes that waitInQueue and stopDownload make when no transfer is open. It also checks
 * the callbacks a cloud client drives: progress, failure and finish. Most cases build items
 * directly, set statuses with setDownloadStatusValue, then read the shared recording delegate's
 * counters and the notifications posted. Only the last case runs a real transfer, against the test
 * HTTP server, to check that starting again replaces the old connection.
 */
#include "downloads/DownloadItem.h"

#include <gtest/gtest.h>

#include "downloads/DownloadsManager.h"
#include "tests/downloads/DownloadTestKit.h"

namespace corvanella {
namespace {

namespace fnd = platform::fnd;

// Takes its delegate, virtual time, home, server and helpers from the shared download fixture.
class Item : public test::DownloadTest {};

TEST_F(Item, ANewItemIsEmptyAndResetGoesBackToIt) {
    DownloadItem item;
    // If the file record is null, the ASSERT inside the lambda ends only the lambda, not the test.
    const auto check = [](const DownloadItem& i) {
        EXPECT_EQ(i.connection(), nullptr);
        EXPECT_EQ(i.urlString(), "");
        ASSERT_NE(i.fileItem(), nullptr);
        EXPECT_EQ(i.fileItem()->name(), "");
        EXPECT_FALSE(i.canResumeFlag());
        EXPECT_FALSE(i.canNotOverRideFileNameFlag());
        // Unknown sizes start at -1, not 0.
        EXPECT_EQ(i.currentBytes(), -1);
        EXPECT_EQ(i.totalBytes(), -1);
        EXPECT_EQ(i.progress(), 0);
        EXPECT_EQ(i.downloadRate(), 0);
        EXPECT_EQ(i.downloadStatus(), DownloadStatus::New);
        EXPECT_EQ(i.musicDBSongIndex(), -1);
        EXPECT_EQ(i.errorID(), 0);
        EXPECT_EQ(i.downloadDelegate(), nullptr);
        EXPECT_FALSE(i.isCloudDownload());
    };
    check(item);
    const auto oldFile = item.fileItem();
    item.setUrlString("http://example.org/a");
    item.setCurrentBytes(5);
    item.setDownloadStatusValue(DownloadStatus::Failed);
    item.setDownloadDelegate(delegate);
    item.setIsCloudDownloadaValue(true);
    // Reset must bring back every default checked above and replace the file record with a new
    // object rather than emptying the old one.
    item.resetAllValuesToDefault();
    check(item);
    EXPECT_NE(item.fileItem(), oldFile);
}

TEST_F(Item, ReplacingDataSharesTheFileRecord) {
    DownloadItem from;
    from.setUrlString("http://example.org/a.zip");
    from.setDownloadDelegate(delegate);
    from.setProgress(0.5f);
    from.setDownloadRate(300);
    from.setCanResumeFlag(true);
    from.setCanNotOverRideFileNameFlag(true);
    from.setCurrentBytes(10);
    from.setTotalBytes(20);
    from.setDownloadStatusValue(DownloadStatus::Paused);
    from.setMusicDBSongIndexValue(4);
    from.setErrorID(3);
    from.setIsCloudDownloadaValue(true);
    DownloadItem to;
    to.replaceDataByDataFromItem(from);
    // The file record is shared as the same pointer, while the other fields are copied one by one,
    // the delegate and the rate included.
    EXPECT_EQ(to.fileItem(), from.fileItem());
    EXPECT_EQ(to.urlString(), from.urlString());
    EXPECT_EQ(to.downloadDelegate(), delegate);
    EXPECT_EQ(to.progress(), 0.5f);
    EXPECT_EQ(to.downloadRate(), 300);
    EXPECT_TRUE(to.canResumeFlag());
    EXPECT_TRUE(to.canNotOverRideFileNameFlag());
    EXPECT_EQ(to.currentBytes(), 10);
    EXPECT_EQ(to.totalBytes(), 20);
    EXPECT_EQ(to.downloadStatus(), DownloadStatus::Paused);
    EXPECT_EQ(to.musicDBSongIndex(), 4);
    EXPECT_EQ(to.errorID(), 3);
    EXPECT_TRUE(to.isCloudDownload());
}

TEST_F(Item, WaitingWithoutATransferDependsOnWhetherDataHadCome) {
    // Downloading and Paused, where data had arrived, wait to resume. Every other status here,
    // WaitingToResume included, waits to start.
    const std::pair<DownloadStatus, DownloadStatus> cases[] = {
        {DownloadStatus::Downloading, DownloadStatus::WaitingToResume},
        {DownloadStatus::Paused, DownloadStatus::WaitingToResume},
        {DownloadStatus::Starting, DownloadStatus::WaitingToStart},
        {DownloadStatus::Resuming, DownloadStatus::WaitingToStart},
        {DownloadStatus::WaitingToStart, DownloadStatus::WaitingToStart},
        {DownloadStatus::WaitingToResume, DownloadStatus::WaitingToStart},
    };
    for (const auto& [from, to] : cases) {
        // Each case uses a fresh item with no connection and no bytes set.
        DownloadItem item;
        item.setDownloadStatusValue(from);
        item.waitInQueue();
        EXPECT_EQ(item.downloadStatus(), to) << static_cast<int>(from);
    }
}

TEST_F(Item, StoppingADownloadThatHasNoTransferCancelsOnlyPausedAndWaitingOnes) {
    const std::pair<DownloadStatus, DownloadStatus> cases[] = {
        {DownloadStatus::Paused, DownloadStatus::Cancelled},
        {DownloadStatus::WaitingToStart, DownloadStatus::Cancelled},
        {DownloadStatus::WaitingToResume, DownloadStatus::Cancelled},
        {DownloadStatus::Completed, DownloadStatus::Completed},
        {DownloadStatus::Failed, DownloadStatus::Failed},
    };
    for (const auto& [from, to] : cases) {
        auto item = std::make_shared<DownloadItem>();
        item->setDownloadDelegate(delegate);
        item->setDownloadStatusValue(from);
        // Bytes are set to 100 so that a cancel can be seen resetting them to 0.
        item->setCurrentBytes(100);
        item->stopDownload();
        EXPECT_EQ(item->downloadStatus(), to) << static_cast<int>(from);
        if (to == DownloadStatus::Cancelled) {
            EXPECT_EQ(item->currentBytes(), 0);
        }
    }
    // Three shows, one per cancelled item; the Completed and Failed items stay as they are.
    EXPECT_EQ(delegate->shows, 3);
}

TEST_F(Item, ACloudItemIsOnlyMarkedForPauseAndResume) {
    auto item = std::make_shared<DownloadItem>();
    item->setIsCloudDownloadaValue(true);
    item->setDownloadStatusValue(DownloadStatus::Downloading);
    // For a cloud item, pause changes nothing and resume only marks Resuming without opening a
    // connection; stop cancels and notifies the delegate once.
    item->pauseDownload();
    EXPECT_EQ(item->downloadStatus(), DownloadStatus::Downloading);
    item->resumeDownload();
    EXPECT_EQ(item->downloadStatus(), DownloadStatus::Resuming);
    EXPECT_EQ(item->connection(), nullptr);
    item->setDownloadDelegate(delegate);
    item->stopDownload();
    EXPECT_EQ(item->downloadStatus(), DownloadStatus::Cancelled);
    EXPECT_EQ(delegate->shows, 1);
}

TEST_F(Item, CloudProgressMarksTheStartOnceAndAveragesTheRate) {
    auto item = std::make_shared<DownloadItem>();
    item->fileItem()->setName("doc.pdf");
    item->fileItem()->setFolderPath("Cloud/Docs");
    item->setIsCloudDownloadaValue(true);
    item->setTotalBytes(1000);
    item->setDownloadDelegate(delegate);
    item->setDownloadStatusValue(DownloadStatus::WaitingToStart);

    // The first report after waiting marks the start: status Downloading, one accepted call, and a
    // FileAdded notification naming each enclosing folder from the top down, then the file. 100 of
    // 1000 gives progress 0.1.
    item->cloudDownloadDidProgress(100, 0);  // no expected total: the earlier one stays
    EXPECT_EQ(item->downloadStatus(), DownloadStatus::Downloading);
    EXPECT_EQ(item->totalBytes(), 1000);
    EXPECT_FLOAT_EQ(item->progress(), 0.1f);
    EXPECT_EQ(delegate->accepted, 1);
    const auto added = postedNamed("FileAdded");
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].object, (fnd::Value::Array{"Cloud", "Cloud/Docs", "Cloud/Docs/doc.pdf"}));

    time.runFor(2);
    // A non-zero expected total replaces the earlier one, so 1000 becomes 2000. The start is not
    // marked again, so accepted stays 1.
    item->cloudDownloadDidProgress(500, 2000);
    EXPECT_FLOAT_EQ(item->downloadRate(), 250.0f);  // 500 bytes since the first report, 2 s ago
    EXPECT_EQ(item->totalBytes(), 2000);
    EXPECT_EQ(delegate->accepted, 1);

    // Marked as waiting by the queue: the next report starts again.
    item->waitInQueue();
    EXPECT_EQ(item->downloadStatus(), DownloadStatus::WaitingToResume);
    // After waitInQueue turns Downloading into WaitingToResume, the next report marks the start a
    // second time: another accepted call and another FileAdded.
    item->cloudDownloadDidProgress(600, 2000);
    EXPECT_EQ(item->downloadStatus(), DownloadStatus::Downloading);
    EXPECT_EQ(delegate->accepted, 2);
    EXPECT_EQ(postedNamed("FileAdded").size(), 2u);
}

TEST_F(Item, ACloudFailureIsReportedUnlessTheEngineCancelledIt) {
    auto item = std::make_shared<DownloadItem>();
    item->setIsCloudDownloadaValue(true);
    item->setDownloadDelegate(delegate);
    item->setDownloadStatusValue(DownloadStatus::Downloading);
    // A cancelled-URL error counts as the engine's own cancel and is ignored; the timeout that
    // follows fails the item and reports once.
    item->cloudDownloadDidFail(
        {fnd::Error::kURLErrorDomain, fnd::Error::kURLErrorCancelled, "", ""});
    EXPECT_EQ(item->downloadStatus(), DownloadStatus::Downloading);
    EXPECT_EQ(delegate->failures, 0);
    item->cloudDownloadDidFail(
        {fnd::Error::kURLErrorDomain, fnd::Error::kURLErrorTimedOut, "timed out", ""});
    EXPECT_EQ(item->downloadStatus(), DownloadStatus::Failed);
    EXPECT_EQ(delegate->failures, 1);
}

TEST_F(Item, ACloudTransferFinishesUnderItsFinalName) {
    // The temporary file exists before finishing, so the rename can be checked by reading doc.pdf.
    home.writeFile("Documents/doc.pdf.download", "%PDF");
    auto item = std::make_shared<DownloadItem>();
    item->fileItem()->setName("doc.pdf.download");
    item->fileItem()->setFolderPath("");
    item->setIsCloudDownloadaValue(true);
    item->setDownloadDelegate(delegate);
    item->cloudDownloadDidFinish();
    EXPECT_EQ(item->downloadStatus(), DownloadStatus::Completed);
    EXPECT_EQ(item->fileItem()->name(), "doc.pdf");
    EXPECT_EQ(documentsFile("doc.pdf"), "%PDF");
    EXPECT_EQ(delegate->finishes, 1);
}

TEST_F(Item, ACloudItemFailsToStartWithoutACloudClient) {
    auto item = std::make_shared<DownloadItem>();
    item->setIsCloudDownloadaValue(true);
    item->setDownloadDelegate(delegate);
    item->startDownload();
    // Starting moves the item to Starting at once. The failure comes only after virtual time runs,
    // so it is delivered later rather than inside startDownload.
    EXPECT_EQ(item->downloadStatus(), DownloadStatus::Starting);
    time.runFor(0.1);
    EXPECT_EQ(item->downloadStatus(), DownloadStatus::Failed);
    EXPECT_EQ(delegate->failures, 1);
}

// The old transfer ends; the new one fills the same temporary file again from its start.
TEST_F(Item, StartingAgainEndsTheOldTransferAndFillsItsFileAgain) {
    const std::string body = test::patternBytes(400'000);
    // The server sends 100 000 bytes, then holds the rest until the stalls are released.
    server.route("/again.bin", test::HttpReply::bytes(body).stallAfter(100'000));
    const auto item = makeItem("/again.bin");
    item->startDownload();
    ASSERT_TRUE(waitFor([&] { return item->currentBytes() == 100'000; }));
    const auto first = item->connection();
    server.releaseStalls();
    // Starting again while the first transfer is open must give a new connection and clear the old
    // one's inner connection.
    item->startDownload();
    EXPECT_NE(item->connection(), first);
    EXPECT_EQ(first->connection(), nullptr);
    ASSERT_TRUE(runUntilStatus(item, DownloadStatus::Completed));
    EXPECT_EQ(item->fileItem()->name(), "again.bin");
    // A match of all 400 000 bytes shows the new transfer wrote the file from its start; appending
    // after the first 100 000 would leave 500 000 bytes. EXPECT_TRUE keeps a failure from printing
    // both bodies.
    EXPECT_TRUE(documentsFile("again.bin") == body);
    // Only the final file remains; no temporary file or second copy is left in Documents.
    EXPECT_EQ(documentsNames(), std::vector<std::string>{"again.bin"});
}

}  // namespace
}  // namespace corvanella
