// The browser on the real engine against pages served on loopback by the test server (in a child
// process, so that the figures are the program's own):
// - the engine's start to the first page loaded;
// - a 1 MiB page loaded in the program (engine start included) beside `chromium --headless
//   --dump-dom` of the same page, by turns, medians of three rounds; the warm load too;
// - ten tabs open: the resident memory of the program and of its engine processes;
// - a caught 1 GiB file handed to the download engine beside the same file fetched by the
//   download engine directly, and the engine processes' CPU time meanwhile (no copy through
//   the page).
//
// Build with -DCORVANELLA_BENCH=ON (a release build, no sanitizers) and run build/bench/bench/
// Browser_bench. It needs about 2 GiB of free space in /dev/shm.

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchMeasures.h"
#include "bench/BrowserBenchScreen.h"
#include "browser/BrowserViewController.h"
#include "browser/BrowserWebView.h"
#include "core/filestore/FileItem.h"
#include "downloads/DownloadItem.h"
#include "downloads/DownloadsManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/ActionSheet.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TabBarController.h"
#include "platform/uikit/TabBarItem.h"
#include "platform/uikit/Window.h"
#include "platform/webkit/ChromiumEngine.h"
#include "tests/support/HttpTestServer.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui;
namespace web = platform::web;
using corvanella::BrowserViewController;
using corvanella::BrowserWebView;
using corvanella::DownloadItem;
using corvanella::DownloadsManager;
using corvanella::DownloadStatus;
using platform::fnd::RunLoop;

using namespace corvanella::bench;
constexpr std::int64_t kBigFile = 1024 * kMiB;
constexpr int kTabs = 10;
constexpr int kRounds = 3;

fs::path root;        // the home on tmpfs
std::string baseURL;  // the child's server

// ---- Pages and the server child ----------------------------------------------------------------

// An HTML page of about `size` bytes: a title and numbered paragraphs.
void writePage(const fs::path& path, const std::string& title, std::size_t size) {
    std::ofstream out(path, std::ios::binary);
    out << "<!doctype html><html><head><meta charset=utf-8><title>" << title
        << "</title></head><body>\n";
    std::size_t written = 0;
    for (int i = 0; written < size; ++i) {
        std::ostringstream paragraph;
        paragraph << "<p id=p" << i << ">Paragraph " << i
                  << ": the quick brown fox jumps over the lazy dog, <b>again</b> and "
                     "<a href='#p"
                  << i << "'>again</a>.</p>\n";
        out << paragraph.str();
        written += paragraph.str().size();
    }
    out << "</body></html>\n";
}

pid_t startServer() {
    return startServerChild(
        [](const auto& ready) {
            using corvanella::test::HttpReply;
            corvanella::test::HttpTestServer server;
            const auto source = root / "source";
            server.route("/first.html", HttpReply::bytes("<title>First</title>hello", "text/html"));
            server.route("/big.html", HttpReply::file(source / "big.html", "text/html"));
            for (int i = 0; i < kTabs; ++i)
                server.route("/tab" + std::to_string(i) + ".html",
                             HttpReply::file(source / "page.html", "text/html"));
            server.route("/files.html",
                         HttpReply::bytes("<title>Files</title><a id=f href='/big.bin'>big</a>",
                                          "text/html"));
            server.route(
                "/big.bin",
                HttpReply::file(source / "big.bin", "application/octet-stream").withRanges());
            ready(server.url(""));
        },
        baseURL);
}

// ---- The engine's processes --------------------------------------------------------------------

std::shared_ptr<web::ChromiumEngine> freshEngine() {
    web::WebEngine::shutdownShared();
    auto engine = std::make_shared<web::ChromiumEngine>();
    web::WebEngine::setShared(engine);
    return engine;
}

// The processes of the engine's process group.
std::vector<pid_t> groupProcesses(pid_t group) {
    std::vector<pid_t> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(line.substr(close + 2));
        std::string state;
        pid_t parent = 0, pgrp = 0;
        fields >> state >> parent >> pgrp;
        if (pgrp == group) found.push_back(std::stoi(name));
    }
    return found;
}

// A field of /proc/<pid>/smaps_rollup ("Rss", "Pss"), in MiB.
double rollupMiB(const std::string& pid, const std::string& field) {
    std::ifstream rollup("/proc/" + pid + "/smaps_rollup");
    for (std::string line; std::getline(rollup, line);)
        if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1)) / 1024;
    return 0;
}

double groupMiB(pid_t group, const std::string& field) {
    double sum = 0;
    for (const pid_t pid : groupProcesses(group)) sum += rollupMiB(std::to_string(pid), field);
    return sum;
}

// User and system CPU seconds of the engine's processes (those alive now).
double groupCpuSeconds(pid_t group) {
    double seconds = 0;
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    for (const pid_t pid : groupProcesses(group)) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        std::istringstream fields(line.substr(line.rfind(')') + 2));
        std::string value;
        for (int field = 3; field <= 15 && fields >> value; ++field)
            if (field == 14 || field == 15) seconds += std::stod(value) / tick;
    }
    return seconds;
}

// ---- The program's side ------------------------------------------------------------------------

// One page view, as a tab has it, that notes when its page ended loading.
struct Page : corvanella::BrowserWebViewDelegate {
    std::shared_ptr<BrowserWebView> view = BrowserWebView::make({{0, 0}, {320, 480}});
    bool finished = false;
    Page() {
        view->setDelegate(this);
        view->setVisible(true);
    }
    ~Page() override { view->releaseSafely(); }
    void browserWebViewDidFinishLoad(BrowserWebView& page) override {
        if (page.numOfLoadRequest() <= 0) finished = true;
    }
    // Seconds from the request to the end of the main document's load (its load event).
    double load(const std::string& url) {
        finished = false;
        const double start = now();
        view->loadURLString(url);
        if (!runUntil([&] { return finished; })) return -1;
        return now() - start;
    }
};

// `chromium --headless --dump-dom` of the page with a fresh profile; seconds from start to exit.
double dumpDomOnce(const std::string& url) {
    const fs::path profile = root / "Library/Caches" / "dump-dom";
    fs::remove_all(profile);
    // The engine's own switches, but a page to dump in place of the protocol pipe.
    std::vector<std::string> arguments = {"chromium"};
    for (const auto& argument : web::ChromiumEngine::engineArguments())
        if (argument != "--remote-debugging-pipe") arguments.push_back(argument);
    arguments.insert(arguments.end(), {"--user-data-dir=" + profile.string(), "--dump-dom", url});
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const double start = now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "chromium", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds = now() - start;
    fs::remove_all(profile);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

void clearDocuments() {
    for (const auto& entry : fs::directory_iterator(root / "Documents")) fs::remove_all(entry);
    DownloadsManager::sharedManager().removeAllDownloadItems();
}

bool downloadCompleted(const std::shared_ptr<DownloadItem>& item) {
    return runUntil(
               [&] {
                   const auto status = item->downloadStatus();
                   return status == DownloadStatus::Completed || status == DownloadStatus::Failed;
               },
               3600) &&
           item->downloadStatus() == DownloadStatus::Completed &&
           fs::file_size(root / "Documents" / "big.bin") == static_cast<std::uintmax_t>(kBigFile);
}

// ---- Benchmarks --------------------------------------------------------------------------------

void BM_EngineStartToFirstPage(benchmark::State& state) {
    std::vector<double> times;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            freshEngine();
            Page page;
            const double seconds = page.load(baseURL + "/first.html");
            if (seconds < 0) return state.SkipWithError("the page did not load");
            times.push_back(seconds);
        }
        state.SetIterationTime(median(times));
    }
    web::WebEngine::shutdownShared();
}

void BM_OneMiBPageBesideDumpDom(benchmark::State& state) {
    const std::string url = baseURL + "/big.html";
    for (auto _ : state) {
        std::vector<double> cold, warm, dump, ratios;
        for (int round = 0; round < kRounds; ++round) {
            const double dumped = dumpDomOnce(url);
            freshEngine();
            Page page;
            const double first = page.load(url);
            const double again = page.load(url + "?again");
            if (dumped < 0 || first < 0 || again < 0) return state.SkipWithError("a load failed");
            dump.push_back(dumped);
            cold.push_back(first);
            warm.push_back(again);
            ratios.push_back(first / dumped);
        }
        state.SetIterationTime(median(cold));
        state.counters["dump_dom_s"] = median(dump);
        state.counters["cold_vs_dump_dom"] = median(ratios);
        state.counters["warm_load_s"] = median(warm);
    }
    web::WebEngine::shutdownShared();
}

void BM_TenTabsMemory(benchmark::State& state) {
    for (auto _ : state) {
        const auto engine = freshEngine();
        const double idle = statusMiB("VmRSS");
        Screen screen;
        const double start = now();
        screen.browser->viewStringMode1(baseURL + "/tab0.html");
        for (int i = 1; i < kTabs; ++i)
            screen.browser->browserTabsController()->makeNewTabAddTabTotheEnd(
                baseURL + "/tab" + std::to_string(i) + ".html", true);
        if (!runUntil([&] { return screen.allLoaded(); }))
            return state.SkipWithError("the tabs did not load");
        state.SetIterationTime(now() - start);
        runUntil([] { return false; }, 2);  // the engine settles
        const pid_t group = engine->processId();
        const std::string self = std::to_string(getpid());
        state.counters["tabs"] = static_cast<double>(screen.browser->webViewsArray().size());
        state.counters["program_rss_MiB"] = rollupMiB(self, "Rss");
        state.counters["program_rss_above_idle_MiB"] = rollupMiB(self, "Rss") - idle;
        state.counters["engine_processes"] = static_cast<double>(groupProcesses(group).size());
        state.counters["engine_rss_sum_MiB"] = groupMiB(group, "Rss");
        state.counters["engine_pss_MiB"] = groupMiB(group, "Pss");
        state.counters["total_pss_MiB"] = groupMiB(group, "Pss") + rollupMiB(self, "Pss");
    }
    web::WebEngine::shutdownShared();
}

// The file caught from a page's link and handed over through the add-download dialog, beside
// the download engine fetching it on its own, by turns. The hand-off runs from the tap on the
// link to the queued download; the transfer from there to the complete file.
void BM_CaughtOneGiBFile(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<double> handOff, transfer, direct, ratios, engineCpu;
        for (int round = 0; round < kRounds; ++round) {
            auto item = std::make_shared<DownloadItem>();
            item->setUrlString(baseURL + "/big.bin");
            item->fileItem()->setName("big.bin");
            item->fileItem()->setFolderPath("");
            double start = now();
            DownloadsManager::sharedManager().startDownLoadForDownloadItem(item);
            if (!downloadCompleted(item)) return state.SkipWithError("the download failed");
            direct.push_back(now() - start);
            clearDocuments();

            const auto engine = freshEngine();
            Screen screen;
            screen.browser->viewStringMode1(baseURL + "/files.html");
            if (!runUntil([&] { return screen.allLoaded(); }))
                return state.SkipWithError("the page did not load");
            start = now();
            screen.browser->frontWebView()->stringByEvaluatingJavaScriptFromString(
                "document.getElementById('f').click()");
            if (!runUntil([] { return ui::ActionSheet::visibleSheet() != nullptr; }))
                return state.SkipWithError("the file was not offered");
            const auto sheet = ui::ActionSheet::visibleSheet();
            sheet->simulateButtonTap(sheet->indexOfButtonWithTitle("Download"));
            const auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(
                screen.rootNavigation->presentedViewController());
            std::dynamic_pointer_cast<corvanella::AddDViewController>(
                navigation->viewControllers()[0])
                ->doneButtonTapped();
            const auto& items = DownloadsManager::sharedManager().downloadItemsArray();
            const double queued = now();
            const double cpu = groupCpuSeconds(engine->processId());
            if (items.size() != 1 || !downloadCompleted(items[0]))
                return state.SkipWithError("the caught file did not arrive");
            handOff.push_back(queued - start);
            transfer.push_back(now() - queued);
            engineCpu.push_back(groupCpuSeconds(engine->processId()) - cpu);
            ratios.push_back(direct.back() / transfer.back());
            clearDocuments();
        }
        state.SetIterationTime(median(transfer));
        state.counters["hand_off_s"] = median(handOff);
        state.counters["caught_MiB/s"] = kBigFile / median(transfer) / kMiB;
        state.counters["direct_MiB/s"] = kBigFile / median(direct) / kMiB;
        state.counters["caught_vs_direct"] = median(ratios);
        state.counters["engine_cpu_s_during_transfer"] = median(engineCpu);
    }
    web::WebEngine::shutdownShared();
}

BENCHMARK(BM_EngineStartToFirstPage)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneMiBPageBesideDumpDom)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenTabsMemory)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaughtOneGiBFile)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    const auto home = makeBenchHome("corvanella-browser-bench", {"source", "Library/Caches"});
    if (!home) return 1;
    root = *home;
    writePatternFile(root / "source" / "big.bin", kBigFile);
    writePage(root / "source" / "big.html", "Big", kMiB);
    writePage(root / "source" / "page.html", "Page", 100 * 1024);
    runBenchmarksAndExit(argc, argv, startServer(), root);
}
