// The download engine against `curl -o` on loopback: a 1 GiB file and ten 100 MiB files served
// by the test server (in a child process, so that the figures are the engine's own) into a
// Documents folder on tmpfs (/dev/shm). Each run reports the throughput, the CPU time of the
// engine's process, and its peak resident memory above the idle level before the transfer.
//
// Build with -DCORVANELLA_BENCH=ON (a release build, no sanitizers) and run build/bench/bench/
// Downloads_bench. It needs about 4 GiB of free space in /dev/shm.

#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchMeasures.h"
#include "core/filestore/FileItem.h"
#include "downloads/DownloadItem.h"
#include "downloads/DownloadsManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/HttpTestServer.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using corvanella::DownloadItem;
using corvanella::DownloadsManager;
using corvanella::DownloadStatus;
using platform::fnd::RunLoop;

using namespace corvanella::bench;
constexpr std::int64_t kBigFile = 1024 * kMiB;
constexpr std::int64_t kSmallFile = 100 * kMiB;
constexpr int kSmallFiles = 10;

fs::path root;        // the home on tmpfs
std::string baseURL;  // the child's server

void clearDocuments() {
    for (const auto& entry : fs::directory_iterator(root / "Documents")) fs::remove_all(entry);
    DownloadsManager::sharedManager().removeAllDownloadItems();
}

// ---- The server child ----------------------------------------------------------------------

pid_t startServer() {
    int ready[2];
    if (pipe(ready) != 0) std::abort();
    const pid_t child = fork();
    if (child == 0) {
        close(ready[0]);
        corvanella::test::HttpTestServer server;
        server.route("/big.bin",
                     corvanella::test::HttpReply::file(root / "source" / "big.bin").withRanges());
        server.route("/small.bin",
                     corvanella::test::HttpReply::file(root / "source" / "small.bin").withRanges());
        const std::string url = server.url("");
        if (write(ready[1], url.data(), url.size()) < 0) _exit(1);
        close(ready[1]);
        for (;;) pause();
    }
    close(ready[1]);
    char buffer[256];
    const ssize_t got = read(ready[0], buffer, sizeof buffer);
    close(ready[0]);
    if (got <= 0) std::abort();
    baseURL.assign(buffer, static_cast<std::size_t>(got));
    return child;
}

// ---- Runs --------------------------------------------------------------------------------------

void report(benchmark::State& state, std::int64_t bytes, double seconds, double cpu, double idle) {
    state.SetIterationTime(seconds);
    state.counters["MiB/s"] = bytes / seconds / kMiB;
    state.counters["cpu_s"] = cpu;
    state.counters["peak_MiB_above_idle"] = statusMiB("VmHWM") - idle;
}

struct CurlRun {
    double seconds = -1;  // negative when it failed
    double cpuSeconds = 0;
};

// `curl -o` fetching the big file.
CurlRun curlOnce() {
    const std::string target = (root / "Documents" / "curl.bin").string();
    const std::string url = baseURL + "/big.bin";
    std::vector<char*> argv{const_cast<char*>("curl"),      const_cast<char*>("-s"),
                            const_cast<char*>("-o"),        const_cast<char*>(target.c_str()),
                            const_cast<char*>(url.c_str()), nullptr};
    const double start = now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0) return {};
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double seconds = now() - start;
    const bool whole = fs::file_size(target) == static_cast<std::uintmax_t>(kBigFile);
    clearDocuments();
    return whole ? CurlRun{seconds, cpuOf(usage)} : CurlRun{};
}

// Queues `count` downloads of `path` and runs the main loop until all are complete.
bool downloadAll(const std::string& path, int count) {
    std::vector<std::shared_ptr<DownloadItem>> items;
    for (int i = 0; i < count; ++i) {
        auto item = std::make_shared<DownloadItem>();
        item->setUrlString(baseURL + path);
        item->fileItem()->setName(path.substr(1));
        item->fileItem()->setFolderPath("");
        DownloadsManager::sharedManager().startDownLoadForDownloadItem(item);
        items.push_back(item);
    }
    return RunLoop::main().runUntil(
               [&] {
                   for (const auto& item : items) {
                       const auto status = item->downloadStatus();
                       if (status == DownloadStatus::Failed) return true;
                       if (status != DownloadStatus::Completed) return false;
                   }
                   return true;
               },
               3600) &&
           std::all_of(items.begin(), items.end(), [](const auto& item) {
               return item->downloadStatus() == DownloadStatus::Completed;
           });
}

// curl and the engine by turns, three times each, so that both meet the same machine load;
// the medians are reported.
void BM_OneGiBEngineVersusCurl(benchmark::State& state) {
    constexpr int kRounds = 3;
    for (auto _ : state) {
        std::vector<double> curlTimes, curlCpuTimes, engineTimes, ratios, cpuTimes;
        double peak = 0;
        for (int round = 0; round < kRounds; ++round) {
            const CurlRun curl = curlOnce();
            resetPeakMemory();
            const double idle = statusMiB("VmHWM");
            const double cpu = cpuSeconds();
            const double start = now();
            const bool done = downloadAll("/big.bin", 1);
            const double seconds = now() - start;
            if (curl.seconds < 0 || !done ||
                fs::file_size(root / "Documents" / "big.bin") !=
                    static_cast<std::uintmax_t>(kBigFile)) {
                state.SkipWithError("a transfer failed");
                return;
            }
            cpuTimes.push_back(cpuSeconds() - cpu);
            peak = std::max(peak, statusMiB("VmHWM") - idle);
            curlTimes.push_back(curl.seconds);
            curlCpuTimes.push_back(curl.cpuSeconds);
            engineTimes.push_back(seconds);
            ratios.push_back(curl.seconds / seconds);
            clearDocuments();
        }
        state.SetIterationTime(median(engineTimes));
        state.counters["MiB/s"] = kBigFile / median(engineTimes) / kMiB;
        state.counters["curl_MiB/s"] = kBigFile / median(curlTimes) / kMiB;
        state.counters["vs_curl"] = median(ratios);
        state.counters["cpu_s"] = median(cpuTimes);
        state.counters["curl_cpu_s"] = median(curlCpuTimes);
        state.counters["peak_MiB_above_idle"] = peak;
    }
}

// Ten downloads at once under the limit state.range(0) (0: none).
void BM_EngineTenFiles(benchmark::State& state) {
    platform::fnd::UserDefaults::standardUserDefaults().setIntegerForKey(state.range(0),
                                                                         "kSimDownloadsKey");
    for (auto _ : state) {
        resetPeakMemory();
        const double idle = statusMiB("VmHWM");
        const double cpu = cpuSeconds();
        const double start = now();
        if (!downloadAll("/small.bin", kSmallFiles)) {
            state.SkipWithError("a download failed");
            return;
        }
        report(state, kSmallFiles * kSmallFile, now() - start, cpuSeconds() - cpu, idle);
        clearDocuments();
    }
}

BENCHMARK(BM_OneGiBEngineVersusCurl)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineTenFiles)
    ->Arg(1)
    ->Arg(2)
    ->Arg(0)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    const auto home = makeBenchHome("corvanella-bench", {"source"});
    if (!home) return 1;
    root = *home;
    writePatternFile(root / "source" / "big.bin", kBigFile);
    writePatternFile(root / "source" / "small.bin", kSmallFile);
    runBenchmarksAndExit(argc, argv, startServer(), root);
}
