/*
 * Runs the clip encoding for AudioClipEncoder. start moves the state from Idle to Running, turns
 * mixing off, pins the object with keepAlive_ and starts a thread in process. process decodes the
 * source window through AudioDecoder and writes it with AACFileWriter into a ClipFile, which
 * replaces the destination only when at least one frame was written. finish and deliver then carry
 * the result to the main run loop, where the Finished-to-Reported exchange decides whether the
 * delegate hears of it. cancel races on the same state and removes a committed clip when it wins.
 * Progress is posted at most once every kProgressInterval seconds.
 */
#include "media/ringtone/AudioClipEncoder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <vector>

#include "platform/foundation/JobTemporaries.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/media/AACFileWriter.h"
#include "platform/media/AudioDecoder.h"
#include "platform/media/AudioSession.h"
#include "platform/uikit/Localization.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace media = platform::media;

namespace {

// Size of one read in bytes of 16-bit samples; with 2 channels a frame is 4 bytes, so 32768 / 4 =
// 8192 frames per buffer.
constexpr std::size_t kBufferBytes = 32'768;
// Minimum number of seconds between two progress posts to the main thread.
constexpr double kProgressInterval = 0.1;

// The clip's file while it is made: a job's temporary beside the destination (never listed, and
// removed at the next start when a quit cuts the encoding short), which becomes the destination
// only once the clip is whole, and is gone after anything else.
class ClipFile {
  public:
    // The temporary name sits in the destination's directory, so the later rename stays within one
    // file system. O_EXCL refuses a file that already exists and O_NOFOLLOW a symbolic link; on
    // any open failure path_ is cleared, which process treats as a file that could not be made.
    explicit ClipFile(const std::string& destination)
        : destination_(destination),
          path_(fnd::stringByAppendingPathComponent(
              fnd::stringByDeletingLastPathComponent(destination), fnd::newJobTemporaryName())) {
        const int fd =
            ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            path_.clear();
            return;
        }
        // The mark goes on the open descriptor before close, so the file is marked as a temporary
        // before it holds any audio.
        fnd::markAsJobTemporary(fd);
        ::close(fd);
    }
    // Removes the file unless commit cleared path_, so every early return from process leaves no
    // temporary behind.
    ~ClipFile() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    ClipFile(const ClipFile&) = delete;
    ClipFile& operator=(const ClipFile&) = delete;

    // Empty when it could not be made.
    const std::string& path() const { return path_; }
    // Puts the clip in the destination's place (a file there is replaced).
    bool commit() {
        // Unmarked before the rename; if the rename fails, path_ is kept and the destructor still
        // unlinks the file.
        fnd::unmarkJobTemporaryAtPath(path_);
        if (::rename(path_.c_str(), destination_.c_str()) != 0) return false;
        path_.clear();
        return true;
    }

  private:
    const std::string destination_;
    std::string path_;
};

// Builds an error in kErrorDomain with a localized description; process uses code 0 when the
// source or destination cannot be opened or created, and 1 for all other failures.
fnd::Error encoderError(long code, const char* description) {
    return {AudioClipEncoder::kErrorDomain, code, platform::ui::localizedString(description), {}};
}

// Logs a failing call with its result in decimal, in hex and as up to four characters taken from
// its bytes, most significant first; %4.4s prints at most those four characters.
void logFailure(int line, const char* call, long result) {
    const auto code = static_cast<std::uint32_t>(result);
    const char fourCC[5] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code), 0};
    char text[160];
    std::snprintf(text, sizeof text, "%s:%d: %s result %ld %08X %4.4s\n", "", line, call, result,
                  code, fourCC);
    fnd::logLine(text);
}

}  // namespace

bool AudioClipEncoder::AACConverterAvailable() {
    // Asked once on the first call and cached; initialization of a function-local static runs only
    // once, even across threads.
    static const bool available = media::AACFileWriter::encoderAvailable();
    return available;
}

std::shared_ptr<AudioClipEncoder>
AudioClipEncoder::initWithDelegateSourceDestinationStartTimeEndTime(
    AudioClipEncoderDelegate* delegate, std::string source, std::string destination,
    double startTime, double endTime) {
    // Built with new because the constructor is private, which std::make_shared cannot reach.
    return std::shared_ptr<AudioClipEncoder>(new AudioClipEncoder(
        delegate, std::move(source), std::move(destination), startTime, endTime));
}

// The end is capped at kLongestClip after the start: start 10 with end 60 gives an end of about
// 49.8 (kLongestClip is a widened float), while start 10 with end 30 keeps 30.
AudioClipEncoder::AudioClipEncoder(AudioClipEncoderDelegate* delegate, std::string source,
                                   std::string destination, double startTime, double endTime)
    : delegate_(delegate),
      source_(std::move(source)),
      destination_(std::move(destination)),
      clipStartTime_(startTime),
      clipEndTime_(endTime - startTime >= kLongestClip ? startTime + kLongestClip : endTime) {}

AudioClipEncoder::~AudioClipEncoder() {
    // Joins a thread that neither cancel nor deliver has joined.
    if (thread_.joinable()) thread_.join();
}

void AudioClipEncoder::start() {
    State idle = State::Idle;
    // Only an Idle encoder starts. A run leaves the state at Cancelled or Reported and only cancel
    // ever sets Idle back, so each encoder runs at most once.
    if (!state_.compare_exchange_strong(idle, State::Running)) return;
    switchMixOverrideOff();
    cancelled_ = false;
    // The self-reference keeps the encoder alive while the thread and the posted lambdas use this;
    // shared_from_this needs the encoder to be owned by a shared_ptr, which the factory ensures.
    keepAlive_ = shared_from_this();
    thread_ = std::thread([this] { process(); });
}

void AudioClipEncoder::cancel() {
    cancelled_ = true;
    // exchange reads the old state and sets Cancelled in one step, so after it both finish's
    // Running-to-Finished exchange and deliver's Finished-to-Reported exchange fail.
    const State before = state_.exchange(State::Cancelled);
    if (before == State::Reported || before == State::Idle) {
        state_ = before;  // nothing runs: a cancel changes nothing
        return;
    }
    // Wakes the thread if it is waiting out an interruption, so it sees cancelled_ and ends; join
    // then waits for it to stop.
    resume();
    if (thread_.joinable()) thread_.join();
    // Finished but not yet delivered: the report that is on its way is dropped with the clip.
    if (committed_) {
        std::error_code ignored;
        std::filesystem::remove(destination_, ignored);
    }
    restoreMixOverride();
    // Releases keepAlive_ for runs whose deliver never gets past its state check.
    stopKeepingAlive();
}

// Set under the mutex; the thread checks the flag once per buffer and blocks there until resume
// clears it.
void AudioClipEncoder::interrupt() {
    std::lock_guard lock(condition_);
    interrupted_ = true;
}

void AudioClipEncoder::resume() {
    {
        std::lock_guard lock(condition_);
        interrupted_ = false;
    }
    // Notified after the lock is released, so the woken thread does not immediately block on the
    // mutex again.
    resumed_.notify_all();
}

void AudioClipEncoder::switchMixOverrideOff() {
    auto& session = media::AudioSession::sharedInstance();
    // The previous value is saved so restoreMixOverride can put it back; when it was already 0,
    // nothing is set now and nothing is restored later.
    priorMixOverrideValue_ = session.mixWithOthersOverride();
    fnd::Error error;
    if (priorMixOverrideValue_ != 0 && !session.setMixWithOthersOverride(0, &error))
        logFailure(__LINE__, "AudioSessionSetProperty", error.code);
}

void AudioClipEncoder::restoreMixOverride() {
    fnd::Error error;
    if (priorMixOverrideValue_ != 0 &&
        !media::AudioSession::sharedInstance().setMixWithOthersOverride(priorMixOverrideValue_,
                                                                        &error))
        logFailure(__LINE__, "AudioSessionSetProperty", error.code);
}

void AudioClipEncoder::stopKeepingAlive() {
    // Dropped last, after the call returns: this may be the last reference.
    auto self = std::move(keepAlive_);
    // The posted lambda holds what may be the last reference, so the encoder is destroyed on a
    // later turn of the main run loop, after the current member function has returned rather than
    // during it.
    if (self) fnd::RunLoop::main().post([self] {});
}

void AudioClipEncoder::process() {
    // A failure to raise the priority is only logged; encoding goes on.
    if (!fnd::Thread::setThreadPriority(kThreadPriority))
        logFailure(__LINE__, "setThreadPriority", errno);
    std::optional<fnd::Error> failure;
    // The work is wrapped in a lambda so every early return yields its error and still reaches
    // finish, and so ClipFile's destructor runs before finish queues the report.
    const auto run = [&]() -> std::optional<fnd::Error> {
        fnd::Error openError;
        const auto reader = media::AudioDecoder::open(source_, &openError);
        if (!reader) {
            logFailure(__LINE__, "ExtAudioFileOpenURL", openError.code);
            return encoderError(0, "Couldn't open the source file");
        }
        // The clip keeps the song's channels, and its sample rate where AAC has it.
        const int channels =
            reader->sourceChannels() > 0 ? reader->sourceChannels() : media::kOutputChannels;
        // sampleRateNear maps the source's rate, or the default when the source reports none, to a
        // rate the AAC writer accepts; the decoder is asked to convert to that rate.
        const int rate = media::AACFileWriter::sampleRateNear(
            reader->sourceSampleRate() > 0 ? reader->sourceSampleRate() : media::kOutputSampleRate);
        if (!reader->setOutputFormat(rate, channels)) {
            logFailure(__LINE__, "ExtAudioFileSetProperty", -1);
            return encoderError(1, "Couldn't setup intermediate conversion format");
        }
        const double sampleRate = rate;
        ClipFile file(destination_);
        const auto writer =
            file.path().empty()
                ? nullptr
                : media::AACFileWriter::create(file.path(), int(sampleRate), channels, kBitRate);
        if (!writer) {
            logFailure(__LINE__, "ExtAudioFileCreateWithURL", -1);
            return encoderError(0, "Couldn't create the destination file");
        }
        const std::int64_t length = reader->frameCount();
        const bool reportProgress = length > 0;
        auto lastReport = std::chrono::steady_clock::now();

        // Times become frame numbers at the output rate: at 44100 Hz a window from 10 s to 49.8 s
        // covers frames 441000 to 2196180.
        const auto startFrame = std::int64_t(sampleRate * clipStartTime_);
        const auto endFrame = std::int64_t(sampleRate * clipEndTime_);
        reader->seek(startFrame);
        const std::int64_t bytesPerFrame = std::int64_t(sizeof(std::int16_t)) * channels;
        const std::int64_t framesPerBuffer = std::int64_t(kBufferBytes) / bytesPerFrame;
        std::vector<std::int16_t> buffer(std::size_t(framesPerBuffer * channels));
        std::int64_t clipFrames = startFrame;
        std::int64_t framesTaken = 0;
        // clipFrames counts frames requested rather than read, so it can pass endFrame; it bounds
        // the loop and drives progress, while framesTaken counts what was written.
        while (clipFrames < endFrame && !cancelled_) {
            clipFrames += framesPerBuffer;
            std::int64_t read = reader->read(buffer.data(), framesPerBuffer);
            if (reader->failed()) return encoderError(1, "Error reading the source file");
            // A read of 0 means the source has ended, as for a window starting past the song's
            // end, which leaves framesTaken at 0.
            if (read == 0) break;
            {
                std::unique_lock lock(condition_);
                // Blocks here while interrupted; resume, including the one inside cancel, wakes
                // it.
                resumed_.wait(lock, [&] { return !interrupted_; });
            }
            if (cancelled_) break;
            // The last buffer stops at the end of the window.
            read = std::min(read, endFrame - startFrame - framesTaken);
            // With 1000 frames left in the window and 8192 read, only 1000 are written and
            // counted.
            framesTaken += read;
            if (!writer->write(buffer.data(), read)) {
                logFailure(__LINE__, "ExtAudioFileWrite", writer->lastError());
                return encoderError(1, "Error writing the destination file");
            }
            const auto now = std::chrono::steady_clock::now();
            if (reportProgress &&
                std::chrono::duration<double>(now - lastReport).count() > kProgressInterval) {
                lastReport = now;
                // The share of the window requested so far, capped at the window's end; the max
                // with 1 keeps an empty window from dividing by zero.
                const float fraction =
                    float(double(std::min(clipFrames, endFrame) - startFrame) /
                          double(std::max<std::int64_t>(endFrame - startFrame, 1)));
                // Each post holds its own reference to the encoder and checks for Cancelled on the
                // main thread, so progress queued before a cancel never reaches the delegate.
                fnd::RunLoop::main().post([self = keepAlive_, fraction] {
                    if (self->state_ == State::Cancelled) return;
                    if (auto* delegate = self->delegate_)
                        delegate->AudioClipEncoderDidMakeProgress(*self, fraction);
                });
            }
        }
        // The writer is closed even after a cancel; a close failure is then ignored, because
        // ClipFile removes the file anyway.
        if (!writer->close() && !cancelled_) {
            logFailure(__LINE__, "ExtAudioFileDispose", writer->lastError());
            return encoderError(1, "Error writing the destination file");
        }
        if (cancelled_) return std::nullopt;
        // A window past the song's end, or an empty one, makes no ringtone.
        if (framesTaken == 0) return encoderError(1, "The clip holds no audio");
        if (!file.commit()) {
            logFailure(__LINE__, "rename", errno);
            return encoderError(0, "Couldn't create the destination file");
        }
        committed_ = true;
        return std::nullopt;
    };
    failure = run();
    finish(std::move(failure));
}

void AudioClipEncoder::finish(std::optional<fnd::Error> failure) {
    State running = State::Running;
    // Fails when cancel has already swapped Running for Cancelled.
    if (!state_.compare_exchange_strong(running, State::Finished)) {
        // A cancel won: it removes the file once this thread has ended.
        return;
    }
    fnd::RunLoop::main().post(
        [self = keepAlive_, failure = std::move(failure)] { self->deliver(failure); });
}

void AudioClipEncoder::deliver(const std::optional<fnd::Error>& failure) {
    State finished = State::Finished;
    // Only the first deliver after Finished goes on; if cancel set Cancelled in between, cancel
    // has already done the cleanup.
    if (!state_.compare_exchange_strong(finished, State::Reported)) return;
    if (thread_.joinable()) thread_.join();
    restoreMixOverride();
    // The delegate pointer is read before stopKeepingAlive. The encoder stays alive through the
    // callback because the posted lambda running this call still holds a reference.
    auto* delegate = delegate_;
    stopKeepingAlive();
    if (!delegate) return;
    if (failure)
        delegate->AudioClipEncoderDidFailWithError(*this, *failure);
    else
        delegate->AudioClipEncoderDidFinishConversion(*this);
}

}  // namespace corvanella
