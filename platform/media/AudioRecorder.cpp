/*
 * Recording runs on a polling loop. recordForDuration opens a writer and starts a repeating
 * main-loop timer. Each tick, takeDueSamples appends the frames the clock says are due, and once
 * the writer holds the maximum, the tick calls stop. stop finishes the file and tells the
 * delegate. isRecording follows the writer, so stop and deleteRecording both end it.
 */
#include "platform/media/AudioRecorder.h"

#include <cmath>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/IMA4CAFWriter.h"
#include "platform/media/PCMSource.h"

namespace platform::media {

namespace {

constexpr double kTick = 0.1;

}  // namespace

AudioRecorder::AudioRecorder(std::string path, int sampleRate, std::unique_ptr<PCMSource> source)
    : path_(std::move(path)), sampleRate_(sampleRate), source_(std::move(source)) {}

AudioRecorder::~AudioRecorder() {
    if (timer_) timer_->invalidate();
}

bool AudioRecorder::recordForDuration(double seconds, fnd::Error* error) {
    // A second start while recording, or a start with no source, fails and leaves error untouched.
    if (writer_ || !source_) return false;
    writer_ = IMA4CAFWriter::create(path_, sampleRate_, error);
    if (!writer_) return false;
    startTime_ = fnd::RunLoop::main().now();
    maximumFrames_ = static_cast<std::uint64_t>(std::llround(seconds * sampleRate_));
    timer_ = fnd::RunLoop::main().scheduleTimer(kTick, true, [this](fnd::Timer&) {
        takeDueSamples();
        if (writer_ && writer_->frameCount() >= maximumFrames_) stop();
    });
    return true;
}

double AudioRecorder::currentTime() const {
    return writer_ ? static_cast<double>(writer_->frameCount()) / sampleRate_ : 0;
}

void AudioRecorder::takeDueSamples() {
    const double elapsed = fnd::RunLoop::main().now() - startTime_;
    // Due frames come from elapsed time, capped at the maximum. For example, at 8000 Hz, 0.25 s
    // after the start gives 2000, and only the frames beyond what the writer already holds are
    // read.
    const auto due = std::min<std::uint64_t>(
        maximumFrames_, static_cast<std::uint64_t>(std::llround(elapsed * sampleRate_)));
    if (due <= writer_->frameCount()) return;
    std::vector<std::int16_t> samples(due - writer_->frameCount());
    // The source may return fewer samples than asked for, and only the ones it gave are appended.
    samples.resize(source_->read(samples));
    if (const auto failed = writer_->append(samples)) {
        fnd::logLine("Recording failed: " + failed->localizedDescription);
        writer_->discard();
        writer_.reset();
        timer_->invalidate();
        if (delegate_) delegate_->audioRecorderDidFinishRecordingSuccessfully(*this, false);
    }
}

void AudioRecorder::stop() {
    if (!writer_) return;
    takeDueSamples();
    if (!writer_) return;  // a failed write ended the recording
    timer_->invalidate();
    const auto failed = writer_->finish();
    if (failed) fnd::logLine("Recording failed: " + failed->localizedDescription);
    writer_.reset();
    if (delegate_) delegate_->audioRecorderDidFinishRecordingSuccessfully(*this, !failed);
}

void AudioRecorder::deleteRecording() {
    if (!writer_) return;
    timer_->invalidate();
    writer_->discard();
    writer_.reset();
}

}  // namespace platform::media
