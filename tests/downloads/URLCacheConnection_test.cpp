/*
 * Runs whole downloads through DownloadItem and its URLCacheConnection against the fixture's local
 * server. The server's replies can stall at an offset, cut off, come chunked, redirect or serve
 * byte ranges. Each test then checks the files in Documents, the item's counters and status, the
 * posted notices, the alerts and the saved download list. Time moves only when a test steps the
 * fixture's clock, so rate ticks and save intervals land on exact seconds. DownloadBody is also
 * fed pieces directly, to pin down its write threshold, its close and its failure rules. SavesOf
 * counts saves of the list file through inotify.
 */
#include "downloads/URLCacheConnection.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "downloads/DownloadBody.h"
#include "downloads/DownloadFiles.h"
#include "downloads/DownloadList.h"
#include "downloads/DownloadsManager.h"
#include "platform/foundation/FileHandle.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Strings.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "tests/downloads/DownloadTestKit.h"
#include "tests/support/StandInDisk.h"

namespace corvanella {
namespace {

namespace fnd = platform::fnd;
namespace ui = platform::ui;
using test::HttpReply;
using test::patternBytes;
using test::TempHome;

// Adds helpers to test::DownloadTest, which supplies the server, the recording delegate, the
// clock, the home and makeItem.
class Transfer : public test::DownloadTest {
  protected:
    // Starts `item` and runs until its transfer has received `bytes` (or ended).
    void startAndReceive(const std::shared_ptr<DownloadItem>& item, std::int64_t bytes) {
        item->startDownload();
        receive(item, bytes);
    }
    void receive(const std::shared_ptr<DownloadItem>& item, std::int64_t bytes) {
        // The wait is for an exact count, so callers stall the server at the same offset;
        // otherwise bytes could pass the count between polls. The message reports how far the
        // transfer got.
        ASSERT_TRUE(waitFor([&] { return item->currentBytes() == bytes; }))
            << "received " << item->currentBytes();
    }
    static std::string lastAlertMessage() {
        // visibleAlert can be empty, and then the result is "", so an expected "" means no alert
        // is showing.
        const auto alert = ui::AlertView::visibleAlert();
        return alert ? alert->title() + " / " + alert->message() : "";
    }
    std::optional<std::string> rangeOfLastRequest(const std::string& path) const {
        // A path never requested gives nullopt, the same result as a request sent without a Range.
        const auto request = server.lastRequest(path);
        return request ? request->header("Range") : std::nullopt;
    }
};

// ---- A new download ------------------------------------------------------------------------

TEST_F(Transfer, NamesTheFileFromTheServerAndGivesItsFinalNameWhenWhole) {
    const std::string body = patternBytes(1'500'000);
    server.route("/files/get.php",
                 HttpReply::bytes(body, "application/zip")
                     .header("Content-Disposition", "attachment; filename=\"report.zip\""));
    // An empty typed name leaves the name to the server's Content-Disposition, and the third
    // argument puts the file in the Work folder.
    const auto item = makeItem("/files/get.php", {}, "Work");
    item->startDownload();
    // startDownload sets Starting at once, before any reply has come.
    EXPECT_EQ(item->downloadStatus(), DownloadStatus::Starting);
    ASSERT_TRUE(runUntilStatus(item, DownloadStatus::Completed));

    EXPECT_EQ(documentsNames("Work"), std::vector<std::string>{"report.zip"});
    EXPECT_EQ(documentsFile("Work/report.zip"), body);
    EXPECT_EQ(item->fileItem()->name(), "report.zip");
    EXPECT_EQ(item->fileItem()->type(), 23);
    EXPECT_EQ(item->currentBytes(), 1'500'000);
    EXPECT_EQ(item->totalBytes(), 1'500'000);
    EXPECT_FLOAT_EQ(item->progress(), 1.0f);
    // The file handle is given up once the file is whole.
    EXPECT_EQ(item->fileItem()->fileHandle(), nullptr);
    EXPECT_EQ(delegate->accepted, 1);
    EXPECT_EQ(delegate->finishes, 1);
    EXPECT_EQ(delegate->failures, 0);

    const auto added = postedNamed("FileAdded");
    ASSERT_EQ(added.size(), 1u);
    // The file is announced once, under its temporary .download path and not its final name.
    EXPECT_EQ(added[0].object, (fnd::Value::Array{"", "Work", "Work/report.zip.download"}));
    const auto modified = postedNamed("FileModified_String");
    ASSERT_GE(modified.size(), 2u);  // buffer writes, then the final name
    // The first change keeps the temporary name on both sides (a write), and the last one renames
    // it to report.zip.
    EXPECT_EQ(modified.front().object,
              (fnd::Value::Array{"Work", "report.zip.download", "report.zip.download"}));
    EXPECT_EQ(modified.back().object,
              (fnd::Value::Array{"Work", "report.zip.download", "report.zip"}));
}

TEST_F(Transfer, BuffersUpToTheThresholdAndWritesWhenItIsPassed) {
    const std::string body = patternBytes(600'000);
    const std::int64_t threshold = URLCacheConnection::kWriteThreshold;
    // The stall falls exactly at the threshold, so the buffer holds kWriteThreshold bytes and
    // nothing more arrives.
    server.route("/a.bin", HttpReply::bytes(body).stallAfter(threshold));
    const auto item = makeItem("/a.bin");
    startAndReceive(item, threshold);
    // Exactly 524,288 bytes wait for the next piece.
    EXPECT_EQ(std::filesystem::file_size(documentsPath("a.bin.download")), 0u);
    // Nothing was written, so no FileModified notice was posted.
    EXPECT_TRUE(postedNamed("FileModified_String").empty());
    // receivedDataLength counts the bytes held in the buffer as well as those written.
    EXPECT_EQ(item->connection()->receivedDataLength(),
              static_cast<std::int64_t>(URLCacheConnection::kWriteThreshold));

    server.releaseStalls();
    ASSERT_TRUE(runUntilStatus(item, DownloadStatus::Completed));
    EXPECT_EQ(documentsFile("a.bin"), body);
    EXPECT_EQ(postedNamed("FileModified_String").size(), 2u);  // one write, then the rename
}

// Counts the times a file is put in place in its folder (each save renames a new file in).
class SavesOf {
  public:
    // Watches the parent folder, because a file renamed in shows up there as IN_MOVED_TO on its
    // name. IN_NONBLOCK makes read fail instead of block once no events are queued, and that ends
    // the loop in count.
    explicit SavesOf(const std::filesystem::path& file)
        : name_(file.filename().string()), watch_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        ::inotify_add_watch(watch_, file.parent_path().c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
    }
    ~SavesOf() { ::close(watch_); }
    // Copying is deleted so that the inotify descriptor is closed only once, by the destructor.
    SavesOf(const SavesOf&) = delete;
    SavesOf& operator=(const SavesOf&) = delete;

    // Drains every queued event on each call and adds the matching ones to count_, so the value is
    // the running total since construction, not the number of saves since the last call.
    int count() {
        // The buffer is aligned for inotify_event, so the cast below reads properly aligned
        // records.
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = ::read(watch_, buffer, sizeof buffer)) > 0;)
            for (char* at = buffer; at < buffer + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                // Only events that name a file inside the folder have len above 0. The name is
                // NUL-padded, so comparing it with std::string stops at its end.
                if (event->len > 0 && name_ == event->name) ++count_;
                // Each record is the fixed header followed by len name bytes.
                at += sizeof(inotify_event) + event->len;
            }
        return count_;
    }

  private:
    std::string name_;
    int watch_;
    int count_ = 0;
};

// Resume reads the bytes on disk, so the list is not rewritten (and synced) for every buffer:
// a change of status saves it at once, flowing bytes every few seconds.
TEST_F(Transfer, SavesTheListAtItsStatusChangesAndEveryFewSecondsWhileBytesFlow) {
    // Both stalls below are used: the first releaseStalls frees the one at 100,000 bytes, and the
    // second frees the one at 1,800,000 bytes.
    const std::string body = patternBytes(2'000'000);
    // Held first short of the first write, so the response's save comes before any write
    // however slow the machine; then held again before the end.
    constexpr std::int64_t kBeforeAnyWrite = 100'000;
    // Guarantees that the first stall falls before the first buffer write.
    static_assert(kBeforeAnyWrite < URLCacheConnection::kWriteThreshold);
    server.route("/a.bin",
                 HttpReply::bytes(body).stallAfter(kBeforeAnyWrite).stallAfter(1'800'000));
    const auto item = makeItem("/a.bin");
    // The manager takes the item in the waiting state, so the manager starts it and owns the list
    // file that is watched here.
    item->setDownloadStatusValue(DownloadStatus::WaitingToStart);
    const std::string list = downloadListPath();
    SavesOf saves(list);
    DownloadsManager::sharedManager().addDownLoadItem(item);  // the list the manager writes
    const auto savedStatus = [&] {
        const auto saved = fnd::readArrayFromFile(list);
        // Gives -1 while the file is missing, unreadable or not exactly one record long, so the
        // wait goes on.
        return saved && saved->size() == 1 ? saved->at(0)["downloadStatus"].integerValue() : -1;
    };
    // The clock stands still, so no timed save can happen; the status seen here was saved at the
    // response.
    ASSERT_TRUE(waitWithClockStill([&] { return savedStatus() == 3; }));  // running: paused
    // The baseline for the counts below. It may be above 1 if the status change caused more than
    // one save.
    const int atResponse = saves.count();
    EXPECT_GE(atResponse, 1);
    // While the transfer runs, the list records the temporary name.
    EXPECT_EQ(fnd::readArrayFromFile(list)->at(0)["fileName"].stringValue(), "a.bin.download");

    // Writes go on (each when the buffer passed the threshold) without a save.
    server.releaseStalls();
    // The error_code overload of file_size does not throw. For a missing file its (uintmax_t)-1
    // result casts to -1 here.
    const auto onDisk = [&] {
        std::error_code error;
        return static_cast<std::int64_t>(
            std::filesystem::file_size(documentsPath("a.bin.download"), error));
    };
    // 2 × 524,288 = 1,048,576 bytes; passing it means buffer writes have happened with the clock
    // still stopped.
    constexpr auto kTwoWrites = 2 * static_cast<std::int64_t>(URLCacheConnection::kWriteThreshold);
    ASSERT_TRUE(waitWithClockStill([&] { return onDisk() > kTwoWrites; }));
    // The writer thread tells of its writes after they reach the disk: the save is due from then.
    ASSERT_TRUE(waitWithClockStill([&] {
        // The save has to be pending on the main run loop before the clock moves, so the interval
        // below is counted from this request.
        return item->currentBytes() > kTwoWrites &&
               fnd::RunLoop::main().hasPendingPerformRequest(&DownloadsManager::sharedManager(),
                                                             "savePlistsToDiskWhileBytesFlow");
    }));
    // The writes so far caused no save.
    EXPECT_EQ(saves.count(), atResponse);
    // 0.01 s short of kProgressSaveInterval there is still no save; the last 0.01 s brings exactly
    // one. So saves follow the interval, not the writes.
    time.runFor(DownloadsManager::kProgressSaveInterval - 0.01);
    EXPECT_EQ(saves.count(), atResponse);
    time.runFor(0.01);
    EXPECT_EQ(saves.count(), atResponse + 1);
    // The timed save records the bytes on disk, which are more than two writes' worth.
    EXPECT_GT(fnd::readArrayFromFile(list)->at(0)["currentBytes"].integerValue(), kTwoWrites);
    server.releaseStalls();
    ASSERT_TRUE(runUntilStatus(item, DownloadStatus::Completed));
    time.runFor(0);  // saved once the work queued with the end has run
    const auto savedAtEnd = fnd::readArrayFromFile(list);
    // At the end the list holds the final status and the final name, without the .download suffix.
    EXPECT_EQ(savedAtEnd->at(0)["downloadStatus"].integerValue(), 7);
    EXPECT_EQ(savedAtEnd->at(0)["fileName"].stringValue(), "a.bin");
}

TEST_F(Transfer, TheRateIsTheAverageOverTheWindowUpdatedEverySecond) {
    constexpr std::int64_t kStall = 50'000;
    server.route("/r.bin", HttpReply::bytes(patternBytes(100'000)).stallAfter(kStall));
    const auto item = makeItem("/r.bin");
    // The transfer stalls at 50,000 bytes, so the byte count stays fixed while the clock moves.
    startAndReceive(item, kStall);
    ASSERT_TRUE(delegate->firstResponseTime);
    const double start = *delegate->firstResponseTime;

    // Cleared so that only the ticks made by the clock steps below are counted.
    delegate->shown.clear();
    time.runFor(3.0);
    ASSERT_EQ(delegate->shown.size(), 3u);  // one tick a second, nothing else
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& tick = delegate->shown[i];
        if (i > 0) {
            // On the stepped clock the ticks are exactly one second apart.
            EXPECT_DOUBLE_EQ(tick.time - delegate->shown[i - 1].time, 1.0);
        }
        // The rate is all bytes received since the first response over the time since then. For
        // example, a tick 2 s after start shows 50,000 / 2 = 25,000.
        EXPECT_FLOAT_EQ(tick.rate, static_cast<float>(kStall / (tick.time - start)));
    }

    // The 900th computation (the one at the first data counts too) starts a new window: no
    // bytes have come since, so the rate drops to 0 (in second 899 or 900, as the first data
    // came before or after the first tick).
    time.runFor(start + 897 - time.now());
    // Still inside the first window, so the 50,000 bytes still give a rate above 0.
    EXPECT_GT(item->downloadRate(), 0);
    time.runFor(4);
    // At start + 901 the new window has begun with no bytes in it.
    EXPECT_EQ(item->downloadRate(), 0);
}

TEST_F(Transfer, NoRateIsToldBeforeTheWindowHoldsAMeaningfulInterval) {
    constexpr std::int64_t kBody = 100'000;
    // stallAfter(0) sends the response but holds back the whole body until it is released.
    server.route("/r.bin", HttpReply::bytes(patternBytes(kBody)).stallAfter(0));
    const auto item = makeItem("/r.bin");
    item->startDownload();
    ASSERT_TRUE(waitFor([&] { return delegate->firstResponseTime.has_value(); }));
    // The first data comes a moment after the response.
    time.runFor(0.01);
    server.releaseStalls();
    receive(item, kBody);
    ASSERT_FALSE(delegate->shown.empty());
    // All 100,000 bytes come within 0.01 s of the response on the stepped clock, and every tick
    // shown has a rate of 0.
    for (const auto& shown : delegate->shown) EXPECT_EQ(shown.rate, 0.0f) << shown.time;
}

TEST_F(Transfer, AcceptRangesNoneInAnyCaseMakesADownloadUnresumable) {
    const struct {
        std::optional<std::string> acceptRanges;
        bool resumable;
    } cases[] = {{std::nullopt, true}, {"bytes", true}, {"none", false}, {"NoNe", false}};
    int n = 0;
    for (const auto& c : cases) {
        const std::string path = "/f" + std::to_string(n++) + ".bin";
        auto reply = HttpReply::bytes("content");
        if (c.acceptRanges) reply.header("Accept-Ranges", *c.acceptRanges);
        server.route(path, reply);
        const auto item = makeItem(path);
        item->startDownload();
        ASSERT_TRUE(runUntilStatus(item, DownloadStatus::Completed));
        // The flag is checked after completion, once the response headers have set it.
        EXPECT_EQ(item->canResumeFlag(), c.resumable) << c.acceptRanges.value_or("(absent)");
    }
}

TEST_F(Transfer, NamesFromTheTypedNameTheServerAndThePageType) {
    const struct {
        std::string path;
        std::string contentType;
        std::string typedName;  // empty: the server's name wins
        std::string expected;
    } cases[] = {
        {"/index.php", "text/html; charset=utf-8", "", "index.html"},
        {"/page.HTML", "TEXT/HTML", "", "page.HTML"},
        {"/x.mp3", "audio/mpeg", "song.mp3", "song.mp3"},
        {"/y.MP3", "audio/mpeg", "Other.Song.mp3", "Other.Song.mp3"},
        {"/a.pdf", "application/pdf", "notes", "notes.pdf"},
        {"/b.txt", "text/plain", "dir/typed", "typed.txt"},
    };
    for (const auto& c : cases) {
        server.route(c.path, HttpReply::bytes("body", c.contentType));
        const auto item = makeItem(c.path, c.typedName);
        // The flag is set whenever a name was typed, so the server's name cannot replace it.
        item->setCanNotOverRideFileNameFlag(!c.typedName.empty());
        item->startDownload();
        ASSERT_TRUE(runUntilStatus(item, DownloadStatus::Completed)) << c.path;
        EXPECT_EQ(item->fileItem()->name(), c.expected) << c.path;
        EXPECT_EQ(documentsFile(c.expected), "body");
    }
}

TEST_F(Transfer, ANullNameFromTheServerGivesTheRecordsNameUnescaped) {
    // A server name of "NULL" counts as no name at all.
    server.route("/dl", HttpReply::bytes("body", "application/octet-stream")
                            .header("Content-Disposition", "attachment; filename=\"NULL\""));
    const auto item = makeItem("/dl", "My%20File.bin");
    item->startDownload();
    ASSERT_TRUE(runUntilStatus(item, DownloadStatus::Completed));
    // The record's name is used with its percent escapes undone: %20 becomes a space.
    EXPECT_EQ(item->fileItem()->name(), "My File.bin");
}

// One rule for every name the engine writes: no control character reaches the store.
TEST_F(Transfer, ControlCharactersNeverReachAFileName) {
    // The lowercase "null" is treated as no name too, so the record's name is the one cleaned.
    server.route("/null", HttpReply::bytes("body", "application/octet-stream")
                              .header("Content-Disposition", "attachment; filename=\"null\""));
    server.route("/typed.txt", HttpReply::bytes("body", "text/plain"));
    const struct {
        std::string path;
        std::string recordName;
        bool typed;
        std::string expected;
    } cases[] = {
        {"/null", "%0D%0Aline%1B[2J%0Atwo.bin%07", false, "line [2J two.bin"},
        {"/typed.txt", "\n\ttab\x7f\xc2\x85name", true, "tab name.txt"},
    };
    for (const auto& c : cases) {
        const auto item = makeItem(c.path, c.recordName);
        item->setCanNotOverRideFileNameFlag(c.typed);
        item->startDownload();
        ASSERT_TRUE(runUntilStatus(item, DownloadStatus::Completed)) << c.expected;
        EXPECT_EQ(item->fileItem()->name(), c.expected);
        EXPECT_EQ(documentsFile(c.expected), "body");
    }
}

// The temporary extension takes room of its own: a name near the limit is shortened to fit.
TEST_F(Transfer, ANameNearTheFileSystemsLimitIsShortenedToFitWithItsTemporaryExtension) {
    // The stall at 10 bytes keeps both temporary files in place at once, so the second download
    // has to take another name.
    server.route("/long.pdf", HttpReply::bytes(patternBytes(1000)).stallAfter(10));
    // 250 + ".pdf" is 254 characters, and with ".download" it would be 263.
    const std::string typed(250, 'n');
    const auto first = makeItem("/long.pdf", typed + ".pdf");
    first->setCanNotOverRideFileNameFlag(true);
    const auto second = makeItem("/long.pdf", typed + ".pdf");
    second->setCanNotOverRideFileNameFlag(true);
    startAndReceive(first, 10);
    startAndReceive(second, 10);
    // 242 + 4 (".pdf") + 9 (".download") = 255 characters.
    EXPECT_EQ(first->fileItem()->name(), std::string(242, 'n') + ".pdf.download");
    // The " (1)" takes 4 more characters, so 238 + 4 + 4 + 9 = 255 characters again.
    EXPECT_EQ(second->fileItem()->name(), std::string(238, 'n') + " (1).pdf.download");
    server.releaseStalls();
    ASSERT_TRUE(runUntilStatus(first, DownloadStatus::Completed));
    ASSERT_TRUE(runUntilStatus(second, DownloadStatus::Completed));
    // After the rename the shortened 246-character name stays as the file's name.
    EXPECT_EQ(documentsFile(std::string(242, 'n') + ".pdf"), patternBytes(1000));
}

TEST_F(Transfer, ServerNamesStayOneNameInsideTheChosenFolder) {
    // The server's name tries to climb out of the chosen folder.
    server.route("/evil", HttpReply::bytes("body").header(
                              "Content-Disposition", "attachment; filename=\"../../evil.sh\""));
    const auto item = makeItem("/evil", {}, "Sub");
    item->startDownload();
    ASSERT_TRUE(runUntilStatus(item, DownloadStatus::Completed));
    const auto names = documentsNames("Sub");
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(names[0].ends_with("evil.sh")) << names[0];
    // Sub is the only entry in Documents, and nothing was written above Documents.
    EXPECT_EQ(documentsNames(), std::vector<std::string>{"Sub"});
    EXPECT_FALSE(std::filesystem::exists(home.path() / "evil.sh"));
}

// A name from outside that the list file cannot hold as it stands (invalid UTF-8, U+FFFE) is
// the same string on disk and in the list, read back after a restart: what the list cannot hold
// is U+FFFD in both, so the record always finds its file.
TEST_F(Transfer, TheNameOnDiskIsTheNameTheListKeeps) {
    const struct {
        const char* what;
        std::string path;
        std::string disposition;
        std::string typed;
    } cases[] = {
        {"invalid UTF-8 from the server", "/a", "attachment; filename=\"bad\xff\xfe.txt\"", ""},
        {"an encoded surrogate", "/b", "attachment; filename=\"s\xed\xa0\x80.txt\"", ""},
        {"a noncharacter", "/c", "attachment; filename=\"n\xef\xbf\xbe.txt\"", ""},
        {"an overlong slash", "/d", "attachment; filename=\"o\xc0\xaf.txt\"", ""},
        {"escaped in the address", "/e%FF%FE.txt", "", ""},
        {"typed", "/f", "", "typed\xff\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto reply = HttpReply::bytes("body", "text/plain");
        if (!c.disposition.empty()) reply.header("Content-Disposition", c.disposition);
        server.route(c.path, reply);
        const auto item = makeItem(c.path, c.typed.empty() ? std::string() : c.typed);
        item->setCanNotOverRideFileNameFlag(!c.typed.empty());
        item->startDownload();
        ASSERT_TRUE(runUntilStatus(item, DownloadStatus::Completed));
        const std::string name = item->fileItem()->name();
        // Whatever came in, the name is valid UTF-8 and names the file actually written.
        EXPECT_TRUE(fnd::isValidUTF8(name)) << name;
        EXPECT_EQ(documentsFile(name), "body");

        auto& manager = DownloadsManager::sharedManager();
        // The manager is emptied and given only this item, and saving is switched on, so the list
        // written holds just this one record.
        manager.removeAllDownloadItems();
        manager.addDownLoadItem(item);
        manager.setCanSavePlistFlag(true);
        manager.savePlistsToDisk();
        const auto read = readDownloadList(downloadListPath());
        ASSERT_TRUE(read);
        ASSERT_EQ(read->size(), 1u);
        // The name read back from the list is the name on disk, and it resolves to the same file.
        EXPECT_EQ(read->front()->fileItem()->name(), name);
        const auto path = downloadFilePath(*read->front()->fileItem());
        ASSERT_TRUE(path);
        EXPECT_EQ(TempHome::readFile(*path), "body");
        // Each case's file is removed, so the check after the loop expects an empty Documents.
        std::filesystem::remove(*path);
    }
    EXPECT_EQ(documentsNames(), std::vector<std::string>{});
}

TEST_F(Transfer, AFolderOutsideDocumentsIsRefused) {
    server.route("/a.bin", HttpReply::bytes("body"));
    const auto item = makeItem("/a.bin");
    // "../Library" would lead out of Documents, so the download fails without creating a file
    // there.
    item->fileItem()->setFolderPath("../Library");
    item->startDownload();
    ASSERT_TRUE(runUntilStatus(item, DownloadStatus::Failed));
    EXPECT_FALSE(std::filesystem::exists(home.path() / "Library" / "a.bin.download"));
    EXPECT_FALSE(std::filesystem::exists(home.path() / "Library" / "a.bin"));
}

TEST_F(Transfer, TwoDownloadsOfOneNameGetTwoFiles) {
    server.route("/a.zip", HttpReply::bytes(patternBytes(1000)).stallAfter(10));
    const auto first = makeItem("/a.zip");
    const auto second = makeItem("/a.zip");
    first->startDownload();
    receive(first, 10);
    second->startDownload();
    receive(second, 10);
    EXPECT_EQ(first->fileItem()->name(), "a.zip.download");
    // The second file takes " (1)" before the extension while the first holds a.zip.download.
    EXPECT_EQ(second->fileItem()->name(), "a (1).zip.download");
}

TEST_F(Transfer, RedirectsAreFollowedAndTheFinalAddressNamesTheFile) {
    server.route("/go", HttpReply::redirect("/files/final.pdf"));
    server.route("/files/final.pdf", HttpReply::bytes("%PDF", "application/pdf"));
    const auto item = makeItem("/go");
    item->startDownload();
    ASSERT_TRUE(runUntilStatus(item, DownloadStatus::Completed));
    // The name comes from the final address after the redirect, not from /go.
    EXPECT_EQ(item->fileItem()->name(), "final.pdf");
    EXPECT_EQ(documentsFile("final.pdf"), "%PDF");
}

TEST_F(Transfer, AChunkedBodyOfUnknownLengthIsWholeAtItsEnd) {
    const std::string body = patternBytes(700'000);
    server.route("/c.bin", HttpReply::bytes(body).chunked().stallAfter(100'000));
    const auto item = makeItem("/c.bin");
    startAndReceive(item, 100'000);
    // With no length announced, the total is -1 and progress stays at 0.
    EXPECT_EQ(item->totalBytes(), -1);
    EXPECT_FLOAT_EQ(item->progress(), 0.0f);
    server.releaseStalls();
    ASSERT_TRUE(runUntilStatus(item, DownloadStatus::Completed));
    // At the end the total becomes the number of bytes received.
    EXPECT_EQ(item->totalBytes(), 700'000);
    EXPECT_EQ(documentsFile("c.bin"), body);
}

// A transfer completes only when the bytes on disk are the file the server announced.
TEST_F(Transfer, ABodyShortOfTheAnnouncedFileIsFollowedByARequestForTheRest) {
    const std::string body = patternBytes(1000);
    // The server answers at most 300 bytes per response. Each short answer brings a request for
    // the rest, starting where the disk ends: 300, 600, then 900.
    server.route("/parts.bin", HttpReply::bytes(body).rangesOfAtMost(300));
    const auto parts = makeItem("/parts.bin");
    parts->startDownload();
    ASSERT_TRUE(runUntilStatus(parts, DownloadStatus::Completed));
    EXPECT_EQ(documentsFile("parts.bin"), body);
    std::vector<std::optional<std::string>> ranges;
    for (const auto& request : server.requests())
        if (request.target == "/parts.bin") ranges.push_back(request.header("Range"));
    EXPECT_EQ(ranges, (std::vector<std::optional<std::string>>{std::nullopt, "bytes=300-",
                                                               "bytes=600-", "bytes=900-"}));

    // A fresh request answered "bytes 0-9/1000", and the same again for the rest.
    server.route(
        "/stuck.bin",
        HttpReply::status(206, body.substr(0, 10)).header("Content-Range", "bytes 0-9/1000"));
    const auto stuck = makeItem("/stuck.bin");
    stuck->startDownload();
    ASSERT_TRUE(runUntilStatus(stuck, DownloadStatus::Failed));
    EXPECT_EQ(stuck->fileItem()->name(), "stuck.bin.download");
    // The 10 bytes stay under the temporary name, and no final file is made.
    EXPECT_EQ(documentsFile("stuck.bin.download"), body.substr(0, 10));
    EXPECT_FALSE(std::filesystem::exists(documentsPath("stuck.bin")));
    // The count is 1 because of the parts download above; the stuck one did not finish.
    EXPECT_EQ(delegate->finishes, 1);
}

// ---- The body on the network thread ------------------------------------------------------------

TEST(DownloadBody, WritesThePieceThatPassesTheThresholdWithTheBufferAndStopsAtAFailure) {
    const test::TempHome home;
    const auto path = home.writeFile("Documents/w.bin", "");
    const std::string body = patternBytes(40);
    const auto bytes = [&](std::size_t from, std::size_t length) {
        return std::span(reinterpret_cast<const std::uint8_t*>(body.data()) + from, length);
    };
    // Uses a write threshold of 10 bytes.
    DownloadBody writing(fnd::FileHandle::fileHandleForUpdatingAtPath(path.string()), path.string(),
                         10);
    struct Step {
        std::size_t from, length;
        std::int64_t held;
        int stores;
        std::size_t onDisk;
    };
    // A buffer of exactly the threshold waits for the next piece, which goes out with it.
    for (const Step& step : {Step{0, 6, 6, 0, 0}, Step{6, 4, 10, 0, 0}, Step{10, 1, 0, 1, 11},
                             Step{11, 25, 0, 1, 36}, Step{36, 3, 3, 0, 36}}) {
        // take reports the length it took, what it still holds, how many stores it made and any
        // failure.
        const auto progress = writing.take(bytes(step.from, step.length));
        EXPECT_EQ(progress.length, static_cast<std::int64_t>(step.length)) << step.from;
        EXPECT_EQ(progress.held, step.held) << step.from;
        EXPECT_EQ(progress.stores, step.stores) << step.from;
        EXPECT_FALSE(progress.failure) << step.from;
        EXPECT_EQ(test::TempHome::readFile(path), body.substr(0, step.onDisk)) << step.from;
    }
    // close hands back the unwritten tail instead of writing it: bytes 36 to 38, with 39 taken in
    // all.
    auto rest = writing.close();
    EXPECT_EQ(std::string(rest.buffered.begin(), rest.buffered.end()), body.substr(36, 3));
    EXPECT_EQ(rest.taken, 39);
    EXPECT_FALSE(rest.fileWentMissing);
    EXPECT_EQ(writing.take(bytes(39, 1)).length, 0);  // closed: takes nothing more

    // A file gone from its path is not written: the body stops and says so.
    DownloadBody gone(fnd::FileHandle::fileHandleForUpdatingAtPath(path.string()), path.string(),
                      10);
    // The file is removed after its handle was opened.
    std::filesystem::remove(path);
    // 8 bytes stay under the threshold, so nothing is written and nothing fails yet.
    EXPECT_FALSE(gone.take(bytes(0, 8)).failure);
    // 16 held bytes pass the threshold, and that write finds the file gone from its path.
    EXPECT_TRUE(gone.take(bytes(8, 8)).failure);
    EXPECT_EQ(gone.take(bytes(16, 8)).length, 0);
    rest = gone.close();
    EXPECT_TRUE(rest.fileWentMissing);
    // Both pieces taken before the failure count: 8 + 8 = 16.
    EXPECT_EQ(rest.taken, 16);

    // A write that fails: the failure comes back once, and nothing more is taken.
    const auto other = home.writeFile("Documents/x.bin", "");
    const auto handle = fnd::FileHandle::fileHandleForUpdatingAtPath(other.string());
    DownloadBody failing(handle, other.string(), 10);
    ASSERT_FALSE(handle->closeFile());
    // 11 bytes pass the threshold, so a write is tried on the closed descriptor.
    const auto failed = failing.take(bytes(0, 11));
    ASSERT_TRUE(failed.failure);
    EXPECT_EQ(failed.failure->code, EBADF);
    // No store counts when the write failed.
    EXPECT_EQ(failed.stores, 0);
    EXPECT_EQ(failing.take(bytes(11, 11)).length, 0);
    // A bad descriptor is a failure, but it is not reported as a missing file.
    EXPECT_FALSE(failing.close().fileWentMissing);
}

// ---- Failures --------------------------------------------------------------------------------

TEST_F(Transfer, AnErrorStatusOnANewDownloadIsAFailureWithoutAFile) {
    // A 404 and a 500 on a new download fail before any file is created, and the alert quotes the
    // status.
    for (const int status : {404, 500}) {
        const std::string path = "/missing" + std::to_string(status) + ".zip";
        server.route(path, HttpReply::status(status, "<html>not here</html>"));
        const auto item = makeItem(path);
        item->startDownload();
        ASSERT_TRUE(runUntilStatus(item, DownloadStatus::Failed)) << status;
        EXPECT_EQ(lastAlertMessage(), "Download Error / Error! The server answered with status " +
                                          std::to_string(status) + ". ");
    }
    EXPECT_TRUE(documentsNames().empty());
    EXPECT_EQ(delegate->failures, 2);
    // An error response never reaches the delegate's acceptance.
    EXPECT_EQ(delegate->accepted, 0);
}

TEST_F(Transfer, ACutOffBodyFailsKeepingThePartialFileAndAResumeCompletesIt) {
    const std::string body = patternBytes(1'200'000);
    // withRanges lets the server answer a Range, and cutAfter breaks the connection after 700,000
    // bytes.
    server.route("/cut.bin", HttpReply::bytes(body).withRanges().cutAfter(700'000));
    const auto item = makeItem("/cut.bin");
    item->startDownload();
    ASSERT_TRUE(runUntilStatus(item, DownloadStatus::Failed));
    EXPECT_EQ(item->currentBytes(), 700'000);
    // The bytes received before the cut stay in the temporary file.
    EXPECT_EQ(documentsFile("cut.bin.download"), body.substr(0, 700'000));
    EXPECT_NE(lastAlertMessage().find("Download Error / Error! The network connection was lost."),
              std::string::npos);

    // This route serves the whole body again, so the resume can finish.
    server.route("/cut.bin", HttpReply::bytes(body).withRanges());
    item->resumeDownload();
    // resumeDownload sets Resuming at once.
    EXPECT_EQ(item->downloadStatus(), DownloadStatus::Resuming);
    ASSERT_TRUE(runUntilStatus(item, DownloadStatus::Completed));
    EXPECT_EQ(rangeOfLastRequest("/cut.bin"), "bytes=700000-");
    EXPECT_EQ(documentsFile("cut.bin"), body);
}

TEST_F(Transfer, ADownloadStopsAtTheDiskReserveAndSaysSoKeepingThePartialFile) {
    // More than the room and the writer's queue together: the reserve must stop it.
    const std::string body = patternBytes(24'000'000);
    server.route("/big.bin", HttpReply::bytes(body).withRanges());
    const auto item = makeItem("/big.bin");
    {
        const test::StandInDisk disk(test::StandInDisk::filledBy(documentsPath(""), 2'000'000));
        item->startDownload();
        ASSERT_TRUE(runUntilStatus(item, DownloadStatus::Failed));
    }
    EXPECT_NE(lastAlertMessage().find("Download Error / Error! There is not enough free space"),
              std::string::npos)
        << lastAlertMessage();
    // Stopping at the reserve is a failure, not a finish.
    EXPECT_EQ(delegate->finishes, 0);
    EXPECT_EQ(delegate->failures, 1);
    const std::string partial = documentsFile("big.bin.download");
    EXPECT_GT(partial.size(), 0u);
    EXPECT_LT(partial.size(), body.size());
    // The partial file is an exact prefix of the body, and currentBytes matches its size.
    EXPECT_TRUE(partial == body.substr(0, partial.size()));
    EXPECT_EQ(item->currentBytes(), std::int64_t(partial.size()));

    // With room again, a resume asks for the rest.
    item->resumeDownload();
    ASSERT_TRUE(runUntilStatus(item, DownloadStatus::Completed));
    EXPECT_EQ(rangeOfLastRequest("/big.bin"), "bytes=" + std::to_string(partial.size()) + "-");
    EXPECT_TRUE(documentsFile("big.bin") == body);
}

TEST_F(Transfer, AFileDeletedWhileDownloadingFailsTheTransfer) {
    const std::string body = patternBytes(2'000'000);
    server.route("/d.bin", HttpReply::bytes(body).stallAfter(600'000));
    const auto item = makeItem("/d.bin");
    startAndReceive(item, 600'000);
    // The file is removed while the server stalls, so the writes after the release find it gone.
    std::filesystem::remove(documentsPath("d.bin.download"));
    server.releaseStalls();
    ASSERT_TRUE(runUntilStatus(item, DownloadStatus::Failed));
    // The failure resets the count and gives up both the file handle and the connection.
    EXPECT_EQ(item->currentBytes(), 0);
    EXPECT_EQ(item->fileItem()->fileHandle(), nullptr);
    EXPECT_EQ(item->connection()->connection(), nullptr);
    EXPECT_EQ(lastAlertMessage(),
              "Download Error / Cannot find download file.\n(Hint: The download file may have "
              "been deleted, moved or renamed in the \"Files\" tab )");
    // The transfer does not recreate the file.
    EXPECT_TRUE(documentsNames().empty());
}

TEST_F(Transfer, AFileDeletedJustBeforeTheEndFailsTooAndNothingIsRenamed) {
    // All 2000 bytes stay below the write threshold, so the missing file is noticed only at the
    // end, and the rename is skipped.
    server.route("/e.bin", HttpReply::bytes(patternBytes(2000)).stallAfter(1000));
    const auto item = makeItem("/e.bin");
    item->startDownload();
    ASSERT_TRUE(waitFor([&] { return item->currentBytes() == 1000; }));
    std::filesystem::remove(documentsPath("e.bin.download"));
    server.releaseStalls();
    ASSERT_TRUE(runUntilStatus(item, DownloadStatus::Failed));
    EXPECT_EQ(delegate->finishes, 0);
    EXPECT_TRUE(documentsNames().empty());
}

TEST_F(Transfer, AFailureInTheBackgroundPresentsOneLocalNotification) {
    auto& application = ui::Application::sharedApplication();
    server.route("/gone.zip", HttpReply::status(404));
    // The notification is shown only while this default is true.
    defaults().setBoolForKey(true, "kDownloadErroNotfKey");

    const auto inForeground = makeItem("/gone.zip");
    inForeground->startDownload();
    ASSERT_TRUE(runUntilStatus(inForeground, DownloadStatus::Failed));
    // Failing in the foreground shows an alert and no notification.
    EXPECT_TRUE(application.presentedLocalNotifications().empty());

    application.enterBackground();
    const auto inBackground = makeItem("/gone.zip", "gone.zip");
    inBackground->startDownload();
    ASSERT_TRUE(runUntilStatus(inBackground, DownloadStatus::Failed));
    ASSERT_EQ(application.presentedLocalNotifications().size(), 1u);
    const auto& notice = application.presentedLocalNotifications().front();
    // The typed name "gone.zip" is the one quoted in the message.
    EXPECT_EQ(notice.alertBody(), "Error Occured while downloading \"gone.zip\"");
    EXPECT_EQ(notice.alertAction(), "View");
    EXPECT_EQ(notice.soundName(), ui::kLocalNotificationDefaultSoundName);
    EXPECT_EQ(notice.userInfo(), (fnd::Value::Dictionary{{"Error", ""}}));

    // With the default switched off, a failure in the background adds no notification.
    defaults().setBoolForKey(false, "kDownloadErroNotfKey");
    const auto switchedOff = makeItem("/gone.zip");
    switchedOff->startDownload();
    ASSERT_TRUE(runUntilStatus(switchedOff, DownloadStatus::Failed));
    EXPECT_EQ(application.presentedLocalNotifications().size(), 1u);
}

// ---- Pause, stop, wait -----------------------------------------------------------------------

TEST_F(Transfer, PauseWritesTheBufferAndAResumeAppendsTheRange) {
    const std::string body = patternBytes(2'000'000);
    server.route("/p.bin", HttpReply::bytes(body).withRanges().stallAfter(300'000));
    const auto item = makeItem("/p.bin");
    startAndReceive(item, 300'000);
    item->pauseDownload();
    EXPECT_EQ(item->downloadStatus(), DownloadStatus::Paused);
    EXPECT_EQ(item->connection()->connection(), nullptr);
    EXPECT_NE(item->fileItem()->fileHandle(), nullptr);  // kept open after the last byte
    EXPECT_EQ(documentsFile("p.bin.download"), body.substr(0, 300'000));
    // Five seconds on the clock do not restart a paused download.
    time.runFor(5);
    EXPECT_EQ(item->downloadStatus(), DownloadStatus::Paused);

    server.route("/p.bin", HttpReply::bytes(body).withRanges());
    item->resumeDownload();
    ASSERT_TRUE(runUntilStatus(item, DownloadStatus::Completed));
    EXPECT_EQ(rangeOfLastRequest("/p.bin"), "bytes=300000-");
    EXPECT_EQ(item->totalBytes(), 2'000'000);
    EXPECT_EQ(documentsFile("p.bin"), body);
    // The resume appends to the same file, so it is announced only once.
    EXPECT_EQ(postedNamed("FileAdded").size(), 1u);
}

TEST_F(Transfer, AResumeAnsweredWithTheWholeFileStartsItOver) {
    const std::string body = patternBytes(1'000'000);
    server.route("/w.bin", HttpReply::bytes(body).stallAfter(400'000));
    const auto item = makeItem("/w.bin");
    startAndReceive(item, 400'000);
    item->pauseDownload();
    server.route("/w.bin", HttpReply::bytes(body));  // ranges ignored: 200 with everything
    item->resumeDownload();
    ASSERT_TRUE(runUntilStatus(item, DownloadStatus::Completed));
    // The Range was still asked for. Because the reply was a 200, the file restarts at byte 0 and
    // ends at 1,000,000 bytes, not 1,400,000.
    EXPECT_EQ(rangeOfLastRequest("/w.bin"), "bytes=400000-");
    EXPECT_EQ(item->currentBytes(), 1'000'000);
    EXPECT_EQ(documentsFile("w.bin"), body);
}

TEST_F(Transfer, AResumeContinuesOnlyWhatTheServerProvesToContinue) {
    const std::string body = patternBytes(1'000'000);
    const struct {
        const char* what;
        HttpReply reply;
        DownloadStatus expected;
    } cases[] = {
        {"416 for the bytes on disk",
         HttpReply::status(416).header("Content-Range", "bytes */400000"),
         DownloadStatus::Completed},
        {"416 for another length", HttpReply::status(416).header("Content-Range", "bytes */999"),
         DownloadStatus::Failed},
        {"500", HttpReply::status(500), DownloadStatus::Failed},
        {"206 from another byte",
         HttpReply::status(206, "xxxxxxxxxx").header("Content-Range", "bytes 0-9/1000000"),
         DownloadStatus::Failed},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string path = "/r" + std::to_string(n++) + ".bin";
        server.route(path, HttpReply::bytes(body).withRanges().stallAfter(400'000));
        const auto item = makeItem(path);
        startAndReceive(item, 400'000);
        item->pauseDownload();
        server.route(path, c.reply);
        item->resumeDownload();
        ASSERT_TRUE(runUntilStatus(item, c.expected)) << c.what;
        EXPECT_EQ(rangeOfLastRequest(path), "bytes=400000-") << c.what;
        // The path without its leading slash is the file name.
        const std::string name = path.substr(1);
        if (c.expected == DownloadStatus::Completed) {
            EXPECT_EQ(documentsFile(name), body.substr(0, 400'000)) << c.what;
        } else {
            // The partial file stays for a later try.
            EXPECT_EQ(documentsFile(name + ".download"), body.substr(0, 400'000)) << c.what;
            EXPECT_EQ(item->currentBytes(), 400'000) << c.what;
        }
    }
}

TEST_F(Transfer, AResumeStartsFromTheBytesReallyOnDisk) {
    const std::string body = patternBytes(800'000);
    server.route("/big.bin", HttpReply::bytes(body).withRanges());
    // 300,000 bytes on disk, while the record below claims 500,000.
    home.writeFile("Documents/big.bin.download", body.substr(0, 300'000));
    // As read back from the list after a restart, with a count the disk does not hold.
    const auto item = makeItem("/big.bin", "big.bin.download");
    item->setDownloadStatusValue(DownloadStatus::Paused);
    item->setCurrentBytes(500'000);
    item->setTotalBytes(800'000);
    item->resumeDownload();
    EXPECT_EQ(item->downloadStatus(), DownloadStatus::Resuming);
    // The resume measures the file and corrects the count at once, before any request is sent.
    EXPECT_EQ(item->currentBytes(), 300'000);
    ASSERT_TRUE(runUntilStatus(item, DownloadStatus::Completed));
    EXPECT_EQ(rangeOfLastRequest("/big.bin"), "bytes=300000-");
    EXPECT_EQ(documentsFile("big.bin"), body);
}

TEST_F(Transfer, AVanishedPartialFileIsDownloadedAgainFromTheStart) {
    const std::string body = patternBytes(900'000);
    server.route("/v.bin", HttpReply::bytes(body).withRanges().stallAfter(600'000));
    const auto item = makeItem("/v.bin");
    startAndReceive(item, 600'000);
    item->pauseDownload();
    // The partial file is gone while the download is paused.
    std::filesystem::remove(documentsPath("v.bin.download"));
    server.route("/v.bin", HttpReply::bytes(body).withRanges());
    item->resumeDownload();
    EXPECT_EQ(item->downloadStatus(), DownloadStatus::Resuming);
    ASSERT_TRUE(runUntilStatus(item, DownloadStatus::Completed));
    // With nothing on disk, the resume asks for the whole file with no Range.
    EXPECT_EQ(rangeOfLastRequest("/v.bin"), std::nullopt);
    EXPECT_EQ(documentsFile("v.bin"), body);
    // A second FileAdded shows that a new file was created.
    EXPECT_EQ(postedNamed("FileAdded").size(), 2u);
}

TEST_F(Transfer, AResumeNeverWritesIntoAFileThatIsNotItsOwnPartialFile) {
    // A user's file already holds the name that the record carries.
    home.writeFile("Documents/user.bin", "precious");
    server.route("/user.bin", HttpReply::bytes("downloaded").withRanges());
    // A failed new download keeps the name the dialog gave it, which a user's file may have.
    const auto item = makeItem("/user.bin", "user.bin");
    item->setDownloadStatusValue(DownloadStatus::Failed);
    item->resumeDownload();
    ASSERT_TRUE(runUntilStatus(item, DownloadStatus::Completed));
    // The record has no partial file of its own, so no Range is sent, and the download picks a
    // free name instead of writing into user.bin.
    EXPECT_EQ(rangeOfLastRequest("/user.bin"), std::nullopt);
    EXPECT_EQ(documentsFile("user.bin"), "precious");
    EXPECT_EQ(item->fileItem()->name(), "user (1).bin");
    EXPECT_EQ(documentsFile("user (1).bin"), "downloaded");
}

TEST_F(Transfer, AStalledBodyCanBeStoppedAndThePartialFileStays) {
    const std::string body = patternBytes(1'000'000);
    server.route("/s.bin", HttpReply::bytes(body).stallAfter(100'000));
    const auto item = makeItem("/s.bin");
    startAndReceive(item, 100'000);
    time.runFor(30);  // stalled: nothing more comes, nothing fails
    EXPECT_EQ(item->downloadStatus(), DownloadStatus::Downloading);
    item->stopDownload();
    // Stopping sets Cancelled, resets the count and progress to 0 and closes the handle, but it
    // leaves the partial file in place.
    EXPECT_EQ(item->downloadStatus(), DownloadStatus::Cancelled);
    EXPECT_EQ(item->currentBytes(), 0);
    EXPECT_FLOAT_EQ(item->progress(), 0.0f);
    EXPECT_EQ(item->fileItem()->fileHandle(), nullptr);
    EXPECT_EQ(documentsFile("s.bin.download"), body.substr(0, 100'000));
    // Bytes released after the stop do not change the cancelled state.
    server.releaseStalls();
    time.runFor(5);
    EXPECT_EQ(item->downloadStatus(), DownloadStatus::Cancelled);
}

// Started again after a stop or a failure, also in the next run, a download fills its own
// temporary file from the start under its name: nothing is left behind. A name its creator gave
// that happens to be another download's temporary file is no file of its own.
TEST_F(Transfer, AStartAgainFillsItsOwnTemporaryFileAndNoOtherOne) {
    const std::string body = patternBytes(100'000);
    server.route("/stop.bin", HttpReply::bytes(body).stallAfter(10'000));
    server.route("/cut.bin", HttpReply::bytes(body).cutAfter(10'000));
    server.route("/other.bin", HttpReply::bytes(body));

    const auto stopped = makeItem("/stop.bin");
    startAndReceive(stopped, 10'000);
    stopped->stopDownload();
    server.releaseStalls();
    // After a stop, starting again refills the temporary file from byte 0.
    stopped->startDownload();
    ASSERT_TRUE(runUntilStatus(stopped, DownloadStatus::Completed));

    const auto failed = makeItem("/cut.bin");
    failed->startDownload();
    ASSERT_TRUE(runUntilStatus(failed, DownloadStatus::Failed));
    server.route("/cut.bin", HttpReply::bytes(body));
    failed->startDownload();
    ASSERT_TRUE(runUntilStatus(failed, DownloadStatus::Completed));

    // A cancelled download as the list brings it back at the next start.
    home.writeFile("Documents/again.bin.download", "partial");
    server.route("/again.bin", HttpReply::bytes(body));
    // A list record written by hand, the way a restart would find a cancelled download.
    ASSERT_FALSE(fnd::writePropertyListToFile(
        downloadListPath(), fnd::Value::Array{fnd::Value::Dictionary{
                                {"fileName", "again.bin.download"},
                                {"urlString", server.url("/again.bin")},
                                {"downloadStatus", static_cast<int>(DownloadStatus::Cancelled)}}}));
    const auto again = readDownloadList(downloadListPath())->front();
    again->setDownloadDelegate(delegate);
    again->startDownload();
    ASSERT_TRUE(runUntilStatus(again, DownloadStatus::Completed));

    home.writeFile("Documents/other.bin.download", "another download's part");
    // The name given is another download's temporary file, so this download has to take "other
    // (1).bin".
    const auto named = makeItem("/other.bin", "other.bin.download");
    named->startDownload();
    ASSERT_TRUE(runUntilStatus(named, DownloadStatus::Completed));

    // The only .download left is the other download's, and each finished file equals the body,
    // which shows none kept an old partial as its start.
    EXPECT_EQ(documentsNames(), (std::vector<std::string>{"again.bin", "cut.bin", "other (1).bin",
                                                          "other.bin.download", "stop.bin"}));
    for (const char* name : {"again.bin", "cut.bin", "other (1).bin", "stop.bin"})
        EXPECT_TRUE(documentsFile(name) == body) << name;
    EXPECT_EQ(documentsFile("other.bin.download"), "another download's part");
}

TEST_F(Transfer, WaitingInTheQueueRemembersWhetherDataHadCome) {
    server.route("/q.bin", HttpReply::bytes(patternBytes(100'000)).stallAfter(1000));
    const auto running = makeItem("/q.bin");
    startAndReceive(running, 1000);
    // Data had come, so the item waits to resume, and its connection is released.
    running->waitInQueue();
    EXPECT_EQ(running->downloadStatus(), DownloadStatus::WaitingToResume);
    EXPECT_EQ(running->connection()->connection(), nullptr);

    const auto starting = makeItem("/q.bin");
    starting->startDownload();
    starting->waitInQueue();  // before any answer
    // No answer had come, so it waits to start.
    EXPECT_EQ(starting->downloadStatus(), DownloadStatus::WaitingToStart);
}

// ---- The delegate and the request ------------------------------------------------------------

TEST_F(Transfer, ADelegateDecidesOnTheResponse) {
    // Silent overrides nothing, so it shows what the delegate interface does by default.
    struct Silent : URLCacheConnectionDelegate {};
    server.route("/a.bin", HttpReply::bytes("body"));

    delegate->acceptsResponses = false;
    const auto refused = makeItem("/a.bin");
    refused->startDownload();
    ASSERT_TRUE(waitFor([&] { return delegate->responses == 1; }));
    time.runFor(1);
    // A refused response leaves the item in Starting and drops the connection.
    EXPECT_EQ(refused->downloadStatus(), DownloadStatus::Starting);
    EXPECT_EQ(refused->connection()->connection(), nullptr);

    const auto silent = std::make_shared<Silent>();
    const auto unanswered = makeItem("/a.bin");
    unanswered->setDownloadDelegate(silent);
    unanswered->startDownload();
    time.runFor(2);
    // With the default delegate no decision is made: the item stays in Starting and no file is
    // created.
    EXPECT_EQ(unanswered->downloadStatus(), DownloadStatus::Starting);
    EXPECT_TRUE(documentsNames().empty());

    const auto alone = makeItem("/a.bin");
    // With no delegate at all, the download goes ahead to completion.
    alone->setDownloadDelegate({});
    alone->startDownload();
    ASSERT_TRUE(runUntilStatus(alone, DownloadStatus::Completed));
    EXPECT_EQ(documentsFile("a.bin"), "body");
}

TEST_F(Transfer, TheRequestCarriesTheBrowserIdentityButNoRangeForANewFile) {
    server.route("/a.bin", HttpReply::bytes("body"));
    defaults().setStringForKey("Corvanella Test Agent", "UserAgent");
    const auto item = makeItem("/a.bin");
    item->startDownload();
    ASSERT_TRUE(runUntilStatus(item, DownloadStatus::Completed));
    const auto request = server.lastRequest("/a.bin");
    ASSERT_TRUE(request);
    // The User-Agent comes from the defaults, and a new file is requested with no Range.
    EXPECT_EQ(request->header("User-Agent"), "Corvanella Test Agent");
    EXPECT_EQ(request->header("Range"), std::nullopt);

    // An empty agent string means no User-Agent header is sent.
    defaults().setStringForKey("", "UserAgent");
    const auto without = makeItem("/a.bin");
    without->startDownload();
    ASSERT_TRUE(runUntilStatus(without, DownloadStatus::Completed));
    EXPECT_EQ(server.lastRequest("/a.bin")->header("User-Agent"), std::nullopt);
}

TEST_F(Transfer, TheBrowsersProbeSendsAnEmptyRefererAndLetsItsDelegateDecide) {
    // The probe builds the item inside the response callback. The item takes the transfer through
    // setConnection, and the transfer takes the item and switches its delegate to the recording
    // one. Returning true accepts the response.
    struct Probe : URLCacheConnectionDelegate {
        std::shared_ptr<DownloadItem> built;
        std::shared_ptr<test::RecordingDelegate> screen;
        bool URLCacheConnectionConnectionDidReceiveResponse(
            URLCacheConnection& transfer, fnd::URLConnection&,
            const fnd::URLResponse& response) override {
            built = std::make_shared<DownloadItem>();
            built->setUrlString(response.URL());
            built->fileItem()->setName("movie.mp4");
            built->fileItem()->setFolderPath("");
            built->setDownloadStatusValue(DownloadStatus::Starting);
            built->setConnection(transfer.shared_from_this());
            transfer.setDownloadItem(built);
            transfer.setDelegate(screen);
            return true;
        }
    };
    defaults().setStringForKey("Corvanella Test Agent", "UserAgent");
    server.route("/movie.mp4", HttpReply::bytes(patternBytes(5000), "video/mp4"));
    const auto probe = std::make_shared<Probe>();
    probe->screen = delegate;
    // The transfer starts with no DownloadItem; the probe supplies one once the response arrives.
    auto transfer = URLCacheConnection::initWithRequestDelegateWithDownloadItem(
        fnd::URLRequest(server.url("/movie.mp4")), probe, nullptr);
    ASSERT_TRUE(waitFor([&] { return probe->built != nullptr; }));
    transfer.reset();  // the item owns its transfer now
    ASSERT_TRUE(runUntilStatus(probe->built, DownloadStatus::Completed));
    EXPECT_EQ(documentsFile("movie.mp4"), patternBytes(5000));
    EXPECT_EQ(delegate->finishes, 1);
    const auto request = server.lastRequest("/movie.mp4");
    // The Referer header is present but empty, unlike the User-Agent, which is left out.
    EXPECT_EQ(request->header("Referer"), "");
    EXPECT_EQ(request->header("User-Agent"), std::nullopt);
}

}  // namespace
}  // namespace corvanella
