// Writing a download list of 1,000 entries as an XML property list, atomically (temporary file,
// fsync, rename), as the program does whenever the list changes.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "platform/foundation/PropertyList.h"

namespace {

using platform::fnd::Date;
using platform::fnd::Value;

// Each entry mixes strings, integers, reals, booleans and a date, so every kind of value the list
// holds is written; adding i to the numbers keeps entries distinct.
Value downloadList(int entries) {
    Value::Array list;
    for (int i = 0; i < entries; ++i) {
        const std::string name = "Episode " + std::to_string(i) + ".mp3";
        // The state cycles 0 to 3, and the progress runs from 0.00 to 0.99, so entry 250 gives
        // state 2 and progress 0.5.
        list.push_back(Value::Dictionary{
            {"url", "https://media.example.com/podcasts/show/" + std::to_string(i) + "?src=feed"},
            {"fileName", name},
            {"path", "Downloads/" + name},
            {"mimeType", "audio/mpeg"},
            {"totalBytes", 48'000'000 + i},
            {"receivedBytes", 12'345'678 + i},
            {"state", i % 4},
            {"progress", (i % 100) / 100.0},
            {"resumable", i % 2 == 0},
            {"started", Date{700'000'000.0 + i}},
        });
    }
    return Value(std::move(list));
}

class TempFolder {
  public:
    TempFolder() {
        // mkdtemp overwrites the trailing XXXXXX in place, so the pattern is held in a mutable
        // string.
        std::string pattern = (std::filesystem::temp_directory_path() / "plist-bench-XXXXXX");
        // If mkdtemp fails, path_ stays empty and the destructor removes nothing.
        path_ = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempFolder() {
        // The error_code overload keeps remove_all from throwing inside a destructor.
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

void BM_WriteDownloadListAtomically(benchmark::State& state) {
    const TempFolder folder;
    const std::string path = folder.path() + "/Downloads.plist";
    // The list is built before the loop so that only the write is timed.
    const Value list = downloadList(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The first write that returns an error ends the run with its description.
        if (auto error = platform::fnd::writePropertyListToFile(path, list)) {
            state.SkipWithError(error->localizedDescription.c_str());
            break;
        }
    }
    // The error_code form of file_size does not throw; the counter reports the file the last write
    // left.
    std::error_code ignored;
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path, ignored));
}
BENCHMARK(BM_WriteDownloadListAtomically)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
