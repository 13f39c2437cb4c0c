#pragma once
// What the benchmarks that race curl share: a file of known bytes, the CPU time and the peak
// resident memory of this process, a steady clock and the median of several rounds.

#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"

namespace corvanella::bench {

inline constexpr std::int64_t kMiB = 1 << 20;

// `size` bytes (a whole number of MiB) of a repeating pattern.
inline void writePatternFile(const std::filesystem::path& path, std::int64_t size) {
    std::vector<char> chunk(kMiB);
    for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>(i * 7 % 251);
    std::ofstream out(path, std::ios::binary);
    for (std::int64_t written = 0; written < size; written += kMiB) out.write(chunk.data(), kMiB);
}

inline double cpuOf(const rusage& usage) {
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
           usage.ru_stime.tv_usec / 1e6;
}

inline double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return cpuOf(usage);
}

// VmHWM or VmRSS of this process, in MiB.
inline double statusMiB(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1)) / 1024;
    return -1;
}

// Starts the peak-memory count again from what is resident now.
inline void resetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

inline double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A fresh home for the program on tmpfs (/dev/shm) with its own folders and `extra` ones; the
// program's home points at it from now on.
inline std::optional<std::filesystem::path> makeBenchHome(
    std::string pattern, std::initializer_list<const char*> extra) {
    pattern = "/dev/shm/" + pattern + "-XXXXXX";
    if (!mkdtemp(pattern.data())) return std::nullopt;
    const std::filesystem::path home = pattern;
    for (const char* folder : {"Documents", "Library/Settings", "Library/Preferences", "tmp"})
        std::filesystem::create_directories(home / folder);
    for (const char* folder : extra) std::filesystem::create_directories(home / folder);
    setenv("CORVANELLA_HOME", home.c_str(), 1);
    return home;
}

// Runs the benchmarks with the main loop on this thread, then stops the server child and
// removes the home. The program's shared parts live to the end of the process and are never
// torn down, so the process ends at once.
[[noreturn]] inline void runBenchmarksAndExit(int argc, char** argv, pid_t server,
                                              const std::filesystem::path& home) {
    platform::fnd::RunLoop::main().makeCurrentThreadMain();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    std::filesystem::remove_all(home);
    std::_Exit(0);
}

}  // namespace corvanella::bench
