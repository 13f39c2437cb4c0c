// The audio player's playback: opening the current song in an audio object, play, pause and
// stop, the one-second timeline, what follows when a song ends (repeat and shuffle), the audio
// session that keeps playback going in the background, interruptions and unplugged headphones.
//
// Play state: the play button's selected state is "playing"; the mini bar keeps its own state
// (1 playing, 2 paused, 3 stopped while a new file opens), which this file sets.

#include <cmath>
#include <cstdio>
#include <exception>

#include "core/filestore/FileItem.h"
#include "core/names/NotificationNames.h"
#include "core/util/AlertAdditions.h"
#include "core/util/UtilitiesManager.h"
#include "media/audio/AudioPlayerViewController.h"
#include "media/playlists/PlaylistFile.h"
#include "media/tags/MP3UtilsManager.h"
#include "media/tags/SongInfoViewController.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/Thread.h"
#include "platform/media/AudioSession.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/Slider.h"

namespace corvanella {

namespace {

namespace fnd = platform::fnd;
namespace media = platform::media;
namespace ui = platform::ui;

// Period of the timeline timer in seconds. Labels, the slider, the mini bar and, when flagged, the
// lock-screen info are refreshed at this rate.
constexpr double kTimelineTick = 1.0;
// Seconds waited after an interruption ends before playAudio is called again through a delayed
// main-loop call.
constexpr double kResumeAfterInterruptionDelay = 0.15;

// One process-wide flag, atomic so it can be read from any thread. While it is set,
// setAudioSessionForBackgroundMusic does nothing.
std::atomic<bool>& interruptionFlag() {
    static std::atomic<bool> flag = false;
    return flag;
}

}  // namespace

// Whole minutes (never turned into hours) and seconds.
std::string AudioPlayerViewController::minutesAndSeconds(double seconds) {
    // Both parts are truncated, and the minutes never roll over into hours. 125.7 s gives "02:05"
    // and 3725 s gives "62:05".
    const auto whole = std::int64_t(seconds);
    return fnd::formatString("%02d:%02d", {std::int64_t(seconds / 60), whole % 60});
}

bool AudioPlayerViewController::interruptionInProgress() {
    return interruptionFlag().load();
}

// --- Set-up, 0.1 s after the player was made ---

void AudioPlayerViewController::setupClass() {
    // Each handler captures this without a reference count, so the observers registered under this
    // controller have to be removed before it goes away.
    setAudioSessionForBackgroundMusic();
    remoteCommandCenterAvailableFlag_ = true;
    auto& center = fnd::NotificationCenter::defaultCenter();
    center.addObserver(this, media::kAVAudioSessionRouteChangeNotification,
                       [this](const fnd::Notification& n) { handleRouteChange(n); });
    center.addObserver(this, media::kAVAudioSessionInterruptionNotification,
                       [this](const fnd::Notification& n) { interruptionOccuredNotification(n); });
    center.addObserver(
        this, kReceivedRemoteControlEventNotification,
        [this](const fnd::Notification& n) { remoteControlNotificationReceivedWithEvent(n); });
    center.addObserver(this, kAudioFolderEditedNotification,
                       [this](const fnd::Notification& n) { folderEditedNotification(n); });
}

// --- Opening the current song ---

void AudioPlayerViewController::setBarState(int state) {
    // All bar-state changes pass through here. With no mini bar attached, they are dropped.
    if (globalMusicPlayer_) globalMusicPlayer_->setPlayingState(state);
}

// The file is opened on a worker: a song from outside can take long to open (a huge tag, a long
// file whose length is counted frame by frame), and the main loop goes on meanwhile. The cover of
// a song that is not an MP3 is read there too. Only the answer to the last open started is used.
void AudioPlayerViewController::playCurrentFileItem() {
    // The looping silent player is paused first. Then the method stops if there is no current item
    // or the queue is empty.
    if (silentAudioPlayer_) silentAudioPlayer_->pause();
    if (!curPlayingFileItem_ || queueCount() == 0) return;
    const auto item = curPlayingFileItem_;
    // Asking again for the loaded song only resumes it. currentPlayFilePath_ is cleared below and
    // set only after a successful open, so a failed or pending open never matches.
    if (currentPlayFilePath_ == item->getFilePath()) {
        playAudio();
        return;
    }
    // The timer goes before the player does, so no tick reads a player that is being torn down.
    if (audioTimer_) audioTimer_->invalidate();
    audioTimer_.reset();
    refreshTitleLabel();
    currentPlayFilePath_.reset();
    // The delegate is detached before stop, so the old player reports nothing more to this
    // controller.
    if (player_) {
        player_->setDelegate(nullptr);
        player_->stop();
        player_.reset();
        setBarState(GlobalMusicPlayer::kStopped);
    }
    if (currentTimeLabel_) currentTimeLabel_->setText("00:00");
    if (totalTimeLabel_) totalTimeLabel_->setText("00:00");
    if (audioSeekSlider_) audioSeekSlider_->setValue(0);

    // A song handed over by another application plays from where it lies; every other one
    // from the Documents folder, and never from outside it.
    std::optional<fnd::URL> url;
    // With neither a remote URL nor a Documents-relative path, url stays empty. The worker then
    // makes no player, and the failure branch of currentFileItemOpened runs.
    if (item->remoteFileURL())
        url = fnd::URL::fromString(*item->remoteFileURL());
    else if (PlaylistFile::isDocumentsRelativePath(item->getFilePath()))
        url = fnd::URL::fileURLWithPath(item->getRealFilePath());
    // Every new open starts in the play state. A pause tapped while it opens clears
    // playWhenOpened_, and the completion obeys that.
    playWhenOpened_ = true;
    if (playButton_) playButton_->setSelected(true);  // it plays once open
    // Until it opens the player shows the file's name and the default cover; an MP3's tags are
    // read meanwhile.
    currentCover_.reset();
    refreshSongInformation();
    refreshAllInfoLabels();
    // The worker block captures only the URL and a flag, never this, so it touches no controller
    // state while the main loop goes on.
    songOpen_.start(
        [url, withCover = item->type() != kMP3Type] {
            OpenedSong opened;
            if (url) opened.player = media::AudioPlayer::initWithContentsOfURL(*url, &opened.error);
            // opened.player is non-null only when url was set, which is what makes url-> usable
            // here.
            if (opened.player && withCover)
                opened.cover = MP3UtilsManager::extractArtworkFromFile(url->path());
            return opened;
        },
        [this, item](const OpenedSong& opened) {
            // Dropped when another song is current now.
            if (curPlayingFileItem_ && curPlayingFileItem_->getFilePath() == item->getFilePath())
                currentFileItemOpened(opened);
        },
        "AudioPlayerOpen");
}

// Stores the opened player and cover, then either starts the song or handles the failure. In both
// cases it refreshes the labels, bars, lock-screen info and session.
void AudioPlayerViewController::currentFileItemOpened(const OpenedSong& opened) {
    const auto item = curPlayingFileItem_;
    player_ = opened.player;
    currentCover_ = opened.cover;
    if (player_) {
        // A successful open clears a corrupt mark left by an earlier failure.
        item->setIsCorruptFlag(false);
        updatePlayList();
        // The volume follows the slider only while the slider is shown. A hidden or missing slider
        // gives full volume 1.0.
        player_->setVolume(
            !volumeSlider_ || volumeSlider_->hidden() ? 1.0f : float(volumeSlider_->value()));
        player_->setDelegate(this);
        // Paused while it opened: it waits at its start.
        if (playWhenOpened_)
            fnd::Thread::detach([started = player_] { started->play(); }, "AudioPlayerStart");
        setBarState(playWhenOpened_ ? GlobalMusicPlayer::kPlaying : GlobalMusicPlayer::kPaused);
        // From here on, a request for this same song in playCurrentFileItem only resumes it.
        currentPlayFilePath_ = item->getFilePath();
        audioTimer_ = fnd::RunLoop::main().scheduleTimer(
            kTimelineTick, true, [this](fnd::Timer&) { updateAudioTimeLine(); });
        hasLoadedSomeSongFlag_ = true;
        if (playButton_) playButton_->setSelected(playWhenOpened_);
        const double duration = player_->duration();
        // The total label first shows the whole length with a minus sign, and each tick then shows
        // the time left.
        if (totalTimeLabel_) totalTimeLabel_->setText("-" + minutesAndSeconds(duration));
        // A zero duration leaves the slider alone and avoids a division by zero.
        if (duration > 0 && audioSeekSlider_)
            audioSeekSlider_->setValue(player_->currentTime() / duration);
        if (currentCover_) refreshSongInformation();
    } else {
        fnd::logLine("Cannot open file for playing: " + item->getFilePath() + ": " +
                     opened.error.localizedFailureReason);
        item->setIsCorruptFlag(true);
        // Inside a playlist, a broken song is skipped when another follows it. With 4 entries,
        // index 2 skips ahead while index 3 shows the failed state. Only a song outside a playlist
        // also gets an alert.
        if (playlistFileItem_ && curPlayingFileItemIndex_ < queueCount() - 1) {
            forwardButtonTapped();
        } else {
            showSongFailed();
            if (!playlistFileItem_)
                std::make_shared<ui::AlertView>(ui::localizedString("Player Error"),
                                                ui::localizedString("Cannot open file for playing"),
                                                nullptr, ui::localizedString("Ok"))
                    ->show();
        }
    }

    refreshAllInfoLabels();
    setBarsAlpha(1, true);
    writeNowPlayingInfo();
    setAudioSessionForBackgroundMusic();
}

// Shows failure without touching the player: play off, default cover, slider at 0, bar paused.
void AudioPlayerViewController::showSongFailed() {
    if (playButton_) playButton_->setSelected(false);
    if (albumArtImageView_ && songInfoViewController_)
        albumArtImageView_->setImage(songInfoViewController_->defualtAlbumArtImage());
    if (audioSeekSlider_) audioSeekSlider_->setValue(0);
    setBarState(GlobalMusicPlayer::kPaused);
}

// --- Play, pause, stop ---

void AudioPlayerViewController::playAudio() {
    // Play, pause and stop each flag the lock-screen info to be refreshed on the next tick.
    canUpdateInfoCenter_ = true;
    playWhenOpened_ = true;
    if (playButton_) playButton_->setSelected(true);
    if (player_) player_->play();
    setBarState(GlobalMusicPlayer::kPlaying);
}

void AudioPlayerViewController::pauseAudio() {
    canUpdateInfoCenter_ = true;
    playWhenOpened_ = false;
    if (playButton_) playButton_->setSelected(false);
    if (player_) player_->pause();
    if (silentAudioPlayer_) silentAudioPlayer_->pause();
    setBarState(GlobalMusicPlayer::kPaused);
}

// Stop differs from pause only in calling stop on the player. Both clear playWhenOpened_, so an
// open still in progress will not start playing.
void AudioPlayerViewController::stopAudio() {
    canUpdateInfoCenter_ = true;
    playWhenOpened_ = false;
    if (playButton_) playButton_->setSelected(false);
    if (player_) player_->stop();
    if (silentAudioPlayer_) silentAudioPlayer_->pause();
    setBarState(GlobalMusicPlayer::kPaused);
}

// An audio object that refuses to play is replaced by opening the song again. While the song
// opens the tap says whether it starts once open.
void AudioPlayerViewController::playButtonTapped() {
    // While a song opens there is no player to toggle. The tap flips playWhenOpened_, which the
    // open's completion then obeys.
    if (songOpen_.isRunning()) {
        playWhenOpened_ ? pauseAudio() : playAudio();
        return;
    }
    if (!player_ || !playButton_) return;
    // The button's selected state is the play state, so a selected button means playing and this
    // tap pauses.
    if (playButton_->selected()) {
        playButton_->setSelected(false);
        player_->pause();
        setBarState(GlobalMusicPlayer::kPaused);
        return;
    }
    playButton_->setSelected(true);
    // When play() refuses, the loaded path is cleared so that playCurrentFileItem reopens the file
    // instead of only resuming it.
    if (!player_->play()) {
        currentPlayFilePath_.reset();
        playCurrentFileItem();
    }
    setBarState(GlobalMusicPlayer::kPlaying);
}

// Seeking flags the lock-screen info so the next tick publishes the new elapsed time.
void AudioPlayerViewController::setAudioPlayerCurrentTime(double seconds) {
    if (player_) player_->setCurrentTime(seconds);
    canUpdateInfoCenter_ = true;
}

void AudioPlayerViewController::volumeSliderValueChanged() {
    if (player_ && volumeSlider_) player_->setVolume(float(volumeSlider_->value()));
}

// --- The timeline ---

void AudioPlayerViewController::updateAudioTimeLine() {
    if (!player_) return;
    const double current = player_->currentTime();
    const double duration = player_->duration();
    if (currentTimeLabel_) currentTimeLabel_->setText(minutesAndSeconds(current));
    // Shows the time left. With a duration of 200 s and a current time of 75.4 s, 124.6 s remain
    // and the label reads "-02:04".
    if (totalTimeLabel_)
        totalTimeLabel_->setText("-" + minutesAndSeconds(float(duration - current)));
    if (duration > 0 && audioSeekSlider_) audioSeekSlider_->setValue(current / duration);
    if (globalMusicPlayer_) {
        // The mini bar copies the main label and the slider, so both show the same time and
        // progress. Without them it formats the time itself and shows 0 progress.
        globalMusicPlayer_->timeLabel()->setText(currentTimeLabel_ ? currentTimeLabel_->text()
                                                                   : minutesAndSeconds(current));
        globalMusicPlayer_->setSongProgress(
            float(audioSeekSlider_ ? audioSeekSlider_->value() : 0));
    }
    // exchange(false) reads and clears the flag in one step, so a flag set from another thread is
    // neither lost nor acted on twice.
    if (canUpdateInfoCenter_.exchange(false)) updateNowPlayingInofCenter();
}

// --- The end of a song ---

void AudioPlayerViewController::audioPlayerDidFinishPlayingSuccessfully(
    media::AudioPlayer& finished, bool) {
    // Decides in order: resume after an early end, hold near the end while tags are edited, repeat
    // the song, stop after the last entry, or move on.
    canUpdateInfoCenter_ = true;
    const bool playing = playButton_ && playButton_->selected();
    // An end reported well before the end: back to the last place sought, and on.
    if (finished.currentTime() < finished.duration() - 2.0 && finished.currentTime() > 0) {
        finished.setCurrentTime(currentTime_);
        if (playing) finished.play();
        std::printf("audioPlayerDidFinishPlaying: currentTime = %f and duration = %f\n",
                    finished.currentTime(), finished.duration());
        return;
    }
    if (songInfoViewController_ && songInfoViewController_->editMode()) {
        // While tags are edited, the song is parked 1 s before its end and paused, so the queue
        // does not move on.
        finished.setCurrentTime((player_ ? player_->duration() : finished.duration()) - 1.0);
        finished.pause();
        if (playButton_) playButton_->setSelected(false);
        setBarState(GlobalMusicPlayer::kPaused);
        return;
    }
    // Repeat mode 2 plays the same song again. Any other mode goes on to the end-of-queue check.
    if (repeatMode_ == 2) {
        if (playButton_) playButton_->setSelected(true);
        if (player_) player_->play();
        setBarState(GlobalMusicPlayer::kPlaying);
        return;
    }
    // With 5 entries, index 4 or higher stops here, while index 3 moves on through
    // forwardButtonTapped.
    if (repeatMode_ == 0 && !shuffleMode() && curPlayingFileItemIndex_ >= queueCount() - 1) {
        if (playButton_) playButton_->setSelected(false);
        setBarState(GlobalMusicPlayer::kPaused);
        return;
    }
    if (player_) player_->stop();
    forwardButtonTapped();
}

// --- The audio session ---

void AudioPlayerViewController::setAudioSessionForBackgroundMusic() {
    // The session is not reconfigured during an interruption. Activation is tried only if setting
    // the category succeeded, and a thrown exception is shown as an alert.
    if (interruptionInProgress()) return;
    try {
        auto& session = media::AudioSession::sharedInstance();
        fnd::Error error;
        if (session.setCategory(media::kAVAudioSessionCategoryPlayback, &error))
            session.setActive(true, &error);
    } catch (const std::exception& failure) {
        showAnErrorOccurredAlert(failure.what());
    }
}

// Without a type key nothing happens. An end is acted on only when its options ask for a resume,
// so an end without that option leaves the flag set and the music paused.
void AudioPlayerViewController::interruptionOccuredNotification(const fnd::Notification& n) {
    const auto type = n.userInfo.find(media::kAVAudioSessionInterruptionTypeKey);
    if (type == n.userInfo.end()) return;
    if (type->second.integerValue() == media::kAVAudioSessionInterruptionTypeBegan) {
        beginInterruption();
        return;
    }
    const auto options = n.userInfo.find(media::kAVAudioSessionInterruptionOptionKey);
    if (type->second.integerValue() == media::kAVAudioSessionInterruptionTypeEnded &&
        options != n.userInfo.end() &&
        options->second.integerValue() == media::kAVAudioSessionInterruptionOptionShouldResume)
        endInterruptionWithFlags(0);
}

void AudioPlayerViewController::beginInterruption() {
    // This is read before pauseAudio, because pausing deselects the play button that this value
    // comes from.
    wasPlayingMusicFlag_ = playButton_ && playButton_->selected();
    // -1 means no position was saved.
    beforeInterruptionTime_ = player_ ? player_->currentTime() : -1.0;
    pauseAudio();
    interruptionFlag() = true;
    ringtoneMakerViewController_->beginInterruption();
}

void AudioPlayerViewController::endInterruptionWithFlags(unsigned flags) {
    // Clearing the flag first lets setAudioSessionForBackgroundMusic work again. The saved
    // position is restored only when it lies inside the current song's duration.
    interruptionFlag() = false;
    ringtoneMakerViewController_->endInterruptionWithFlags(flags);
    if (wasPlayingMusicFlag_) {
        if (player_ && beforeInterruptionTime_ >= 0 &&
            beforeInterruptionTime_ < player_->duration())
            setAudioPlayerCurrentTime(beforeInterruptionTime_);
        fnd::RunLoop::main().performAfterDelay(this, "playAudio", kResumeAfterInterruptionDelay,
                                               [this] { playAudio(); });
    }
    // Both saved values are reset so that the next interruption starts from nothing.
    wasPlayingMusicFlag_ = false;
    beforeInterruptionTime_ = -1.0;
}

// Any thread: the pause itself happens on the main thread, without waiting.
void AudioPlayerViewController::handleRouteChange(const fnd::Notification& n) {
    // Only the old output device going away, such as unplugged headphones, pauses playback. Every
    // other route change is ignored.
    const auto reason = n.userInfo.find(media::kAVAudioSessionRouteChangeReasonKey);
    if (reason == n.userInfo.end() ||
        reason->second.integerValue() !=
            media::kAVAudioSessionRouteChangeReasonOldDeviceUnavailable)
        return;
    // shared_from_this needs this controller to be owned by a shared_ptr. Only a weak reference
    // goes to the main loop, so a controller destroyed before the post runs is not touched.
    const auto weak = std::weak_ptr<AudioPlayerViewController>(
        std::static_pointer_cast<AudioPlayerViewController>(shared_from_this()));
    fnd::RunLoop::main().post([weak] {
        if (const auto self = weak.lock()) self->headSetHasBeenUnPlugged();
    });
}

void AudioPlayerViewController::headSetHasBeenUnPlugged() {
    pauseAudio();
}

// The sleep timer pauses instead of stopping, so the song keeps its place.
void AudioPlayerViewController::timesUpForMPSleepTimerViewController(MPSleepTimerViewController&) {
    pauseAudio();
}

// --- The silent sound, made at the first appearance of the screen ---

void AudioPlayerViewController::makeSilentAudioPlayer() {
    // Made once. A missing bundle resource or a failed open leaves no silent player, and each use
    // checks for null. A loop count of -1 repeats it until paused.
    if (silentAudioPlayer_) return;
    const auto path = fnd::Bundle::mainBundle().pathForResource("vlaudio", "aiff");
    if (!path) return;
    silentAudioPlayer_ =
        media::AudioPlayer::initWithContentsOfURL(fnd::URL::fileURLWithPath(*path));
    if (silentAudioPlayer_) silentAudioPlayer_->setNumberOfLoops(-1);
}

// --- The lock screen ---

void AudioPlayerViewController::writeNowPlayingInfo() {
    // Builds the whole lock-screen dictionary afresh, replacing what was published before. The
    // text comes from the navigation bar labels and is empty where a label is missing.
    fnd::Value::Dictionary info;
    const auto artwork = albumArtImageView_ ? albumArtImageView_->image() : nullptr;
    // The default cover is left out, so the lock screen gets artwork only for a real cover.
    if (artwork && songInfoViewController_ &&
        artwork != songInfoViewController_->defualtAlbumArtImage())
        info[media::kMPMediaItemPropertyArtwork] =
            std::make_shared<media::MediaItemArtwork>(artwork);
    info[media::kMPMediaItemPropertyTitle] = songNavBarLabel_ ? songNavBarLabel_->text() : "";
    info[media::kMPMediaItemPropertyArtist] = artistNavBarLabel_ ? artistNavBarLabel_->text() : "";
    info[media::kMPMediaItemPropertyAlbumTitle] =
        albumNavBarLabel_ ? albumNavBarLabel_->text() : "";
    info[media::kMPNowPlayingInfoPropertyPlaybackRate] = 1.0;
    info[media::kMPMediaItemPropertyPlaybackDuration] =
        double(float(player_ ? player_->duration() : 0));
    info[media::kMPNowPlayingInfoPropertyElapsedPlaybackTime] =
        double(float(player_ ? player_->currentTime() : 0));
    // In shuffle mode the position comes from looking the current item up in the queue, with a
    // negative result clamped to 0. Otherwise the stored index is used as it is.
    const std::int64_t queueIndex =
        shuffleMode() ? std::max<std::int64_t>(queueIndexOf(curPlayingFileItem_), 0)
                      : curPlayingFileItemIndex_;
    info[media::kMPNowPlayingInfoPropertyPlaybackQueueIndex] = queueIndex;
    info[media::kMPNowPlayingInfoPropertyPlaybackQueueCount] = queueCount();
    media::NowPlayingInfoCenter::defaultCenter().setNowPlayingInfo(std::move(info));
}

// The rate stays 1.0 while paused, as it always did.
void AudioPlayerViewController::updateNowPlayingInofCenter() {
    auto& center = media::NowPlayingInfoCenter::defaultCenter();
    // Starts from the published dictionary, or an empty one, and overwrites only rate, duration
    // and elapsed time. Title, artist, album, artwork and the queue fields from
    // writeNowPlayingInfo are kept.
    auto info = center.nowPlayingInfo().value_or(fnd::Value::Dictionary{});
    info[media::kMPNowPlayingInfoPropertyPlaybackRate] = 1.0;
    info[media::kMPMediaItemPropertyPlaybackDuration] =
        double(float(player_ ? player_->duration() : 0));
    info[media::kMPNowPlayingInfoPropertyElapsedPlaybackTime] =
        double(float(player_ ? player_->currentTime() : 0));
    center.setNowPlayingInfo(std::move(info));
}

}  // namespace corvanella
