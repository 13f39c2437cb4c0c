// One video step at a time, for video_bench.sh: a snapshot at a time written as PNG (what the
// player's snapshot worker does), a movie opened to its first picture, a subtitle file read.
// Prints the wall time of the step in seconds.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "media/video/VLSRTParser.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/URL.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/media/VideoFrameReader.h"
#include "platform/uikit/Image.h"

namespace {

namespace fnd = platform::fnd;
namespace media = platform::media;

int fail(const std::string& why) {
    std::fprintf(stderr, "video_run: %s\n", why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return fail("usage: video_run snapshot FILE SECONDS OUT | open FILE | srt FILE");
    const std::string mode = argv[1];
    const std::string path = argv[2];
    const auto start = std::chrono::steady_clock::now();
    if (mode == "snapshot" && argc == 5) {
        const auto player =
            media::MoviePlayerController::initWithContentURL(fnd::URL::fileURLWithPath(path));
        fnd::Error error;
        const auto image = player->thumbnailImageAtTimeTimeOption(
            std::atof(argv[3]), media::MovieTimeOption::Exact, &error);
        if (!image) return fail(error.localizedFailureReason);
        if (fnd::writeFileAtomically(argv[4], image->data())) return fail("cannot write");
    } else if (mode == "open") {
        fnd::Error error;
        const auto reader = media::VideoFrameReader::open(path, &error);
        if (!reader || !reader->pictureAtTime(0, &error)) return fail(error.localizedFailureReason);
        std::fprintf(stderr, "duration %.1f s\n", reader->duration());
    } else if (mode == "srt") {
        const auto cues = corvanella::VLSRTParser::arrayForSRTFile(path);
        std::fprintf(stderr, "%zu cues\n", cues.size());
    } else {
        return fail("unknown step");
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%.4f\n", took.count());
    return 0;
}
