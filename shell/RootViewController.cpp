/*
 * The root screen under the root navigation controller, whose bar is hidden. It listens for
 * play-movie and close-movie notifications and pushes a movie player over everything. It pops back
 * to the tab bar controller when the movie finishes or fails. As the audio player's delegate, it
 * switches to the Files tab to show the player or reveal a song's file. playingMovie_ is set on
 * each push and cleared in closeMovie(); it gates the close notification and the resign handling.
 */
#include "shell/RootViewController.h"

#include <algorithm>

#include "browser/BrowserViewController.h"
#include "core/filestore/FileItem.h"
#include "core/hooks/FilesTab.h"
#include "core/hooks/Hook.h"
#include "core/names/NotificationNames.h"
#include "core/settings/SettingsManager.h"
#include "core/util/ControllerAdditions.h"
#include "filemanager/FileUtilsManager.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/NavigationController.h"
#include "shell/VLTabBarController.h"

namespace corvanella {

namespace {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

// Must match the Files tab's item tag set where the main interface is built.
constexpr long kFilesTabTag = 2;
constexpr double kLoadMoviePlayListDelay = 0.2;
constexpr double kRevealDelay = 0.1;

}  // namespace

RootViewController::~RootViewController() {
    // The observers added in awakeFromNib capture a raw this, so they must go before the object
    // does.
    fnd::NotificationCenter::defaultCenter().removeObserver(this);
}

void RootViewController::awakeFromNib() {
    ViewController::awakeFromNib();
    auto& center = fnd::NotificationCenter::defaultCenter();
    center.addObserver(this, kPlayMovieNotification,
                       [this](const fnd::Notification& n) { playMovieAfterDelay(n); });
    center.addObserver(this, kCloseMovieNotification,
                       [this](const fnd::Notification& n) { closeMoviePlayer(n); });
    if (audioPlayerViewController_) audioPlayerViewController_->setDelegate(this);
    // The hook is installed before the objects wake, so the Files screen receives the player here.
    if (auto* files = Hook<FilesTab>::installed())
        files->setAudioPlayerViewController(audioPlayerViewController_);
}

void RootViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // Re-handed on each appearance, so the file utilities always point at the current player.
    FileUtilsManager::sharedInstance().setAudioPlayerViewController(audioPlayerViewController_);
}

void RootViewController::applicationWillResignActive(ui::Application& application) {
    // The session switches to background music only once some song has been loaded.
    if (audioPlayerViewController_ && audioPlayerViewController_->hasLoadedSomeSongFlag())
        audioPlayerViewController_->setAudioSessionForBackgroundMusic();
    if (auto* player = playingMovie_ ? visibleMoviePlayer() : nullptr)
        player->applicationWillResignActive(application);
}

void RootViewController::playMovieAfterDelay(const fnd::Notification& notification) {
    // Expects [current item, array of queued videos, optional playlist item]. Two elements leave
    // the playlist item null, three set it, and fewer than two are ignored.
    const auto* elements = notification.object.array();
    auto* navigation = navigationController();
    if (!elements || elements->size() < 2 || !navigation) return;
    const auto player = std::make_shared<VLCRMoviePlayerController>();
    player->view();
    player->setDelegate(this);
    _shouldAutorotateToInterfaceOrientation(*player, interfaceOrientation());
    _pushViewControllerAnimated(*navigation, player, false);
    player->setCurPlayingFileItem(elements->at(0).object<FileItem>());
    VLCRMoviePlayerController::FileItems videos;
    if (const auto* queue = elements->at(1).array())
        for (const auto& video : *queue) videos.push_back(video.object<FileItem>());
    player->setMediaFileItemsArray(std::move(videos));
    // With exactly two elements, or with more than three, the playlist item is null.
    player->setPlaylistFileItem(elements->size() == 3 ? elements->at(2).object<FileItem>()
                                                      : nullptr);
    // The closure holds a shared player, so the playlist still loads 0.2 s later even if the
    // player was popped meanwhile.
    fnd::RunLoop::main().performAfterDelay(player.get(), "loadMoviePlayList",
                                           kLoadMoviePlayListDelay,
                                           [player] { player->loadMoviePlayList(); });
    playingMovie_ = true;
}

void RootViewController::closeMoviePlayer(const fnd::Notification&) {
    if (!playingMovie_) return;
    // Only the player currently on top of the root navigation stack is told; a movie under another
    // screen is left alone.
    if (auto* player = visibleMoviePlayer()) player->doneButtonTapped();
}

void RootViewController::revealInFilesTabAfterDelay(const std::shared_ptr<FileItem>& item) {
    if (auto* files = Hook<FilesTab>::installed()) files->revealItemShouldPopOut(item, true);
}

VLCRMoviePlayerController* RootViewController::visibleMoviePlayer() const {
    auto* navigation = navigationController();
    if (!navigation) return nullptr;
    // Null when the top controller is not a movie player, for example when the audio player was
    // pushed over it.
    return dynamic_cast<VLCRMoviePlayerController*>(navigation->visibleViewController().get());
}

void RootViewController::closeMovie(VLCRMoviePlayerController& player) {
    // Cleared first, so a close notification arriving during the pop finds no movie to close.
    playingMovie_ = false;
    player.cancelAllRequests();
    auto& application = ui::Application::sharedApplication();
    application.setStatusBarHiddenWithAnimation(false, ui::StatusBarAnimation::None);
    application.setStatusBarStyleAnimated(ui::StatusBarStyle::Default, false);
    // Pops everything above the tab bar controller, the player included, without animation.
    if (auto* navigation = navigationController())
        navigation->popToViewControllerAnimated(tabBarController_.get(), false);
}

void RootViewController::customMoviePlayerControllerFinishedPlayingMovie(
    VLCRMoviePlayerController& player) {
    closeMovie(player);
}

void RootViewController::customMoviePlayerControllerPlayingMovieFailed(
    VLCRMoviePlayerController& player) {
    closeMovie(player);
    // The alert shows after the player is gone, over the tabs.
    std::make_shared<ui::AlertView>(ui::localizedString("Error"),
                                    ui::localizedString("Attempt to play video failed."), nullptr,
                                    ui::localizedString("Ok"))
        ->show();
}

void RootViewController::audioPlayerViewControllerHasToShow(AudioPlayerViewController&) {
    if (tabBarController_)
        SettingsManager::sharedManager().gotoTabBarItemWithTabBarController(kFilesTabTag,
                                                                            *tabBarController_);
    auto* filesNavigation =
        filesViewController_ ? filesViewController_->navigationController() : nullptr;
    if (filesNavigation && audioPlayerViewController_) {
        const auto& stack = filesNavigation->viewControllers();
        // Pushes only when the player is not already in the Files stack, so repeated requests
        // never stack it twice.
        if (std::find(stack.begin(), stack.end(), audioPlayerViewController_) == stack.end()) {
            _shouldAutorotateToInterfaceOrientation(
                *audioPlayerViewController_,
                ui::Application::sharedApplication().statusBarOrientation());
            filesNavigation->pushViewControllerAnimated(audioPlayerViewController_, true);
        }
    }
    // The tab bar reappears if the browser had hidden it, so the Files tab just chosen is
    // reachable.
    if (browserViewController_ && browserViewController_->isTabBarHidden())
        browserViewController_->showTabBar(true);
}

void RootViewController::audioPlayerViewControllerHasToRevealFile(AudioPlayerViewController&,
                                                                  const std::string& path) {
    // Asking for the view makes the Files screen load its views before the tab switch and the
    // reveal.
    if (filesViewController_) filesViewController_->view();
    if (tabBarController_)
        SettingsManager::sharedManager().gotoTabBarItemWithTabBarController(kFilesTabTag,
                                                                            *tabBarController_);
    // The item is built from the path alone: "/a/b/song.mp3" gives name "song.mp3" with an empty
    // folder path.
    auto item = std::make_shared<FileItem>();
    item->setName(fnd::lastPathComponent(path));
    item->setFolderPath("");
    // The strong reference keeps this controller alive until the delayed reveal runs;
    // shared_from_this() needs this controller to be owned by a shared pointer.
    const auto self = std::static_pointer_cast<RootViewController>(shared_from_this());
    fnd::RunLoop::main().performAfterDelay(
        this, "revealInFilesTabAfterDelay:", kRevealDelay,
        [self, item] { self->revealInFilesTabAfterDelay(item); }, item);
}

}  // namespace corvanella
