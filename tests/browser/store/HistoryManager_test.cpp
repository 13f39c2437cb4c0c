// The history store against its file, which Python's plistlib writes and reads beside it.
#include "browser/store/HistoryManager.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/names/SettingsKeys.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/AlertView.h"
#include "tests/support/PythonPlist.h"
#include "tests/support/ScopedFileSizeLimit.h"
#include "tests/support/ShownOnScreen.h"
#include "tests/support/TempHome.h"
#include "tests/support/VirtualTime.h"

namespace corvanella::test {
namespace {

namespace fnd = platform::fnd;

// Noon of a day in the local time zone.
fnd::Date localNoon(int year, int month, int day) {
    // Zeroed fields leave minutes and seconds at 0; tm_year counts from 1900 and tm_mon from 0, so
    // localNoon(2027, 1, 10) sets 127 and 0.
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = 12;
    // A tm_isdst of -1 lets mktime decide whether daylight saving applies on that day, so noon
    // stays local noon in either season.
    tm.tm_isdst = -1;
    return fnd::Date::fromUnixSeconds(static_cast<double>(std::mktime(&tm)));
}

// Builds a Python expression for the same instant as a naive datetime in UTC, the form plistlib
// uses for dates; the cast drops any fraction of a second.
std::string utc(fnd::Date date) {
    return "datetime.datetime.fromtimestamp(" +
           std::to_string(static_cast<long long>(date.timeIntervalSince1970())) +
           ", datetime.timezone.utc).replace(tzinfo=None)";
}

// What the shown list holds: an entry's title, or a day's name with its entries' titles.
std::vector<std::string> shown() {
    std::vector<std::string> lines;
    for (const auto& node : *HistoryManager::sharedManager().historyItemsArray()) {
        // Entries outside any day stand as their own line, by title alone; the first case expects
        // its today's entry in this form.
        if (!node->isFolder()) {
            lines.push_back(static_cast<HistoryItem&>(*node).title());
            continue;
        }
        // A folder node is taken as a day: its name, a colon, then each entry's title after a
        // space, so a day with one untitled entry shows as "Undated: ".
        const auto& day = static_cast<HistoryFolderItem&>(*node);
        std::string line = day.name() + ":";
        for (const auto& entry : *day.itemsArray())
            line += " " + static_cast<HistoryItem&>(*entry).title();
        lines.push_back(line);
    }
    return lines;
}

// The home member is built before the constructor body runs, so the reset of the shared store
// happens with the case's home already in place.
class HistoryManagerTest : public ::testing::Test {
  protected:
    // The store is made once per process: it starts again in each case's home.
    HistoryManagerTest() {
        fnd::UserDefaults::resetStandardUserDefaults();
        HistoryManager::sharedManager().resetForTesting();
    }
    ~HistoryManagerTest() override {
        // Alerts and other overlays are closed so the next case starts with none shown; defaults
        // are reset again so settings such as privacy don't carry over.
        closeShownOverlays();
        fnd::UserDefaults::resetStandardUserDefaults();
    }
    std::string python(const std::string& script) { return runPython(home.settings(), script); }

    TempHome home;
};

TEST_F(HistoryManagerTest, ArrangesWhatPythonWroteByDayAndDeletesADayWithItsEntries) {
    // This date is passed to loadPlistsFromDisk as today, so the grouping by day doesn't depend on
    // when the test runs.
    const auto today = localNoon(2027, 1, 10);
    // Six entries out of order: one of today, two on Dec 31, one on Jan 5 of the year before, one
    // without a visit count, and one with only a link.
    ASSERT_EQ(python(R"(entries = [
  {"title": "Now", "link": "http://now.test/", "lastVisitedDate": )" +
                     utc(today) + R"(, "numOfTimesVisited": 2},
  {"title": "Dec", "link": "http://dec.test/", "lastVisitedDate": )" +
                     utc(localNoon(2026, 12, 31)) + R"(, "numOfTimesVisited": 1},
  {"title": "Jan3", "link": "http://jan3.test/", "lastVisitedDate": )" +
                     utc(localNoon(2027, 1, 3)) + R"(},
  {"title": "Dec2", "link": "http://dec2.test/", "lastVisitedDate": )" +
                     utc(localNoon(2026, 12, 31)) + R"(},
  {"title": "Jan5 last year", "lastVisitedDate": )" +
                     utc(localNoon(2026, 1, 5)) + R"(},
  {"link": "http://bare.test/"}]
plistlib.dump(entries, open("history.plist", "wb"))
print("ok")
)"),
              "ok\n");
    auto& history = HistoryManager::sharedManager();
    history.loadPlistsFromDisk(today);
    // The flat list keeps the file's order: index 2 is Jan3, which had no count, and index 4 had
    // no link, so missing keys load as 0 and an empty string.
    ASSERT_EQ(history.historyItemsInternalArray().size(), 6u);
    EXPECT_EQ(history.historyItemsInternalArray()[2]->numOfTimesVisited(), 0);
    EXPECT_EQ(history.historyItemsInternalArray()[4]->link(), "");
    // Today's entry stands alone; older days become folders named by weekday and date without the
    // year, newest first, with both Dec 31 entries in one; the dateless entry ends the list.
    EXPECT_EQ(shown(),
              (std::vector<std::string>{"Now", "Sunday, Jan 3: Jan3", "Thursday, Dec 31: Dec Dec2",
                                        "Monday, Jan 5: Jan5 last year", "Undated: "}));

    // A day goes with its entries, which leave the file too.
    history.deleteHistoryItem(history.historyItemsArray()->at(2));
    // Index 2 of the shown list was the Dec 31 day, so Dec and Dec2 are gone and the other four
    // are written in file order.
    history.savePlistsToDisk();
    const auto seconds = [](fnd::Date date) {
        return std::to_string(static_cast<long long>(date.timeIntervalSince1970()));
    };
    // Dates come back as naive UTC datetimes; marking them UTC before timestamp() turns them into
    // whole seconds to compare, and sorting the items fixes the key order. A missing count is
    // written as 0.
    EXPECT_EQ(python(R"(
for e in plistlib.load(open("history.plist", "rb")):
    if "lastVisitedDate" in e:
        e["lastVisitedDate"] = int(e["lastVisitedDate"].replace(tzinfo=datetime.timezone.utc).timestamp())
    print(sorted(e.items()))
)"),
              "[('lastVisitedDate', " + seconds(today) +
                  "), ('link', 'http://now.test/'), ('numOfTimesVisited', 2), ('title', 'Now')]\n"
                  "[('lastVisitedDate', " +
                  seconds(localNoon(2027, 1, 3)) +
                  "), ('link', 'http://jan3.test/'), ('numOfTimesVisited', 0), ('title', "
                  "'Jan3')]\n[('lastVisitedDate', " +
                  seconds(localNoon(2026, 1, 5)) +
                  "), ('numOfTimesVisited', 0), ('title', 'Jan5 last year')]\n"
                  "[('link', 'http://bare.test/'), ('numOfTimesVisited', 0)]\n");
}

TEST_F(HistoryManagerTest, RecordsVisitsAndKeepsTheNewestHundredInTheFile) {
    auto& history = HistoryManager::sharedManager();
    auto& defaults = fnd::UserDefaults::standardUserDefaults();
    // With the privacy setting on, a visit isn't recorded, so nothing is left to save.
    defaults.setBoolForKey(true, kPrivacyKey);
    history.addLinkToHistoryLinkTitle("http://private.test/", "Secret");
    EXPECT_FALSE(history.canSavePlistFlag());
    defaults.setBoolForKey(false, kPrivacyKey);
    // An empty link is ignored, so the list stays empty.
    history.addLinkToHistoryLinkTitle("", "Nothing");
    EXPECT_TRUE(history.historyItemsArray()->empty());

    // An empty title is shown as "Untitled".
    history.addLinkToHistoryLinkTitle("http://a.test/", "");
    EXPECT_EQ(shown(), std::vector<std::string>{"Untitled"});
    history.addLinkToHistoryLinkTitle("http://b.test/", "B");
    // A revisit counts up the existing entry in place rather than adding a line: A stays behind
    // the newer B, with 3 visits.
    history.addLinkToHistoryLinkTitle("http://a.test/", "A");
    history.addLinkToHistoryLinkTitle("http://a.test/", "A");
    EXPECT_EQ(shown(), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(history.historyItemsInternalArray()[1]->numOfTimesVisited(), 3);

    // Ninety-nine more make 101 entries; the file takes the first hundred, n.test/98 down to B,
    // leaving out A at the end, while the list in memory keeps all 101.
    for (int i = 0; i < 99; ++i)
        history.addLinkToHistoryLinkTitle("http://n.test/" + std::to_string(i), "N");
    EXPECT_EQ(history.historyItemsArray()->size(), 101u);
    history.savePlistsToDisk();
    EXPECT_EQ(python(R"(
entries = plistlib.load(open("history.plist", "rb"))
print(len(entries), entries[0]["link"], entries[-1]["link"], type(entries[-1]["lastVisitedDate"]).__name__)
)"),
              "100 http://n.test/98 http://b.test/ datetime\n");
    EXPECT_EQ(history.historyItemsArray()->size(), 101u);

    // Clearing empties the list and writes an empty array at once, without a separate save.
    history.deleteHistory();
    EXPECT_TRUE(history.historyItemsArray()->empty());
    EXPECT_EQ(python("print(plistlib.load(open('history.plist', 'rb')))"), "[]\n");
    // Clearing writes the empty file also when nothing had changed.
    std::filesystem::remove(home.settings() / "history.plist");
    history.deleteHistory();
    EXPECT_EQ(python("print(plistlib.load(open('history.plist', 'rb')))"), "[]\n");
}

TEST_F(HistoryManagerTest, SearchesASnapshotOneEntryPerAddressAndStopsWhenCancelled) {
    auto& history = HistoryManager::sharedManager();
    history.addLinkToHistoryLinkTitle("http://old.test/News", "Older");
    history.addLinkToHistoryLinkTitle("http://other.test/", "Daily NEWS");
    history.addLinkToHistoryLinkTitle("http://x.test/", "Unrelated");
    // The same address again on an earlier day (as after a restart) stands twice in the list.
    const auto snapshot = history.snapshot();
    // The copy gets the first snapshot entry once more, with another title and the address of
    // "Daily NEWS", so two entries share that address.
    auto twice = snapshot;
    twice.push_back(snapshot.front());
    twice.back().setTitle("news again");
    twice.back().setLink("http://other.test/");

    std::vector<HistoryItem> found, cancelled;
    // The search runs on another thread; after the first search that thread is marked cancelled,
    // and the second search is expected to return nothing.
    std::thread worker([&] {
        // Matching ignores case over title and link: "Daily NEWS" by its title, "Older" by its
        // link; "news again" shares an address with "Daily NEWS", so only that first one is
        // returned.
        found = HistoryManager::getHistoryItemsForSearchString(twice, "news");
        fnd::Thread::current().cancel();
        cancelled = HistoryManager::getHistoryItemsForSearchString(twice, "news");
    });
    // The live list changes meanwhile; the search reads only its snapshot.
    history.addLinkToHistoryLinkTitle("http://late.test/news", "Late");
    worker.join();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].title(), "Daily NEWS");
    EXPECT_EQ(found[1].link(), "http://old.test/News");
    EXPECT_TRUE(cancelled.empty());
    // An empty search string finds nothing.
    EXPECT_TRUE(HistoryManager::getHistoryItemsForSearchString(twice, "").empty());
}

// A file the store cannot read is kept aside, never replaced by the next save.
TEST_F(HistoryManagerTest, AFileItCannotReadIsKeptAsideAndTheNextSaveWritesANewOne) {
    // Four files the store can't read: XML cut off inside a key, a dictionary at the top where an
    // array is expected, arrays opened 300 deep and never closed, and a binary header followed by
    // three bytes.
    std::string deep = "<plist>";
    for (int i = 0; i < 300; ++i) deep += "<array>";
    const std::string unreadable[] = {
        "<plist><array><dict><key>",
        "<plist><dict><key>a</key><string>b</string></dict></plist>",
        deep,
        std::string("bplist00\x01\x02\x00", 11),
    };
    auto& history = HistoryManager::sharedManager();
    const auto file = home.settings() / "history.plist";
    // Each file set aside takes the next free name, numbered from (1) after the first, so none
    // overwrites one kept earlier.
    const std::string aside[] = {"history (unreadable).plist", "history (unreadable) (1).plist",
                                 "history (unreadable) (2).plist",
                                 "history (unreadable) (3).plist"};
    for (std::size_t i = 0; i < std::size(unreadable); ++i) {
        std::ofstream(file, std::ios::binary) << unreadable[i];
        ::testing::internal::CaptureStderr();
        // Loading moves the file aside and logs where it went; the log is flushed so it reaches
        // stderr before the capture is read.
        history.loadPlistsFromDisk();
        fnd::flushLog();
        const std::string logged = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(logged.find("history.plist cannot be read"), std::string::npos) << logged;
        EXPECT_NE(logged.find("is kept as " + aside[i]), std::string::npos) << logged;
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_EQ(TempHome::readFile(home.settings() / aside[i]), unreadable[i]);
    }
    EXPECT_TRUE(history.historyItemsArray()->empty());
    // After the four failed loads the list is empty, and the first save writes a fresh file while
    // every kept copy stays as it was.
    history.addLinkToHistoryLinkTitle("http://a.test/", "A");
    history.savePlistsToDisk();
    EXPECT_EQ(python("print([e['title'] for e in plistlib.load(open('history.plist', 'rb'))])"),
              "['A']\n");
    for (std::size_t i = 0; i < std::size(unreadable); ++i)
        EXPECT_EQ(TempHome::readFile(home.settings() / aside[i]), unreadable[i]);

    // A write that fails keeps the change for the next save.
    std::filesystem::remove(file);
    // A directory where the file goes makes the write fail; canSavePlistFlag stays set, and the
    // save after removing it writes both entries, newest first.
    std::filesystem::create_directories(file / "in the way");
    history.addLinkToHistoryLinkTitle("http://b.test/", "B");
    history.savePlistsToDisk();
    EXPECT_TRUE(history.canSavePlistFlag());
    std::filesystem::remove_all(file);
    history.savePlistsToDisk();
    EXPECT_EQ(python("print([e['title'] for e in plistlib.load(open('history.plist', 'rb'))])"),
              "['B', 'A']\n");
}

// A page's title may hold what XML cannot: the file stays one that any reader accepts.
TEST_F(HistoryManagerTest, RecordsTitlesWithControlCharactersAsAnXmlReaderAcceptsThem) {
    auto& history = HistoryManager::sharedManager();
    // Bytes 0x01, 0x0B and 0x1F become spaces already in the shown title, while the carriage
    // return and line feed are kept.
    history.addLinkToHistoryLinkTitle("http://a.test/",
                                      "Al\x01"
                                      "ert\x0B"
                                      "Loop\x1F"
                                      "\r\n!");
    EXPECT_EQ(shown(), std::vector<std::string>{"Al ert Loop \r\n!"});
    history.savePlistsToDisk();
    EXPECT_EQ(python("print(json.dumps([e['title'] for e in "
                     "plistlib.load(open('history.plist', 'rb'))]))"),
              "[\"Al ert Loop \\r\\n!\"]\n");
}

// A crash or a kill loses at most the last kSaveDelay of visits; a page that visits many
// addresses at once (redirects, frames) costs one write, not one each.
TEST_F(HistoryManagerTest, VisitsReachTheFileWithinTheSaveDelayOneWriteForABurst) {
    // Virtual time lets the case advance the clock that drives the delayed save without waiting.
    VirtualTime time;
    auto& history = HistoryManager::sharedManager();
    const auto file = home.settings() / "history.plist";
    const auto titles = [&] {
        return std::filesystem::exists(file)
                   ? python(
                         "print([e['title'] for e in plistlib.load(open('history.plist', "
                         "'rb'))])")
                   : std::string("(no file)");
    };
    history.addLinkToHistoryLinkTitle("http://a.test/", "A");
    // Half the delay after the first visit nothing has been written yet.
    time.runFor(HistoryManager::kSaveDelay / 2);
    EXPECT_EQ(titles(), "(no file)");
    // Thirty visits to three addresses add three entries; the file appears once the second half
    // passes, so the save stays due kSaveDelay after the first visit rather than being pushed back
    // by later ones.
    for (int i = 0; i < 30; ++i)
        history.addLinkToHistoryLinkTitle("http://b.test/" + std::to_string(i % 3), "B");
    time.runFor(HistoryManager::kSaveDelay / 2);
    EXPECT_EQ(titles(), "['B', 'B', 'B', 'A']\n");
    const auto written = std::filesystem::last_write_time(file);
    // Five more delays pass without a change, and the unchanged write time shows no further write.
    time.runFor(HistoryManager::kSaveDelay * 5);
    EXPECT_EQ(std::filesystem::last_write_time(file), written);  // nothing new: no write

    // A deletion is written as soon.
    history.deleteHistoryItem(history.historyItemsArray()->back());
    time.runFor(HistoryManager::kSaveDelay);
    EXPECT_EQ(titles(), "['B', 'B', 'B']\n");
}

// With the disk full the user is told, once while the writes keep failing; the next visit
// after space came back writes them all.
TEST_F(HistoryManagerTest, AFailedWriteSaysSoOnTheScreenAndTheNextVisitTriesAgain) {
    VirtualTime time;
    auto& history = HistoryManager::sharedManager();
    {
        // A file size limit of ten bytes makes each write of the history fail.
        const ScopedFileSizeLimit fullDisk(10);
        history.addLinkToHistoryLinkTitle("http://a.test/", "A");
        time.runFor(HistoryManager::kSaveDelay);
        history.addLinkToHistoryLinkTitle("http://b.test/", "B");
        time.runFor(HistoryManager::kSaveDelay);
        const auto alerts = platform::ui::AlertView::shownAlerts();
        // Two failed saves raise only one alert.
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0]->title(), "Not Saved");
        EXPECT_EQ(alerts[0]->message().rfind("Your history could not be saved: File too large.", 0),
                  0u)
            << alerts[0]->message();
        EXPECT_FALSE(std::filesystem::exists(home.settings() / "history.plist"));
    }
    // With the limit lifted, this one visit's save also writes the two entries that waited.
    history.addLinkToHistoryLinkTitle("http://c.test/", "C");
    time.runFor(HistoryManager::kSaveDelay);
    EXPECT_EQ(python("print([e['title'] for e in plistlib.load(open('history.plist', 'rb'))])"),
              "['C', 'B', 'A']\n");
}

}  // namespace
}  // namespace corvanella::test
