// The host block list with 100,000 hosts in its database: one lookup per host as the browser
// asks before a navigation (a listed host and one that is not), beside SQLite's own command-line
// shell answering the same query on the same file (the "sqlite3_cli_*" rows: one shell reads a
// batch of queries; the figure is its whole time divided by the queries, its start-up included,
// and the rows it printed are checked against the hosts that are listed).
//
// Build with -DCORVANELLA_BENCH=ON (a release build, no sanitizers) and run HostBlockList_bench.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "browser/AdBlockManager.h"
#include "core/names/SettingsKeys.h"
#include "platform/foundation/UserDefaults.h"

namespace {

namespace fs = std::filesystem;
constexpr int kHosts = 100000;
constexpr int kCliQueries = 20000;

std::string host(int i) {
    return "host" + std::to_string(i) + ".example";
}

// The database as the build makes it, with the hosts host0.example ... host99999.example.
void makeDatabase(const fs::path& path) {
    sqlite3* database = nullptr;
    sqlite3_open(path.c_str(), &database);
    sqlite3_exec(database, "CREATE TABLE blacklist (host TEXT PRIMARY KEY NOT NULL); BEGIN",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(database, "INSERT INTO blacklist VALUES (?1)", -1, &insert, nullptr);
    for (int i = 0; i < kHosts; ++i) {
        const std::string h = host(i);
        sqlite3_bind_text(insert, 1, h.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(database, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(database);
}

struct Home {
    Home() {
        char pattern[] = "/tmp/corvanella-blocklist-XXXXXX";
        root = mkdtemp(pattern);
        fs::create_directories(root / "Library/Settings");
        setenv("CORVANELLA_HOME", root.c_str(), 1);
        makeDatabase(database());
        auto& defaults = platform::fnd::UserDefaults::standardUserDefaults();
        defaults.setBoolForKey(true, corvanella::kBlockAdsKey);
        defaults.setBoolForKey(true, corvanella::kDisableAdBlockerKey);
    }
    ~Home() { fs::remove_all(root); }
    fs::path database() const { return root / "Library/Settings/white_bg.ico"; }
    fs::path root;
};

Home& home() {
    static Home made;
    return made;
}

void BM_LookupListedHost(benchmark::State& state) {
    home();
    auto& manager = corvanella::AdBlockManager::sharedManager();
    int i = 0;
    for (auto _ : state) {
        const bool blocked =
            manager.isURLBlockable("http://" + host((i += 7919) % kHosts) + "/ad.js");
        if (!blocked) state.SkipWithError("a listed host was not blocked");
    }
}
BENCHMARK(BM_LookupListedHost);

void BM_LookupHostNotListed(benchmark::State& state) {
    home();
    auto& manager = corvanella::AdBlockManager::sharedManager();
    int i = 0;
    for (auto _ : state) {
        const bool blocked =
            manager.isURLBlockable("http://other" + std::to_string(++i) + ".example/page.html");
        if (blocked) state.SkipWithError("a host not listed was blocked");
    }
}
BENCHMARK(BM_LookupHostNotListed);

// The shell reads `queries` lookups from a file; answers the seconds it took, or -1 when it
// printed another number of rows than the listed hosts among them.
double timeShell(int queries, bool listed) {
    const fs::path script = home().root / "queries.sql";
    {
        std::ofstream out(script);
        for (int i = 0; i < queries; ++i)
            out << "SELECT host FROM blacklist WHERE host = '"
                << (listed ? host((i * 7919) % kHosts) : "other" + std::to_string(i) + ".example")
                << "';\n";
    }
    const std::string command = "sqlite3 -readonly '" + home().database().string() + "' < '" +
                                script.string() + "' | wc -l";
    const auto start = std::chrono::steady_clock::now();
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    long rows = -1;
    if (std::fscanf(pipe, "%ld", &rows) != 1) rows = -1;
    pclose(pipe);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return rows == (listed ? queries : 0) ? took.count() : -1;
}

void shellRow(benchmark::State& state, bool listed) {
    for (auto _ : state) {
        const double seconds = timeShell(kCliQueries, listed);
        if (seconds < 0) {
            state.SkipWithError("sqlite3 printed other rows than the listed hosts");
            break;
        }
        state.SetIterationTime(seconds / kCliQueries);
    }
}

void BM_sqlite3_cli_ListedHost(benchmark::State& state) {
    shellRow(state, true);
}
BENCHMARK(BM_sqlite3_cli_ListedHost)->UseManualTime()->Iterations(5);

void BM_sqlite3_cli_HostNotListed(benchmark::State& state) {
    shellRow(state, false);
}
BENCHMARK(BM_sqlite3_cli_HostNotListed)->UseManualTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
