#pragma once
// What the download tests share: a temporary home, virtual time, a loopback server, a delegate
// that records what a transfer tells it, and the notifications the engine posts.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/filestore/FileItem.h"
#include "downloads/DownloadItem.h"
#include "downloads/DownloadsManager.h"
#include "downloads/URLCacheConnection.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/VirtualTime.h"

namespace corvanella::test {

// Bytes that differ from one offset to the next, so that a misplaced piece shows.
inline std::string patternBytes(std::size_t size, unsigned seed = 0) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + seed + i / 251) % 256);
    return bytes;
}

struct RecordingDelegate : URLCacheConnectionDelegate {
    // What a row would show at one moment (run-loop clock).
    struct Shown {
        double time;
        DownloadStatus status;
        std::int64_t currentBytes;
        float rate;
    };
    bool acceptsResponses = true;
    std::vector<Shown> shown;
    std::optional<double> firstResponseTime;
    int responses = 0;
    int shows = 0;
    int accepted = 0;
    int failures = 0;
    int finishes = 0;

    bool URLCacheConnectionConnectionDidReceiveResponse(
        URLCacheConnection&, platform::fnd::URLConnection&,
        const platform::fnd::URLResponse&) override {
        ++responses;
        if (!firstResponseTime) firstResponseTime = platform::fnd::RunLoop::main().now();
        return acceptsResponses;
    }
    void connectionShowDataWithDownloadItem(URLCacheConnection*,
                                            const std::shared_ptr<DownloadItem>& item) override {
        ++shows;
        shown.push_back({platform::fnd::RunLoop::main().now(), item->downloadStatus(),
                         item->currentBytes(), item->downloadRate()});
    }
    void connectionAcceptedDidReceiveResponseWithDownloadItem(
        URLCacheConnection*, const platform::fnd::URLResponse*,
        const std::shared_ptr<DownloadItem>&) override {
        ++accepted;
    }
    void connectionDidFailWithDownloadItem(URLCacheConnection*,
                                           const std::shared_ptr<DownloadItem>&) override {
        ++failures;
    }
    void connectionDidFinishWithDownloadItem(URLCacheConnection*,
                                             const std::shared_ptr<DownloadItem>&) override {
        ++finishes;
    }
};

// Every case starts from an empty download list, fresh defaults and a foreground application,
// also when a test program runs all its cases in one process.
class DownloadTest : public ::testing::Test {
  protected:
    DownloadTest() {
        platform::fnd::UserDefaults::resetStandardUserDefaults();
        DownloadsManager::sharedManager();  // made in this home when it is the first case
        for (const char* name : {"FileAdded", "FileModified_String"}) {
            platform::fnd::NotificationCenter::defaultCenter().addObserver(
                this, name, [this](const platform::fnd::Notification& n) { posted.push_back(n); });
        }
    }
    ~DownloadTest() override {
        DownloadsManager& manager = DownloadsManager::sharedManager();
        manager.stopAllDownloads();
        manager.removeAllDownloadItems();
        manager.setCanSavePlistFlag(false);
        manager.setDownloadsViewController(nullptr);
        manager.setTabBarController(nullptr);
        auto& application = platform::ui::Application::sharedApplication();
        if (application.applicationState() == platform::ui::ApplicationState::Background)
            application.enterForeground();
        // The application outlives the case: so would the notifications the case presented.
        application.cancelAllLocalNotifications();
        platform::fnd::NotificationCenter::defaultCenter().removeObserver(this);
        // What is left on screen goes, as a person would close it.
        for (const auto& alert : platform::ui::AlertView::shownAlerts())
            alert->dismissWithClickedButtonIndexAnimated(0, false);
    }

    static platform::fnd::UserDefaults& defaults() {
        return platform::fnd::UserDefaults::standardUserDefaults();
    }

    // An item for `path` on the test server into a Documents folder (made when missing).
    std::shared_ptr<DownloadItem> makeItem(const std::string& path, const std::string& name = {},
                                           const std::string& folder = {}) {
        auto item = std::make_shared<DownloadItem>();
        item->setUrlString(server.url(path));
        item->fileItem()->setName(name.empty() ? path.substr(path.rfind('/') + 1) : name);
        item->fileItem()->setFolderPath(folder);
        std::filesystem::create_directories(home.documents() / folder);
        item->setDownloadDelegate(delegate);
        return item;
    }

    // Runs the main loop until `done` answers true, for at most a minute of real time. Virtual
    // time hardly moves meanwhile (a millisecond per quiet moment), so a transfer's rate timer
    // only ticks when a test runs time on itself, and a slow network is no time-out.
    bool waitFor(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            time.runUntil(done, 0.001);
        }
        return true;
    }
    // Runs what other threads post to the main loop until `done` answers true, for at most a
    // minute of real time, while virtual time stands still: nothing delayed comes due.
    bool waitWithClockStill(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        for (;;) {
            platform::fnd::RunLoop::main().runPending();
            if (done()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    bool runUntilStatus(const std::shared_ptr<DownloadItem>& item, DownloadStatus status) {
        return waitFor([&] { return item->downloadStatus() == status; });
    }

    std::filesystem::path documentsPath(const std::string& relative) const {
        return home.documents() / relative;
    }
    std::string documentsFile(const std::string& relative) const {
        return TempHome::readFile(documentsPath(relative));
    }
    // Bytes of the Documents file `relative` so far; 0 while it is missing.
    std::int64_t sizeOnDisk(const std::string& relative) const {
        std::error_code error;
        const auto size = std::filesystem::file_size(documentsPath(relative), error);
        return error ? 0 : static_cast<std::int64_t>(size);
    }
    // Waits until the network thread has written `relative`'s first buffer to disk, with more of
    // the body still to come: the moment a person's action meets a write under way.
    bool waitUntilWritingInto(const std::string& relative) {
        return waitWithClockStill([&] {
            return sizeOnDisk(relative) >
                   static_cast<std::int64_t>(URLCacheConnection::kWriteThreshold);
        });
    }
    std::vector<std::string> documentsNames(const std::string& folder = {}) const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(home.documents() / folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<platform::fnd::Notification> postedNamed(const std::string& name) const {
        std::vector<platform::fnd::Notification> found;
        for (const auto& n : posted)
            if (n.name == name) found.push_back(n);
        return found;
    }

    TempHome home;
    VirtualTime time;
    HttpTestServer server;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::vector<platform::fnd::Notification> posted;
};

}  // namespace corvanella::test
