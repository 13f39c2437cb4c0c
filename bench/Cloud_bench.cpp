// The cloud client against curl on loopback, over TLS: the Dropbox stand-in (tests/support, in a
// child process so that the figures are the client's own) serves a 1 GiB file and a folder of
// 10,000 entries from tmpfs (/dev/shm).
//   - download of the 1 GiB file: the client's download operation against `curl -o` sending the
//     same request (files/download with the token and the Dropbox-API-Arg field);
//   - upload of 1 GiB: the client's upload in its usual pieces (64 MiB), and in one piece
//     (upload_session/start with the whole file, then finish), against curl sending the
//     one-piece requests;
//   - the 10,000 entries listed page by page and shown in the folder list screen.
// Each transfer reports its throughput, its ratio to curl (median of five rounds taken by
// turns), the client's CPU time and its peak resident memory above the idle level.
//
// Build with -DCORVANELLA_BENCH=ON (a release build, no sanitizers) and run
// build/bench/bench/Cloud_bench. It needs about 4 GiB of free space in /dev/shm.

#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchMeasures.h"
#include "platform/cloud/CloudAccountRecord.h"
#include "platform/cloud/CloudDownloadOperation.h"
#include "platform/cloud/CloudFileManager.h"
#include "platform/cloud/CloudServiceManager.h"
#include "platform/cloud/CloudServiceSession.h"
#include "platform/cloud/CloudUploadOperation.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/PullToRefreshControl.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/Window.h"
#include "tests/support/CloudTestServer.h"
#include "transfer/cloud/TQFileListViewController.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace svc = platform::services;
using platform::fnd::RunLoop;

using namespace corvanella::bench;
// One gibibyte, 1024 × 1 MiB, which is 1073741824 bytes; every transfer checks its result against
// this size and uses it for the MiB/s figures.
constexpr std::int64_t kBigFile = 1024 * kMiB;
// The number of empty files made in the listed folder; with pages of 2000 entries the listing
// takes five pages.
constexpr int kEntries = 10'000;
// Rounds per benchmark iteration; each round runs curl once and then the client once, and the
// medians of these rounds are reported.
constexpr int kRounds = 5;

fs::path root;  // the home on tmpfs
// Filled in startStandIn from the five lines the child reports, in the order of these fields; the
// URL, CA file and tokens are later given to both the client and curl.
struct Stand {
    std::string url;
    std::string caFile;
    std::string accessToken;
    std::string refreshToken;
    std::string dropboxRoot;
} stand;
// Set by linkAccount at the start of each benchmark; the client runs and the folder list build
// their URLs from its base URL.
std::shared_ptr<svc::CloudServiceSession> session;

// ---- The stand-in's child ------------------------------------------------------------------

pid_t startStandIn() {
    // Receives the text the child passes to its ready callback, which is five newline-separated
    // lines.
    std::string text;
    const pid_t child = startServerChild(
        [](const auto& ready) {
            setenv("TMPDIR", (root / "stand-in").c_str(), 1);
            corvanella::test::CloudTestServer server;
            // The 1 GiB file is written inside the child's own Dropbox root, so the download reads
            // a copy the server holds itself.
            writePatternFile(server.dropboxRoot() / "big.bin", kBigFile);
            fs::create_directories(server.dropboxRoot() / "many");
            // Each entry is an empty file named "entry N.txt" for N from 0 to 9999, made by
            // opening and at once closing a stream.
            for (int i = 0; i < kEntries; ++i)
                std::ofstream(server.dropboxRoot() / "many" /
                              ("entry " + std::to_string(i) + ".txt"));
            // The tokens are issued inside the child and passed back, so that the client and curl
            // both authorize against this server.
            const auto tokens = server.issueTokens(corvanella::test::CloudTestService::Dropbox);
            std::ostringstream out;
            out << server.url() << "\n"
                << server.caFile() << "\n"
                << tokens.accessToken << "\n"
                << tokens.refreshToken << "\n"
                << server.dropboxRoot().string() << "\n";
            ready(out.str());
        },
        text);
    // Reads the lines in the same order as the child wrote them.
    std::istringstream in(text);
    std::getline(in, stand.url);
    std::getline(in, stand.caFile);
    std::getline(in, stand.accessToken);
    std::getline(in, stand.refreshToken);
    std::getline(in, stand.dropboxRoot);
    // An empty last line means the child did not deliver all five lines, and nothing can be
    // measured without the server's root.
    if (stand.dropboxRoot.empty()) std::abort();
    return child;
}

void linkAccount(std::int64_t uploadChunkSize) {
    auto& dropbox =
        svc::CloudServiceManager::sharedManager().service(svc::CloudServiceKind::Dropbox);
    svc::CloudServiceSettings settings;
    settings.clientId = corvanella::test::CloudTestServer::kClientId;
    settings.authorizeURL = stand.url + "/dropbox/oauth2/authorize";
    settings.tokenURL = stand.url + "/dropbox/api/oauth2/token";
    settings.apiURL = stand.url + "/dropbox/api";
    settings.contentURL = stand.url + "/dropbox/content";
    settings.caFile = stand.caFile;
    // The client splits an upload into pieces of this many bytes; the upload benchmark passes
    // either the default size or the whole file.
    settings.uploadChunkSize = uploadChunkSize;
    // A page size of 2000 means the 10,000 entries arrive in five pages.
    settings.listPageSize = 2000;
    dropbox.setSettings(settings);
    // The same key stores the record and then opens the session, so the save must come first.
    const std::string key = svc::CloudAccountRecord::accountKeyFor("dropbox", "bench");
    svc::CloudAccountRecord{"bench", "Bench", "", stand.accessToken, stand.refreshToken}.save(
        dropbox.credentialServiceName(), key);
    session = dropbox.sessionForAccountKey(key);
}

// ---- curl ----------------------------------------------------------------------------------

struct CurlRun {
    // Both the client and curl are measured on the same test machine.
    double seconds = -1;  // negative when it failed
    double cpuSeconds = 0;
    std::string output;
};

// Runs curl with the CA file and the bearer token added before the caller's arguments, and times
// it from spawn to exit.
CurlRun curl(std::vector<std::string> arguments) {
    const fs::path answer = root / "curl-answer";
    std::vector<std::string> all = {"curl",
                                    "-s",
                                    "--fail",
                                    "--cacert",
                                    stand.caFile,
                                    "-H",
                                    "Authorization: Bearer " + stand.accessToken};
    all.insert(all.end(), arguments.begin(), arguments.end());
    // Unless the caller names its own -o target, the reply body goes to a scratch file that is
    // read back into output and then removed.
    if (std::find(arguments.begin(), arguments.end(), "-o") == arguments.end()) {
        all.push_back("-o");
        all.push_back(answer.string());
    }
    // The pointers point into the strings of all, which must stay alive until the spawn returns;
    // the list ends with a null pointer as exec requires.
    std::vector<char*> argv;
    for (auto& argument : all) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const double start = now();
    pid_t pid = 0;
    // If curl cannot be spawned, the default CurlRun is returned, whose negative seconds mark a
    // failure.
    if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0) return {};
    int status = 0;
    rusage usage{};
    // wait4 blocks until curl exits and also fills usage, which gives curl's own CPU time.
    wait4(pid, &status, 0, &usage);
    CurlRun run{now() - start, cpuOf(usage), {}};
    // With --fail, an HTTP error status makes curl exit non-zero, so both a crash and a rejected
    // request count as a failure.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) run.seconds = -1;
    std::ifstream in(answer);
    run.output.assign(std::istreambuf_iterator<char>(in), {});
    fs::remove(answer);
    return run;
}

// Sends the same POST the client's download makes: the path in the Dropbox-API-Arg header and the
// body written to a file in Documents.
CurlRun curlDownload() {
    const fs::path target = root / "Documents" / "curl.bin";
    CurlRun run = curl({"-X", "POST", "-H", R"(Dropbox-API-Arg: {"path":"/big.bin"})", "-o",
                        target.string(), stand.url + "/dropbox/content/2/files/download"});
    // A missing or short file counts as a failure even if curl exited with success; the file is
    // removed either way to free tmpfs space.
    if (!fs::exists(target) || fs::file_size(target) != static_cast<std::uintmax_t>(kBigFile))
        run.seconds = -1;
    fs::remove(target);
    return run;
}

// The same two requests as the client's one-piece upload: start with the whole file, finish.
CurlRun curlUpload() {
    const fs::path source = root / "source" / "big.bin";
    CurlRun start = curl({"-X", "POST", "-H", R"(Dropbox-API-Arg: {"close":false})", "-H",
                          "Content-Type: application/octet-stream", "-T", source.string(),
                          stand.url + "/dropbox/content/2/files/upload_session/start"});
    // Parsing without exceptions gives a discarded value on bad text, which is not an object, so a
    // malformed reply ends the run as a failure.
    const auto reply = nlohmann::json::parse(start.output, nullptr, false);
    if (start.seconds < 0 || !reply.is_object()) return {};
    // The offset is the whole file size, 1073741824, because the start request already carried
    // every byte.
    const nlohmann::json arguments = {
        {"cursor", {{"session_id", reply.value("session_id", "")}, {"offset", kBigFile}}},
        {"commit", {{"path", "/curl-up.bin"}, {"mode", "add"}, {"autorename", true}}}};
    // The finish request carries an empty body, since all the data went with start.
    CurlRun finish = curl({"-X", "POST", "-H", "Dropbox-API-Arg: " + arguments.dump(), "-H",
                           "Content-Type: application/octet-stream", "--data-binary", "",
                           stand.url + "/dropbox/content/2/files/upload_session/finish"});
    fs::remove(fs::path(stand.dropboxRoot) / "curl-up.bin");
    if (finish.seconds < 0) return {};
    // The time and CPU of both requests are added together to give one run.
    return {start.seconds + finish.seconds, start.cpuSeconds + finish.cpuSeconds, {}};
}

// ---- The client ----------------------------------------------------------------------------

bool clientDownload() {
    const fs::path target = root / "Documents" / "big.bin";
    bool done = false, succeeded = false;
    // Only the success callback sets succeeded; the failure callback ends the wait but leaves
    // succeeded false.
    auto operation = svc::CloudFileManager::sharedManager().downloadOperationFromURLToLocalPath(
        *platform::fnd::URL::fromString(session->baseURL().absoluteString() + "big.bin"),
        target.string(), [&](const std::string&, auto) { done = succeeded = true; },
        [&](const platform::fnd::Error&) { done = true; });
    svc::CloudFileManager::sharedManager().enqueueOperation(operation);
    // The result of runUntil is not checked; after the one-hour limit, done stays false and so
    // does succeeded.
    RunLoop::main().runUntil([&] { return done; }, 3600);
    // Success needs both the callback and a file of exactly 1073741824 bytes.
    succeeded = succeeded && fs::file_size(target) == static_cast<std::uintmax_t>(kBigFile);
    fs::remove(target);
    return succeeded;
}

bool clientUpload() {
    bool done = false, succeeded = false;
    auto operation = svc::CloudFileManager::sharedManager().persistentUploadOperationFromLocalPath(
        (root / "source" / "big.bin").string(), 0, [&](auto) { done = succeeded = true; },
        [&](const platform::fnd::Error&) { done = true; });
    // The destination is set before the operation is queued: a new file "up.bin" in the account's
    // root folder.
    operation->setDestinationAsNewFile("up.bin", std::nullopt, session->baseURL());
    svc::CloudFileManager::sharedManager().enqueueOperation(operation);
    RunLoop::main().runUntil([&] { return done; }, 3600);
    const fs::path stored = fs::path(stand.dropboxRoot) / "up.bin";
    succeeded = succeeded && fs::file_size(stored) == static_cast<std::uintmax_t>(kBigFile);
    fs::remove(stored);
    return succeeded;
}

using Client = bool (*)();
using Baseline = CurlRun (*)();

// The client and curl by turns, so that both meet the same machine load; medians reported.
void versusCurl(benchmark::State& state, Client client, Baseline baseline) {
    for (auto _ : state) {
        std::vector<double> times, curlTimes, ratios, cpuTimes, curlCpuTimes;
        double peak = 0;
        for (int round = 0; round < kRounds; ++round) {
            // curl runs first in each round and the client right after it, so both meet the same
            // machine load.
            const CurlRun other = baseline();
            // The peak is reset and read again before the client starts, so the reported peak
            // counts only what this transfer added.
            resetPeakMemory();
            const double idle = statusMiB("VmHWM");
            const double cpu = cpuSeconds();
            const double start = now();
            const bool done = client();
            const double seconds = now() - start;
            // If either side fails in any round, the whole benchmark is skipped and no partial
            // medians are reported.
            if (other.seconds < 0 || !done) {
                state.SkipWithError("a transfer failed");
                return;
            }
            cpuTimes.push_back(cpuSeconds() - cpu);
            peak = std::max(peak, statusMiB("VmHWM") - idle);
            times.push_back(seconds);
            curlTimes.push_back(other.seconds);
            curlCpuTimes.push_back(other.cpuSeconds);
            // The ratio is curl's time over the client's: curl at 2 s and the client at 2.5 s give
            // 0.8, and values above 1 mean the client was faster.
            ratios.push_back(other.seconds / seconds);
        }
        state.SetIterationTime(median(times));
        // The median time sets the throughput: a median of 4 s gives 1024 / 4 = 256 MiB/s.
        state.counters["MiB/s"] = kBigFile / median(times) / kMiB;
        state.counters["curl_MiB/s"] = kBigFile / median(curlTimes) / kMiB;
        state.counters["vs_curl"] = median(ratios);
        state.counters["cpu_s"] = median(cpuTimes);
        state.counters["curl_cpu_s"] = median(curlCpuTimes);
        state.counters["peak_MiB_above_idle"] = peak;
    }
}

void BM_DownloadOneGiBVersusCurl(benchmark::State& state) {
    // A download does not split into pieces, so the default piece size is used.
    linkAccount(svc::CloudServiceSettings{}.uploadChunkSize);
    versusCurl(state, clientDownload, curlDownload);
}

// The client's upload in pieces of state.range(0) MiB.
void BM_UploadOneGiBVersusCurl(benchmark::State& state) {
    // range(0) is given in MiB; the second Arg, 1024, makes one piece hold the whole file.
    linkAccount(state.range(0) * kMiB);
    versusCurl(state, clientUpload, curlUpload);
}

// 10,000 entries listed page by page (2,000 a page) and shown in the folder list.
void BM_ListAndShowTenThousandEntries(benchmark::State& state) {
    linkAccount(svc::CloudServiceSettings{}.uploadChunkSize);
    auto window = std::make_shared<platform::ui::Window>();
    for (auto _ : state) {
        // A new controller each iteration, so no listing is kept from the previous run.
        auto list = std::make_shared<corvanella::TQFileListViewController>();
        list->setUrl(
            *platform::fnd::URL::fromString(session->baseURL().absoluteString() + "many/"));
        window->setRootViewController(std::make_shared<platform::ui::NavigationController>(list));
        window->makeKeyAndVisible();
        const double start = now();
        list->view();
        // Loading ends when pull-to-refresh stops refreshing, after at most 600 s; the time covers
        // building the view and every page.
        RunLoop::main().runUntil([&] { return !list->pullToRefresh()->refreshing(); }, 600);
        const double seconds = now() - start;
        // Section 1 must show all 10,000 rows; a shorter table means a page was lost or the wait
        // timed out.
        if (list->tableView()->numberOfRowsInSection(1) != kEntries) {
            state.SkipWithError("the listing is incomplete");
            return;
        }
        state.SetIterationTime(seconds);
        state.counters["entries"] = list->files().size();
        // Taking the controller off the window lets the next iteration start from an empty screen.
        window->setRootViewController(nullptr);
    }
}

// One iteration, because each iteration already runs five rounds and reports their medians.
BENCHMARK(BM_DownloadOneGiBVersusCurl)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UploadOneGiBVersusCurl)
    ->Arg(svc::CloudServiceSettings{}.uploadChunkSize / kMiB)
    ->Arg(kBigFile / kMiB)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// Three iterations, each timed alone through SetIterationTime.
BENCHMARK(BM_ListAndShowTenThousandEntries)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    const auto home = makeBenchHome("corvanella-cloud-bench", {"source", "stand-in"});
    if (!home) return 1;
    root = *home;
    // The client and curl upload this source file, so it must exist before the benchmarks run.
    writePatternFile(root / "source" / "big.bin", kBigFile);
    runBenchmarksAndExit(argc, argv, startStandIn(), root);
}
