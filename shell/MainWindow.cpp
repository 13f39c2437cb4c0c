/*
 * Builds the object graph of the main interface file when the nib loader asks for
 * kMainInterfaceFile. makeMainWindow() creates the delegate, window, root navigation controller,
 * tab bar controller and screens, then hands each screen the others it needs. It installs the
 * Files screen as the FilesTab hook and makes the delegate the application's delegate. It returns
 * all of these objects to the loader, which holds and wakes them. The delegate is also kept in a
 * static, so the raw pointers given to the application and the tab bar outlive the returned list.
 */
#include "shell/MainWindow.h"

#include "browser/BrowserViewController.h"
#include "core/hooks/DownloadEngine.h"
#include "core/hooks/FilesTab.h"
#include "core/hooks/Hook.h"
#include "core/settings/OPTNAppSettingsViewController.h"
#include "filemanager/FilesViewController.h"
#include "media/audio/AudioPlayerViewController.h"
#include "media/audio/GlobalMusicPlayer.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Nib.h"
#include "platform/uikit/TabBarItem.h"
#include "shell/PlaceholderViewController.h"
#include "shell/RootViewController.h"
#include "shell/ShellHooks.h"
#include "shell/VLAppDelegate.h"
#include "shell/VLTabBarController.h"
#include "shell/VLWindow.h"
#include "transfer/cloud/TQFileServiceSessionListController.h"

namespace corvanella {

namespace {

namespace ui = platform::ui;

// The application object only points at its delegate; the delegate (and through it the window
// and the screens) lives as long as the process.
std::shared_ptr<VLAppDelegate>& applicationDelegate() {
    // The shared pointer is allocated and never deleted, so the delegate survives static
    // destruction at exit.
    static auto* const held = new std::shared_ptr<VLAppDelegate>();
    return *held;
}

// A tab whose screen sits in a navigation controller of its own.
std::shared_ptr<ui::NavigationController> navigationTab(
    const std::shared_ptr<ui::ViewController>& screen, const std::string& title, long tag) {
    auto navigation = std::make_shared<ui::NavigationController>(screen);
    navigation->setTabBarItem(std::make_shared<ui::TabBarItem>(title, "", tag));
    return navigation;
}

ui::Nib::Objects makeMainWindow(platform::fnd::Object* owner) {
    auto delegate = std::make_shared<VLAppDelegate>();
    auto window = std::make_shared<VLWindow>();
    auto rootViewController = std::make_shared<RootViewController>();
    auto rootNavigationController = std::make_shared<ui::NavigationController>(rootViewController);
    rootNavigationController->setNavigationBarHidden(true);

    auto browser = std::make_shared<BrowserViewController>();
    // The browser tab is not wrapped in a navigation controller of its own. Its item takes the
    // browser's own title and tag 0.
    browser->setTabBarItem(std::make_shared<ui::TabBarItem>(browser->title(), "", 0));
    std::shared_ptr<ui::ViewController> downloads = downloadEngine().makeDownloadsViewController();
    // The engine may supply no controller; the tab then shows an empty screen titled "Downloads".
    if (!downloads) downloads = std::make_shared<PlaceholderViewController>("Downloads");
    // Awoken with the file's other objects.
    auto files = std::make_shared<FilesViewController>();
    auto settings = std::make_shared<OPTNAppSettingsViewController>();
    settings->setTitle("Settings");
    auto downloadsTab = navigationTab(downloads, "Downloads", 1);
    // Tag 2 is the value RootViewController looks up to switch to the Files tab.
    auto filesTab = navigationTab(files, "Files", 2);
    auto settingsTab = navigationTab(settings, "Settings", 6);
    auto cloud = std::make_shared<TQFileServiceSessionListController>(
        TQFileServiceSessionListController::kNibName);
    cloud->setTitle("Cloud");
    auto cloudTab = navigationTab(cloud, "Cloud", kCloudTabTag);

    auto tabBarController = std::make_shared<VLTabBarController>();
    // The cloud tab comes last: the stored index of the selected tab keeps its meaning.
    tabBarController->setViewControllers({browser, downloadsTab, filesTab, settingsTab, cloudTab});
    // Only a raw pointer is given; applicationDelegate() keeps the delegate alive.
    tabBarController->setDelegate(delegate.get());
    auto audioPlayer = std::make_shared<AudioPlayerViewController>();
    tabBarController->setAudioPlayerViewController(audioPlayer);
    auto globalMusicPlayer = GlobalMusicPlayer::make();

    files->setTabBarController(tabBarController);
    files->setRootNavigationController(rootNavigationController);
    // The Files screen gets the same audio player the tab bar and the root controller get, so all
    // of them drive one player.
    files->setAudioPlayerViewController(audioPlayer);
    // Before the objects wake: the root controller hands the audio player on through it.
    Hook<FilesTab>::install(files.get());

    browser->setRootNavigationController(rootNavigationController);
    rootViewController->setBrowserViewController(browser);
    rootViewController->setFilesViewController(files);
    rootViewController->setAudioPlayerViewController(audioPlayer);
    rootViewController->setTabBarController(tabBarController);

    delegate->setWindow(window);
    delegate->setTabBarController(tabBarController);
    delegate->setRootNavigationController(rootNavigationController);
    delegate->setRootViewController(rootViewController);
    delegate->setBrowserViewController(browser);
    delegate->setDownloadsViewController(downloads);
    delegate->setFilesViewController(files);
    delegate->setSettingsViewController(settings);
    delegate->setGlobalMusicPlayer(globalMusicPlayer);

    // Only when the loader's owner is an Application does the delegate become its delegate;
    // otherwise it is still built and held.
    if (auto* application = dynamic_cast<ui::Application*>(owner))
        application->setDelegate(delegate.get());
    applicationDelegate() = delegate;
    return {delegate,
            window,
            rootNavigationController,
            rootViewController,
            tabBarController,
            browser,
            downloadsTab,
            downloads,
            filesTab,
            files,
            settingsTab,
            settings,
            cloudTab,
            cloud,
            audioPlayer,
            globalMusicPlayer};
}

}  // namespace

// Registering twice under the same name depends on Nib's rules; the factory itself builds a fresh
// graph on each load.
void registerMainInterfaceFile() {
    ui::Nib::registerFactory(kMainInterfaceFile, makeMainWindow);
}

}  // namespace corvanella
