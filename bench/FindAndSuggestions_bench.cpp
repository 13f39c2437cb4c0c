// Find in page and the search bar's suggestions, on the browser screen with the real engine,
// against pages and a suggestion service served on loopback by the test server (in a child
// process, so that the figures are the program's own):
// - find in a 5 MiB page: the time to count (and mark) a word's matches through the find
//   script, beside the engine counting the same word with a bare expression over the page's
//   text (no marks: the floor); then the time of the step that highlights the 1,000th match
//   and scrolls it into view;
// - suggestions: from a keystroke in the search field to the list showing the service's
//   suggestions (the 0.1 s pause after typing included, and reported apart), beside the bare
//   request for the same address on a worker.
//
// Build with -DCORVANELLA_BENCH=ON (a release build, no sanitizers) and run build/bench/bench/
// FindAndSuggestions_bench.

#include <benchmark/benchmark.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>

#include "bench/BenchMeasures.h"
#include "bench/BrowserBenchScreen.h"
#include "browser/SearchKeyWordManager.h"
#include "platform/foundation/URLConnection.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/TableView.h"
#include "platform/webkit/ChromiumEngine.h"
#include "tests/support/HttpTestServer.h"

namespace {

namespace fs = std::filesystem;
namespace web = platform::web;
using corvanella::BrowserWebView;
using corvanella::SearchKeyWordManager;

using namespace corvanella::bench;
constexpr std::size_t kPageSize = 5 * kMiB;
constexpr int kRounds = 3;
// Every paragraph has "fox"; every fifth has "needle" as well.
constexpr const char* kCommonWord = "fox";
constexpr const char* kRareWord = "needle";
constexpr int kHighlighted = 1000;

fs::path root;
std::string baseURL;

void writePage(const fs::path& path, std::size_t size) {
    std::ofstream out(path, std::ios::binary);
    out << "<!doctype html><html><head><meta charset=utf-8><title>Haystack</title></head><body>\n";
    std::size_t written = 0;
    for (int i = 0; written < size; ++i) {
        std::ostringstream paragraph;
        paragraph << "<p>Paragraph " << i << ": the quick brown fox jumps over the <b>lazy</b> dog"
                  << (i % 5 == 0 ? ", a needle in the hay" : "") << ".</p>\n";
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
            server.route("/haystack.html",
                         HttpReply::file(root / "source" / "haystack.html", "text/html"));
            std::string suggestions = "[\"q\",[";
            for (int i = 0; i < 10; ++i)
                suggestions +=
                    (i ? ",\"" : "\"") + std::string("suggestion ") + std::to_string(i) + "\"";
            suggestions += "]]";
            server.route("//complete/search", HttpReply::bytes(suggestions, "application/json"));
            ready(server.url(""));
        },
        baseURL);
}

void freshEngine() {
    web::WebEngine::shutdownShared();
    web::WebEngine::setShared(std::make_shared<web::ChromiumEngine>());
}

bool openHaystack(Screen& screen) {
    screen.browser->viewStringMode1(baseURL + "/haystack.html");
    return runUntil([&] {
        auto* page = screen.browser->frontWebView();
        return page && !page->loading() && !page->webview()->isLoading() &&
               page->getCurrentDocumentTitleString() == "Haystack";
    });
}

// The engine's own count of a word in the page's text, without marks.
int bareCount(BrowserWebView& page, const std::string& word) {
    // No answer (the page past the engine's bound on a script) reads as -1.
    const auto answer = page.stringByEvaluatingJavaScriptFromString(
        "String((document.body.textContent.match(/" + word + "/gi) || []).length)");
    return answer.empty() ? -1 : std::stoi(answer);
}

void BM_FindInFiveMiBPage(benchmark::State& state) {
    for (auto _ : state) {
        freshEngine();
        Screen screen;
        if (!openHaystack(screen)) return state.SkipWithError("the page did not load");
        BrowserWebView& page = *screen.browser->frontWebView();
        std::vector<double> rare, common, bareRare, bareCommon, highlight;
        int rareCount = 0, commonCount = 0;
        for (int round = 0; round < kRounds; ++round) {
            double start = now();
            const int bare = bareCount(page, kRareWord);
            bareRare.push_back(now() - start);
            start = now();
            rareCount = page.countAllOccurencesOfString(kRareWord);
            rare.push_back(now() - start);
            if (rareCount != bare)
                return state.SkipWithError(("the counts differ: " + std::to_string(rareCount) +
                                            " marked, " + std::to_string(bare) + " bare")
                                               .c_str());
            // Steps up to the match before the 1,000th, then the measured step.
            for (int i = 0; i < kHighlighted - 1; ++i) page.highlightNextOccurenceOfString();
            start = now();
            const int index = page.highlightNextOccurenceOfString();
            highlight.push_back(now() - start);
            if (index != kHighlighted - 1) return state.SkipWithError("the step went astray");
        }
        // A word in every paragraph, once: its marks may take the page past the engine's
        // bound on one script, after which the page is asked nothing more.
        double start = now();
        const int bareAll = bareCount(page, kCommonWord);
        bareCommon.push_back(now() - start);
        start = now();
        commonCount = page.countAllOccurencesOfString(kCommonWord);
        common.push_back(now() - start);
        state.counters["common_bare_matches"] = bareAll;
        state.SetIterationTime(median(rare));
        state.counters["page_MiB"] = static_cast<double>(kPageSize) / kMiB;
        state.counters["rare_matches"] = rareCount;
        state.counters["rare_count_ms"] = median(rare) * 1000;
        state.counters["rare_bare_count_ms"] = median(bareRare) * 1000;
        state.counters["common_matches"] = commonCount;
        state.counters["common_count_ms"] = median(common) * 1000;
        state.counters["common_bare_count_ms"] = median(bareCommon) * 1000;
        state.counters["highlight_1000th_ms"] = median(highlight) * 1000;
    }
    web::WebEngine::shutdownShared();
}

void BM_SuggestionsKeystrokeToList(benchmark::State& state) {
    platform::fnd::UserDefaults::standardUserDefaults().setObjectForKey(
        platform::fnd::Value(baseURL + "/"), corvanella::kSearchSuggestionsURLKey);
    for (auto _ : state) {
        Screen screen;
        auto& field = *screen.browser->navigationBarItem()->searchTextField();
        if (!field.becomeFirstResponder()) return state.SkipWithError("no search field");
        const auto& list = screen.browser->searchDisplayController()->searchResultsTableView();
        std::vector<double> toList, bare;
        for (int round = 0; round < kRounds * 4; ++round) {
            field.setText("");
            const double start = now();
            field.simulateTyping("q" + std::to_string(round));
            if (!runUntil([&] {
                    return list->superview() && list->numberOfSections() == 2 &&
                           list->numberOfRowsInSection(1) == 10;
                }))
                return state.SkipWithError("no suggestions shown");
            toList.push_back(now() - start);
            screen.browser->searchKeyWordRepliedWithArrayForKeyword({}, "");
            // The same request bare, on a worker.
            const auto address = SearchKeyWordManager::requestAddressForKeyword("q");
            const double fetchStart = now();
            std::async(std::launch::async, [&] {
                platform::fnd::URLConnection::sendSynchronousRequest(
                    platform::fnd::URLRequest(address), nullptr, nullptr);
            }).get();
            bare.push_back(now() - fetchStart);
        }
        state.SetIterationTime(median(toList));
        state.counters["keystroke_to_list_ms"] = median(toList) * 1000;
        state.counters["typing_pause_ms"] = 100;
        state.counters["after_pause_ms"] = (median(toList) - 0.1) * 1000;
        state.counters["bare_request_ms"] = median(bare) * 1000;
    }
}

BENCHMARK(BM_FindInFiveMiBPage)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SuggestionsKeystrokeToList)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    const auto home = makeBenchHome("corvanella-find-bench", {"source", "Library/Caches"});
    if (!home) return 1;
    root = *home;
    writePage(root / "source" / "haystack.html", kPageSize);
    runBenchmarksAndExit(argc, argv, startServer(), root);
}
