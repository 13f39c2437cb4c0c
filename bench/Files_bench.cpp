// The Files listing of a folder of 10,000 and of 100,000 files (reading, attributes and each
// order) beside `ls -l` with the matching order on the same folder; the name search over
// 100,000 files beside `find -iname`; how soon a cancelled search stops; memory per row.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "core/filestore/FileManager.h"
#include "filemanager/FileSorting.h"
#include "filemanager/FolderListing.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/Thread.h"

namespace {

namespace fs = std::filesystem;
using namespace corvanella;

// Folders "10000" and "100000" of files of varied names, sizes and types, and a tree of
// 100,000 files for the search.
struct BenchHome {
    fs::path root;
    BenchHome() {
        root = fs::temp_directory_path() / ("corvanella-files-bench-" + std::to_string(::getpid()));
        platform::fnd::setHomeDirectory(root.string());
        const char* extensions[] = {"mp3", "txt", "pdf", "png", "zip", "mov"};
        for (const int count : {10000, 100000}) {
            const fs::path folder = root / "Documents" / std::to_string(count);
            fs::create_directories(folder);
            for (int i = 0; i < count; ++i)
                std::ofstream(folder / ("Track " + std::to_string(i) + "." + extensions[i % 6]))
                    << std::string(static_cast<std::size_t>(i % 97), 'x');
        }
        for (int f = 0; f < 1000; ++f) {
            const fs::path folder = root / "Documents" / "Tree" /
                                    ("folder " + std::to_string(f / 50)) /
                                    ("sub " + std::to_string(f));
            fs::create_directories(folder);
            for (int i = 0; i < 100; ++i)
                std::ofstream(folder / ("song " + std::to_string(i) + ".mp3")) << "x";
        }
    }
    ~BenchHome() { fs::remove_all(root); }
};

BenchHome& home() {
    static BenchHome made;
    return made;
}

void spawn(std::vector<const char*> argv) {
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
}

// The listing: read the folder with attributes, then sort by the key.
void BM_FilesListing(benchmark::State& state) {
    home();
    const std::string folder = std::to_string(state.range(0));
    const auto key = static_cast<std::int32_t>(state.range(1));
    for (auto _ : state) {
        auto rows = folderlisting::listFolder(folder);
        sortFileRecords(*rows, key);
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FilesListing)
    ->ArgsProduct({{10000, 100000}, {0, 1, 2, 3, 4, 5}})
    ->Unit(benchmark::kMillisecond);

// `ls -l` with the order that matches each key: name, modification, birth, size, extension,
// version (natural).
void BM_LsLong(benchmark::State& state) {
    const std::string folder =
        (home().root / "Documents" / std::to_string(state.range(0))).string();
    const std::vector<std::vector<const char*>> orders = {
        {}, {"-t"}, {"-t", "--time=birth"}, {"-S"}, {"--sort=extension"}, {"-v"}};
    std::vector<const char*> argv{"ls", "-l"};
    const auto& order = orders[static_cast<std::size_t>(state.range(1))];
    argv.insert(argv.end(), order.begin(), order.end());
    argv.push_back(folder.c_str());
    for (auto _ : state) spawn(argv);
}
BENCHMARK(BM_LsLong)
    ->ArgsProduct({{10000, 100000}, {0, 1, 2, 3, 4, 5}})
    ->Unit(benchmark::kMillisecond);

void BM_SearchByName(benchmark::State& state) {
    home();
    for (auto _ : state)
        benchmark::DoNotOptimize(FileManager::getItemsArrayForNamePath("SONG 7", "Tree"));
}
BENCHMARK(BM_SearchByName)->Unit(benchmark::kMillisecond);

void BM_FindIname(benchmark::State& state) {
    const std::string tree = (home().root / "Documents" / "Tree").string();
    for (auto _ : state) spawn({"find", tree.c_str(), "-iname", "*SONG 7*"});
}
BENCHMARK(BM_FindIname)->Unit(benchmark::kMillisecond);

// From the cancel of a running search to the end of its worker.
void BM_SearchCancelLatency(benchmark::State& state) {
    home();
    for (auto _ : state) {
        const auto worker = platform::fnd::Thread::detach(
            [] { FileManager::getItemsArrayForNamePath("song", "Tree"); });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const auto cancelled = std::chrono::steady_clock::now();
        worker->cancel();
        while (!worker->isFinished()) std::this_thread::yield();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - cancelled).count());
    }
}
BENCHMARK(BM_SearchCancelLatency)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// Heap bytes the 100,000 rows of one listing hold, per row.
void BM_MemoryPerRow(benchmark::State& state) {
    home();
    for (auto _ : state) {
        const std::size_t before = mallinfo2().uordblks;
        auto rows = folderlisting::listFolder("100000");
        const std::size_t after = mallinfo2().uordblks;
        state.counters["bytes_per_row"] =
            static_cast<double>(after - before) / static_cast<double>(rows->size());
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_MemoryPerRow)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
