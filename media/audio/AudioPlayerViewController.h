#pragma once
// The one audio player: its play queue and play order, the playback of the current song with
// the audio session, the remote controls and seeking, and the full-screen player screen. It is
// made once, held by the root controller, and pushed on the Files tab's navigation stack when a
// song or an audio playlist is opened; it keeps its queue after the screen closes, so the mini
// player bar and the lock screen go on controlling it.
//
// The life of a song: a caller stores the queue index of the item to start and sends loadMusic
// (or next, previous, a pick in the now-playing list start it 0.5 s later, while the silent
// sound bridges the gap); playCurrentFileItem opens the file in a new audio object on a worker
// and starts it once open (unless paused meanwhile), and the one-second timeline keeps the labels,
// the mini bar and the lock screen in step; when the song ends the repeat and shuffle rules pick
// what follows.
//
// The methods are grouped by concern in four files: queue (AudioPlayerQueue.cpp), playback and
// session (AudioPlayerPlayback.cpp), remote controls and seeking (AudioPlayerRemoteControls.cpp)
// and the screen (AudioPlayerViewController.cpp).
//
// Main thread, except where a method says otherwise.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/util/ControllerAdditions.h"
#include "core/views/VLCRTapView.h"
#include "media/audio/GlobalMusicPlayer.h"
#include "media/audio/MPSleepTimerViewController.h"
#include "media/audio/MusicPlayListViewController.h"
#include "media/audio/VLLyricsView.h"
#include "media/ringtone/RingtoneMakerViewController.h"
#include "platform/foundation/LatestWork.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/AudioPlayer.h"
#include "platform/uikit/ViewController.h"

namespace platform::fnd {
class Timer;
}

namespace platform::media {
enum class RemoteCommandHandlerStatus;
class VolumeView;
}  // namespace platform::media

namespace platform::ui {
class BarButtonItem;
class Button;
class Image;
class ImageView;
class Label;
class NavigationController;
class Slider;
class TabBarController;
}  // namespace platform::ui

namespace corvanella {

class AudioPlayerViewController;
class FileItem;
class SongInfoViewController;

// The root controller: shows the player and reveals files the player saved.
class AudioPlayerViewControllerDelegate {
  public:
    virtual ~AudioPlayerViewControllerDelegate() = default;
    // The mini player bar's home button: the player wants to be shown.
    virtual void audioPlayerViewControllerHasToShow(AudioPlayerViewController&) {}
    // A file saved in the Documents folder itself (its full path).
    virtual void audioPlayerViewControllerHasToRevealFile(AudioPlayerViewController&,
                                                          const std::string&) {}
};

class AudioPlayerViewController : public platform::ui::ViewController,
                                  public platform::media::AudioPlayerDelegate,
                                  public VLCRTapViewDelegate,
                                  public VLCRTapViewDataSource,
                                  public VLLyricsViewTouchDelegate,
                                  public MPSleepTimerViewControllerDelegate,
                                  public MusicPlayListViewControllerDelegate,
                                  public GlobalMusicPlayerDelegate,
                                  public RingtoneMakerViewControllerDelegate {
  public:
    using FileItems = std::vector<std::shared_ptr<FileItem>>;
    // The queue: callers hand in an array of their own making, which the player keeps and
    // shares with the now-playing list (the list edits this very array).
    using MutableFileItems = std::shared_ptr<FileItems>;

    AudioPlayerViewController();
    ~AudioPlayerViewController() override;

    // --- The play queue ---

    // Any thread; from a worker it waits until the main thread has done it.
    void mediaFileItemsArrayModified(FileItems items);
    void mediaFileItemAdded(std::shared_ptr<FileItem> item);
    void mediaFileItemsDeleted(const FileItems& items);
    void mediaFileItemModified();
    void reloadPlayListWithNewSongs(const std::string& playlistPath, const FileItems& songs);
    bool loadPlaylist(const std::shared_ptr<FileItem>& playlist);
    void loadMusic();

    std::int32_t curPlayingFileItemIndex() const { return curPlayingFileItemIndex_; }
    void setCurPlayingFileItemIndex(std::int32_t index) { curPlayingFileItemIndex_ = index; }
    const std::optional<std::string>& currFolderPath() const { return currFolderPath_; }
    void setCurrFolderPath(std::optional<std::string> path) { currFolderPath_ = std::move(path); }
    const std::shared_ptr<FileItem>& playlistFileItem() const { return playlistFileItem_; }
    void setPlaylistFileItem(std::shared_ptr<FileItem> item) {
        playlistFileItem_ = std::move(item);
    }
    const FileItems& mediaFileItemsArray() const;
    const std::vector<std::int64_t>& mediaIndicesArray() const { return mediaIndicesArray_; }
    std::int32_t repeatMode() const { return repeatMode_; }
    void setShuffleMode(bool shuffle);
    bool shuffleMode() const;
    const std::shared_ptr<FileItem>& getCurPlayingFileItem() const { return curPlayingFileItem_; }
    const std::optional<std::string>& currentPlayFilePath() const { return currentPlayFilePath_; }

    void forwardButtonTapped();
    void rewindButtonTapped();
    void shuffleButtonTapped();
    void repeatButtonTapped();
    void musicPlayListViewControllerDidSelectFileItem(MusicPlayListViewController& list,
                                                      std::shared_ptr<FileItem> item) override;
    void refreshTitleLabel();
    void updatePlayList();

    // --- Playback and the audio session ---

    void playCurrentFileItem();
    void playAudio();
    void pauseAudio();
    void stopAudio();
    void playButtonTapped();
    void setAudioPlayerCurrentTime(double seconds);  // any thread
    void updateAudioTimeLine();
    void setAudioSessionForBackgroundMusic();
    void headSetHasBeenUnPlugged();
    void beginInterruption();
    void endInterruptionWithFlags(unsigned flags);
    void volumeSliderValueChanged();
    void audioPlayerDidFinishPlayingSuccessfully(platform::media::AudioPlayer& player,
                                                 bool successfully) override;
    void timesUpForMPSleepTimerViewController(MPSleepTimerViewController& timer) override;

    const std::shared_ptr<platform::media::AudioPlayer>& player() const { return player_; }
    const std::shared_ptr<platform::media::AudioPlayer>& silentAudioPlayer() const {
        return silentAudioPlayer_;
    }
    bool hasLoadedSomeSongFlag() const { return hasLoadedSomeSongFlag_; }
    // The current song is being opened on a worker.
    bool openingSong() const { return songOpen_.isRunning(); }
    // The process-wide mark of an interruption in progress.
    static bool interruptionInProgress();

    // --- Remote controls and seeking ---

    void initRemoteCommandCenter();
    void remoteControlNotificationReceivedWithEvent(const platform::fnd::Notification& n);
    bool isTapAndHoldEnabledForAudioControlls() const;
    void rewindButtonDown();
    void forwardButtonDown();
    void beginSeekingBackward();
    void beginSeekingForward();
    void seekBackward();
    void seekForward();
    void endSeeking();
    void audioSeekSliderTouchDown();
    void audioSeekSliderTouchUp();
    void changePlayCurrentTimeForSeek();
    void scrubSeek();
    void updateNowPlayingInofCenter();
    bool remoteCommandCenterInitializedFlag() const { return remoteCommandCenterInitializedFlag_; }
    float seekRate() const { return seekRate_; }

    void vlcrTapViewMovedStartedWithPoint(VLCRTapView& view, platform::ui::Point point) override;
    bool vlcrTapViewMovedWithPoint(VLCRTapView& view, platform::ui::Point point) override;
    void vlcrTapViewMovedEndedWithPoint(VLCRTapView& view, platform::ui::Point point) override;

    // --- The screen ---

    AudioPlayerViewControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(AudioPlayerViewControllerDelegate* delegate) { delegate_ = delegate; }
    // Handed over by the Files screen when its view loads; held weakly (they own the player).
    void setTabBarController(std::weak_ptr<platform::ui::TabBarController> controller) {
        tabBarController_ = std::move(controller);
    }
    void setRootNavigationController(std::weak_ptr<platform::ui::NavigationController> n) {
        rootNavigationController_ = std::move(n);
    }
    const std::shared_ptr<GlobalMusicPlayer>& globalMusicPlayer() const {
        return globalMusicPlayer_;
    }
    void setGlobalMusicPlayer(std::shared_ptr<GlobalMusicPlayer> bar) {
        globalMusicPlayer_ = std::move(bar);
    }
    // From will-appear to will-disappear.
    bool viewIsVisible() const { return viewIsVisible_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    // Every orientation; the layout follows 0.1 s later.
    bool shouldAutorotateToInterfaceOrientation(
        platform::ui::InterfaceOrientation orientation) const override;
    void shouldAutorotateToInterfaceOrientationAfterDelay();
    // On screen the platform's rotation reaches the player here; it is asked as above, with
    // the status bar's new orientation.
    void didRotateFromInterfaceOrientation(platform::ui::InterfaceOrientation) override;

    void infoButtonTapped();
    void songInfoDoneButtonTapped();
    void playListButtonTapped();
    void musicPlayListViewControllerDoneButtonTapped(MusicPlayListViewController& list) override;
    void timerButtonTapped();
    void lyricsButtonTapped();
    void flipAnimationCompleted();
    void refreshAllInfoLabels();
    void refreshLyricsView();
    // Before the Files screen opens a file the player does not play: on a tablet a showing
    // ringtone maker is closed.
    void parentWillRemoveAudioPlayerFromView();
    void makeRingtoneBarButtonTapped();
    void doneButtonTappedForRingtoneMakerViewController(RingtoneMakerViewController&) override;
    void helpButtonTappedForRingtoneMakerViewController(RingtoneMakerViewController&) override;
    void ringtoneMakerViewControllerRevealFile(RingtoneMakerViewController&,
                                               const std::string& path) override;
    void ringtoneMakerViewControllerWillStartConversion(RingtoneMakerViewController&) override;

    void vlLyricsViewSingleTapped(VLLyricsView& view) override;
    void vlLyricsViewDoubleTapped(VLLyricsView& view) override;
    void vlcrTapViewSingleTapped(VLCRTapView& view) override;
    void vlcrTapViewDoubleTapped(VLCRTapView& view) override;
    bool isPointValidForTapWithPoint(VLCRTapView& view, platform::ui::Point point) override;
    void oneSecondPassedForMPSleepTimerViewController(MPSleepTimerViewController& timer) override;
    void timerStoppedForMPSleepTimerViewController(MPSleepTimerViewController& timer) override;
    void globalMusicPlayerPlayButtonTapped(GlobalMusicPlayer& bar,
                                           platform::ui::Control& sender) override;
    void globalMusicPlayerHomeButtonTapped(GlobalMusicPlayer& bar,
                                           platform::ui::Control& sender) override;

    // The views and sub-screens, for the layout code and for tests.
    const std::shared_ptr<platform::ui::View>& upperToolBarBackgroundView() const {
        return upperToolBarBackgroundView_;
    }
    const std::shared_ptr<platform::ui::View>& bottomToolBarBackgroundView() const {
        return bottomToolBarBackgroundView_;
    }
    const std::shared_ptr<platform::ui::Slider>& audioSeekSlider() const {
        return audioSeekSlider_;
    }
    const std::shared_ptr<platform::ui::Slider>& volumeSlider() const { return volumeSlider_; }
    const std::shared_ptr<VLLyricsView>& lyricsTextView() const { return lyricsTextView_; }
    const std::shared_ptr<platform::ui::ImageView>& lyriceBackgroundImageView() const {
        return lyriceBackgroundImageView_;
    }
    const std::shared_ptr<platform::ui::ImageView>& albumArtImageView() const {
        return albumArtImageView_;
    }
    const std::shared_ptr<VLCRTapView>& tapView() const { return tapView_; }
    const std::shared_ptr<platform::ui::Label>& songNavBarLabel() const { return songNavBarLabel_; }
    const std::shared_ptr<platform::ui::Label>& artistNavBarLabel() const {
        return artistNavBarLabel_;
    }
    const std::shared_ptr<platform::ui::Label>& albumNavBarLabel() const {
        return albumNavBarLabel_;
    }
    const std::shared_ptr<platform::ui::Label>& playListLabel() const { return playListLabel_; }
    const std::shared_ptr<platform::ui::Label>& currentTimeLabel() const {
        return currentTimeLabel_;
    }
    const std::shared_ptr<platform::ui::Label>& totalTimeLabel() const { return totalTimeLabel_; }
    const std::shared_ptr<platform::ui::Button>& infoButton() const { return infoButton_; }
    const std::shared_ptr<platform::ui::Button>& playButton() const { return playButton_; }
    const std::shared_ptr<platform::ui::Button>& repeatButton() const { return repeatButton_; }
    const std::shared_ptr<platform::ui::Button>& lyricsButton() const { return lyricsButton_; }
    const std::shared_ptr<platform::ui::Button>& shuffleButton() const { return shuffleButton_; }
    const std::shared_ptr<platform::ui::Button>& timerButton() const { return timerButton_; }
    const std::shared_ptr<platform::ui::Button>& rewindButton() const { return rewindButton_; }
    const std::shared_ptr<platform::ui::Button>& forwardButton() const { return forwardButton_; }
    const std::shared_ptr<platform::ui::Button>& playListButton() const { return playListButton_; }
    const std::shared_ptr<platform::ui::View>& scrubSeekView() const { return scrubSeekView_; }
    const std::shared_ptr<platform::ui::ImageView>& seekRateImageView() const {
        return seekRateImageView_;
    }
    const std::shared_ptr<platform::ui::ImageView>& scrubSeekImageView() const {
        return scrubSeekImageView_;
    }
    const std::shared_ptr<platform::ui::Label>& scrubSeekLabel() const { return scrubSeekLabel_; }
    const std::shared_ptr<SongInfoViewController>& songInfoViewController() const {
        return songInfoViewController_;
    }
    const std::shared_ptr<MusicPlayListViewController>& musicPlayListViewController() const {
        return musicPlayListViewController_;
    }
    const std::shared_ptr<MPSleepTimerViewController>& musicPlayerSleepTimerViewController() const {
        return musicPlayerSleepTimerViewController_;
    }
    bool isShowinSongInfoFlag() const { return isShowinSongInfoFlag_; }
    bool isShowingPlayListFlag() const { return isShowingPlayListFlag_; }
    bool isShowingRingtoneMakerFlag() const { return isShowingRingtoneMakerFlag_; }
    const std::shared_ptr<RingtoneMakerViewController>& ringtoneMakerViewController() const {
        return ringtoneMakerViewController_;
    }
    const std::shared_ptr<platform::ui::BarButtonItem>& makeRingtoneBarButton() const {
        return makeRingtoneBarButton_;
    }
    bool lyricsON() const { return lyricsON_; }

  private:
    static constexpr int kMP3Type = 7;

    // Queue.
    void _mediaFileItemsArrayModified(const MutableFileItems& items);
    void _mediaFileItemAdded(const std::shared_ptr<FileItem>& item);
    void _mediaFileItemsDeleted(const FileItems& items);
    void folderEditedNotification(const platform::fnd::Notification& notification);
    void _checkForFolderEdit(const platform::fnd::Value& names);
    void createMediaIndeces();
    void randomizeArrays();
    std::int64_t queueCount() const;
    std::int64_t queueIndexOf(const std::shared_ptr<FileItem>& item) const;
    std::shared_ptr<FileItem> queueItemAt(std::int64_t index) const;
    bool holdToSeekTookTheTap(const char* pendingBegin);
    void startChosenItemAfterDelay();
    void showNameOf(const FileItem& item);

    // Playback.
    static std::string minutesAndSeconds(double seconds);  // "%02d:%02d"
    void setupClass();
    void showSongFailed();
    void writeNowPlayingInfo();
    void interruptionOccuredNotification(const platform::fnd::Notification& notification);
    void handleRouteChange(const platform::fnd::Notification& notification);
    void setBarState(int state);
    void makeSilentAudioPlayer();

    // Remote controls.
    static void seekToSliderPosition(const std::weak_ptr<AudioPlayerViewController>& weak);
    platform::media::RemoteCommandHandlerStatus toggleWhen(bool playButtonOn);
    void beginHoldSeek(bool forward);
    void applyPositionWhileSeeking(double seconds);

    // What the worker that opens a song answers.
    struct OpenedSong {
        std::shared_ptr<platform::media::AudioPlayer> player;  // none when it cannot be played
        platform::fnd::Error error;
        std::shared_ptr<platform::ui::Image> cover;  // of a song that is not an MP3
    };
    void currentFileItemOpened(const OpenedSong& opened);

    // Screen.
    void refreshSongInformation();
    void songTagsArrived();
    void setBarsAlpha(double alpha, bool withLyrics);
    // The view the sub-screens flip over: the navigation's, or the player's own outside one.
    std::shared_ptr<platform::ui::View> flipHost();
    void flipIn(const std::shared_ptr<platform::ui::View>& subScreen);
    void flipOut(const std::shared_ptr<platform::ui::View>& subScreen);
    void showTimerButtonState();

    // --- Fields of the queue ---
    MutableFileItems mediaFileItemsArray_;
    std::vector<std::int64_t> mediaIndicesArray_;
    std::int32_t curPlayingFileItemIndex_ = 0;
    std::shared_ptr<FileItem> curPlayingFileItem_;
    std::optional<std::string> currFolderPath_;
    std::shared_ptr<FileItem> playlistFileItem_;
    std::int32_t repeatMode_ = 0;
    std::optional<std::string> currentPlayFilePath_;

    // --- Fields of playback ---
    std::shared_ptr<platform::media::AudioPlayer> player_;
    std::shared_ptr<platform::media::AudioPlayer> silentAudioPlayer_;
    std::shared_ptr<platform::fnd::Timer> audioTimer_;
    bool hasLoadedSomeSongFlag_ = false;
    std::atomic<bool> canUpdateInfoCenter_ = false;
    std::atomic<double> currentTime_ = 0;
    double beforeInterruptionTime_ = -1.0;
    bool wasPlayingMusicFlag_ = false;
    platform::fnd::LatestWork songOpen_;
    // Play and pause while the song opens say whether it starts once open.
    bool playWhenOpened_ = true;
    std::shared_ptr<platform::ui::Image> currentCover_;

    // --- Fields of the remote controls ---
    bool remoteCommandCenterAvailableFlag_ = false;
    bool remoteCommandCenterInitializedFlag_ = false;
    float seekRate_ = 0;
    bool audioSeekInProgressFlag2_ = false;
    std::shared_ptr<platform::fnd::Timer> audioSeekTimer_;
    bool audioSeekInProgressFlag_ = false;
    std::shared_ptr<platform::fnd::Timer> seekTimer_;
    bool seekValueChangedFlag_ = false;
    std::shared_ptr<platform::fnd::Timer> scrubSeekTimer_;
    platform::ui::Point seekRateTouchStartPoint_;

    // --- Fields of the screen ---
    std::weak_ptr<platform::ui::TabBarController> tabBarController_;
    std::weak_ptr<platform::ui::NavigationController> rootNavigationController_;
    std::shared_ptr<SongInfoViewController> songInfoViewController_;
    std::shared_ptr<platform::ui::NavigationController> musicPlayListNavigationController_;
    std::shared_ptr<MusicPlayListViewController> musicPlayListViewController_;
    std::shared_ptr<MPSleepTimerViewController> musicPlayerSleepTimerViewController_;
    std::shared_ptr<RingtoneMakerViewController> ringtoneMakerViewController_;
    std::shared_ptr<platform::ui::BarButtonItem> makeRingtoneBarButton_;
    std::shared_ptr<platform::ui::View> upperToolBarBackgroundView_;
    std::shared_ptr<platform::ui::View> bottomToolBarBackgroundView_;
    std::shared_ptr<platform::ui::Slider> audioSeekSlider_;
    std::shared_ptr<platform::ui::Slider> volumeSlider_;
    std::shared_ptr<platform::media::VolumeView> systemVolumeSlider_;
    std::shared_ptr<VLLyricsView> lyricsTextView_;
    std::shared_ptr<platform::ui::ImageView> lyriceBackgroundImageView_;
    std::shared_ptr<platform::ui::ImageView> albumArtImageView_;
    std::shared_ptr<VLCRTapView> tapView_;
    std::shared_ptr<platform::ui::View> navigationItemTitleView_;
    std::shared_ptr<platform::ui::Label> songNavBarLabel_;
    std::shared_ptr<platform::ui::Label> artistNavBarLabel_;
    std::shared_ptr<platform::ui::Label> albumNavBarLabel_;
    std::shared_ptr<platform::ui::Label> playListLabel_;
    std::shared_ptr<platform::ui::Label> currentTimeLabel_;
    std::shared_ptr<platform::ui::Label> totalTimeLabel_;
    std::shared_ptr<platform::ui::Button> infoButton_;
    std::shared_ptr<platform::ui::Button> playButton_;
    std::shared_ptr<platform::ui::Button> repeatButton_;
    std::shared_ptr<platform::ui::Button> lyricsButton_;
    std::shared_ptr<platform::ui::Button> shuffleButton_;
    std::shared_ptr<platform::ui::Button> timerButton_;
    std::shared_ptr<platform::ui::Button> rewindButton_;
    std::shared_ptr<platform::ui::Button> forwardButton_;
    std::shared_ptr<platform::ui::Button> playListButton_;
    std::shared_ptr<platform::ui::Image> playlistRepeatImage_;
    std::shared_ptr<platform::ui::Image> songRepeatImage_;
    std::shared_ptr<platform::ui::View> scrubSeekView_;
    std::shared_ptr<platform::ui::ImageView> seekRateImageView_;
    std::shared_ptr<platform::ui::ImageView> scrubSeekImageView_;
    std::shared_ptr<platform::ui::Label> scrubSeekLabel_;
    std::shared_ptr<platform::ui::Image> scrubSeekForwardImage_;
    std::shared_ptr<platform::ui::Image> scrubSeekBackwardImage_;
    std::shared_ptr<GlobalMusicPlayer> globalMusicPlayer_;
    bool viewIsVisible_ = false;
    bool isShowinSongInfoFlag_ = false;
    bool isShowingPlayListFlag_ = false;
    bool isShowingRingtoneMakerFlag_ = false;
    bool lyricsON_ = false;
    mutable platform::ui::InterfaceOrientation currentOrientation_ =
        platform::ui::InterfaceOrientation::Portrait;
    AudioPlayerViewControllerDelegate* delegate_ = nullptr;
};

}  // namespace corvanella
