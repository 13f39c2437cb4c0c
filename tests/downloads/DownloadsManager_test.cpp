/*
 * Tests of the download manager's queue, its restore at launch, what happens when a transfer ends,
 * and saving pages and images, all through the one shared manager. The Manager fixture sets the
 * simultaneous-download limit in the defaults, queues items the way the screen does, and waits on
 * their statuses while the run loop turns. Each case routes replies on the loopback server that
 * stall, accept ranges or throttle, which holds transfers at known byte counts. It then acts on
 * the manager and checks statuses, Range headers, the files in Documents, posted notifications,
 * alerts and the activity indicator.
 */
#include "downloads/DownloadsManager.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/settings/RemoteOptions.h"
#include "core/settings/SettingsManager.h"
#include "core/views/VLActivityIndicator.h"
#include "downloads/DownloadList.h"
#include "platform/foundation/PropertyList.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Window.h"
#include "tests/downloads/DownloadTestKit.h"
#include "tests/downloads/MP3Bytes.h"
#include "tests/support/ScopedFileSizeLimit.h"

namespace corvanella {
namespace {

namespace fnd = platform::fnd;
namespace ui = platform::ui;
using test::HttpReply;
using test::patternBytes;

// Adds helpers for the limit key, queueing, status snapshots and the saved list on top of
// DownloadTest, whose destructor stops and removes every item, so each case starts with an empty
// manager.
class Manager : public test::DownloadTest {
  protected:
    using Items = std::vector<std::shared_ptr<DownloadItem>>;

    // The same shared instance on every call, so items queued in one step of a case are still
    // there in the next.
    static DownloadsManager& manager() { return DownloadsManager::sharedManager(); }

    // An empty optional removes the key instead of storing 0; NoLimitOrZeroLetsEveryDownloadRun
    // shows that both forms leave the number of transfers unlimited.
    void setLimit(std::optional<int> limit) {
        if (limit)
            defaults().setIntegerForKey(*limit, "kSimDownloadsKey");
        else
            defaults().removeObjectForKey("kSimDownloadsKey");
    }

    // Items for paths on the server, queued through the manager as the screen queues them.
    Items queue(const std::vector<std::string>& paths) {
        // Items come back in queue order, which ALimitOfTwo... compares with downloadItemsArray.
        Items items;
        for (const auto& path : paths) {
            auto item = makeItem(path);
            // Queued at once, so a status read straight after queue() is the manager's choice at
            // queue time, before any reply comes.
            manager().startDownLoadForDownloadItem(item);
            items.push_back(item);
        }
        return items;
    }

    // A snapshot in item order, so it can be compared with a vector literal of statuses.
    static std::vector<DownloadStatus> statuses(const Items& items) {
        std::vector<DownloadStatus> result;
        for (const auto& item : items) result.push_back(item->downloadStatus());
        return result;
    }
    // Counts items whose status isTransferUnderWay accepts; the tests use it as the number of
    // slots in use.
    static int underWay(const Items& items) {
        return static_cast<int>(std::count_if(items.begin(), items.end(), [](const auto& item) {
            return isTransferUnderWay(item->downloadStatus());
        }));
    }
    // mostUnderWay is only sampled when waitFor checks the condition, so it is the highest count
    // seen at a check, not at every moment; the caller must set it to 0 first.
    bool runUntilAll(const Items& items, DownloadStatus status, int* mostUnderWay = nullptr) {
        return waitFor([&] {
            if (mostUnderWay) *mostUnderWay = std::max(*mostUnderWay, underWay(items));
            return std::all_of(items.begin(), items.end(),
                               [&](const auto& item) { return item->downloadStatus() == status; });
        });
    }

    // A list file as the previous run left it, read as the manager reads it when it is made.
    void writeList(const fnd::Value::Array& entries) {
        // The write must give a falsy result. ASSERT_* in a void helper returns only from
        // writeList, so on failure the case carries on without a loaded list.
        ASSERT_FALSE(fnd::writePropertyListToFile(downloadListPath(), fnd::Value(entries)));
        // Loading and then resuming matches what the manager does at launch, so the saved statuses
        // go through the limit as they would on a real start.
        manager().loadPlistsFromDisk();
        manager().resumeAllDownloads();
    }
    fnd::Value::Dictionary listEntry(const std::string& path, int status, std::int64_t bytes,
                                     std::int64_t total) {
        // Drops the leading slash: "/a.bin" gives the name "a.bin" and the entry "a.bin.download",
        // the partial file the case wrote.
        const std::string name = path.substr(1);
        return {{"fileName", name + ".download"},
                {"folderPath", ""},
                {"urlString", server.url(path)},
                {"currentBytes", static_cast<long long>(bytes)},
                {"totalBytes", static_cast<long long>(total)},
                {"progress", static_cast<double>(bytes) / total},
                {"canResumeFlag", true},
                {"downloadStatus", status}};
    }
};

// ---- The queue ---------------------------------------------------------------------------------

TEST_F(Manager, ALimitOfTwoStartsTheFirstTwoAndTheRestFollowAsSlotsFree) {
    // Five 200,000-byte bodies that stall after 1000 bytes, so the first two stay Downloading
    // until the stalls are released.
    setLimit(2);
    std::vector<std::string> paths;
    for (int i = 0; i < 5; ++i) {
        paths.push_back("/q" + std::to_string(i) + ".bin");
        server.route(paths.back(), HttpReply::bytes(patternBytes(200'000, i)).stallAfter(1000));
    }
    const Items items = queue(paths);
    using S = DownloadStatus;
    // At queue time only the first two get slots; they show Starting because no response has come
    // yet.
    EXPECT_EQ(statuses(items), (std::vector{S::Starting, S::Starting, S::WaitingToStart,
                                            S::WaitingToStart, S::WaitingToStart}));
    ASSERT_TRUE(runUntilAll({items[0], items[1]}, S::Downloading));
    // Ten virtual seconds with both transfers stalled leave the queue as it was.
    time.runFor(10);
    EXPECT_EQ(statuses(items), (std::vector{S::Downloading, S::Downloading, S::WaitingToStart,
                                            S::WaitingToStart, S::WaitingToStart}));
    EXPECT_EQ(manager().downloadItemsArray(), items);

    // Once released, each transfer that completes frees a slot for the next waiting one.
    server.releaseStalls();
    int most = 0;
    ASSERT_TRUE(runUntilAll(items, S::Completed, &most));
    // The peak seen is exactly the limit: never more than 2 at a check, and 2 was reached.
    EXPECT_EQ(most, 2);
    // Each body is seeded with its index, so a file holding another item's bytes fails here.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(documentsFile(paths[i].substr(1)), patternBytes(200'000, i));
}

// With a limit of 1, a 404 ends the first item as Failed, and that must free the slot for the
// second.
TEST_F(Manager, AFailedDownloadFreesItsSlot) {
    setLimit(1);
    server.route("/gone.bin", HttpReply::status(404));
    server.route("/here.bin", HttpReply::bytes("here"));
    const Items items = queue({"/gone.bin", "/here.bin"});
    EXPECT_EQ(items[1]->downloadStatus(), DownloadStatus::WaitingToStart);
    ASSERT_TRUE(runUntilStatus(items[1], DownloadStatus::Completed));
    EXPECT_EQ(items[0]->downloadStatus(), DownloadStatus::Failed);
    EXPECT_EQ(documentsFile("here.bin"), "here");
}

TEST_F(Manager, NoLimitOrZeroLetsEveryDownloadRun) {
    // Both forms of "no limit" run in one case. The suffix "a" or "z" keeps the second round's
    // routes and files apart from the first's.
    for (const std::optional<int> limit : {std::optional<int>(), std::optional<int>(0)}) {
        setLimit(limit);
        std::vector<std::string> paths;
        for (int i = 0; i < 6; ++i) {
            paths.push_back("/u" + std::to_string(i) + (limit ? "z" : "a") + ".bin");
            // A stall after 100 bytes keeps all six transfers Downloading at the same time.
            server.route(paths.back(), HttpReply::bytes(patternBytes(5000)).stallAfter(100));
        }
        const Items items = queue(paths);
        EXPECT_EQ(underWay(items), 6);
        ASSERT_TRUE(runUntilAll(items, DownloadStatus::Downloading));
        // Stopping every item before the next round means that round starts with no transfers
        // running.
        for (const auto& item : items) manager().stopDownloadForDownloadItem(item);
    }
}

// The bodies accept ranges, so a paused transfer can ask for only the rest; both stall at 700,000
// bytes.
TEST_F(Manager, LoweringTheLimitPausesTheLaterTransferAndRaisingItResumesIt) {
    setLimit(2);
    const std::string body = patternBytes(2'000'000);
    for (const char* path : {"/l0.bin", "/l1.bin"})
        server.route(path, HttpReply::bytes(body).withRanges().stallAfter(700'000));
    const Items items = queue({"/l0.bin", "/l1.bin"});
    ASSERT_TRUE(waitFor([&] {
        return items[0]->currentBytes() == 700'000 && items[1]->currentBytes() == 700'000;
    }));

    // Changing the default alone does nothing; the posted notification makes the manager apply the
    // limit again, at once, to the later item.
    setLimit(1);
    fnd::NotificationCenter::defaultCenter().postNotificationName("UpdateSimDownloads");
    EXPECT_EQ(items[0]->downloadStatus(), DownloadStatus::Downloading);
    EXPECT_EQ(items[1]->downloadStatus(), DownloadStatus::WaitingToResume);
    // Pausing for the limit drops the network connection but keeps the partial file: 700,000 bytes
    // stay in l1.bin.download.
    EXPECT_EQ(items[1]->connection()->connection(), nullptr);
    const auto onDisk = std::filesystem::file_size(documentsPath("l1.bin.download"));
    EXPECT_EQ(onDisk, 700'000u);

    setLimit(2);
    fnd::NotificationCenter::defaultCenter().postNotificationName("UpdateSimDownloads");
    // Raising the limit again resumes the waiting item at once: it goes to Resuming before any
    // reply.
    EXPECT_EQ(items[1]->downloadStatus(), DownloadStatus::Resuming);
    ASSERT_TRUE(runUntilStatus(items[1], DownloadStatus::Downloading));
    // The resumed request starts from the bytes kept: 700,000 on disk gives "bytes=700000-".
    EXPECT_EQ(server.lastRequest("/l1.bin")->header("Range"), "bytes=700000-");
    server.releaseStalls();
    ASSERT_TRUE(runUntilAll(items, DownloadStatus::Completed));
    EXPECT_EQ(documentsFile("l1.bin"), body);
}

// f1 is throttled rather than stalled, so the limit changes while the network thread is still
// writing the body.
TEST_F(Manager, ATransferQueuedWhileItsBytesAreWrittenResumesAfterWhatItKept) {
    setLimit(2);
    const std::string body = patternBytes(3'000'000);
    server.route("/f0.bin", HttpReply::bytes(body).withRanges().stallAfter(100'000));
    server.route("/f1.bin", HttpReply::bytes(body).withRanges().throttle(1'500'000));
    const Items items = queue({"/f0.bin", "/f1.bin"});
    // Waits until more than one write buffer of f1 is on disk, so the pause meets a transfer in
    // the middle of writing.
    ASSERT_TRUE(waitUntilWritingInto("f1.bin.download"));

    setLimit(1);
    fnd::NotificationCenter::defaultCenter().postNotificationName("UpdateSimDownloads");
    EXPECT_EQ(items[1]->downloadStatus(), DownloadStatus::WaitingToResume);
    EXPECT_EQ(items[1]->connection()->connection(), nullptr);
    // Whatever the write had reached, the file must hold exactly currentBytes and be a prefix of
    // the body, so nothing is lost or doubled at the cut.
    const std::string kept = documentsFile("f1.bin.download");
    EXPECT_EQ(std::int64_t(kept.size()), items[1]->currentBytes());
    EXPECT_LT(kept.size(), body.size());
    EXPECT_TRUE(kept == body.substr(0, kept.size()));

    // The new route has no throttle, so the resumed transfer ends quickly.
    server.route("/f1.bin", HttpReply::bytes(body).withRanges());
    setLimit(2);
    fnd::NotificationCenter::defaultCenter().postNotificationName("UpdateSimDownloads");
    ASSERT_TRUE(runUntilStatus(items[1], DownloadStatus::Completed));
    // The Range start is the size kept on disk, not a fixed number, because the cut point depends
    // on timing.
    EXPECT_EQ(server.lastRequest("/f1.bin")->header("Range"),
              "bytes=" + std::to_string(kept.size()) + "-");
    EXPECT_TRUE(documentsFile("f1.bin") == body);
}

// One running transfer holds the single slot while five items are added with preset statuses;
// w.bin.download already holds 120 of its 300 bytes.
TEST_F(Manager, DownloadsThatWaitOrEndedKeepTheirStatusBeyondTheLimit) {
    setLimit(1);
    server.route("/run.bin", HttpReply::bytes(patternBytes(100'000)).stallAfter(10));
    server.route("/w.bin", HttpReply::bytes(patternBytes(300)).withRanges());
    home.writeFile("Documents/w.bin.download", patternBytes(300).substr(0, 120));
    const Items running = queue({"/run.bin"});
    using S = DownloadStatus;
    Items resting;
    for (const S status : {S::Paused, S::Cancelled, S::Failed, S::Completed, S::WaitingToResume}) {
        auto item = makeItem("/w.bin", "w.bin.download");
        item->setDownloadStatusValue(status);
        // addDownLoadItem takes an item with its status as set; with the slot taken, none of the
        // five changes, WaitingToResume included.
        manager().addDownLoadItem(item);
        resting.push_back(item);
    }
    EXPECT_EQ(statuses(resting),
              (std::vector{S::Paused, S::Cancelled, S::Failed, S::Completed, S::WaitingToResume}));

    // Stopping the running item frees the slot, and of the five only the WaitingToResume one takes
    // it.
    manager().stopDownloadForDownloadItem(running[0]);
    EXPECT_EQ(resting[4]->downloadStatus(), S::Resuming);
    ASSERT_TRUE(runUntilStatus(resting[4], S::Completed));
    // Resumes after the 120 bytes already in w.bin.download.
    EXPECT_EQ(server.lastRequest("/w.bin")->header("Range"), "bytes=120-");
    EXPECT_EQ(documentsFile("w.bin"), patternBytes(300));
}

TEST_F(Manager, EveryDownloadCanBePausedOrStoppedAtOnce) {
    setLimit(2);
    const std::string body = patternBytes(5000);
    for (const char* path : {"/p0.bin", "/p1.bin", "/p2.bin"})
        server.route(path, HttpReply::bytes(body).withRanges().stallAfter(100));
    const Items items = queue({"/p0.bin", "/p1.bin", "/p2.bin"});
    ASSERT_TRUE(runUntilAll({items[0], items[1]}, DownloadStatus::Downloading));
    // The flag is cleared first, so the check below shows that pausing set it.
    manager().setCanSavePlistFlag(false);
    manager().pauseAllDownloads();
    using S = DownloadStatus;
    // Pausing acts on running transfers only; the third item, never started, stays WaitingToStart.
    EXPECT_EQ(statuses(items), (std::vector{S::Paused, S::Paused, S::WaitingToStart}));
    EXPECT_TRUE(manager().canSavePlistFlag());
    // The paused transfer keeps the 100 bytes it had written before its stall.
    EXPECT_EQ(std::filesystem::file_size(documentsPath("p0.bin.download")), 100u);

    manager().setCanSavePlistFlag(false);
    manager().stopAllDownloads();
    // Stopping, unlike pausing, also cancels items that were still waiting.
    EXPECT_EQ(statuses(items), (std::vector{S::Cancelled, S::Cancelled, S::Cancelled}));
    EXPECT_TRUE(manager().canSavePlistFlag());
    manager().refreshDownloadQueue();  // nothing is left to start
    EXPECT_EQ(underWay(items), 0);
}

// The badge and the busy flag count only transfers in Downloading; Starting items do not count.
TEST_F(Manager, TheIconBadgeAndTheBusyFlagCountReceivingDownloads) {
    auto& application = ui::Application::sharedApplication();
    server.route("/b0.bin", HttpReply::bytes(patternBytes(5000)).stallAfter(100));
    server.route("/b1.bin", HttpReply::bytes(patternBytes(5000)).stallAfter(100));
    const Items items = queue({"/b0.bin", "/b1.bin"});
    // Right after queueing, both items are still Starting, so the count is 0.
    EXPECT_EQ(manager().refreshDownloadTabBadges(), 0);  // asked, no answer yet
    EXPECT_FALSE(manager().isDownloadingInProgress());
    ASSERT_TRUE(runUntilAll(items, DownloadStatus::Downloading));
    EXPECT_EQ(manager().refreshDownloadTabBadges(), 2);
    EXPECT_EQ(application.applicationIconBadgeNumber(), 2);
    EXPECT_TRUE(manager().isDownloadingInProgress());
    manager().pauseDownloadForDownloadItem(items[0]);
    // Pausing one item updates the icon badge by itself, without a call to
    // refreshDownloadTabBadges.
    EXPECT_EQ(application.applicationIconBadgeNumber(), 1);
    manager().pauseAllActiveDownloads();
    EXPECT_EQ(manager().refreshDownloadTabBadges(), 0);
    EXPECT_EQ(application.applicationIconBadgeNumber(), 0);
    EXPECT_FALSE(manager().isDownloadingInProgress());
}

// ---- Launch --------------------------------------------------------------------------------

TEST_F(Manager, AtLaunchPausedDownloadsResumeUpToTheLimitAndTheRestWait) {
    // Four partial files of 200,000 bytes, each saved with its own status; d.bin's entry records
    // every byte.
    setLimit(1);
    const std::string body = patternBytes(600'000);
    for (const char* path : {"/a.bin", "/b.bin", "/c.bin", "/d.bin"}) {
        server.route(path, HttpReply::bytes(body).withRanges());
        home.writeFile(std::string("Documents") + path + ".download", body.substr(0, 200'000));
    }
    // Paused by the user, running when the program ended, and never started.
    writeList({listEntry("/a.bin", 3, 200'000, 600'000), listEntry("/b.bin", 1, 200'000, 600'000),
               listEntry("/c.bin", 4, 200'000, 600'000), listEntry("/d.bin", 7, 600'000, 600'000)});
    const Items items = manager().downloadItemsArray();
    ASSERT_EQ(items.size(), 4u);
    using S = DownloadStatus;
    // With a limit of 1 only the first entry resumes; the other unfinished ones wait, and the
    // entry with every byte is Completed.
    EXPECT_EQ(statuses(items),
              (std::vector{S::Resuming, S::WaitingToResume, S::WaitingToResume, S::Completed}));
    ASSERT_TRUE(runUntilAll({items[0], items[1], items[2]}, S::Completed));
    for (const char* name : {"a.bin", "b.bin", "c.bin"}) EXPECT_EQ(documentsFile(name), body);
    // Every resumed transfer continues from its partial file, so each asks for bytes from 200,000
    // on.
    for (const char* path : {"/a.bin", "/b.bin", "/c.bin"})
        EXPECT_EQ(server.lastRequest(path)->header("Range"), "bytes=200000-");
}

TEST_F(Manager, TheListIsReadOnceAndWrittenAsDownloadsChange) {
    server.route("/x.bin", HttpReply::bytes("xyz"));
    const Items items = queue({"/x.bin"});
    ASSERT_TRUE(runUntilStatus(items[0], DownloadStatus::Completed));
    // Runs the work queued at completion with no virtual time passing, after which the list file
    // holds the completed item.
    time.runFor(0);  // saved once the work queued with the end has run
    const auto entries = readDownloadList(downloadListPath());
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 1u);
    EXPECT_EQ(entries->front()->fileItem()->name(), "x.bin");
    EXPECT_EQ(entries->front()->downloadStatus(), DownloadStatus::Completed);
}

// With the disk full the user is told, once while the writes keep failing, and the list is
// written again at the next change.
TEST_F(Manager, AListThatCannotBeWrittenSaysSoOnTheScreenAndIsWrittenAgainLater) {
    server.route("/x.bin", HttpReply::bytes("xyz"));
    {
        // Writes beyond 20 bytes fail while this guard lives; the 3-byte download still fits, but
        // the list file does not.
        const test::ScopedFileSizeLimit fullDisk(20);
        const Items items = queue({"/x.bin"});
        ASSERT_TRUE(runUntilStatus(items[0], DownloadStatus::Completed));
        time.runFor(0);
        // A second failed save must not add a second alert: exactly one stays on screen.
        manager().savePlistsToDisk();  // as on leaving the program
        const auto alerts = ui::AlertView::shownAlerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0]->title(), "Not Saved");
        EXPECT_EQ(
            alerts[0]->message().rfind("The download list could not be saved: File too large.", 0),
            0u)
            << alerts[0]->message();
        // The flag stays set after a failed save, so the list is written again at the next save.
        EXPECT_TRUE(manager().canSavePlistFlag());
    }
    // With the guard gone the same call writes the list, and the completed item is in it.
    manager().savePlistsToDisk();
    const auto entries = readDownloadList(downloadListPath());
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 1u);
    EXPECT_EQ(entries->front()->fileItem()->name(), "x.bin");
}

// ---- The end of a download -----------------------------------------------------------------

TEST_F(Manager, OnlyTheTrailingTemporaryExtensionGoes) {
    // The Content-Disposition name is used; of "a.download.zip" only a trailing ".download" would
    // be removed, so the name stays whole.
    server.route("/f", HttpReply::bytes("zip").header("Content-Disposition",
                                                      "attachment; filename=\"a.download.zip\""));
    const Items items = queue({"/f"});
    ASSERT_TRUE(runUntilStatus(items[0], DownloadStatus::Completed));
    EXPECT_EQ(items[0]->fileItem()->name(), "a.download.zip");
    EXPECT_EQ(documentsFile("a.download.zip"), "zip");
}

TEST_F(Manager, AFileOfTheFinalNameThatAppearedMeanwhileIsNeverReplaced) {
    // The body stalls after 3 bytes, which gives the case time to make a file with the final name.
    server.route("/late.txt", HttpReply::bytes("downloaded").stallAfter(3));
    const Items items = queue({"/late.txt"});
    ASSERT_TRUE(waitFor([&] { return items[0]->currentBytes() == 3; }));
    home.writeFile("Documents/late.txt", "mine");
    server.releaseStalls();
    ASSERT_TRUE(runUntilStatus(items[0], DownloadStatus::Completed));
    // The person's file keeps its content; the download keeps its temporary name and holds the
    // whole body.
    EXPECT_EQ(documentsFile("late.txt"), "mine");
    EXPECT_EQ(items[0]->fileItem()->name(), "late.txt.download");
    EXPECT_EQ(documentsFile("late.txt.download"), "downloaded");
}

TEST_F(Manager, AnMP3TakesItsTitleAsItsNameWhenAskedTo) {
    // Runs in order, and the second case depends on the first having taken the name. "/" becomes
    // "_" and "." becomes "-"; only the first line, trimmed of whitespace, is used; an empty title
    // or renaming turned off keeps the name from the address.
    const struct {
        bool autoRename;
        std::string title;
        std::string expected;
    } cases[] = {
        {true, "Song/Name. Live", "Song_Name- Live.mp3"},
        {true, "Song/Name. Live", "Song_Name- Live (1).mp3"},  // the name is taken now
        {true, "\tFirst line\nSecond\r\n", "First line.mp3"},
        {true, "", "plain3.mp3"},
        {false, "Ignored", "plain4.mp3"},
    };
    // n numbers both the routes and the messages, so the last case uses plain4.mp3.
    int n = 0;
    for (const auto& c : cases) {
        defaults().setBoolForKey(c.autoRename, "kAutoRenameKey");
        const std::string path = "/plain" + std::to_string(n) + ".mp3";
        server.route(path, HttpReply::bytes(test::mp3Bytes(c.title), "audio/mpeg"));
        const Items items = queue({path});
        ASSERT_TRUE(runUntilStatus(items[0], DownloadStatus::Completed)) << n;
        EXPECT_EQ(items[0]->fileItem()->name(), c.expected) << n;
        EXPECT_EQ(documentsFile(c.expected), test::mp3Bytes(c.title)) << n;
        ++n;
    }
    // The last rename is posted as folder, old name and new name, even though renaming was off for
    // it.
    EXPECT_EQ(postedNamed("FileModified_String").back().object,
              (fnd::Value::Array{"", "plain4.mp3.download", "plain4.mp3"}));
}

// Four rounds on the same path. A notice is presented only when the program is in the background,
// the notice setting is on and remote option 8 is off.
TEST_F(Manager, ACompletionInTheBackgroundIsAnnouncedByALocalNotification) {
    auto& application = ui::Application::sharedApplication();
    server.route("/n.bin", HttpReply::bytes("n"));
    defaults().setBoolForKey(true, "kDownloadNotKey");
    Items items = queue({"/n.bin"});
    ASSERT_TRUE(runUntilStatus(items[0], DownloadStatus::Completed));
    EXPECT_TRUE(application.presentedLocalNotifications().empty());

    application.enterBackground();
    items = queue({"/n.bin"});
    ASSERT_TRUE(runUntilStatus(items[0], DownloadStatus::Completed));
    ASSERT_EQ(application.presentedLocalNotifications().size(), 1u);
    const auto& notice = application.presentedLocalNotifications().front();
    // n.bin already exists from the first round, so this completion is named "n (1).bin" and the
    // notice uses that name.
    EXPECT_EQ(notice.alertBody(), "Download completed for \"n (1).bin\"");
    EXPECT_EQ(notice.alertAction(), "View");
    EXPECT_EQ(notice.userInfo(),
              (fnd::Value::Dictionary{{"name", "n (1).bin"}, {"folderPath", ""}}));

    // Remote option 8 keeps completions out of the notification centre.
    auto& settings = SettingsManager::sharedManager();
    // Sets the option and checks that it is active before queueing, so the missing notice can only
    // come from the option.
    settings.setWiFiMode(RemoteOptions::kNoBackgroundCompletionNotice);
    ASSERT_TRUE(SettingsManager::logevent(RemoteOptions::kNoBackgroundCompletionNotice));
    items = queue({"/n.bin"});
    ASSERT_TRUE(runUntilStatus(items[0], DownloadStatus::Completed));
    EXPECT_EQ(application.presentedLocalNotifications().size(), 1u);
    // Clears the option again, so that in the last round only the notice setting keeps a notice
    // out.
    settings.setWiFiMode(0);
    ASSERT_FALSE(SettingsManager::logevent(RemoteOptions::kNoBackgroundCompletionNotice));

    defaults().setBoolForKey(false, "kDownloadNotKey");
    items = queue({"/n.bin"});
    ASSERT_TRUE(runUntilStatus(items[0], DownloadStatus::Completed));
    EXPECT_EQ(application.presentedLocalNotifications().size(), 1u);
}

TEST_F(Manager, StartAndCompletionAreNoticedForTwoSecondsInTheForeground) {
    // The indicator attaches itself to the key window, which the checks below compare with.
    const auto window = std::make_shared<ui::Window>();
    window->makeKeyAndVisible();
    defaults().setBoolForKey(true, "kDownloadNotKey");
    // A stall after 2 bytes holds the transfer in Downloading while the "Started" message is read.
    server.route("/notes.txt", HttpReply::bytes("notes").stallAfter(2));
    const Items items = queue({"/notes.txt"});
    ASSERT_TRUE(runUntilStatus(items[0], DownloadStatus::Downloading));
    auto indicator = VLActivityIndicator::currentIndicator();
    EXPECT_EQ(indicator->centerMessageLabel()->text(), "Started");
    EXPECT_EQ(indicator->subMessageLabel()->text(), "notes.txt");  // without ".download"
    EXPECT_NE(indicator->fileIconImageView()->image(), nullptr);
    EXPECT_EQ(indicator->superview(), window);

    server.releaseStalls();
    ASSERT_TRUE(runUntilStatus(items[0], DownloadStatus::Completed));
    indicator = VLActivityIndicator::currentIndicator();
    EXPECT_EQ(indicator->centerMessageLabel()->text(), "Completed");
    EXPECT_EQ(indicator->subMessageLabel()->text(), "notes.txt");
    // 1.9 s is under the 2 s the message stays; the second step brings the total to 2.5 s, past
    // the 2.4 s at which it is gone.
    time.runFor(1.9);
    EXPECT_EQ(indicator->superview(), window);
    time.runFor(0.6);  // hidden after 2 s, faded out 0.4 s later
    EXPECT_EQ(indicator->superview(), nullptr);
}

TEST_F(Manager, AddressesAreEscapedBeforeTheyAreFetched) {
    server.route("/with%20space.txt", HttpReply::bytes("spaced"));
    // The queued address is stored with the space escaped as %20, while the file on disk keeps the
    // space.
    const Items items = queue({"/with space.txt"});
    EXPECT_EQ(items[0]->urlString(), server.url("/with%20space.txt"));
    ASSERT_TRUE(runUntilStatus(items[0], DownloadStatus::Completed));
    EXPECT_EQ(documentsFile("with space.txt"), "spaced");
}

TEST_F(Manager, ABareAddressIsQueuedIntoTheDocumentsFolder) {
    server.route("/bare.txt", HttpReply::bytes("bare"));
    // Given a bare address string, stopDownloading makes a new item and queues it into the
    // Documents root.
    manager().stopDownloading(server.url("/bare.txt"));
    ASSERT_EQ(manager().downloadItemsArray().size(), 1u);
    const auto item = manager().downloadItemsArray().front();
    EXPECT_EQ(item->fileItem()->folderPath(), "");
    ASSERT_TRUE(runUntilStatus(item, DownloadStatus::Completed));
    EXPECT_EQ(documentsFile("bare.txt"), "bare");
}

// ---- Saved pages and images ------------------------------------------------------------------

TEST_F(Manager, ASavedPageIsNamedAfterTheAddressAndNeverReplacesAFile) {
    // Counts refresh notifications so the case can check that each saved page asks the downloads
    // screen to reload.
    int refreshes = 0;
    fnd::NotificationCenter::defaultCenter().addObserver(
        this, "RefreshDownloadsViewController", [&](const fnd::Notification&) { ++refreshes; });
    const fnd::Value::Data archive{'w', 'e', 'b'};
    // Two addresses that differ only in the query share the name "page.php", so the second gets "
    // (1)" rather than replacing the first.
    manager().saveWebPageWithData("http://example.org/dir/page.php?id=3", archive);
    manager().saveWebPageWithData("http://example.org/dir/page.php?id=4", archive);
    EXPECT_EQ(documentsNames(),
              (std::vector<std::string>{"page.php (1).webarchive", "page.php.webarchive"}));
    EXPECT_EQ(documentsFile("page.php.webarchive"), "web");
    const auto& items = manager().downloadItemsArray();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->downloadStatus(), DownloadStatus::Completed);
    // A saved page is listed as already complete, with both byte counts equal to the archive's 3
    // bytes.
    EXPECT_EQ(items[0]->currentBytes(), 3);
    EXPECT_EQ(items[0]->totalBytes(), 3);
    EXPECT_EQ(items[0]->fileItem()->type(), 2);
    EXPECT_EQ(items[1]->fileItem()->name(), "page.php (1).webarchive");
    EXPECT_EQ(postedNamed("FileAdded").size(), 2u);
    EXPECT_EQ(refreshes, 2);
    // "Completed" half a second later, whatever the notice setting.
    const auto indicator = VLActivityIndicator::currentIndicator();
    EXPECT_EQ(indicator->centerMessageLabel()->text(), "Completed");
    // The "Completed" message fades in over half a second, so it is not fully shown yet.
    EXPECT_NE(indicator->alpha(), 1);
    time.runFor(0.5);
    EXPECT_EQ(indicator->alpha(), 1);
    manager().savePlistsToDisk();
    // Saved pages are written to the list like downloads: both entries are there.
    EXPECT_EQ(readDownloadList(downloadListPath())->size(), 2u);
}

TEST_F(Manager, ASavedImageIsAJPEGThatNeverReplacesAFile) {
    const auto image = ui::Image::imageNamed("mp3_icon.png");
    ASSERT_NE(image, nullptr);
    // A file named image.jpeg already exists, so the saved image must take the next free name.
    home.writeFile("Documents/Pictures/image.jpeg", "older");
    const auto item = std::make_shared<DownloadItem>();
    item->fileItem()->setName("Data Encoded Image");
    item->fileItem()->setFolderPath("Pictures");
    manager().saveImageWithDownloadItem(image, item);
    // The placeholder name is not kept: the image is named "image" with a ".jpeg" extension, plus
    // " (1)" because that name is taken.
    EXPECT_EQ(item->fileItem()->name(), "image (1).jpeg");
    EXPECT_EQ(documentsFile("Pictures/image.jpeg"), "older");
    const std::string saved = documentsFile("Pictures/image (1).jpeg");
    ASSERT_GT(saved.size(), 3u);
    // The saved bytes start with the JPEG start-of-image marker, whatever the source image was.
    EXPECT_EQ(saved.substr(0, 3), "\xFF\xD8\xFF");
    const auto reread =
        ui::Image::imageWithData(std::vector<std::uint8_t>(saved.begin(), saved.end()));
    ASSERT_NE(reread, nullptr);
    // Decoding the saved JPEG gives the source image's size, so the image was not scaled.
    EXPECT_EQ(reread->size(), image->size());
    EXPECT_EQ(item->downloadStatus(), DownloadStatus::Completed);
    EXPECT_EQ(item->totalBytes(), static_cast<std::int64_t>(saved.size()));
    EXPECT_EQ(item->fileItem()->type(), 4);
    EXPECT_EQ(manager().downloadItemsArray().size(), 1u);
}

TEST_F(Manager, AnImageThatCannotBeWrittenIsReportedAndNotListed) {
    // A JPEG header with no picture data behind it cannot be turned into a JPEG again.
    const auto broken = ui::Image::imageWithData({0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00,
                                                  0x10, 0x00, 0x20, 0x03, 0x01, 0x22, 0x00, 0x02,
                                                  0x11, 0x01, 0x03, 0x11, 0x01, 0xFF, 0xD9});
    ASSERT_NE(broken, nullptr);
    const auto item = std::make_shared<DownloadItem>();
    item->fileItem()->setName("icon.jpg");
    item->fileItem()->setFolderPath("");
    // An image that cannot be encoded shows an alert instead of writing a file.
    manager().saveImageWithDownloadItem(broken, item);
    ASSERT_NE(ui::AlertView::visibleAlert(), nullptr);
    EXPECT_EQ(ui::AlertView::visibleAlert()->message(),
              "Error! The image cannot be stored as JPEG. ");

    const auto missingFolder = std::make_shared<DownloadItem>();
    missingFolder->fileItem()->setName("a.jpg");
    missingFolder->fileItem()->setFolderPath("No Such Folder");
    // A folder that does not exist makes the save fail, quietly here: no item is listed and no
    // file appears.
    manager().saveImageWithDownloadItem(ui::Image::imageNamed("mp3_icon.png"), missingFolder);
    EXPECT_TRUE(manager().downloadItemsArray().empty());
    // Documents is still empty after both calls, so the image that could not be encoded left no
    // file either.
    EXPECT_TRUE(documentsNames().empty());
}

}  // namespace
}  // namespace corvanella
