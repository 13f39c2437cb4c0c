#include "platform/media/AudioPlayer.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/media/AudioDecoder.h"
#include "platform/media/AudioOutputDevice.h"
#include "platform/media/AudioSession.h"

namespace platform::media {

namespace {

// How often samples are consumed without a device; the end of a song is noticed within it.
constexpr double kClockTick = 0.05;
// Frames handed to the device per write.
constexpr std::int64_t kDeviceChunk = 1024;

std::int64_t framesForSeconds(double seconds) {
    return std::llround(std::max(seconds, 0.0) * kOutputSampleRate);
}

}  // namespace

// The player's state, shared with the clock timer and the device thread, which hold it weakly
// (the timer) or are ended by it (the thread).
struct AudioPlayer::Impl {
    std::mutex mutex;
    std::unique_ptr<AudioDecoder> decoder;
    std::weak_ptr<AudioPlayer> owner;
    std::weak_ptr<Impl> self;
    AudioPlayerDelegate* delegate = nullptr;
    bool playing = false;
    float volume = 1;
    long numberOfLoops = 0;
    long loopsLeft = 0;
    // A finish posted for an older run is not delivered.
    std::uint64_t run = 0;

    // Without a device: frames consumed since the anchor time.
    std::shared_ptr<fnd::Timer> clockTimer;
    double anchorTime = 0;
    std::int64_t consumedSinceAnchor = 0;

    // With a device.
    std::unique_ptr<AudioOutputDevice> device;
    std::thread deviceThread;
    std::condition_variable deviceWake;
    bool quitting = false;

    ~Impl();
    std::int64_t renderLocked(std::int16_t* out, std::int64_t frames);
    void startOutputLocked();
    void stopOutputLocked();
    void catchUpLocked();
    void finishLocked();
    void deviceLoop();
    std::int64_t heardFrameLocked();
};

namespace {

std::mutex& registryMutex() {
    static auto* const mutex = new std::mutex();
    return *mutex;
}

// Every player alive, for the system's pause at an interruption.
std::vector<std::weak_ptr<AudioPlayer>>& registry() {
    static auto* const players = new std::vector<std::weak_ptr<AudioPlayer>>();
    return *players;
}

}  // namespace

AudioPlayer::Impl::~Impl() {
    {
        std::lock_guard lock(mutex);
        quitting = true;
        if (clockTimer) clockTimer->invalidate();
    }
    deviceWake.notify_all();
    if (device) device->discard();
    if (deviceThread.joinable()) deviceThread.join();
}

// Frames of the song, `numberOfLoops` taken into account; fewer than asked at its end.
std::int64_t AudioPlayer::Impl::renderLocked(std::int16_t* out, std::int64_t frames) {
    std::int64_t given = 0;
    while (given < frames) {
        const std::int64_t got =
            decoder->read(out ? out + given * kOutputChannels : nullptr, frames - given);
        given += got;
        if (given == frames || decoder->failed() || loopsLeft == 0) break;
        // The end of one pass: start the next one, unless the song gives nothing at all.
        const bool emptyPass = got == 0 && decoder->position() == 0;
        if (emptyPass || !decoder->seek(0)) break;
        if (loopsLeft > 0) --loopsLeft;
    }
    if (out && volume < 1) {
        for (std::int64_t i = 0; i < given * kOutputChannels; ++i)
            out[i] = std::int16_t(std::lround(out[i] * volume));
    }
    return given;
}

void AudioPlayer::Impl::startOutputLocked() {
    if (device) {
        deviceWake.notify_all();
        return;
    }
    anchorTime = fnd::RunLoop::main().now();
    consumedSinceAnchor = 0;
    clockTimer = fnd::RunLoop::main().scheduleTimer(kClockTick, true, [weak = self](fnd::Timer&) {
        if (const auto impl = weak.lock()) {
            std::lock_guard lock(impl->mutex);
            impl->catchUpLocked();
        }
    });
}

// The position stays where the listener is now: what the device holds unheard is thrown away
// and decoded again at the next start.
void AudioPlayer::Impl::stopOutputLocked() {
    if (device) {
        const std::int64_t heard = heardFrameLocked();
        device->discard();
        decoder->seek(heard);
        return;
    }
    if (clockTimer) clockTimer->invalidate();
    clockTimer.reset();
}

// Without a device: consumes what the clock says was played since the anchor.
void AudioPlayer::Impl::catchUpLocked() {
    if (!playing || device) return;
    const double elapsed = fnd::RunLoop::main().now() - anchorTime;
    const std::int64_t due =
        std::int64_t(std::floor(elapsed * kOutputSampleRate + 1e-6)) - consumedSinceAnchor;
    if (due <= 0) return;
    const std::int64_t got = renderLocked(nullptr, due);
    consumedSinceAnchor += got;
    if (got < due) finishLocked();
}

std::int64_t AudioPlayer::Impl::heardFrameLocked() {
    const std::int64_t position = decoder->position();
    if (!device || !playing) return position;
    return std::max<std::int64_t>(position - device->delay(), 0);
}

// The song played out (or could not be decoded on): back to its start, the delegate told.
void AudioPlayer::Impl::finishLocked() {
    const bool failed = decoder->failed();
    playing = false;
    stopOutputLocked();
    decoder->seek(0);
    loopsLeft = numberOfLoops;
    const std::uint64_t finishedRun = ++run;
    std::weak_ptr<AudioPlayer> weakOwner = owner;
    fnd::RunLoop::main().post([weakOwner, finishedRun, failed] {
        const auto player = weakOwner.lock();
        if (!player) return;
        AudioPlayerDelegate* delegate;
        {
            std::lock_guard lock(player->impl_->mutex);
            if (player->impl_->run != finishedRun) return;
            delegate = player->impl_->delegate;
        }
        if (!delegate) return;
        if (failed)
            delegate->audioPlayerDecodeErrorDidOccurError(
                *player, fnd::Error{kOSStatusErrorDomain, kAudioFileInvalidFileError,
                                    "The operation couldn't be completed.",
                                    "The rest of the file cannot be decoded."});
        delegate->audioPlayerDidFinishPlayingSuccessfully(*player, !failed);
    });
}

// The device thread: decodes a piece under the lock, writes it without.
void AudioPlayer::Impl::deviceLoop() {
    std::vector<std::int16_t> buffer(std::size_t(kDeviceChunk) * kOutputChannels);
    std::unique_lock lock(mutex);
    while (!quitting) {
        if (!playing) {
            deviceWake.wait(lock);
            continue;
        }
        const std::int64_t got = renderLocked(buffer.data(), kDeviceChunk);
        const std::uint64_t writing = run;
        lock.unlock();
        const bool written = got == 0 || device->write(buffer.data(), got);
        if (got < kDeviceChunk && written) device->drain();
        lock.lock();
        if (run != writing || !playing) continue;
        if (!written) {
            playing = false;
            continue;
        }
        if (got < kDeviceChunk) finishLocked();
    }
}

AudioPlayer::AudioPlayer(fnd::URL url, std::shared_ptr<Impl> impl)
    : url_(std::move(url)), impl_(std::move(impl)) {}

std::shared_ptr<AudioPlayer> AudioPlayer::initWithContentsOfURL(const fnd::URL& url,
                                                                fnd::Error* error) {
    auto decoder = AudioDecoder::open(url.path(), error);
    if (!decoder) return nullptr;
    auto impl = std::make_shared<Impl>();
    impl->decoder = std::move(decoder);
    std::shared_ptr<AudioPlayer> player(new AudioPlayer(url, impl));
    impl->owner = player;
    impl->self = impl;
    if (const auto name = AudioOutputDevice::chosenDeviceName()) {
        impl->device = AudioOutputDevice::open(*name);
        // Without the device (busy, gone) the player plays on the clock.
        if (impl->device)
            impl->deviceThread = std::thread([raw = impl.get()] { raw->deviceLoop(); });
    }
    std::lock_guard lock(registryMutex());
    auto& players = registry();
    std::erase_if(players, [](const auto& weak) { return weak.expired(); });
    players.push_back(player);
    return player;
}

AudioPlayer::~AudioPlayer() = default;

AudioPlayerDelegate* AudioPlayer::delegate() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->delegate;
}

void AudioPlayer::setDelegate(AudioPlayerDelegate* delegate) {
    std::lock_guard lock(impl_->mutex);
    impl_->delegate = delegate;
}

// The decoder is ready from the start; there is nothing more to prepare.
bool AudioPlayer::prepareToPlay() {
    std::lock_guard lock(impl_->mutex);
    return !impl_->decoder->failed();
}

bool AudioPlayer::play() {
    if (AudioSession::sharedInstance().isInterrupted()) return false;
    std::lock_guard lock(impl_->mutex);
    if (impl_->decoder->failed()) return false;
    if (impl_->playing) return true;
    impl_->playing = true;
    impl_->startOutputLocked();
    return true;
}

void AudioPlayer::pause() {
    std::lock_guard lock(impl_->mutex);
    impl_->catchUpLocked();
    if (!impl_->playing) return;
    impl_->stopOutputLocked();
    impl_->playing = false;
}

void AudioPlayer::stop() {
    std::lock_guard lock(impl_->mutex);
    impl_->catchUpLocked();
    ++impl_->run;
    if (!impl_->playing) return;
    impl_->stopOutputLocked();
    impl_->playing = false;
}

bool AudioPlayer::playing() const {
    std::lock_guard lock(impl_->mutex);
    impl_->catchUpLocked();
    return impl_->playing;
}

double AudioPlayer::duration() const {
    return impl_->decoder->duration();
}

double AudioPlayer::currentTime() const {
    std::lock_guard lock(impl_->mutex);
    impl_->catchUpLocked();
    return double(impl_->heardFrameLocked()) / kOutputSampleRate;
}

void AudioPlayer::setCurrentTime(double seconds) {
    std::lock_guard lock(impl_->mutex);
    impl_->catchUpLocked();
    const bool wasPlaying = impl_->playing;
    if (wasPlaying) impl_->stopOutputLocked();
    impl_->decoder->seek(std::min(framesForSeconds(seconds), impl_->decoder->frameCount()));
    if (wasPlaying) impl_->startOutputLocked();
}

float AudioPlayer::volume() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->volume;
}

void AudioPlayer::setVolume(float volume) {
    std::lock_guard lock(impl_->mutex);
    impl_->volume = std::clamp(volume, 0.0f, 1.0f);
}

long AudioPlayer::numberOfLoops() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->numberOfLoops;
}

void AudioPlayer::setNumberOfLoops(long loops) {
    std::lock_guard lock(impl_->mutex);
    impl_->numberOfLoops = loops;
    impl_->loopsLeft = loops;
}

void AudioPlayer::pauseEveryPlayer() {
    std::vector<std::shared_ptr<AudioPlayer>> players;
    {
        std::lock_guard lock(registryMutex());
        for (const auto& weak : registry())
            if (auto player = weak.lock()) players.push_back(std::move(player));
    }
    for (const auto& player : players) player->pause();
}

}  // namespace platform::media
