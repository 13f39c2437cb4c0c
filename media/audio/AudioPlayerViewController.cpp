// The player screen: the artwork in the middle, a top bar with the queue number and the mode
// buttons, a bottom bar with the transport controls, the seek slider, the system volume and the
// times, the song's title, artist and album in the navigation bar, and the lyrics over the
// artwork. It flips over to the song info screen and the now-playing list and presents the
// sleep timer as a sheet. The player's life as an object starts here too.

#include "media/audio/AudioPlayerViewController.h"

#include <initializer_list>

#include "core/filestore/FileItem.h"
#include "core/hooks/MainTabBar.h"
#include "core/names/SettingsKeys.h"
#include "core/settings/SettingsManager.h"
#include "core/util/ControllerAdditions.h"
#include "core/util/UtilitiesManager.h"
#include "core/views/PlayerSliderImages.h"
#include "media/tags/SongInfoViewController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/RemoteCommandCenter.h"
#include "platform/media/VolumeView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/NavigationBar.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/Slider.h"
#include "platform/uikit/TabBarController.h"

namespace corvanella {

namespace {

namespace fnd = platform::fnd;
namespace media = platform::media;
namespace ui = platform::ui;

// The delays and durations are in seconds, as the run loop and the view animations take them;
// kSetupDelay defers setupClass until after the constructor has returned.
constexpr double kSetupDelay = 0.1;
constexpr double kLayoutDelay = 0.1;
constexpr double kTabBarRelayoutDelay = 0.1;
constexpr double kFlipDuration = 1.0;
constexpr double kBarsFadeDuration = 0.5;
constexpr double kLyricsFadeDuration = 0.25;
// The two bar heights set the starting frames in loadView, and through those frames they also size
// the lyrics area in the delayed layout.
constexpr double kTopBarHeight = 44;
constexpr double kBottomBarHeight = 130;

// The text is passed through localizedString before it is shown. refreshAllInfoLabels hides the
// lyrics right after setting it, so it appears only once lyricsButtonTapped has run
// refreshLyricsView again with lyricsON_ true, which takes two taps from the starting state.
constexpr const char* kLyricsNotFound =
    "\n\nLyrics Not Found.\n\n\n(Note: use the info button on the top right corner to enter some "
    "lyrics for this song.)";

// Each bar button is built here with only a frame, the custom type and a localized accessibility
// label; images and titles are set elsewhere.
std::shared_ptr<ui::Button> controlButton(const ui::Rect& frame, const char* label) {
    auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom, frame);
    button->setAccessibilityLabel(ui::localizedString(label));
    return button;
}

// Asked again on each call rather than cached; the delayed layout uses it to pick the fixed tablet
// artwork frames.
bool isTablet() {
    return ui::Device::currentDevice().userInterfaceIdiom() == ui::UserInterfaceIdiom::Tablet;
}

}  // namespace

// --- The player object, as its interface file makes it ---

AudioPlayerViewController::AudioPlayerViewController()
    : ViewController("AudioPlayerViewController"),
      songInfoViewController_(std::make_shared<SongInfoViewController>()),
      musicPlayListViewController_(std::make_shared<MusicPlayListViewController>()),
      musicPlayerSleepTimerViewController_(std::make_shared<MPSleepTimerViewController>()),
      ringtoneMakerViewController_(std::make_shared<RingtoneMakerViewController>()),
      lyricsON_(true) {
    // The child controllers already exist from the initializer list, so everything below can wire
    // them up before any view is loaded.
    setTitle(ui::localizedString("Now Playing"));
    // The list's navigation controller is never pushed. playListButtonTapped flips its view in
    // over the host and makes its appearance calls by hand.
    musicPlayListNavigationController_ =
        std::make_shared<ui::NavigationController>(musicPlayListViewController_);
    // The list and the sleep timer get raw back pointers to this player, and the destructor clears
    // both.
    musicPlayListViewController_->setAudioPlayerViewController(this);
    musicPlayerSleepTimerViewController_->setDelegate(this);
    // The info screen reports back through these two callbacks. Done flips it away, and a finished
    // tag read refreshes the artwork, the labels and the now-playing info.
    songInfoViewController_->setDoneAction([this] { songInfoDoneButtonTapped(); });
    songInfoViewController_->setTagsReadAction([this] { songTagsArrived(); });
    // The call is keyed by this object and a name, so cancelPreviousPerformRequests in the
    // destructor drops it if the player goes away within the 0.1 s.
    fnd::RunLoop::main().performAfterDelay(this, "setupClass", kSetupDelay,
                                           [this] { setupClass(); });
}

// Teardown undoes each registration made on other objects: pending delayed calls, notifications,
// the four timers, remote-command targets and every delegate or back pointer. After that, none of
// them still points at this player.
AudioPlayerViewController::~AudioPlayerViewController() {
    fnd::RunLoop::main().cancelPreviousPerformRequests(this);
    fnd::NotificationCenter::defaultCenter().removeObserver(this);
    // Any of the four timers may be null, and null ones are skipped.
    for (const auto& timer : {audioTimer_, audioSeekTimer_, seekTimer_, scrubSeekTimer_})
        if (timer) timer->invalidate();
    // Removal runs only when remoteCommandCenterInitializedFlag_ is set. This object is then
    // removed as target from each of the eleven commands listed.
    if (remoteCommandCenterInitializedFlag_) {
        auto& center = media::RemoteCommandCenter::sharedCommandCenter();
        for (auto* command : std::initializer_list<media::RemoteCommand*>{
                 &center.playCommand(), &center.pauseCommand(), &center.stopCommand(),
                 &center.togglePlayPauseCommand(), &center.nextTrackCommand(),
                 &center.previousTrackCommand(), &center.seekForwardCommand(),
                 &center.seekBackwardCommand(), &center.skipBackwardCommand(),
                 &center.skipForwardCommand(), &center.changePlaybackPositionCommand()})
            command->removeTarget(this);
    }
    // The tap view, lyrics view and player lose their delegate links to this object only if they
    // were created; before loadView they are null.
    if (player_) player_->setDelegate(nullptr);
    if (tapView_) {
        tapView_->setDelegate(nullptr);
        tapView_->setDataSource(nullptr);
    }
    if (lyricsTextView_) lyricsTextView_->setTouchDelegate(nullptr);
    musicPlayListViewController_->setAudioPlayerViewController(nullptr);
    musicPlayerSleepTimerViewController_->setDelegate(nullptr);
    // The mini player's delegate is cleared only if it still points at this player; any other
    // delegate is left in place.
    if (globalMusicPlayer_ && globalMusicPlayer_->delegate() == this)
        globalMusicPlayer_->setDelegate(nullptr);
}

// The interface file: the views in their portrait places on a phone; the layout moves them.
void AudioPlayerViewController::loadView() {
    // Every frame below comes from the screen's width and height in portrait phone terms. On a
    // 320×480 screen, for example, the artwork is 320×320 at y=80.
    const auto root = std::make_shared<ui::View>(ui::Screen::mainScreen().bounds());
    setView(root);
    const double width = root->bounds().width();
    const double height = root->bounds().height();
    root->setBackgroundColor(ui::Color::blackColor());

    // The max keeps the artwork's top at 0 when the screen is wider than tall.
    albumArtImageView_ = std::make_shared<ui::ImageView>(
        ui::Rect{{0, std::max((height - width) / 2, 0.0)}, {width, width}});
    // The tap view covers the whole root and sits above the artwork, so taps on the picture reach
    // it. isPointValidForTapWithPoint makes it ignore taps that land on an opaque bar.
    tapView_ = std::make_shared<VLCRTapView>(root->bounds());
    tapView_->setAutoresizingMask(ui::kViewAutoresizingFlexibleWidth |
                                  ui::kViewAutoresizingFlexibleHeight);
    tapView_->setAccessibilityLabel(ui::localizedString("Artwork"));
    tapView_->setDelegate(this);
    tapView_->setDataSource(this);
    // Neither lyrics view gets a frame here; shouldAutorotateToInterfaceOrientationAfterDelay
    // places them below the top bar.
    lyriceBackgroundImageView_ = std::make_shared<ui::ImageView>();
    lyriceBackgroundImageView_->setBackgroundColor(ui::Color::colorWithWhiteAlpha(0, 0.6));
    lyricsTextView_ = std::make_shared<VLLyricsView>();
    lyricsTextView_->setTouchDelegate(this);
    lyricsTextView_->setAccessibilityLabel(ui::localizedString("Lyrics"));

    upperToolBarBackgroundView_ =
        std::make_shared<ui::View>(ui::Rect{{0, 0}, {width, kTopBarHeight}});
    upperToolBarBackgroundView_->setAutoresizingMask(ui::kViewAutoresizingFlexibleWidth);
    upperToolBarBackgroundView_->setBackgroundColor(ui::Color::colorWithWhiteAlpha(0, 0.7));
    playListLabel_ = std::make_shared<ui::Label>(ui::Rect{{10, 12}, {90, 20}});
    // The mode buttons are placed from the right edge. With width 320, repeat starts at x=105,
    // shuffle at 150, lyrics at 195, the list button at 240 and info at 280, ending at 315.
    repeatButton_ = controlButton({{width - 215, 2}, {40, 40}}, "Repeat");
    shuffleButton_ = controlButton({{width - 170, 2}, {40, 40}}, "Shuffle");
    lyricsButton_ = controlButton({{width - 125, 2}, {40, 40}}, "Lyrics");
    playListButton_ = controlButton({{width - 80, 2}, {35, 40}}, "Now Playing List");
    infoButton_ = controlButton({{width - 40, 2}, {35, 40}}, "Song Info");
    for (const auto& subview : std::initializer_list<std::shared_ptr<ui::View>>{
             playListLabel_, repeatButton_, shuffleButton_, lyricsButton_, playListButton_,
             infoButton_})
        upperToolBarBackgroundView_->addSubview(subview);

    // The flexible top margin keeps the bar pinned to the bottom as it stretches with the width.
    // On a 480-high screen it starts at y=350.
    bottomToolBarBackgroundView_ = std::make_shared<ui::View>(
        ui::Rect{{0, height - kBottomBarHeight}, {width, kBottomBarHeight}});
    bottomToolBarBackgroundView_->setAutoresizingMask(ui::kViewAutoresizingFlexibleWidth |
                                                      ui::kViewAutoresizingFlexibleTopMargin);
    bottomToolBarBackgroundView_->setBackgroundColor(ui::Color::colorWithWhiteAlpha(0, 0.7));
    currentTimeLabel_ = std::make_shared<ui::Label>(ui::Rect{{5, 8}, {50, 20}});
    // The seek slider spans the gap between the two 50-wide time labels. With width 320 it runs
    // from x=60 to 260, and the total-time label starts at 265.
    audioSeekSlider_ = std::make_shared<ui::Slider>(ui::Rect{{60, 8}, {width - 120, 20}});
    audioSeekSlider_->setAccessibilityLabel(ui::localizedString("Position"));
    totalTimeLabel_ = std::make_shared<ui::Label>(ui::Rect{{width - 55, 8}, {50, 20}});
    // The transport buttons are placed around width/2. With width 320, previous starts at x=70,
    // play covers 135 to 185 (centred on 160) and next starts at 200.
    rewindButton_ = controlButton({{width / 2 - 90, 38}, {50, 44}}, "Previous");
    playButton_ = controlButton({{width / 2 - 25, 38}, {50, 44}}, "Play");
    forwardButton_ = controlButton({{width / 2 + 40, 38}, {50, 44}}, "Next");
    timerButton_ = controlButton({{width - 70, 38}, {65, 44}}, "Sleep Timer");
    // Its frame is later given to the system volume view, and viewDidLoad then hides it.
    volumeSlider_ = std::make_shared<ui::Slider>(ui::Rect{{20, 92}, {width - 40, 30}});
    volumeSlider_->setValue(1);
    for (const auto& subview : std::initializer_list<std::shared_ptr<ui::View>>{
             currentTimeLabel_, audioSeekSlider_, totalTimeLabel_, rewindButton_, playButton_,
             forwardButton_, timerButton_, volumeSlider_})
        bottomToolBarBackgroundView_->addSubview(subview);

    // Three stacked labels form the navigation bar title: song at y=0, artist at 15 and album at
    // 29. The rotation path keeps the 44-high container as wide as the root.
    navigationItemTitleView_ = std::make_shared<ui::View>(ui::Rect{{0, 0}, {width, 44}});
    songNavBarLabel_ = std::make_shared<ui::Label>(ui::Rect{{0, 0}, {width, 16}});
    artistNavBarLabel_ = std::make_shared<ui::Label>(ui::Rect{{0, 15}, {width, 14}});
    albumNavBarLabel_ = std::make_shared<ui::Label>(ui::Rect{{0, 29}, {width, 14}});
    for (const auto& label : {songNavBarLabel_, artistNavBarLabel_, albumNavBarLabel_}) {
        label->setTextAlignment(ui::TextAlignment::Center);
        label->setAutoresizingMask(ui::kViewAutoresizingFlexibleWidth);
        navigationItemTitleView_->addSubview(label);
    }

    // The seek-rate view and the scrub bubble both start hidden.
    seekRateImageView_ = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, {20, 60}});
    seekRateImageView_->setBackgroundColor(ui::Color::colorWithWhiteAlpha(1, 0.3));
    seekRateImageView_->setHidden(true);
    scrubSeekView_ = std::make_shared<ui::View>(ui::Rect{{0, 0}, {60, 30}});
    scrubSeekView_->setHidden(true);
    scrubSeekImageView_ = std::make_shared<ui::ImageView>(ui::Rect{{4, 7}, {24, 16}});
    scrubSeekLabel_ = std::make_shared<ui::Label>(ui::Rect{{30, 5}, {36, 20}});
    scrubSeekView_->addSubview(scrubSeekImageView_);
    scrubSeekView_->addSubview(scrubSeekLabel_);

    // The order of addSubview is the stacking order, from the artwork at the bottom up to the
    // scrub bubble on top. The lyrics and both bars therefore sit above the tap view.
    for (const auto& subview : std::initializer_list<std::shared_ptr<ui::View>>{
             albumArtImageView_, tapView_, lyriceBackgroundImageView_, lyricsTextView_,
             upperToolBarBackgroundView_, bottomToolBarBackgroundView_, seekRateImageView_,
             scrubSeekView_})
        root->addSubview(subview);

    // Wraps target–action registration so each control calls a no-argument member function of this
    // player; the lambdas capture this raw.
    const auto on = [this](const std::shared_ptr<ui::Control>& control, ui::ControlEvents events,
                           void (AudioPlayerViewController::*action)()) {
        control->addTargetActionForControlEvents(
            this, [this, action](ui::Control&) { (this->*action)(); }, events);
    };
    const auto tapped = ui::kControlEventTouchUpInside;
    on(playButton_, tapped, &AudioPlayerViewController::playButtonTapped);
    // Previous and next each get a touch-down and a touch-up action, so the press and the release
    // reach separate handlers.
    on(rewindButton_, ui::kControlEventTouchDown, &AudioPlayerViewController::rewindButtonDown);
    on(rewindButton_, tapped, &AudioPlayerViewController::rewindButtonTapped);
    on(forwardButton_, ui::kControlEventTouchDown, &AudioPlayerViewController::forwardButtonDown);
    on(forwardButton_, tapped, &AudioPlayerViewController::forwardButtonTapped);
    on(shuffleButton_, tapped, &AudioPlayerViewController::shuffleButtonTapped);
    on(repeatButton_, tapped, &AudioPlayerViewController::repeatButtonTapped);
    on(lyricsButton_, tapped, &AudioPlayerViewController::lyricsButtonTapped);
    on(infoButton_, tapped, &AudioPlayerViewController::infoButtonTapped);
    on(playListButton_, tapped, &AudioPlayerViewController::playListButtonTapped);
    on(timerButton_, tapped, &AudioPlayerViewController::timerButtonTapped);
    on(audioSeekSlider_, ui::kControlEventTouchDown,
       &AudioPlayerViewController::audioSeekSliderTouchDown);
    // Both touch-up events end a seek drag, so lifting the finger outside the slider still reaches
    // audioSeekSliderTouchUp.
    on(audioSeekSlider_, tapped | ui::kControlEventTouchUpOutside,
       &AudioPlayerViewController::audioSeekSliderTouchUp);
    on(volumeSlider_, ui::kControlEventValueChanged,
       &AudioPlayerViewController::volumeSliderValueChanged);
}

void AudioPlayerViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    // loadView built the title view, but it only shows once it is set on the navigation item here.
    navigationItem()->setTitleView(navigationItemTitleView_);
    // The Ringtone button exists only when the AAC converter is available. Later code checks
    // makeRingtoneBarButton_ for null before using it.
    if (AudioClipEncoder::AACConverterAvailable()) {
        makeRingtoneBarButton_ = ui::BarButtonItem::withTitle(
            ui::localizedString("Ringtone"), ui::BarButtonItemStyle::Bordered,
            [this](ui::BarButtonItem&) { makeRingtoneBarButtonTapped(); });
        navigationItem()->setRightBarButtonItem(makeRingtoneBarButton_);
    }

    // The system volume view takes the custom slider's frame and stretches with the bar. The
    // custom slider stays in the hierarchy but hidden.
    systemVolumeSlider_ = media::VolumeView::make(volumeSlider_->frame());
    systemVolumeSlider_->setAutoresizingMask(ui::kViewAutoresizingFlexibleWidth);
    bottomToolBarBackgroundView_->addSubview(systemVolumeSlider_);
    volumeSlider_->setHidden(true);

    playlistRepeatImage_ = ui::Image::imageNamed("repeat_on.png");
    songRepeatImage_ = ui::Image::imageNamed("Repeat_on_single.png");
    setPlayerSliderImages(*audioSeekSlider_, *volumeSlider_);
    scrubSeekForwardImage_ = ui::Image::imageNamed("SeekForward.png");
    scrubSeekBackwardImage_ = ui::Image::imageNamed("SeekRewind.png");

    seekRateImageView_->layer().setMasksToBounds(true);
    seekRateImageView_->layer().setCornerRadius(15);
    seekRateImageView_->layer().setBorderWidth(4);
    seekRateImageView_->layer().setBorderColor(ui::Color::clearColor());
    scrubSeekView_->layer().setMasksToBounds(true);
    scrubSeekView_->layer().setCornerRadius(8);
    scrubSeekView_->layer().setBorderWidth(2);
    scrubSeekView_->layer().setBorderColor(ui::Color::whiteColor());
    view()->bringSubviewToFront(scrubSeekView_.get());

    beforeInterruptionTime_ = -1.0;
    // Any nonzero repeatMode_ shows the repeat button as selected.
    repeatButton_->setSelected(repeatMode_ != 0);
    ringtoneMakerViewController_->setDelegate(this);
    // The play button reflects the mini player's state; with no mini player it shows as
    // unselected.
    playButton_->setSelected(globalMusicPlayer_ &&
                             globalMusicPlayer_->playState() == GlobalMusicPlayer::kPlaying);
    refreshTitleLabel();

    // refreshSongInformation parses tags only for MP3 items. Only those items get their labels
    // refreshed here at once, and songTagsArrived refreshes them again when the info screen
    // reports its tags read.
    refreshSongInformation();
    if (curPlayingFileItem_ && curPlayingFileItem_->type() == kMP3Type) refreshAllInfoLabels();

    timerButton_->titleLabel()->setLineBreakMode(ui::LineBreakMode::WordWrap);
    timerButton_->titleLabel()->setTextAlignment(ui::TextAlignment::Center);
    // The button starts in step with lyricsON_, which the constructor set to true.
    lyricsButton_->setSelected(lyricsON_);
    refreshLyricsView();
}

// --- Appearing and disappearing ---

void AudioPlayerViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // viewIsVisible_ decides whether a rotation is passed on to a list or info screen that is
    // flipped in.
    viewIsVisible_ = true;
    _shouldAutorotateToInterfaceOrientation(*this, currentOrientation_);
    // The bars come back fully opaque even if taps had faded them, so isPointValidForTapWithPoint
    // treats them as blocking again.
    upperToolBarBackgroundView_->setAlpha(1);
    bottomToolBarBackgroundView_->setAlpha(1);
    ui::Application::sharedApplication().setStatusBarStyleAnimated(ui::StatusBarStyle::BlackOpaque,
                                                                   true);
    if (auto* navigation = navigationController())
        navigation->navigationBar()->setBarStyle(ui::BarStyle::Black);
    // The tab bar is held weakly. Under iOS 7 it is relaid out at once; otherwise on the next
    // run-loop turn, after checking the weak pointer again.
    const auto tabBarController = tabBarController_.lock();
    if (auto* host = dynamic_cast<MainTabBar*>(tabBarController.get())) {
        if (UtilitiesManager::sharedInstance().isIOS_7()) {
            host->selectedIndexChanged();
        } else {
            fnd::RunLoop::main().post([weak = tabBarController_] {
                if (auto* later = dynamic_cast<MainTabBar*>(weak.lock().get()))
                    later->selectedIndexChanged();
            });
        }
    }
    if (makeRingtoneBarButton_) makeRingtoneBarButton_->setTitle(ui::localizedString("Ringtone"));
    // The mini player bar hides while the full player shows. viewWillDisappear brings it back only
    // when the music-bar setting is on.
    if (globalMusicPlayer_) globalMusicPlayer_->setHidden(true);
    // With an active sleep timer this shows the countdown text; otherwise it shows the plain timer
    // image.
    showTimerButtonState();
}

void AudioPlayerViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    // These run on every appearance, not only the first.
    makeSilentAudioPlayer();
    initRemoteCommandCenter();
    _shouldAutorotateToInterfaceOrientation(*this, currentOrientation_);
}

void AudioPlayerViewController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    viewIsVisible_ = false;
    if (globalMusicPlayer_ && fnd::UserDefaults::standardUserDefaults().boolForKey(kMusicBarKey))
        globalMusicPlayer_->setHidden(false);
    if (auto* navigation = navigationController())
        navigation->navigationBar()->setBarStyle(ui::BarStyle::Default);
}

void AudioPlayerViewController::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    // The info screen is a flipped-in subview rather than a child controller, so its disappearance
    // is forwarded by hand.
    if (isShowinSongInfoFlag_) songInfoViewController_->viewDidDisappear(false);
    // Only a MainTabBar host is relaid out, 0.1 s after the player leaves. The weak pointer is
    // checked again when the delayed block runs, and the call is keyed on this object for
    // cancellation.
    if (dynamic_cast<MainTabBar*>(tabBarController_.lock().get()))
        fnd::RunLoop::main().performAfterDelay(
            this, "selectedIndexChanged", kTabBarRelayoutDelay, [weak = tabBarController_] {
                if (auto* host = dynamic_cast<MainTabBar*>(weak.lock().get()))
                    host->selectedIndexChanged();
            });
}

// --- Layout ---

// The platform asks this as a question; the answer is always yes, and the layout for the new
// orientation follows 0.1 s later.
bool AudioPlayerViewController::shouldAutorotateToInterfaceOrientation(
    ui::InterfaceOrientation orientation) const {
    // The orientation is recorded for the delayed layout, which reads currentOrientation_ and
    // takes no argument. The const_cast lets this const query schedule that layout on the player.
    currentOrientation_ = orientation;
    auto* self = const_cast<AudioPlayerViewController*>(this);
    fnd::RunLoop::main().performAfterDelay(
        self, "shouldAutorotateToInterfaceOrientationAfterDelay", kLayoutDelay,
        [self] { self->shouldAutorotateToInterfaceOrientationAfterDelay(); });
    // Only while the player is on screen is the rotation passed on to the list or info screen,
    // because neither is a child controller.
    if (viewIsVisible_) {
        if (isShowingPlayListFlag_)
            _shouldAutorotateToInterfaceOrientation(*musicPlayListViewController_, orientation);
        if (isShowinSongInfoFlag_)
            _shouldAutorotateToInterfaceOrientation(*songInfoViewController_, orientation);
    }
    // The title view takes the root's current width now, without waiting for the delayed layout.
    // The isViewLoaded check keeps a call made before loadView from loading the view here.
    if (navigationItemTitleView_ && isViewLoaded()) {
        ui::Rect title = navigationItemTitleView_->frame();
        title.size.width = self->view()->bounds().width();
        navigationItemTitleView_->setFrame(title);
    }
    return true;
}

void AudioPlayerViewController::didRotateFromInterfaceOrientation(ui::InterfaceOrientation) {
    // The status bar's orientation is used for the layout, not the argument.
    _shouldAutorotateToInterfaceOrientation(
        *this, ui::Application::sharedApplication().statusBarOrientation());
}

void AudioPlayerViewController::shouldAutorotateToInterfaceOrientationAfterDelay() {
    // Delayed calls can arrive before the view exists; returning here keeps view() from loading
    // it.
    if (!isViewLoaded()) return;
    // The list view is detached each time and reattached only while the list shows, which puts it
    // on top of the navigation view's subviews. When the list is hidden, its alpha is reset to 1
    // for the next flip-in.
    const auto listView = musicPlayListNavigationController_->view();
    listView->removeFromSuperview();
    if (isShowingPlayListFlag_) {
        if (auto* navigation = navigationController()) navigation->view()->addSubview(listView);
    } else {
        listView->setAlpha(1);
    }
    const double width = view()->bounds().width();
    const double height = view()->bounds().height();
    // Portrait phone: a square as wide as the screen, centred vertically (320×480 gives y=80).
    // Landscape phone: a square as tall as the screen, centred but never left of x=130 (480×320
    // gives max(80,130)=130). The tablet landscape x is at least 138; a width of 1024 gives
    // max(128,138)=138.
    if (!ui::isLandscape(currentOrientation_)) {
        albumArtImageView_->setFrame(
            isTablet() ? ui::Rect{{0, 0}, {768, 911}}
                       : ui::Rect{{0, std::max((height - width) / 2, 0.0)}, {width, width}});
    } else {
        albumArtImageView_->setFrame(
            isTablet() ? ui::Rect{{std::max(width / 2 - 384, 138.0), 0}, {768, 665}}
                       : ui::Rect{{std::max((width - height) / 2, 130.0), 0}, {height, height}});
    }
    // Both lyrics views start below the top bar. The background runs down to the bottom, behind
    // the bottom bar, while the text stops above it; at height 480 that is 436 and 306 tall.
    const double top = upperToolBarBackgroundView_->frame().height();
    const double bottom = bottomToolBarBackgroundView_->frame().height();
    lyriceBackgroundImageView_->setFrame({{0, top}, {width, height - top}});
    lyricsTextView_->setFrame({{0, top}, {width, height - top - bottom}});
}

// --- The song's information ---

void AudioPlayerViewController::refreshSongInformation() {
    // infoButton_ is null until loadView, so a call made earlier does nothing.
    if (!infoButton_) return;
    // Only MP3 items show the info button and get their tags parsed. The artwork is copied from
    // the info screen's image view right away, and songTagsArrived copies it again later.
    if (curPlayingFileItem_ && curPlayingFileItem_->type() == kMP3Type) {
        infoButton_->setHidden(false);
        songInfoViewController_->setFileItem(curPlayingFileItem_);
        songInfoViewController_->parseID3Tags();
        albumArtImageView_->setImage(songInfoViewController_->albumArtImageView()->image());
        return;
    }
    // Other items clear the info screen's file and hide the button. They show currentCover_ if it
    // is set, else the info screen's default artwork.
    infoButton_->setHidden(true);
    songInfoViewController_->setFileItem(nullptr);
    albumArtImageView_->setImage(currentCover_ ? currentCover_
                                               : songInfoViewController_->defualtAlbumArtImage());
}

// Until the song's tags are read the player shows its file name.
void AudioPlayerViewController::songTagsArrived() {
    // The null check keeps a tag callback harmless before loadView.
    if (!albumArtImageView_) return;
    albumArtImageView_->setImage(songInfoViewController_->albumArtImageView()->image());
    refreshAllInfoLabels();
    writeNowPlayingInfo();
}

void AudioPlayerViewController::refreshAllInfoLabels() {
    if (!songNavBarLabel_) return;
    const auto& info = *songInfoViewController_;
    // Each label falls back when its tag is absent: the title to the file name (empty with no
    // item), and artist and album to a localized "Unknown".
    songNavBarLabel_->setText(info.getSongTitle().value_or(
        curPlayingFileItem_ ? curPlayingFileItem_->name() : std::string()));
    artistNavBarLabel_->setText(info.getArtistName().value_or(ui::localizedString("Unknown")));
    albumNavBarLabel_->setText(info.getAlbumTitle().value_or(ui::localizedString("Unknown")));
    const auto lyrics = info.getLyrics();
    lyricsTextView_->setText(lyrics.value_or(ui::localizedString(kLyricsNotFound)));
    // The mini player's title copies the resolved song title, fallback included.
    if (globalMusicPlayer_) globalMusicPlayer_->titleLabel()->setText(songNavBarLabel_->text());
    // refreshLyricsView first shows or hides the lyrics by lyricsON_. With no lyrics they are then
    // hidden anyway, even with lyricsON_ true.
    refreshLyricsView();
    if (!lyrics) {
        lyricsTextView_->setHidden(true);
        lyriceBackgroundImageView_->setHidden(true);
    }
}

void AudioPlayerViewController::refreshLyricsView() {
    if (!lyricsTextView_) return;
    // Visibility here depends only on lyricsON_, not on whether any lyrics exist.
    lyricsTextView_->setHidden(!lyricsON_);
    lyriceBackgroundImageView_->setHidden(!lyricsON_);
}

void AudioPlayerViewController::lyricsButtonTapped() {
    // The flag and the button selection are flipped separately. They started equal in viewDidLoad,
    // so they stay in step as long as only this method changes them.
    lyricsON_ = !lyricsON_;
    lyricsButton_->setSelected(!lyricsButton_->selected());
    refreshLyricsView();
}

// --- Touches on the artwork and the lyrics ---

void AudioPlayerViewController::setBarsAlpha(double alpha, bool withLyrics) {
    // The guard covers calls made before loadView. withLyrics decides whether the lyrics fade
    // together with the bars.
    if (!upperToolBarBackgroundView_) return;
    upperToolBarBackgroundView_->setAlpha(alpha);
    bottomToolBarBackgroundView_->setAlpha(alpha);
    if (!withLyrics) return;
    lyriceBackgroundImageView_->setAlpha(alpha);
    lyricsTextView_->setAlpha(alpha);
}

// A tap counts unless it falls inside a bar that is fully opaque; a bar with alpha below 1 does
// not block. The maximum edges are exclusive. At height 480 the bottom bar blocks y from 350 up
// to, but not including, 480.
bool AudioPlayerViewController::isPointValidForTapWithPoint(VLCRTapView& tapView, ui::Point point) {
    const auto inside = [&](const std::shared_ptr<ui::View>& bar) {
        const ui::Rect frame = bar->convertRectToView(bar->bounds(), &tapView);
        return bar->alpha() == 1 && point.x >= frame.minX() && point.x < frame.maxX() &&
               point.y >= frame.minY() && point.y < frame.maxY();
    };
    return !inside(upperToolBarBackgroundView_) && !inside(bottomToolBarBackgroundView_);
}

// With the lyrics shown but faded out, the first tap brings everything back.
void AudioPlayerViewController::vlcrTapViewSingleTapped(VLCRTapView&) {
    // When the lyrics are faded out but the bars are opaque, the top bar is nudged to 0.9. The
    // toggle below then picks 1 and brings the lyrics back, instead of fading the bars out.
    if (!lyricsTextView_->hidden() && lyricsTextView_->alpha() == 0 &&
        upperToolBarBackgroundView_->alpha() == 1)
        upperToolBarBackgroundView_->setAlpha(0.9);
    // The toggle reads the top bar's alpha. Exactly 1 fades the bars and the lyrics to 0; any
    // other value restores all four to 1.
    ui::View::animateWithDuration(
        kBarsFadeDuration, 0, ui::kViewAnimationOptionCurveEaseInOut, [this] {
            setBarsAlpha(upperToolBarBackgroundView_->alpha() == 1 ? 0 : 1, true);
            view()->layoutIfNeeded();
        });
}

void AudioPlayerViewController::vlcrTapViewDoubleTapped(VLCRTapView&) {
    if (!lyricsTextView_->hidden() && lyricsTextView_->alpha() == 0 &&
        upperToolBarBackgroundView_->alpha() == 1)
        upperToolBarBackgroundView_->setAlpha(0.9);
    // A double tap toggles only the two bars, judged by the bottom bar's alpha, and leaves the
    // lyrics' alpha as it is.
    ui::View::animateWithDuration(
        kBarsFadeDuration, 0, ui::kViewAnimationOptionCurveEaseInOut,
        [this] { setBarsAlpha(bottomToolBarBackgroundView_->alpha() == 1 ? 0 : 1, false); });
}

void AudioPlayerViewController::vlLyricsViewSingleTapped(VLLyricsView&) {
    // Any tap on the lyrics fades the bars and the lyrics out over 0.25 s. A later single tap on
    // the tap view brings them back through the nudge above.
    ui::View::animateWithDuration(kLyricsFadeDuration, 0, ui::kViewAnimationOptionCurveEaseInOut,
                                  [this] {
                                      setBarsAlpha(0, true);
                                      view()->layoutIfNeeded();
                                  });
}

void AudioPlayerViewController::vlLyricsViewDoubleTapped(VLLyricsView& lyrics) {
    // A double tap on the lyrics is handled exactly like a single tap.
    vlLyricsViewSingleTapped(lyrics);
}

// --- Flipped sub-screens ---

std::shared_ptr<ui::View> AudioPlayerViewController::flipHost() {
    // Sub-screens flip in over the navigation controller's view when there is one, which puts them
    // above its navigation bar as well; otherwise over the player's own view.
    auto* navigation = navigationController();
    return navigation ? navigation->view() : view();
}

void AudioPlayerViewController::flipIn(const std::shared_ptr<ui::View>& subScreen) {
    const auto host = flipHost();
    // During the 1 s flip the tab bar's view turns black, and flipAnimationCompleted returns it to
    // white. The subview is added inside the transition block so the flip animates it.
    if (const auto tabs = tabBarController_.lock())
        tabs->view()->setBackgroundColor(ui::Color::blackColor());
    ui::View::transitionWithView(
        host, kFlipDuration, ui::kViewAnimationOptionTransitionFlipFromRight,
        [&] { host->addSubview(subScreen); }, [this](bool) { flipAnimationCompleted(); });
}

void AudioPlayerViewController::flipOut(const std::shared_ptr<ui::View>& subScreen) {
    if (const auto tabs = tabBarController_.lock())
        tabs->view()->setBackgroundColor(ui::Color::blackColor());
    // Removal happens inside the transition, flipping from the left, the opposite way to flipIn.
    ui::View::transitionWithView(
        flipHost(), kFlipDuration, ui::kViewAnimationOptionTransitionFlipFromLeft,
        [&] { subScreen->removeFromSuperview(); }, [this](bool) { flipAnimationCompleted(); });
}

void AudioPlayerViewController::flipAnimationCompleted() {
    if (const auto tabs = tabBarController_.lock())
        tabs->view()->setBackgroundColor(ui::Color::whiteColor());
}

void AudioPlayerViewController::infoButtonTapped() {
    auto& info = *songInfoViewController_;
    // The info screen is laid out for the status bar's orientation, with its delayed layout run at
    // once, before its view is flipped in.
    _shouldAutorotateToInterfaceOrientation(
        info, ui::Application::sharedApplication().statusBarOrientation());
    info.shouldAutorotateToInterfaceOrientationAfterDelay();
    info.setTabBarController(tabBarController_);
    info.setRootNavigationController(rootNavigationController_);
    // weak_from_this locks only when this player is owned by a shared_ptr; otherwise no modal
    // presenter is set.
    if (const auto self = weak_from_this().lock())
        info.setModalPresenter(std::dynamic_pointer_cast<ui::ViewController>(self));
    // Appearance calls go by hand because the info screen is not a child; viewDidDisappear
    // forwards the matching disappearance.
    info.viewWillAppear(false);
    const auto subScreen = songInfoViewController_->view();
    subScreen->setBackgroundColor(ui::Color::blackColor());
    // The flag is set before the flip, so a rotation during the 1 s animation is already passed on
    // to the info screen.
    isShowinSongInfoFlag_ = true;
    flipIn(subScreen);
}

// The tags may have been edited while the screen showed.
void AudioPlayerViewController::songInfoDoneButtonTapped() {
    // The player is laid out for the status bar's orientation before it flips back into view.
    _shouldAutorotateToInterfaceOrientation(
        *this, ui::Application::sharedApplication().statusBarOrientation());
    flipOut(songInfoViewController_->view());
    isShowinSongInfoFlag_ = false;
    // The info screen's done handler runs after the flip has been started. The artwork and labels
    // are then read from it again.
    songInfoViewController_->doneButtonTapped();
    albumArtImageView_->setImage(songInfoViewController_->albumArtImageView()->image());
    refreshAllInfoLabels();
}

// The list's navigation is not a child of the player: it is told itself that it shows, so that
// the list and what it pushes hear of it.
void AudioPlayerViewController::playListButtonTapped() {
    auto& list = *musicPlayListViewController_;
    // The back pointer and the playlist item are set on every open, and updatePlayList runs before
    // the list is shown.
    list.setAudioPlayerViewController(this);
    list.setPlaylistFileItem(playlistFileItem_);
    updatePlayList();
    isShowingPlayListFlag_ = true;
    auto& navigation = *musicPlayListNavigationController_;
    // The navigation controller's appearance transition brackets the flip. endAppearanceTransition
    // is called right after flipIn returns.
    navigation.beginAppearanceTransition(true, true);
    _shouldAutorotateToInterfaceOrientation(
        list, ui::Application::sharedApplication().statusBarOrientation());
    list.shouldAutorotateToInterfaceOrientationAfterDelay();
    flipIn(navigation.view());
    navigation.endAppearanceTransition();
}

void AudioPlayerViewController::musicPlayListViewControllerDoneButtonTapped(
    MusicPlayListViewController&) {
    // A Done that arrives while the list is already closed is ignored.
    if (!isShowingPlayListFlag_) return;
    auto& navigation = *musicPlayListNavigationController_;
    navigation.beginAppearanceTransition(false, true);
    flipOut(navigation.view());
    navigation.endAppearanceTransition();
    isShowingPlayListFlag_ = false;
}

// --- The ringtone maker ---

void AudioPlayerViewController::makeRingtoneBarButtonTapped() {
    // Playback pauses before the maker loads the song.
    pauseAudio();
    auto& maker = *ringtoneMakerViewController_;
    // view() loads the maker's view before viewWillAppear, the delegate and the song file are
    // handed over.
    maker.view();
    maker.viewWillAppear(false);
    maker.setDelegate(this);
    maker.setSongFileItem(curPlayingFileItem_);
    maker.loadSong();
    _shouldAutorotateToInterfaceOrientation(
        maker, ui::Application::sharedApplication().statusBarOrientation());
    maker.shouldAutorotateToInterfaceOrientationAfterDelay();
    flipIn(maker.view());
    // The flag is read by parentWillRemoveAudioPlayerFromView and cleared on Done or on a file
    // reveal.
    isShowingRingtoneMakerFlag_ = true;
}

void AudioPlayerViewController::doneButtonTappedForRingtoneMakerViewController(
    RingtoneMakerViewController& maker) {
    isShowingRingtoneMakerFlag_ = false;
    flipOut(maker.view());
}

void AudioPlayerViewController::helpButtonTappedForRingtoneMakerViewController(
    RingtoneMakerViewController&) {
    // The tab is switched first. 0.25 s later the settings manager is asked for its help screen,
    // keyed on this object so the destructor can cancel it.
    const auto tabs = tabBarController_.lock();
    if (tabs) tabs->setSelectedIndex(3);
    fnd::RunLoop::main().performAfterDelay(this, "showHelpViewControllerWithMode", 0.25, [] {
        SettingsManager::sharedManager().showHelpViewControllerWithMode(1);
    });
}

void AudioPlayerViewController::ringtoneMakerViewControllerRevealFile(
    RingtoneMakerViewController& maker, const std::string& path) {
    // Without a delegate nothing happens and the maker stays on screen. Otherwise its view is
    // removed with no flip, and the navigation is popped to its root before the delegate is asked
    // to reveal the file.
    if (!delegate_) return;
    maker.view()->removeFromSuperview();
    isShowingRingtoneMakerFlag_ = false;
    if (auto* navigation = navigationController())
        navigation->popToRootViewControllerAnimated(true);
    delegate_->audioPlayerViewControllerHasToRevealFile(*this, path);
}

void AudioPlayerViewController::ringtoneMakerViewControllerWillStartConversion(
    RingtoneMakerViewController&) {
    // Playback pauses before a conversion starts.
    pauseAudio();
}

void AudioPlayerViewController::parentWillRemoveAudioPlayerFromView() {
    // Only on an iPad, and only while the maker shows, is it closed through its own done action.
    if (UtilitiesManager::sharedInstance().is_iPad() && isShowingRingtoneMakerFlag_)
        ringtoneMakerViewController_->doneBarButtonTapped();
}

// --- The sleep timer ---

void AudioPlayerViewController::timerButtonTapped() {
    // view() loads the timer screen before it is presented as a form sheet.
    musicPlayerSleepTimerViewController_->view();
    musicPlayerSleepTimerViewController_->setModalPresentationStyle(
        ui::ModalPresentationStyle::FormSheet);
    _presentModalViewControllerAnimated(*this, musicPlayerSleepTimerViewController_, true);
}

void AudioPlayerViewController::showTimerButtonState() {
    // An active timer reuses the per-second callback, so the countdown title appears without
    // waiting for the next tick.
    if (musicPlayerSleepTimerViewController_->active()) {
        oneSecondPassedForMPSleepTimerViewController(*musicPlayerSleepTimerViewController_);
        return;
    }
    timerButton_->setTitleForState("", ui::kControlStateNormal);
    timerButton_->setImageForState(ui::Image::imageNamed("timer_button.png"),
                                   ui::kControlStateNormal);
}

void AudioPlayerViewController::oneSecondPassedForMPSleepTimerViewController(
    MPSleepTimerViewController& timer) {
    // The guard covers ticks before loadView. Each tick replaces the clock image with the
    // countdown string put into the localized "Sleep: %@" format.
    if (!timerButton_) return;
    timerButton_->setTitleForState(
        fnd::formatString(ui::localizedString("Sleep: %@"), {timer.getCountDownString()}),
        ui::kControlStateNormal);
    timerButton_->setImageForState(nullptr, ui::kControlStateNormal);
}

void AudioPlayerViewController::timerStoppedForMPSleepTimerViewController(
    MPSleepTimerViewController&) {
    if (!timerButton_) return;
    // On stop the title is emptied and the image restored, the same state showTimerButtonState
    // sets for an inactive timer.
    timerButton_->setTitleForState("", ui::kControlStateNormal);
    timerButton_->setImageForState(ui::Image::imageNamed("timer_button.png"),
                                   ui::kControlStateNormal);
}

// --- The mini player bar ---

void AudioPlayerViewController::globalMusicPlayerPlayButtonTapped(GlobalMusicPlayer&,
                                                                  ui::Control&) {
    // Mini player taps are ignored until a song has been loaded. After that, play goes through the
    // same path as the on-screen button.
    if (hasLoadedSomeSongFlag_) playButtonTapped();
}

void AudioPlayerViewController::globalMusicPlayerHomeButtonTapped(GlobalMusicPlayer&,
                                                                  ui::Control&) {
    // Home asks the delegate to show the player, and closes the info screen if it is open.
    if (!hasLoadedSomeSongFlag_) return;
    if (delegate_) delegate_->audioPlayerViewControllerHasToShow(*this);
    if (isShowinSongInfoFlag_) songInfoDoneButtonTapped();
}

}  // namespace corvanella
