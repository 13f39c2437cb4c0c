// The download engine against curl, both fetching over loopback from nginx (the address in
// CORVANELLA_BENCH_URL, which serves /big.bin of 1 GiB and /small.bin of 100 MiB) or, without
// it, from the test server in a child process, so that the figures are the engine's own:
//   - one 1 GiB file: the engine and `curl -o` by turns;
//   - ten 100 MiB files at once: the engine with no limit and ten `curl -o` at once, by turns;
//   - ten 100 MiB files under a limit of one and of two transfers.
// The home lies in a new folder under CORVANELLA_BENCH_DIR (default /dev/shm, tmpfs; give a
// folder on a disk to measure a disk). Each run reports the throughput, the ratio to curl, the
// CPU time of the engine's process and its peak resident memory above the idle level.
//
// bench/downloads_bench.sh builds it (a release build, no sanitizers), starts nginx and runs it
// on tmpfs and on disk. It needs about 4 GiB of free space where the home lies.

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

fs::path root;        // the home
std::string baseURL;  // the server

void clearDocuments() {
    for (const auto& entry : fs::directory_iterator(root / "Documents")) fs::remove_all(entry);
    DownloadsManager::sharedManager().removeAllDownloadItems();
}

// ---- The server child ----------------------------------------------------------------------

pid_t startServer() {
    return startServerChild(
        [](const auto& ready) {
            corvanella::test::HttpTestServer server;
            server.route(
                "/big.bin",
                corvanella::test::HttpReply::file(root / "source" / "big.bin").withRanges());
            server.route(
                "/small.bin",
                corvanella::test::HttpReply::file(root / "source" / "small.bin").withRanges());
            ready(server.url(""));
        },
        baseURL);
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

// `count` runs of `curl -o` fetching `path` at once; the time until the last has ended.
CurlRun curlAtOnce(const std::string& path, int count, std::int64_t size) {
    const std::string url = baseURL + path;
    std::vector<std::string> targets;
    for (int i = 0; i < count; ++i)
        targets.push_back((root / "Documents" / ("curl" + std::to_string(i) + ".bin")).string());
    const double start = now();
    std::vector<pid_t> children;
    for (const auto& target : targets) {
        std::vector<char*> argv{const_cast<char*>("curl"),      const_cast<char*>("-s"),
                                const_cast<char*>("-o"),        const_cast<char*>(target.c_str()),
                                const_cast<char*>(url.c_str()), nullptr};
        pid_t pid = 0;
        if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0) return {};
        children.push_back(pid);
    }
    double cpu = 0;
    for (const pid_t pid : children) {
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        cpu += cpuOf(usage);
    }
    const double seconds = now() - start;
    bool whole = true;
    for (const auto& target : targets)
        whole = whole && fs::file_size(target) == static_cast<std::uintmax_t>(size);
    clearDocuments();
    return whole ? CurlRun{seconds, cpu} : CurlRun{};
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

struct Comparison {
    std::vector<double> curlTimes, curlCpuTimes, engineTimes, ratios, cpuTimes;
    double peak = 0;
};

// curl and the engine by turns, three times each, so that both meet the same machine load;
// the medians are reported.
void compareWithCurl(benchmark::State& state, const std::string& path, int count,
                     std::int64_t size) {
    constexpr int kRounds = 3;
    platform::fnd::UserDefaults::standardUserDefaults().setIntegerForKey(0, "kSimDownloadsKey");
    const std::int64_t bytes = count * size;
    for (auto _ : state) {
        Comparison c;
        for (int round = 0; round < kRounds; ++round) {
            const CurlRun curl = curlAtOnce(path, count, size);
            resetPeakMemory();
            const double idle = statusMiB("VmHWM");
            const double cpu = cpuSeconds();
            const double start = now();
            const bool done = downloadAll(path, count);
            const double seconds = now() - start;
            if (curl.seconds < 0 || !done) {
                state.SkipWithError("a transfer failed");
                return;
            }
            c.cpuTimes.push_back(cpuSeconds() - cpu);
            c.peak = std::max(c.peak, statusMiB("VmHWM") - idle);
            c.curlTimes.push_back(curl.seconds);
            c.curlCpuTimes.push_back(curl.cpuSeconds);
            c.engineTimes.push_back(seconds);
            c.ratios.push_back(curl.seconds / seconds);
            clearDocuments();
        }
        state.SetIterationTime(median(c.engineTimes));
        state.counters["MiB/s"] = bytes / median(c.engineTimes) / kMiB;
        state.counters["curl_MiB/s"] = bytes / median(c.curlTimes) / kMiB;
        state.counters["vs_curl"] = median(c.ratios);
        state.counters["cpu_s"] = median(c.cpuTimes);
        state.counters["curl_cpu_s"] = median(c.curlCpuTimes);
        state.counters["peak_MiB_above_idle"] = c.peak;
    }
}

void BM_OneGiBEngineVersusCurl(benchmark::State& state) {
    compareWithCurl(state, "/big.bin", 1, kBigFile);
}

void BM_TenFilesAtOnceEngineVersusTenCurls(benchmark::State& state) {
    compareWithCurl(state, "/small.bin", kSmallFiles, kSmallFile);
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
BENCHMARK(BM_TenFilesAtOnceEngineVersusTenCurls)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineTenFiles)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    const char* parent = std::getenv("CORVANELLA_BENCH_DIR");
    const auto home = makeBenchHome("corvanella-bench", {"source"}, parent ? parent : "");
    if (!home) return 1;
    root = *home;
    pid_t server = 0;
    if (const char* url = std::getenv("CORVANELLA_BENCH_URL"); url && *url) {
        baseURL = url;
    } else {
        writePatternFile(root / "source" / "big.bin", kBigFile);
        writePatternFile(root / "source" / "small.bin", kSmallFile);
        server = startServer();
    }
    runBenchmarksAndExit(argc, argv, server, root);
}
