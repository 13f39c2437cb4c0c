#pragma once
// The ringtone maker: a window of two markers over the song's time line, which scrolls beneath
// them, chooses a clip (7.4 to 40 s at 0.2 s per point) that keeps within the song (a song
// shorter than the window keeps it at its start); the clip can be heard, and saved as
// "<song> (Ringtone).m4r" in the root of the Documents folder by the clip encoder while a
// progress dialog shows. The audio player owns it and flips it over its own view. Main thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "media/ringtone/AudioClipEncoder.h"
#include "platform/foundation/LatestWork.h"
#include "platform/media/AudioPlayer.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Orientation.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/ViewController.h"

namespace platform::fnd {
class Timer;
}

namespace platform::ui {
class BarButtonItem;
class Button;
class Image;
class ImageView;
class Label;
class Toolbar;
}  // namespace platform::ui

namespace corvanella {

class FileItem;
class ProgressIOSAlertView;
class RingtoneMakerViewController;

// The host; a method it does not answer does nothing.
class RingtoneMakerViewControllerDelegate {
  public:
    virtual ~RingtoneMakerViewControllerDelegate() = default;
    virtual void ringtoneMakerViewControllerWillStartConversion(RingtoneMakerViewController&) {}
    virtual void ringtoneMakerViewControllerRevealFile(RingtoneMakerViewController&,
                                                       const std::string&) {}
    virtual void helpButtonTappedForRingtoneMakerViewController(RingtoneMakerViewController&) {}
    virtual void doneButtonTappedForRingtoneMakerViewController(RingtoneMakerViewController&) {}
};

class RingtoneMakerViewController : public platform::ui::ViewController,
                                    public platform::ui::ScrollViewDelegate,
                                    public platform::media::AudioPlayerDelegate,
                                    public platform::ui::AlertViewDelegate,
                                    public AudioClipEncoderDelegate {
  public:
    static constexpr double kGraphWidthFactor = 0.2;  // seconds per point
    static constexpr double kTrackStart = 20;         // the track's start at offset 0
    static constexpr double kMarkerWidth = 36;        // a marker's centre is 18 points in
    static constexpr double kShortestBand = 37;
    static constexpr double kWidestBand = 200;

    RingtoneMakerViewController();
    ~RingtoneMakerViewController() override;

    void setDelegate(RingtoneMakerViewControllerDelegate* delegate) { delegate_ = delegate; }
    const std::shared_ptr<FileItem>& songFileItem() const { return songFileItem_; }
    void setSongFileItem(std::shared_ptr<FileItem> item) { songFileItem_ = std::move(item); }
    // Opens the song on a worker; the track and the labels follow when it is open.
    void loadSong();
    bool openingSong() const { return songOpen_.isRunning(); }
    bool shouldAutorotateToInterfaceOrientation(
        platform::ui::InterfaceOrientation orientation) const override;
    void shouldAutorotateToInterfaceOrientationAfterDelay();
    void beginInterruption();
    void endInterruptionWithFlags(unsigned flags);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Actions.
    void doneBarButtonTapped();
    void helpButtonTapped();
    void playButtonTapped();
    void saveButtonTapped();

    // The finger on the window.
    void touchesBeganWithEvent(const platform::ui::Touches& touches,
                               const std::shared_ptr<platform::ui::Event>& event) override;
    void touchesMovedWithEvent(const platform::ui::Touches& touches,
                               const std::shared_ptr<platform::ui::Event>& event) override;
    void touchesEndedWithEvent(const platform::ui::Touches& touches,
                               const std::shared_ptr<platform::ui::Event>& event) override;
    void setClipWindowForTouchMove(platform::ui::Point point);

    void scrollViewDidScroll(platform::ui::ScrollView&) override;
    void scrollViewWillBeginDragging(platform::ui::ScrollView&) override;
    void scrollViewDidEndDraggingWillDecelerate(platform::ui::ScrollView&, bool) override;
    void audioPlayerDidFinishPlayingSuccessfully(platform::media::AudioPlayer&, bool) override;
    void alertViewDidDismissWithButtonIndex(platform::ui::AlertView& alert, long index) override;
    void AudioClipEncoderDidMakeProgress(AudioClipEncoder&, float fraction) override;
    void AudioClipEncoderDidFinishConversion(AudioClipEncoder&) override;
    void AudioClipEncoderDidFailWithError(AudioClipEncoder&,
                                          const platform::fnd::Error& error) override;

    // For the console, the host and tests.
    float clipStartTime() const { return clipStartTime_; }
    float clipEndTime() const { return clipEndTime_; }
    float songDuration() const { return songDuration_; }
    bool previewPlaying() const { return audioPlayer_ && audioPlayer_->playing(); }
    const std::string& ringtoneFileName() const { return ringtoneFileName_; }
    const std::shared_ptr<platform::ui::ImageView>& clipStartSetButtonImageView() const {
        return clipStartSetButtonImageView_;
    }
    const std::shared_ptr<platform::ui::ImageView>& clipEndSetButtonImageView() const {
        return clipEndSetButtonImageView_;
    }
    const std::shared_ptr<platform::ui::ImageView>& clipSelectedPortionImageView() const {
        return clipSelectedPortionImageView_;
    }
    const std::shared_ptr<platform::ui::ScrollView>& trackGraphScrollView() const {
        return trackGraphScrollView_;
    }
    const std::shared_ptr<platform::ui::Label>& clipStartTimeLabel() const {
        return clipStartTimeLabel_;
    }
    const std::shared_ptr<platform::ui::Label>& clipEndTimeLabel() const {
        return clipEndTimeLabel_;
    }
    const std::shared_ptr<platform::ui::Label>& clipTotalLengthLabel() const {
        return clipTotalLengthLabel_;
    }
    const std::shared_ptr<platform::ui::Button>& saveButton() const { return saveButton_; }
    const std::shared_ptr<platform::ui::Button>& playButton() const { return playButton_; }
    const std::shared_ptr<platform::ui::Button>& helpButton() const { return helpButton_; }
    bool encoding() const { return encoder_ != nullptr; }

  private:
    // What moved: the end marker, the track beneath the window, or the window as a whole.
    enum class WindowChange { EndMarker, Track, Window };

    void refreshTimeLabels();
    void updateBand();
    void keepWindowWithinSong(WindowChange change);
    void stopAutomaticScrolling();
    void requestAutomaticScrolling(bool toTheRight);
    void automaticScrollingRequest(bool toTheRight);
    void automaticScrollingStep(bool toTheRight);
    void stopPreview();
    void pausePreview();
    void playFromClipStart();
    void updateAudioTimeLine();
    void setButtonsEnabled(bool enabled);
    void endEncoding();
    void goToParentView();
    void applicationWillEnterForeground();
    std::string documentsPathOf(const std::string& name) const;
    static std::string minutesAndSeconds(double seconds);
    void setMarkerX(platform::ui::ImageView& marker, double x);
    void songOpened(std::shared_ptr<platform::media::AudioPlayer> opened);

    std::shared_ptr<platform::ui::ScrollView> trackGraphScrollView_;
    std::shared_ptr<platform::ui::Label> clipStartTimeLabel_, clipEndTimeLabel_,
        clipTotalLengthLabel_, clipCurrentPlayTimeLabel_;
    std::shared_ptr<platform::ui::Toolbar> toolbar_;
    std::shared_ptr<platform::ui::BarButtonItem> doneBarButton_;
    std::shared_ptr<platform::ui::Button> helpButton_, playButton_, saveButton_;
    std::shared_ptr<platform::ui::ImageView> trackImageView_;
    std::shared_ptr<platform::ui::ImageView> clipStartSetButtonImageView_,
        clipEndSetButtonImageView_, clipPlayTimeMakerImageView_, clipSelectedPortionImageView_;
    std::shared_ptr<platform::ui::Image> clipButtonNormalImage_, clipButtonSelectedImage_;
    std::shared_ptr<FileItem> songFileItem_;
    std::string ringtoneFileName_;
    float songDuration_ = 0;
    float clipStartTime_ = 0;
    float clipEndTime_ = 40;
    bool clipStartButtonSelected_ = false;
    bool clipEndButtonSelected_ = false;
    bool isDragingScrollViewToTheLeft_ = false;
    bool isDragingScrollViewToTheRight_ = false;
    bool musicWasPlayingPreviously_ = false;
    mutable platform::ui::InterfaceOrientation currentOrientation_ =
        platform::ui::InterfaceOrientation::Portrait;
    std::shared_ptr<ProgressIOSAlertView> progressAlertView_;
    std::shared_ptr<platform::media::AudioPlayer> audioPlayer_;
    // Play pressed while the song opens waits for it.
    platform::fnd::LatestWork songOpen_;
    bool playWhenOpened_ = false;
    std::shared_ptr<platform::fnd::Timer> playBackTimer_;
    std::shared_ptr<AudioClipEncoder> encoder_;
    RingtoneMakerViewControllerDelegate* delegate_ = nullptr;
};

}  // namespace corvanella
