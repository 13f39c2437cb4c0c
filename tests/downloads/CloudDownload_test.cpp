// The engine's cloud items against the cloud stand-in: the cloud client's transfer fills the
// item's temporary file and the engine finishes it as any download.

#include <gtest/gtest.h>

#include <fstream>

#include "core/filestore/FileItem.h"
#include "downloads/DownloadList.h"
#include "downloads/DownloadsManager.h"
#include "platform/cloud/CloudDownloadOperation.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/uikit/AlertView.h"
#include "tests/downloads/DownloadTestKit.h"
#include "tests/support/CloudTestKit.h"

namespace corvanella {
namespace {

namespace fnd = platform::fnd;
using test::CloudTestService;

// The file store fixes its folders on first use, so every case shares one home, emptied
// between cases.
class CloudDownload : public ::testing::Test {
  protected:
    // Created once for the whole suite and deleted after its last case; each case reaches it
    // through the static pointer below.
    static void SetUpTestSuite() { home = new test::TempHome(); }
    static void TearDownTestSuite() {
        delete home;
        home = nullptr;
    }
    // Each case starts from an empty Documents folder, so a file left by an earlier case cannot
    // satisfy an existence or content check here. The cloud services are then aimed at this case's
    // own server, and every FileAdded notification increments filesAdded.
    CloudDownload() {
        for (const auto& entry : std::filesystem::directory_iterator(home->documents()))
            std::filesystem::remove_all(entry.path());
        test::pointCloudServicesAt(cloud);
        fnd::NotificationCenter::defaultCenter().addObserver(
            this, "FileAdded", [this](const fnd::Notification&) { ++filesAdded; });
    }
    // The observer is removed first because its callback captures this. Any alert still on screen
    // is dismissed, so the next case's visibleAlert check cannot find this case's alert.
    ~CloudDownload() override {
        fnd::NotificationCenter::defaultCenter().removeObserver(this);
        for (const auto& alert : platform::ui::AlertView::shownAlerts())
            alert->dismissWithClickedButtonIndexAnimated(0, false);
    }

    // One shared manager serves every case rather than one built per fixture.
    static DownloadsManager& manager() { return DownloadsManager::sharedManager(); }

    // Advances virtual time until the item's status equals the given one, giving up at the limit
    // of 60. Returns false when the limit passes first.
    bool runUntilStatus(const std::shared_ptr<DownloadItem>& item, DownloadStatus status) {
        return time.runUntil([&] { return item->downloadStatus() == status; }, 60);
    }
    static std::filesystem::path documentsPath(const std::string& name) {
        return home->documents() / name;
    }
    static std::string documentsFile(const std::string& name) {
        return test::TempHome::readFile(documentsPath(name));
    }
    // Writes the bytes under the server's Dropbox root and returns the linked account's base URL
    // with the name appended, so the URL addresses the file just written.
    std::string remoteFile(const std::string& name, const std::string& bytes) {
        std::ofstream(cloud.dropboxRoot() / name, std::ios::binary) << bytes;
        return account->baseURL().absoluteString() + name;
    }
    // Builds an item shaped like an engine cloud download. Its file record carries the temporary
    // name in the top folder, so "song.mp3" becomes "song.mp3.download", and the expected size is
    // set before any transfer.
    std::shared_ptr<DownloadItem> cloudItem(const std::string& url, const std::string& name,
                                            std::int64_t size) {
        auto item = std::make_shared<DownloadItem>();
        item->setUrlString(url);
        item->fileItem()->setName(name + ".download");
        item->fileItem()->setFolderPath("");
        item->setTotalBytes(size);
        return item;
    }

    static test::TempHome* home;
    test::VirtualTime time;
    test::CloudTestServer cloud;
    // Declared after cloud, so the server is already constructed when the account is linked to it;
    // moving this field above cloud would link against an unconstructed member.
    std::shared_ptr<platform::services::CloudServiceSession> account =
        test::linkCloudAccount(cloud, CloudTestService::Dropbox);
    std::shared_ptr<test::RecordingDelegate> delegate = std::make_shared<test::RecordingDelegate>();
    int filesAdded = 0;
};

// Out-of-class definition of the static pointer; the suite setup fills it.
test::TempHome* CloudDownload::home = nullptr;

TEST_F(CloudDownload, ACloudFileArrivesUnderItsFinalName) {
    const std::string body = test::patternBytes(300'000);
    // 300 000 pattern bytes are served. Completion must rename the temporary file to song.mp3 with
    // exactly those bytes, count every one of them, and report one finish and one added file.
    const auto item = cloudItem(remoteFile("song.mp3", body), "song.mp3", 300'000);
    manager().startCloudDownLoadForDownloadItem(item);
    item->setDownloadDelegate(delegate);
    EXPECT_TRUE(item->isCloudDownload());
    ASSERT_TRUE(runUntilStatus(item, DownloadStatus::Completed));
    EXPECT_EQ(item->fileItem()->name(), "song.mp3");
    EXPECT_EQ(documentsFile("song.mp3"), body);
    EXPECT_EQ(item->currentBytes(), 300'000);
    EXPECT_EQ(item->totalBytes(), 300'000);
    EXPECT_EQ(delegate->finishes, 1);
    EXPECT_EQ(filesAdded, 1);
    EXPECT_TRUE(item->downloadOperation()->isFinished());
}

TEST_F(CloudDownload, AFailedCloudTransferIsReported) {
    // No file of this name was written to the server, so the transfer must fail.
    const auto item =
        cloudItem(account->baseURL().absoluteString() + "missing.pdf", "missing.pdf", 10);
    // Stderr is captured across the whole run so the logged error can be checked afterwards.
    testing::internal::CaptureStderr();
    manager().startCloudDownLoadForDownloadItem(item);
    item->setDownloadDelegate(delegate);
    const bool failed = runUntilStatus(item, DownloadStatus::Failed);
    // The comma operator flushes the log before the capture ends, so buffered lines reach the
    // captured text.
    const std::string log = (platform::fnd::flushLog(), testing::internal::GetCapturedStderr());
    ASSERT_TRUE(failed);
    EXPECT_EQ(delegate->failures, 1);
    // The user is told why, and so is the log.
    const auto alert = platform::ui::AlertView::visibleAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "Download Error");
    EXPECT_TRUE(alert->message().starts_with("Error! ")) << alert->message();
    // The message must be longer than 8 characters, so at least two characters follow the
    // 7-character "Error! " prefix; a bare prefix with an empty reason fails this check.
    EXPECT_GT(alert->message().size(), std::string("Error!  ").size());
    EXPECT_NE(log.find("error: "), std::string::npos) << log;
    // A failed transfer must not leave a file under the final name.
    EXPECT_FALSE(std::filesystem::exists(documentsPath("missing.pdf")));
}

TEST_F(CloudDownload, StoppingACloudDownloadCancelsItsTransfer) {
    const auto item = cloudItem(remoteFile("a.bin", test::patternBytes(100'000)), "a.bin", 100'000);
    manager().startCloudDownLoadForDownloadItem(item);
    item->setDownloadDelegate(delegate);
    const auto operation = item->downloadOperation();
    ASSERT_TRUE(operation);
    // Stopped before any virtual time runs, so the cancelled status and the cancelled operation
    // are expected at once, without waiting.
    manager().stopDownloadForDownloadItem(item);
    EXPECT_EQ(item->downloadStatus(), DownloadStatus::Cancelled);
    EXPECT_TRUE(operation->isCancelled());
    // Letting time run afterwards checks that no late callback from the cancelled transfer changes
    // the status, reports a failure or writes the final file.
    time.runFor(2);
    EXPECT_EQ(item->downloadStatus(), DownloadStatus::Cancelled);
    EXPECT_EQ(delegate->failures, 0);
    EXPECT_FALSE(std::filesystem::exists(documentsPath("a.bin")));
}

TEST_F(CloudDownload, AfterARestartACloudDownloadContinuesWhereItsFileEnds) {
    const std::string body = test::patternBytes(500'000);
    const std::string url = remoteFile("movie.mp4", body);
    // 200 000 of the 500 000 bytes already lie in the temporary file, matching the currentBytes
    // stored in the entry below.
    home->writeFile("Documents/movie.mp4.download", body.substr(0, 200'000));
    // The list as the previous run left it: a cloud download that was running.
    ASSERT_FALSE(fnd::writePropertyListToFile(
        downloadListPath(),
        fnd::Value(fnd::Value::Array{fnd::Value::Dictionary{{"fileName", "movie.mp4.download"},
                                                            {"folderPath", ""},
                                                            {"urlString", url},
                                                            {"currentBytes", 200'000LL},
                                                            {"totalBytes", 500'000LL},
                                                            {"progress", 0.4},
                                                            {"downloadStatus", 1},
                                                            {"isCloudDownload", true}}})));
    // The list must be loaded before resumeAllDownloads, or there is no item to resume and at(0)
    // below throws.
    manager().loadPlistsFromDisk();
    manager().resumeAllDownloads();
    const auto item = manager().downloadItemsArray().at(0);
    EXPECT_EQ(item->downloadStatus(), DownloadStatus::Resuming);
    ASSERT_TRUE(runUntilStatus(item, DownloadStatus::Completed));
    EXPECT_EQ(documentsFile("movie.mp4"), body);
    // The last request asks only for the bytes from 200 000 on, and the full-body check above
    // shows the result still equals all 500 000 bytes.
    EXPECT_EQ(cloud.requests().back().range, "bytes=200000-");
}

}  // namespace
}  // namespace corvanella
