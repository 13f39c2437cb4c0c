// The audio stand-in on one file, for media_bench.sh:
//   media_decode decode FILE   decodes the whole file as a player would (for the CPU time)
//   media_decode play FILE     plays it through on a virtual clock, printing the resident
//                              memory every 5 minutes of the song, then its smallest and largest

#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/media/AudioDecoder.h"
#include "platform/media/AudioPlayer.h"

namespace {

namespace fnd = platform::fnd;
namespace media = platform::media;

long residentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

int decode(const std::string& path) {
    const auto decoder = media::AudioDecoder::open(path);
    if (!decoder) return 1;
    std::vector<std::int16_t> buffer(4096 * media::kOutputChannels);
    std::int64_t frames = 0;
    while (const auto got = decoder->read(buffer.data(), 4096)) frames += got;
    std::cout << "decoded " << double(frames) / media::kOutputSampleRate << " s\n";
    return 0;
}

int play(const std::string& path) {
    auto& loop = fnd::RunLoop::main();
    loop.makeCurrentThreadMain();
    loop.setClock(std::make_shared<fnd::VirtualClock>());
    const auto player = media::AudioPlayer::initWithContentsOfURL(fnd::URL::fileURLWithPath(path));
    if (!player || !player->play()) return 1;
    long smallest = residentKiB();
    long largest = smallest;
    for (int second = 1; player->playing(); ++second) {
        loop.runFor(1.0);
        if (second % 300 != 0) continue;
        const long now = residentKiB();
        smallest = std::min(smallest, now);
        largest = std::max(largest, now);
        std::cout << second / 60 << " min: " << now << " KiB\n";
    }
    std::cout << "resident memory while playing: " << smallest << " to " << largest << " KiB\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: media_decode decode|play FILE\n";
        return 2;
    }
    const std::string mode = argv[1];
    return mode == "decode" ? decode(argv[2]) : mode == "play" ? play(argv[2]) : 2;
}
