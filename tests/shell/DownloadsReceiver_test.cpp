// The shell's calls into the download engine reach the engine.

#include "shell/DownloadsReceiver.h"

#include <gtest/gtest.h>

#include <chrono>

#include "core/filestore/FileItem.h"
#include "core/hooks/Hook.h"
#include "downloads/DownloadItem.h"
#include "downloads/DownloadsManager.h"
#include "platform/foundation/UserDefaults.h"
#include "shell/ShellHooks.h"
#include "shell/VLAppDelegate.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/VirtualTime.h"

namespace corvanella::test {
namespace {

// Installs this receiver as the download engine hook and runs a real download against a local
// server, so the shell's background-support answer can be read while the download is running and
// again after it stops.
TEST(DownloadsReceiver, TheShellLearnsWhileADownloadRunsAndHoldsBackgroundTimeForIt) {
    TempHome home;
    VirtualTime time;
    HttpTestServer server;
    platform::fnd::UserDefaults::resetStandardUserDefaults();
    DownloadsReceiver receiver;
    Hook<DownloadEngine>::install(&receiver);
    // The reply stalls after 10 of its 5000 bytes, so the download starts but cannot finish while
    // the test looks at it.
    server.route("/run.bin", HttpReply::bytes(std::string(5000, 'r')).stallAfter(10));
    const auto item = std::make_shared<DownloadItem>();
    item->setUrlString(server.url("/run.bin"));
    item->fileItem()->setName("run.bin");
    item->fileItem()->setFolderPath("");
    auto& manager = DownloadsManager::sharedManager();
    manager.startDownLoadForDownloadItem(item);
    // A started item does not count as downloading until its status reaches Downloading.
    EXPECT_FALSE(downloadEngine().isDownloadingInProgress());

    // Each runUntil pass is bounded by 0.01, and this real-time limit ends the loop if the status
    // never changes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (item->downloadStatus() != DownloadStatus::Downloading &&
           std::chrono::steady_clock::now() < deadline)
        time.runUntil([&] { return item->downloadStatus() == DownloadStatus::Downloading; }, 0.01);
    ASSERT_EQ(item->downloadStatus(), DownloadStatus::Downloading);
    EXPECT_TRUE(downloadEngine().isDownloadingInProgress());
    EXPECT_TRUE(VLAppDelegate::doesAppRequireBackgroundSupport());

    manager.stopDownloadForDownloadItem(item);
    EXPECT_FALSE(downloadEngine().isDownloadingInProgress());
    EXPECT_FALSE(VLAppDelegate::doesAppRequireBackgroundSupport());
    manager.removeAllDownloadItems();
    // Clears the hook so later cases never reach this receiver after it is destroyed.
    Hook<DownloadEngine>::install(nullptr);
}

}  // namespace
}  // namespace corvanella::test
