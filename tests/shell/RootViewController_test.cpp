/*
 * Checks how the root view controller handles the play and close movie notifications, how it
 * places the audio player in the Files tab, and how the started shell wires the Files screen, the
 * audio player and the file jobs together. RootTest launches through the shell fixture, lets one
 * virtual second pass, and keeps the root and root navigation controllers. Tests post
 * notifications synchronously on the default center and then advance virtual time to reach the
 * delayed steps. RootWiringTest leaves the start to each case, so its first case sees the real
 * Files screen in the hook rather than the fixture's recorder.
 */
#include "shell/RootViewController.h"

#include <gtest/gtest.h>

#include "core/names/NotificationNames.h"
#include "core/names/SettingsKeys.h"
#include "filemanager/FileUtilsManager.h"
#include "filemanager/FilesViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Event.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "shell/VLWindow.h"
#include "tests/shell/ShellFixture.h"

namespace corvanella::test {
namespace {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

// Only an item in memory: no file is written under "Movies", so playing it fails, as the second
// case shows.
std::shared_ptr<FileItem> fileItem(const std::string& name) {
    auto item = std::make_shared<FileItem>();
    item->setName(name);
    item->setFolderPath("Movies");
    return item;
}

class RootTest : public ShellTest {
  protected:
    // Launch plus one virtual second, so the start-up steps due within that second have already
    // run before each case.
    void SetUp() override {
        launch();
        time.runFor(1);
        root = delegate->rootViewController();
        navigation = delegate->rootNavigationController();
    }
    // The object defaults to an empty value because the close notification carries none.
    static void post(const char* name, fnd::Value object = {}) {
        fnd::NotificationCenter::defaultCenter().postNotificationName(name, std::move(object));
    }
    // The video player is whatever sits on top of the root navigation; the cast yields null when
    // anything else is on top.
    std::shared_ptr<VLCRMoviePlayerController> player() const {
        return std::dynamic_pointer_cast<VLCRMoviePlayerController>(
            navigation->topViewController());
    }
    ui::NavigationController& filesNavigation() const {
        return *delegate->filesViewController()->navigationController();
    }

    std::shared_ptr<RootViewController> root;
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<FileItem> first = fileItem("a.mp4");
    // The play notification carries [current item, queue], so a player built from it reports a
    // queue of 2 items.
    fnd::Value::Array queue{first, fileItem("b.mp4")};
};

TEST_F(RootTest, ClosingWhenNoVideoPlaysDoesNothing) {
    post(kCloseMovieNotification);
    // The root stack still holds its two controllers from launch: nothing was pushed or popped.
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
    EXPECT_FALSE(root->playingMovie());
}

TEST_F(RootTest, AVideoWithoutAPlaylistIsPushedAboveTheTabsAndLoadsItsQueueLater) {
    // Value 1 selects the application's own player, the one whose delegate and queue this case
    // inspects.
    fnd::UserDefaults::standardUserDefaults().setIntegerForKey(1, kMoviePlayerKey);
    post(kPlayMovieNotification, fnd::Value::Array{first, queue});
    const auto movie = player();
    ASSERT_TRUE(movie);
    EXPECT_TRUE(root->playingMovie());
    EXPECT_EQ(movie->delegate(), root.get());
    EXPECT_EQ(movie->curPlayingFileItem(), first);
    EXPECT_EQ(movie->mediaFileItemsArray()->size(), 2u);
    EXPECT_FALSE(movie->playlistFileItem());
    // The queue is loaded after a delay: still absent at 0.15 s and loaded by 0.25 s.
    EXPECT_FALSE(movie->moviePlayer());
    time.runFor(0.15);
    EXPECT_FALSE(movie->moviePlayer());
    time.runFor(0.1);
    // Loaded: it plays the first movie, which is no file at all, so it closes and tells why.
    EXPECT_FALSE(root->playingMovie());
    EXPECT_EQ(navigation->topViewController(), tabs);
    const auto alert = ui::AlertView::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "Attempt to play video failed.");
    // The failed play also marks the item as corrupt.
    EXPECT_TRUE(first->isCorruptFlag());
}

TEST_F(RootTest, AThirdElementIsThePlaylist) {
    const auto playlist = fileItem("films.vplst");
    // With three elements, the third is taken as the playlist item.
    post(kPlayMovieNotification, fnd::Value::Array{first, queue, playlist});
    ASSERT_TRUE(player());
    EXPECT_EQ(player()->playlistFileItem(), playlist);
}

TEST_F(RootTest, ClosingAPlayingVideoReturnsToTheTabsAndCancelsItsPendingSteps) {
    // The status bar is hidden before playing, so the close can be seen to show it again.
    application().setStatusBarHiddenWithAnimation(true, ui::StatusBarAnimation::None);
    post(kPlayMovieNotification, fnd::Value::Array{first, queue});
    const auto movie = player();
    post(kCloseMovieNotification);
    EXPECT_FALSE(root->playingMovie());
    EXPECT_EQ(navigation->topViewController(), tabs);
    EXPECT_FALSE(application().statusBarHidden());
    time.runFor(1);
    // The close cancelled the delayed queue load, so even a second later no player was made.
    EXPECT_FALSE(movie->moviePlayer());  // its queue was never loaded
}

TEST_F(RootTest, AVideoCoveredByAnotherScreenIsNotClosed) {
    post(kPlayMovieNotification, fnd::Value::Array{first, queue});
    // The passcode screen presented over the root navigation is what covers the video here.
    delegate->presentPassCodeViewControllerAfterDelay();
    ASSERT_TRUE(navigation->presentedViewController());
    post(kCloseMovieNotification);
    EXPECT_TRUE(root->playingMovie());
    EXPECT_TRUE(player());
}

TEST_F(RootTest, AFailedVideoIsClosedAndReported) {
    post(kPlayMovieNotification, fnd::Value::Array{first, queue});
    const auto movie = player();
    // Reports the failure through the player's delegate, the same callback the player uses.
    movie->delegate()->customMoviePlayerControllerPlayingMovieFailed(*movie);
    EXPECT_FALSE(root->playingMovie());
    EXPECT_EQ(navigation->topViewController(), tabs);
    const auto alert = ui::AlertView::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Error");
    EXPECT_EQ(alert->message(), "Attempt to play video failed.");
}

TEST_F(RootTest, TheAudioPlayerIsShownInTheFilesTabAndTheTabBarBroughtBack) {
    const auto& audio = root->audioPlayerViewController();
    EXPECT_EQ(audio->delegate(), root.get());
    // The tab bar is hidden first, so the call has to bring it back.
    tabs->hideTabBarAnimated(true, false);
    audio->delegate()->audioPlayerViewControllerHasToShow(*audio);
    EXPECT_EQ(selectedTag(), 2);
    EXPECT_EQ(filesNavigation().topViewController(), audio);
    EXPECT_FALSE(tabs->tabBarHidden());

    // Already on the stack: only the tab changes.
    tabs->setSelectedIndex(0);
    // A second request with the player already on the Files stack only reselects tag 2; the stack
    // stays at two controllers.
    audio->delegate()->audioPlayerViewControllerHasToShow(*audio);
    EXPECT_EQ(selectedTag(), 2);
    EXPECT_EQ(filesNavigation().viewControllers().size(), 2u);
}

TEST_F(RootTest, AFileTheAudioPlayerSavedIsRevealedFromTheDocumentsRoot) {
    const auto& audio = root->audioPlayerViewController();
    // Drops the start-up records, so only the reveal can appear.
    calls.clear();
    audio->delegate()->audioPlayerViewControllerHasToRevealFile(
        *audio, (home.documents() / "Music" / "Song (Ringtone).m4r").string());
    EXPECT_EQ(selectedTag(), 2);
    EXPECT_TRUE(calls.empty());
    // The reveal is delayed: nothing is recorded at once, and one record appears within 0.1 s.
    time.runFor(0.1);
    EXPECT_EQ(calls, (Calls{"reveal |Song (Ringtone).m4r pop out"}));
}

TEST_F(RootTest, TheAudioPlayerIsHandedToTheFileManager) {
    EXPECT_EQ(FileUtilsManager::sharedInstance().audioPlayerViewController(),
              root->audioPlayerViewController());
}

TEST_F(RootTest, RemoteControlEventsReachTheAudioPlayerAsANotification) {
    std::shared_ptr<ui::Event> received;
    // The observer is keyed by this and removed before the assertions run.
    fnd::NotificationCenter::defaultCenter().addObserver(
        this, kReceivedRemoteControlEventNotification,
        [&](const fnd::Notification& n) { received = n.object.object<ui::Event>(); });
    EXPECT_TRUE(application().simulateRemoteControlEvent(ui::EventSubtype::RemoteControlPause));
    fnd::NotificationCenter::defaultCenter().removeObserver(this);
    ASSERT_TRUE(received);
    EXPECT_EQ(received->subtype(), ui::EventSubtype::RemoteControlPause);
}

class RootWiringTest : public ShellTest {};

// Started without the fixture's recorder: the hook is the Files screen of the interface file,
// and a tapped "download finished" notice shows the file in its folder there.
TEST_F(RootWiringTest, TheShellRevealsFilesInTheFilesScreen) {
    // The song is written before the start, so the Music listing holds exactly one item.
    home.writeFile("Documents/Music/song.mp3", "x");
    application().startWithMainInterfaceFile(kMainInterfaceFile, {});
    delegate = static_cast<VLAppDelegate*>(application().delegate());
    const auto files =
        std::dynamic_pointer_cast<FilesViewController>(delegate->filesViewController());
    ASSERT_NE(files, nullptr);
    // No recorder was installed, so the hook is the Files screen itself.
    EXPECT_EQ(Hook<FilesTab>::installed(), static_cast<FilesTab*>(files.get()));
    time.runFor(1);
    ui::LocalNotification notice;
    notice.setUserInfo({{"name", "song.mp3"}, {"folderPath", "Music"}});
    // The tap carries the finished-download keys, name and folderPath.
    application().simulateLocalNotificationTap(notice);
    time.runFor(0.2);
    // The listing runs on a worker.
    ASSERT_TRUE(time.runUntil([&] { return !files->isRefreshingFileManagerFlag(); }, 30));
    EXPECT_EQ(files->currentFolderItem()->folderPath(), "Music");
    ASSERT_EQ(files->itemsArray()->size(), 1u);
    EXPECT_EQ(nameOf(files->itemsArray()->front()), "song.mp3");
}

// The player comes with the interface file; the mini player bar and the navigation controller
// reach the player and the jobs when the Files screen loads.
TEST_F(RootWiringTest, TheFilesScreenGetsTheAudioPlayerWhenTheInterfaceIsLoaded) {
    // launch() puts the recorder in the hook, but the Files screen still gets the player straight
    // from the interface file.
    launch();
    const auto files =
        std::dynamic_pointer_cast<FilesViewController>(delegate->filesViewController());
    ASSERT_NE(files, nullptr);
    const auto& player = delegate->rootViewController()->audioPlayerViewController();
    EXPECT_NE(player, nullptr);
    EXPECT_EQ(files->audioPlayerViewController(), player);
    time.runFor(1);
    // Selecting index 2 loads the Files view, and that load hands the player its bar and gives the
    // jobs their navigation controller and screen.
    tabs->setSelectedIndex(2);
    ASSERT_TRUE(files->isViewLoaded());
    EXPECT_EQ(player->globalMusicPlayer(), delegate->globalMusicPlayer());
    const auto& jobs = FileUtilsManager::sharedInstance();
    EXPECT_EQ(jobs.parentFilesNavigationController().get(), files->navigationController());
    EXPECT_EQ(jobs.parentFilesViewController().get(), static_cast<FileJobsScreen*>(files.get()));
}

}  // namespace
}  // namespace corvanella::test
