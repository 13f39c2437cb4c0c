// The bookmark and history stores with their files at the sizes a person reaches:
// - the history file at its saved size (100 entries) and at sizes an old or copied file can
//   have (10,000 and 100,000 entries): load (read, parse, group by day), save, and a search for
//   each keystroke of a typed word over a snapshot, as the address bar asks;
// - a bookmark tree of 10,000 bookmarks in 100 folders: load, save, and the top folder opened
//   in the bookmark list (screen made and its rows laid out);
// beside Python's plistlib doing the same work on the same files as a floor (the "Python*"
// rows: each iteration is one call of that work, timed inside Python).
//
// Build with -DCORVANELLA_BENCH=ON (a release build, no sanitizers) and run Stores_bench; for
// alternating rounds with medians: --benchmark_repetitions=7
// --benchmark_enable_random_interleaving=true (and --benchmark_format=csv for CSV).

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "browser/store/BookMarkManager.h"
#include "browser/store/BookMarksViewController.h"
#include "browser/store/HistoryManager.h"
#include "core/filestore/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/uikit/NavigationController.h"

namespace {

namespace fnd = platform::fnd;
namespace fs = std::filesystem;
using corvanella::BookMarkManager;
using corvanella::HistoryManager;

constexpr int kFolders = 100;
constexpr int kBookmarksPerFolder = 100;
constexpr int kOldHistory = 10'000;
constexpr int kLargeHistory = 100'000;
constexpr const char* kTyped = "example news";
constexpr int kPythonRounds = 10;

std::string settingsFolder() {
    return corvanella::FileManager::getSettingsFolderPath();
}

fnd::Value::Array historyOf(int entries) {
    fnd::Value::Array history;
    history.reserve(static_cast<std::size_t>(entries));
    // Entries from today back over the days before, newest first, as the store writes them.
    const double now = fnd::Date::now().timeIntervalSinceReferenceDate;
    for (int i = 0; i < entries; ++i)
        history.emplace_back(fnd::Value::Dictionary{
            {"title", "Page " + std::to_string(i) + " of the daily news"},
            {"link",
             "https://news" + std::to_string(i % 7) + ".example.com/story/" + std::to_string(i)},
            {"lastVisitedDate", fnd::Date{now - i * 3600.0 * 5}},
            {"numOfTimesVisited", i % 9 + 1}});
    return history;
}

// A home of its own with the files at their sizes, made before either store is first used,
// and removed at exit.
struct Files {
    Files() {
        std::string pattern = (fs::temp_directory_path() / "stores-bench-XXXXXX").string();
        home = mkdtemp(pattern.data());
        setenv("CORVANELLA_HOME", home.c_str(), 1);
        fs::create_directories(settingsFolder());
        fnd::Value::Array tree;
        for (int f = 0; f < kFolders; ++f) {
            fnd::Value::Array children;
            for (int b = 0; b < kBookmarksPerFolder; ++b)
                children.emplace_back(fnd::Value::Dictionary{
                    {"isFolder", false},
                    {"name", "Bookmark " + std::to_string(f) + "." + std::to_string(b)},
                    {"link", "https://site" + std::to_string(b) + ".example.com/section/" +
                                 std::to_string(f) + "/article?id=" + std::to_string(b)}});
            tree.emplace_back(fnd::Value::Dictionary{{"isFolder", true},
                                                     {"name", "Folder " + std::to_string(f)},
                                                     {"bookMarkItemsArray", children}});
        }
        fnd::writePropertyListToFile(settingsFolder() + "/bookmarks.plist", fnd::Value(tree));
        for (const int entries :
             {int(HistoryManager::kMaximumSavedEntries), kOldHistory, kLargeHistory})
            fnd::writePropertyListToFile(historyFile(entries), fnd::Value(historyOf(entries)));
        useHistory(HistoryManager::kMaximumSavedEntries);
        std::ofstream(home + "/floor.py") << kPythonFloor;
    }
    ~Files() { fs::remove_all(home); }

    std::string historyFile(int entries) const {
        return home + "/history-" + std::to_string(entries) + ".plist";
    }
    // The store's file becomes the history of that many entries.
    void useHistory(int entries) const {
        fs::copy_file(historyFile(entries), settingsFolder() + "/history.plist",
                      fs::copy_options::overwrite_existing);
    }

    // Python's side of each floor: `rounds` times the work on the file, each time printed.
    static constexpr const char* kPythonFloor = R"(import datetime, plistlib, sys, time
work, path, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3])

def history_load():
    entries = plistlib.loads(open(path, 'rb').read())
    today = time.localtime()
    top, days = [], {}
    for entry in entries:
        date = entry.get('lastVisitedDate')
        local = time.localtime(date.replace(tzinfo=datetime.timezone.utc).timestamp()) if date else None
        day = (local.tm_year, local.tm_mon, local.tm_mday) if local else (0, 0, 0)
        if day[2] >= today.tm_mday and day[1] >= today.tm_mon and day[0] >= today.tm_year:
            top.append(entry)
            continue
        folder = days.get(day)
        if folder is None:
            folder = days[day] = (time.strftime('%A, %b %d', local) if local else 'Undated', [])
        folder[1].append(entry)
    return top + [days[day] for day in sorted(days, reverse=True)]

def bookmarks_load():
    return plistlib.loads(open(path, 'rb').read())

tree = bookmarks_load() if work == 'bookmarks_save' else None
def bookmarks_save():
    open(path + '.out', 'wb').write(plistlib.dumps(tree))

for _ in range(rounds):
    t = time.perf_counter()
    globals()[work]()
    print(time.perf_counter() - t, flush=True)
)";

    std::string home;
};

Files& files() {
    static Files made;
    return made;
}

void BM_HistoryLoad(benchmark::State& state) {
    files().useHistory(static_cast<int>(state.range(0)));
    auto& history = HistoryManager::sharedManager();
    for (auto _ : state) history.loadPlistsFromDisk();
    state.SetLabel(std::to_string(history.historyItemsInternalArray().size()) + " entries, " +
                   std::to_string(history.historyItemsArray()->size()) + " rows");
}
BENCHMARK(BM_HistoryLoad)
    ->Arg(HistoryManager::kMaximumSavedEntries)
    ->Arg(kOldHistory)
    ->Arg(kLargeHistory)
    ->Unit(benchmark::kMillisecond);

void BM_HistorySave(benchmark::State& state) {
    files().useHistory(HistoryManager::kMaximumSavedEntries);
    auto& history = HistoryManager::sharedManager();
    history.loadPlistsFromDisk();
    for (auto _ : state) {
        history.addLinkToHistoryLinkTitle("https://news0.example.com/story/0", "Page 0");
        history.savePlistsToDisk();
    }
}
BENCHMARK(BM_HistorySave)->Unit(benchmark::kMicrosecond);

// One search for each prefix of the typed word, each over a fresh snapshot.
void BM_HistorySearchPerKeystroke(benchmark::State& state) {
    files().useHistory(HistoryManager::kMaximumSavedEntries);
    auto& history = HistoryManager::sharedManager();
    history.loadPlistsFromDisk();
    const std::string typed = kTyped;
    std::size_t found = 0;
    for (auto _ : state)
        for (std::size_t n = 1; n <= typed.size(); ++n)
            found += HistoryManager::getHistoryItemsForSearchString(history.snapshot(),
                                                                    typed.substr(0, n))
                         .size();
    benchmark::DoNotOptimize(found);
    state.SetLabel(std::to_string(typed.size()) + " keystrokes");
}
BENCHMARK(BM_HistorySearchPerKeystroke)->Unit(benchmark::kMicrosecond);

void BM_BookmarksLoad(benchmark::State& state) {
    files();
    auto& bookmarks = BookMarkManager::sharedManager();
    for (auto _ : state) bookmarks.loadPlistsFromDisk();
    state.SetLabel(std::to_string(bookmarks.bookMarkFolderItemsArray()->size()) + " folders");
}
BENCHMARK(BM_BookmarksLoad)->Unit(benchmark::kMillisecond);

void BM_BookmarksSave(benchmark::State& state) {
    files();
    auto& bookmarks = BookMarkManager::sharedManager();
    for (auto _ : state) {
        bookmarks.setCanSavePlistFlag(true);
        bookmarks.savePlistsToDisk();
    }
}
BENCHMARK(BM_BookmarksSave)->Unit(benchmark::kMillisecond);

void BM_BookmarksOpenTopFolder(benchmark::State& state) {
    files();
    auto& bookmarks = BookMarkManager::sharedManager();
    for (auto _ : state) {
        auto list = std::make_shared<corvanella::BookMarksViewController>();
        list->setCanShowHistoryRow(true);
        list->setNavBartitle("Bookmarks");
        list->setItemsArray(bookmarks.bookMarkItemsArray());
        auto navigation = std::make_shared<platform::ui::NavigationController>(list);
        list->view();
        list->viewWillAppear(false);
        list->mainTableView()->layoutIfNeeded();
        benchmark::DoNotOptimize(list->mainTableView()->visibleCells().size());
    }
}
BENCHMARK(BM_BookmarksOpenTopFolder)->Unit(benchmark::kMicrosecond);

// Python's plistlib on the same file: one process runs kPythonRounds rounds of the work, and each
// iteration here reports one of them.
void pythonFloor(benchmark::State& state, const std::string& work, const std::string& path) {
    const std::string command = "python3 " + files().home + "/floor.py " + work + " " + path + " " +
                                std::to_string(kPythonRounds);
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    for (auto _ : state) {
        double seconds = 0;
        if (!pipe || std::fscanf(pipe.get(), "%lf", &seconds) != 1) {
            state.SkipWithError("python3 gave no time");
            break;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_PythonHistoryLoad(benchmark::State& state) {
    pythonFloor(state, "history_load", files().historyFile(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_PythonHistoryLoad)
    ->Arg(HistoryManager::kMaximumSavedEntries)
    ->Arg(kOldHistory)
    ->Arg(kLargeHistory)
    ->Iterations(kPythonRounds)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_PythonBookmarksLoad(benchmark::State& state) {
    pythonFloor(state, "bookmarks_load", settingsFolder() + "/bookmarks.plist");
}
BENCHMARK(BM_PythonBookmarksLoad)
    ->Iterations(kPythonRounds)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_PythonBookmarksSave(benchmark::State& state) {
    pythonFloor(state, "bookmarks_save", settingsFolder() + "/bookmarks.plist");
}
BENCHMARK(BM_PythonBookmarksSave)
    ->Iterations(kPythonRounds)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
