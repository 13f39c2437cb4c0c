// The bookmark and history stores with their files at the sizes a person reaches:
// - the history at its largest (100 entries in the file): load, save, and a search for each
//   keystroke of a typed word over a snapshot, as the address bar asks;
// - a bookmark tree of 10,000 bookmarks in 100 folders: load, save, and the top folder opened
//   in the bookmark list (screen made and its rows laid out);
// beside Python's plistlib loading and writing the same files as a floor (its figures are the
// "python_*" rows, each one call of the same work, timed inside Python).
//
// Build with -DCORVANELLA_BENCH=ON (a release build, no sanitizers) and run Stores_bench.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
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
constexpr const char* kTyped = "example news";

std::string settingsFolder() {
    return corvanella::FileManager::getSettingsFolderPath();
}

// A home of its own with both files at their sizes, made before either store is first used.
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
        fnd::Value::Array history;
        for (int i = 0; i < static_cast<int>(HistoryManager::kMaximumSavedEntries); ++i)
            history.emplace_back(fnd::Value::Dictionary{
                {"title", "Page " + std::to_string(i) + " of the daily news"},
                {"link", "https://news" + std::to_string(i % 7) + ".example.com/story/" +
                             std::to_string(i)},
                {"lastVisitedDate", fnd::Date{800'000'000.0 + i * 3600}},
                {"numOfTimesVisited", i % 9 + 1}});
        fnd::writePropertyListToFile(settingsFolder() + "/history.plist", fnd::Value(history));
    }
    ~Files() { fs::remove_all(home); }
    std::string home;
};

Files& files() {
    static Files made;
    return made;
}

void BM_HistoryLoad(benchmark::State& state) {
    files();
    auto& history = HistoryManager::sharedManager();
    for (auto _ : state) history.loadPlistsFromDisk();
    state.counters["entries"] = static_cast<double>(history.historyItemsInternalArray().size());
}
BENCHMARK(BM_HistoryLoad)->Unit(benchmark::kMicrosecond);

void BM_HistorySave(benchmark::State& state) {
    files();
    auto& history = HistoryManager::sharedManager();
    for (auto _ : state) {
        history.addLinkToHistoryLinkTitle("https://news0.example.com/story/0", "Page 0");
        history.savePlistsToDisk();
    }
}
BENCHMARK(BM_HistorySave)->Unit(benchmark::kMicrosecond);

// One search for each prefix of the typed word, each over a fresh snapshot.
void BM_HistorySearchPerKeystroke(benchmark::State& state) {
    files();
    auto& history = HistoryManager::sharedManager();
    const std::string typed = kTyped;
    std::size_t found = 0;
    for (auto _ : state)
        for (std::size_t n = 1; n <= typed.size(); ++n)
            found += HistoryManager::getHistoryItemsForSearchString(history.snapshot(),
                                                                    typed.substr(0, n))
                         .size();
    benchmark::DoNotOptimize(found);
    state.counters["keystrokes"] = static_cast<double>(typed.size());
}
BENCHMARK(BM_HistorySearchPerKeystroke)->Unit(benchmark::kMicrosecond);

void BM_BookmarksLoad(benchmark::State& state) {
    files();
    auto& bookmarks = BookMarkManager::sharedManager();
    for (auto _ : state) bookmarks.loadPlistsFromDisk();
    state.counters["folders"] = static_cast<double>(bookmarks.bookMarkFolderItemsArray()->size());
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

// Python's plistlib on the same two files: load and dump, each timed in Python itself.
void BM_PythonFloor(benchmark::State& state) {
    files();
    const std::string script =
        "import plistlib, time, sys\n"
        "for name in ('history', 'bookmarks'):\n"
        "    path = sys.argv[1] + '/' + name + '.plist'\n"
        "    data = open(path, 'rb').read()\n"
        "    t = time.perf_counter(); tree = plistlib.loads(data); load = time.perf_counter() - t\n"
        "    t = time.perf_counter(); out = plistlib.dumps(tree); dump = time.perf_counter() - t\n"
        "    print(name, load, dump)\n";
    const std::string scriptPath = files().home + "/floor.py";
    if (FILE* f = std::fopen(scriptPath.c_str(), "w")) {
        std::fputs(script.c_str(), f);
        std::fclose(f);
    }
    for (auto _ : state) {
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(
            popen(("python3 " + scriptPath + " " + settingsFolder()).c_str(), "r"), pclose);
        char name[32];
        double load = 0, dump = 0;
        while (pipe && std::fscanf(pipe.get(), "%31s %lf %lf", name, &load, &dump) == 3) {
            state.counters[std::string("python_") + name + "_load_ms"] = load * 1000;
            state.counters[std::string("python_") + name + "_dump_ms"] = dump * 1000;
        }
    }
}
BENCHMARK(BM_PythonFloor)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
