#pragma once
// The Files screen in its place for tests: at the root of a navigation controller in a tab bar
// controller (tab tag 2) in the key window, with an audio player, in a home whose folders start
// empty. One home serves the whole test program, because the file store fixes its folders on
// first use; every case empties them and the user defaults again.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "filemanager/FileUtilsManager.h"
#include "filemanager/FilesViewController.h"
#include "media/audio/AudioPlayerViewController.h"
#include "media/audio/GlobalMusicPlayer.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/ActionSheet.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TabBarController.h"
#include "platform/uikit/TabBarItem.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/Window.h"
#include "tests/support/TempHome.h"
#include "tests/support/VirtualTime.h"
#include "tests/support/media/AudioFiles.h"

namespace corvanella::test {

inline TempHome& sharedHome() {
    static TempHome home;
    return home;
}

inline void emptyFolder(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        std::filesystem::remove_all(entry.path());
}

inline void closeAllAlertsAndSheets() {
    for (const auto& alert : platform::ui::AlertView::shownAlerts())
        alert->dismissWithClickedButtonIndexAnimated(-1, false);
    for (const auto& sheet : platform::ui::ActionSheet::shownSheets())
        sheet->dismissWithClickedButtonIndexAnimated(-1, false);
}

// A fresh home for one case: empty folders and defaults.
class FilesHomeTest : public ::testing::Test {
  protected:
    FilesHomeTest() : home(sharedHome()) {
        emptyFolder(home.documents());
        emptyFolder(home.settings());
        emptyFolder(home.preferences());
        platform::fnd::UserDefaults::resetStandardUserDefaults();
    }
    ~FilesHomeTest() override {
        closeAllAlertsAndSheets();
        platform::fnd::UserDefaults::resetStandardUserDefaults();
    }

    static platform::fnd::UserDefaults& defaults() {
        return platform::fnd::UserDefaults::standardUserDefaults();
    }
    // A file below Documents, with its folders.
    std::filesystem::path file(const std::string& path, const std::string& contents = "x") {
        return home.writeFile("Documents/" + path, contents);
    }
    // A real song below Documents (a short WAV, whatever its name says), for the audio player.
    std::filesystem::path song(const std::string& path) {
        const auto full = home.documents() / path;
        std::filesystem::create_directories(full.parent_path());
        EXPECT_TRUE(writeAudioFile(full.string(), audioShape(AudioFileKind::Wav, 3, 8000)));
        return full;
    }
    void folder(const std::string& path) {
        std::filesystem::create_directories(home.documents() / path);
    }
    void playlist(const std::string& path, std::vector<std::string> entries) {
        platform::fnd::Value::Array array;
        for (auto& entry : entries) array.emplace_back(std::move(entry));
        std::filesystem::create_directories((home.documents() / path).parent_path());
        platform::fnd::writePropertyListToFile((home.documents() / path).string(),
                                               platform::fnd::Value(std::move(array)));
    }
    bool exists(const std::string& path) const {
        return std::filesystem::exists(home.documents() / path);
    }
    std::string read(const std::string& path) const {
        return TempHome::readFile(home.documents() / path);
    }
    static std::vector<std::string> alertMessages() {
        std::vector<std::string> messages;
        for (const auto& alert : platform::ui::AlertView::shownAlerts())
            messages.push_back(alert->title() + ": " + alert->message());
        return messages;
    }

    TempHome& home;
    VirtualTime time;
};

class FilesScreenTest : public FilesHomeTest {
  protected:
    FilesScreenTest() {
        navigation->setTabBarItem(std::make_shared<platform::ui::TabBarItem>("Files", "", 2));
        tabs->setViewControllers({navigation});
        files->setTabBarController(tabs);
        files->setAudioPlayerViewController(player);
        FileUtilsManager::sharedInstance().setAudioPlayerViewController(player);
        FileUtilsManager::sharedInstance().setGlobalMusicPlayer(bar);
        // The player and the mini bar finish their set-up first, as they do at launch.
        time.runFor(0.7);
    }
    ~FilesScreenTest() override {
        window->setRootViewController(nullptr);
        FileUtilsManager::sharedInstance().setAudioPlayerViewController(nullptr);
        FileUtilsManager::sharedInstance().setGlobalMusicPlayer(nullptr);
    }

    // Puts the tab bar on screen, which loads the Files screen and lists Documents.
    void show() {
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
        settle();
    }
    // Runs the loop until the listing (and what it scheduled) is done.
    void settle(double seconds = 1) {
        time.runFor(0.01);  // what was posted to the main thread starts the listing
        ASSERT_TRUE(time.runUntil([&] { return !files->isRefreshingFileManagerFlag(); }, 30));
        time.runFor(seconds);
    }
    std::vector<std::string> rows() const {
        std::vector<std::string> names;
        for (const auto& record : *files->itemsArray()) names.push_back(nameOf(record));
        return names;
    }
    std::shared_ptr<FileItem> row(const std::string& name) const {
        for (const auto& record : *files->itemsArray())
            if (nameOf(record) == name) return fileOf(record);
        return nullptr;
    }
    std::shared_ptr<FolderItem> folderRow(const std::string& name) const {
        for (const auto& record : *files->itemsArray())
            if (nameOf(record) == name) return folderOf(record);
        return nullptr;
    }
    std::size_t indexOf(const std::string& name) const {
        const auto names = rows();
        return static_cast<std::size_t>(std::find(names.begin(), names.end(), name) -
                                        names.begin());
    }
    // A tap on the row of that name.
    void tap(const std::string& name) {
        ASSERT_TRUE(files->mainTableView()->simulateTapOnRowAtIndexPath({0, indexOf(name)}));
    }
    void enterFolder(const std::string& name) {
        tap(name);
        time.runFor(0.5);
        settle();
    }
    void post(const char* name, platform::fnd::Value object) {
        platform::fnd::NotificationCenter::defaultCenter().postNotificationName(name,
                                                                                std::move(object));
    }
    std::shared_ptr<platform::ui::ViewController> top() const {
        return navigation->topViewController();
    }

    std::shared_ptr<platform::ui::Window> window = std::make_shared<platform::ui::Window>();
    std::shared_ptr<platform::ui::TabBarController> tabs =
        std::make_shared<platform::ui::TabBarController>();
    std::shared_ptr<FilesViewController> files = FilesViewController::make();
    std::shared_ptr<platform::ui::NavigationController> navigation =
        std::make_shared<platform::ui::NavigationController>(files);
    std::shared_ptr<AudioPlayerViewController> player =
        std::make_shared<AudioPlayerViewController>();
    std::shared_ptr<GlobalMusicPlayer> bar = GlobalMusicPlayer::make();
};

}  // namespace corvanella::test
