// The file store's walks over a large tree, beside `find -iname` on the same tree, and the free
// name search among many taken names.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "core/filestore/FileManager.h"
#include "platform/foundation/Home.h"

namespace {

namespace fs = std::filesystem;
using corvanella::FileManager;

constexpr int kFolders = 2000;
constexpr int kFilesPerFolder = 25;  // 50,000 files in all

// One generated home for the whole run, removed at exit.
struct BenchHome {
    fs::path root;
    BenchHome() {
        // The process id in the folder name keeps two runs going at once from sharing or removing
        // each other's tree.
        root = fs::temp_directory_path() / ("corvanella-bench-" + std::to_string(::getpid()));
        fs::create_directories(root / "Documents");
        // The home is set before any benchmark calls FileManager, so the store's calls run with
        // this generated root as home.
        platform::fnd::setHomeDirectory(root.string());
        for (int f = 0; f < kFolders; ++f) {
            // Each group of 100 sub folders shares one parent: f from 0 to 99 goes under "folder
            // 0", and f = 1999 becomes "folder 19/sub 1999".
            const fs::path folder = root / "Documents" / ("folder " + std::to_string(f / 100)) /
                                    ("sub " + std::to_string(f));
            fs::create_directories(folder);
            for (int i = 0; i < kFilesPerFolder; ++i)
                std::ofstream(folder / ("track " + std::to_string(i) + ".mp3")) << "x";
        }
        fs::create_directories(root / "Names");
        // Makes "a (1).txt" through "a (10000).txt" beside "a.txt", so the free name search for
        // "a.txt" meets 10,000 numbered names already taken.
        for (int n = 1; n <= 10000; ++n)
            std::ofstream(root / "Names" / ("a (" + std::to_string(n) + ").txt")) << "x";
        std::ofstream(root / "Names" / "a.txt") << "x";
    }
    ~BenchHome() { fs::remove_all(root); }
};

BenchHome& home() {
    // The function-local static builds the tree once, on the first call from whichever benchmark
    // runs first, and its destructor removes it at exit.
    static BenchHome made;
    return made;
}

void BM_SearchByName(benchmark::State& state) {
    // Called only so the tree exists before timing starts; the search itself is given no folder.
    home();
    for (auto _ : state)
        benchmark::DoNotOptimize(FileManager::getItemsArrayForNamePath("TRACK 7", std::nullopt));
}
BENCHMARK(BM_SearchByName)->Unit(benchmark::kMillisecond);

// The trailing null ends argv as posix_spawnp requires; find writes its results to /dev/null
// through its own tests, so no terminal output is timed.
void runFind(std::initializer_list<const char*> arguments) {
    const std::string documents = (home().root / "Documents").string();
    std::vector<const char*> argv{"find", documents.c_str()};
    argv.insert(argv.end(), arguments);
    argv.push_back(nullptr);
    pid_t pid = 0;
    posix_spawnp(&pid, "find", nullptr, nullptr, const_cast<char**>(argv.data()), environ);
    int status = 0;
    // Waiting inside the iteration makes each timing cover find's whole run, its start-up
    // included.
    waitpid(pid, &status, 0);
}

void BM_FindIname(benchmark::State& state) {
    // "*TRACK 7*" matches "track 7.mp3" but not "track 17.mp3", so each of the 2,000 sub folders
    // gives one match.
    for (auto _ : state) runFind({"-iname", "*TRACK 7*", "-fprint", "/dev/null"});
}
BENCHMARK(BM_FindIname)->Unit(benchmark::kMillisecond);

// What the full listing does: every path with its size.
void BM_FindWithSizes(benchmark::State& state) {
    // Prints each path with its size in bytes, folders included.
    for (auto _ : state) runFind({"-fprintf", "/dev/null", "%p %s\\n"});
}
BENCHMARK(BM_FindWithSizes)->Unit(benchmark::kMillisecond);

void BM_ListAllPaths(benchmark::State& state) {
    const std::string documents = (home().root / "Documents").string();
    for (auto _ : state) {
        std::int64_t total = 0;
        benchmark::DoNotOptimize(
            FileManager::getFilePathsForFolderParentFolderPathTotalSize("", documents, total));
    }
}
BENCHMARK(BM_ListAllPaths)->Unit(benchmark::kMillisecond);

void BM_FreeNameAmongTenThousand(benchmark::State& state) {
    // Built once outside the loop so that only the name search is timed.
    const std::string names = (home().root / "Names").string();
    for (auto _ : state)
        benchmark::DoNotOptimize(FileManager::getValidFileNameForFileNamePath("a.txt", names));
}
BENCHMARK(BM_FreeNameAmongTenThousand)->Unit(benchmark::kMillisecond);

}  // namespace
