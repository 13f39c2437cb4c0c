#pragma once
// The application's own video player: it plays a queue of movies on the platform's movie player
// and lays its own controls over the picture (play, previous and next, done, full screen,
// snapshot, subtitles and the playlist panel, a seek slider, the elapsed and remaining time, a
// title that fades in and out and the subtitle of the moment). A horizontal drag across the
// picture scrubs through the movie; the snapshot button saves the picture on screen. It tells
// its delegate when it is done or could not play anything.
//
// A movie's life: playCurrentMovie (a new platform player, flags reset) → the time line runs
// every 0.5 s (the movie counts as seen playing) → the finish report → the next movie 0.5 s
// later, the previous one, or the player closes. It turns with the device to every orientation
// the shell allows, in a portrait or a landscape layout. Main thread only, except the snapshot
// workers, which the player joins before it goes.

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/views/VLCRTapView.h"
#include "media/video/MoviePlayListViewController.h"
#include "media/video/VLSRTItem.h"
#include "platform/uikit/ViewController.h"

namespace platform::fnd {
struct Notification;
class Timer;
}  // namespace platform::fnd
namespace platform::media {
class MoviePlayerController;
class VolumeView;
}  // namespace platform::media
namespace platform::ui {
class Application;
class Button;
class Image;
class ImageView;
class Label;
class NavigationController;
class Slider;
}  // namespace platform::ui

namespace corvanella {

class FileItem;
class VLCRMoviePlayerController;

class CustomMoviePlayerControllerDelegate {
  public:
    virtual ~CustomMoviePlayerControllerDelegate() = default;
    virtual void customMoviePlayerControllerFinishedPlayingMovie(VLCRMoviePlayerController&) {}
    virtual void customMoviePlayerControllerPlayingMovieFailed(VLCRMoviePlayerController&) {}
};

class VLCRMoviePlayerController : public platform::ui::ViewController,
                                  public VLCRTapViewDelegate,
                                  public VLCRTapViewDataSource,
                                  public MoviePlayListViewControllerDelegate {
  public:
    using FileItems = std::vector<std::shared_ptr<FileItem>>;

    VLCRMoviePlayerController();
    ~VLCRMoviePlayerController() override;

    const std::shared_ptr<platform::media::MoviePlayerController>& moviePlayer() const {
        return moviePlayer_;
    }
    CustomMoviePlayerControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(CustomMoviePlayerControllerDelegate* delegate) { delegate_ = delegate; }
    // The queue itself; the playlist panel edits this same array.
    const std::shared_ptr<FileItems>& mediaFileItemsArray() const { return mediaFileItemsArray_; }
    void setMediaFileItemsArray(FileItems items);
    const std::shared_ptr<FileItem>& curPlayingFileItem() const { return curPlayingFileItem_; }
    void setCurPlayingFileItem(std::shared_ptr<FileItem> item) {
        curPlayingFileItem_ = std::move(item);
    }
    int curPlayingFileItemIndex() const { return curPlayingFileItemIndex_; }
    void setCurPlayingFileItemIndex(int index) override { curPlayingFileItemIndex_ = index; }
    const std::shared_ptr<FileItem>& playlistFileItem() const { return playlistFileItem_; }
    void setPlaylistFileItem(std::shared_ptr<FileItem> item) {
        playlistFileItem_ = std::move(item);
    }

    // What a person sees.
    const std::shared_ptr<platform::ui::Label>& currentTimeLabel() const {
        return currentTimeLabel_;
    }
    const std::shared_ptr<platform::ui::Label>& totalTimeLabel() const { return totalTimeLabel_; }
    const std::shared_ptr<platform::ui::Label>& subTitlesLabel() const { return subTitlesLabel_; }
    const std::shared_ptr<platform::ui::Label>& movieTitleLabel() const { return movieTitleLabel_; }
    const std::shared_ptr<platform::ui::Button>& playButton() const { return playButton_; }
    const std::shared_ptr<platform::ui::Button>& subtitlesButton() const {
        return subtitlesButton_;
    }
    const std::shared_ptr<platform::ui::Slider>& seekSlider() const { return seekSlider_; }
    const std::shared_ptr<platform::ui::Slider>& volumeSlider() const { return volumeSlider_; }
    const std::shared_ptr<VLCRTapView>& mediaPlayerOverLayView() const {
        return mediaPlayerOverLayView_;
    }
    const std::shared_ptr<platform::ui::View>& scrubSeekView() const { return scrubSeekView_; }
    const std::shared_ptr<platform::ui::Label>& scrubSeekLabel() const { return scrubSeekLabel_; }
    const std::shared_ptr<MoviePlayListViewController>& moviePlayListViewController() const {
        return moviePlayListViewController_;
    }
    const std::shared_ptr<platform::ui::NavigationController>& moviePlayListNavigationController()
        const {
        return moviePlayListNavigationController_;
    }
    const std::shared_ptr<platform::ui::View>& upperToolBar() const { return upperToolBar_; }
    const std::shared_ptr<platform::ui::View>& bottomToolBar() const { return bottomToolBar_; }
    const std::vector<VLSRTItem>& subtitlesArray() const { return subtitlesArray_; }
    bool isShowingPlayListFlag() const { return isShowingPlayListFlag_; }
    bool playerControlsHiddenFlag() const { return playerControlsHiddenFlag_; }
    bool fullScreenModeFlag() const { return fullScreenModeFlag_; }
    float seekRate() const { return seekRate_; }
    int snapShotIndex() const;

    // Called by the root controller.
    void loadMoviePlayList();
    void cancelAllRequests();
    void applicationWillResignActive(platform::ui::Application&);

    // Interface actions.
    void playButtonTapped();
    void rewindButtonTouchDown();
    void rewindButtonTouchUp();
    void forwardButtonTouchDown();
    void forwardButtonTouchUp();
    void doneButtonTapped();
    void fullScreenButtonTapped();
    void seekSliderTouchDown();
    void seekSliderTouchUp();
    void seekSliderValueChanged();
    void snapShotButtonTapped();
    void subtitlesButtonTapped();
    void palylistButtonTapped();

    // Overlay reports.
    void vlcrTapViewSingleTapped(VLCRTapView&) override;
    void vlcrTapViewDoubleTapped(VLCRTapView&) override;
    bool isPointValidForTapWithPoint(VLCRTapView&, platform::ui::Point point) override;
    void vlcrTapViewMovedStartedWithPoint(VLCRTapView&, platform::ui::Point point) override;
    bool vlcrTapViewMovedWithPoint(VLCRTapView&, platform::ui::Point point) override;
    void vlcrTapViewMovedEndedWithPoint(VLCRTapView&, platform::ui::Point point) override;

    // Playlist panel reports.
    void moviePlayListViewControllerDoneButtonTapped(MoviePlayListViewController&) override;
    void moviePlayListViewControllerDidSelectFileItem(MoviePlayListViewController&,
                                                      std::shared_ptr<FileItem> item) override;

    // The snapshot worker's step (its own thread).
    void takeSnapShotAtTimeInterval(
        const std::shared_ptr<platform::media::MoviePlayerController>& player,
        const std::shared_ptr<FileItem>& item, double seconds);

    // Rotation: every orientation (the shell applies the orientation lock); the layout follows
    // 0.01 s after the answer, and an open panel is asked in turn.
    platform::ui::InterfaceOrientationMask supportedInterfaceOrientations() const override {
        return platform::ui::kInterfaceOrientationMaskAll;
    }
    bool shouldAutorotateToInterfaceOrientation(
        platform::ui::InterfaceOrientation orientation) const override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

  private:
    void orientationIsPortart();
    void orientationIsLandscape();
    void layOutFor(bool landscape);
    void _didRotateAfterDelay();
    void didRotate();
    void addRotationListener();
    void removeRotationListener();
    void updatePlayList();
    bool canShowAdvanceMoviePlayer() const;
    bool setCurrentSRTItemWithStartingIndex(int index);
    void showPlayerControlls();
    void hidePlayerControlls();
    void showMovieTitle();
    void hideMovieTitle();
    bool playMovieAt(int index);
    void playCurrentMovie();
    void startCurrentMovie();
    void closeAdvanceMoviePlayer();
    void closeDefaultMoviePlayer();
    void moviePreparedToPlayDidChange();
    void moviePlayBackDidFinish();
    void beginSeekingBackward();
    void beginSeekingForward();
    void canUpdateTimeLineNow();
    void updateTimeLine();
    void seekUpdateTimeLine();

    void retireMoviePlayer();
    void retireMoviePlayerIgnoringItsFinish();
    void observeFinish();
    void restartHideTimer();
    void cancelHideTimer();
    void showTimes(double current, double duration);
    // The panel flips in over the movie or away from it.
    void flipPanel(bool in);
    void closePanelView();
    void loadSubtitles();
    void showError(const std::string& reason);
    void tellDelegate(bool failed);
    void later(const char* name, double seconds, void (VLCRMoviePlayerController::*step)());

    std::shared_ptr<platform::ui::NavigationController> moviePlayListNavigationController_;
    std::shared_ptr<MoviePlayListViewController> moviePlayListViewController_;
    std::shared_ptr<VLCRTapView> mediaPlayerOverLayView_;
    std::shared_ptr<platform::ui::View> upperToolBar_, bottomToolBar_;
    std::shared_ptr<platform::ui::Button> playButton_, rewindButton_, forwardButton_, doneButton_,
        maximizeButton_, snapShotButton_, subtitlesButton_, playlistButton_;
    std::shared_ptr<platform::ui::Label> currentTimeLabel_, totalTimeLabel_, nowPlayingLabel_,
        movieTitleLabel_, subTitlesLabel_;
    std::shared_ptr<platform::ui::Slider> seekSlider_, volumeSlider_;
    std::shared_ptr<platform::ui::View> scrubSeekView_;
    std::shared_ptr<platform::ui::ImageView> seekRateImageView_, scrubSeekImageView_;
    std::shared_ptr<platform::ui::Label> scrubSeekLabel_;
    std::vector<VLSRTItem> subtitlesArray_;
    const VLSRTItem* currentSRTItem_ = nullptr;
    std::shared_ptr<FileItems> mediaFileItemsArray_ = std::make_shared<FileItems>();
    std::shared_ptr<FileItem> curPlayingFileItem_;
    std::shared_ptr<FileItem> playlistFileItem_;
    int curPlayingFileItemIndex_ = 0;
    std::shared_ptr<platform::media::MoviePlayerController> moviePlayer_;
    std::shared_ptr<platform::media::VolumeView> systemVolumeSlider_;
    std::shared_ptr<platform::fnd::Timer> movieTimer_, scrubSeekTimer_;
    std::shared_ptr<platform::ui::Image> maximizeButtonImage_, minimizeButtonImage_,
        scrubSeekForwardImage_, scrubSeekBackwardImage_;
    bool canUpdateTimeLineFlag_ = false;
    bool isShowingPlayListFlag_ = false;
    bool rewindButtonIsPressedFlag_ = false;
    bool doneButtonWasTappedFlag_ = false;
    bool hasStartedBackwardSeekFlag_ = false;
    bool hasStartedForwardSeekFlag_ = false;
    bool movieIsCorruptFlag_ = false;
    bool nextPrevMovieButtonTappedFlag_ = false;
    bool playerControlsHiddenFlag_ = false;
    bool fullScreenModeFlag_ = false;
    bool isPlayingFlag_ = false;
    bool skipViewWillDisappearFlag_ = false;
    // The delegate hears once that the player closed.
    bool closedFlag_ = false;
    float seekRate_ = 1;
    platform::ui::Point seekRateTouchStartPoint_{};
    CustomMoviePlayerControllerDelegate* delegate_ = nullptr;

    // Snapshots: the number last used for the current movie, shared with the workers.
    mutable std::mutex snapShotMutex_;
    int snapShotIndex_ = 0;
    struct SnapShotWorker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };
    std::vector<SnapShotWorker> snapShotWorkers_;
};

}  // namespace corvanella
