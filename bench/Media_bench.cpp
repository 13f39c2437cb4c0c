// The audio player's costs: from a tap to the first sample of a 10 MB MP3 (opening it, its
// exact length, the first decoded frames), and stepping through a queue of 10,000 songs
// (drawing a shuffle, next, previous). media_bench.sh makes the MP3 and names it in
// MEDIA_BENCH_MP3.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/filestore/FileItem.h"
#include "media/audio/AudioPlayerViewController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/AudioDecoder.h"
#include "platform/media/MP3Duration.h"

namespace {

using namespace corvanella;
namespace fnd = platform::fnd;
namespace media = platform::media;

const char* benchFile(benchmark::State& state) {
    const char* path = std::getenv("MEDIA_BENCH_MP3");
    if (!path) state.SkipWithError("MEDIA_BENCH_MP3 names no file");
    return path;
}

void BM_TapToFirstSample(benchmark::State& state) {
    const char* path = benchFile(state);
    if (!path) return;
    std::vector<std::int16_t> first(1024 * media::kOutputChannels);
    for (auto _ : state) {
        const auto decoder = media::AudioDecoder::open(path);
        if (!decoder || decoder->read(first.data(), 1024) != 1024) {
            state.SkipWithError("the file does not play");
            return;
        }
        benchmark::DoNotOptimize(first.data());
    }
}
BENCHMARK(BM_TapToFirstSample)->Unit(benchmark::kMillisecond);

// The share of the exact length in the above: a scan of every frame header.
void BM_ExactMP3Length(benchmark::State& state) {
    const char* path = benchFile(state);
    if (!path) return;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    for (auto _ : state) benchmark::DoNotOptimize(media::exactMP3Duration(fd));
    ::close(fd);
}
BENCHMARK(BM_ExactMP3Length)->Unit(benchmark::kMillisecond);

// A player with a queue of 10,000 songs, its screen loaded; the run loop never runs, so no
// song is opened.
std::shared_ptr<AudioPlayerViewController> playerWithQueue() {
    fnd::RunLoop::main().makeCurrentThreadMain();
    fnd::RunLoop::main().setClock(std::make_shared<fnd::VirtualClock>());
    auto player = std::make_shared<AudioPlayerViewController>();
    player->view();
    AudioPlayerViewController::FileItems queue;
    for (int i = 0; i < 10000; ++i) {
        auto item = std::make_shared<FileItem>();
        item->setName("song " + std::to_string(i) + ".mp3");
        item->setFolderPath("Music");
        item->setType(7);
        queue.push_back(std::move(item));
    }
    player->mediaFileItemsArrayModified(std::move(queue));
    return player;
}

void BM_Queue10000Shuffle(benchmark::State& state) {
    const auto player = playerWithQueue();
    for (auto _ : state) {
        player->setShuffleMode(true);
        player->setShuffleMode(false);
    }
}
BENCHMARK(BM_Queue10000Shuffle)->Unit(benchmark::kMillisecond);

void BM_Queue10000Next(benchmark::State& state) {
    const auto player = playerWithQueue();
    player->setShuffleMode(state.range(0) != 0);
    for (auto _ : state) player->forwardButtonTapped();
}
BENCHMARK(BM_Queue10000Next)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_Queue10000Previous(benchmark::State& state) {
    const auto player = playerWithQueue();
    player->setShuffleMode(state.range(0) != 0);
    for (auto _ : state) player->rewindButtonTapped();
}
BENCHMARK(BM_Queue10000Previous)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
