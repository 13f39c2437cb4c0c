#pragma once
// The application started from its main interface file in a fresh home, on virtual time, with
// recorders in place of the download engine and (once launched) of the Files screen's hook, and
// the scripted web engine in place of the real one. Tests set user defaults and the device before
// calling launch().

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "browser/BrowserViewController.h"
#include "browser/store/BookMarkManager.h"
#include "browser/store/HistoryManager.h"
#include "core/filestore/FileItem.h"
#include "core/hooks/DownloadEngine.h"
#include "core/hooks/FilesTab.h"
#include "core/hooks/Hook.h"
#include "core/names/SettingsKeys.h"
#include "core/settings/OPTNSettingsStore.h"
#include "core/settings/SettingsManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/TabBarItem.h"
#include "platform/webkit/ScriptedEngine.h"
#include "shell/MainWindow.h"
#include "shell/ShellHooks.h"
#include "shell/VLAppDelegate.h"
#include "shell/VLTabBarController.h"
#include "tests/support/ShownOnScreen.h"
#include "tests/support/TempHome.h"
#include "tests/support/VirtualTime.h"

namespace corvanella::test {

using Calls = std::vector<std::string>;

// A test name for a parameter: its letters and digits, "empty" for none.
inline std::string caseName(const std::string& text) {
    std::string name;
    for (const char c : text)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : (c == '-' ? 'm' : '_');
    return name.empty() ? "empty" : name;
}

class RecordingDownloads : public DownloadEngine {
  public:
    explicit RecordingDownloads(Calls& calls) : calls_(calls) {}
    void setDownloadsViewController(std::shared_ptr<platform::ui::ViewController> c) override {
        calls_.push_back("downloads screen " + (c ? c->title() : std::string("none")));
    }
    void setTabBarController(std::shared_ptr<platform::ui::TabBarController> c) override {
        calls_.push_back(c ? "downloads tab bar" : "downloads no tab bar");
    }
    void refreshDownloadTabBadges() override { calls_.push_back("refresh badges"); }
    void savePlistsToDisk() override { calls_.push_back("save downloads"); }
    void pauseAllActiveDownloads() override { calls_.push_back("pause downloads"); }
    bool isDownloadingInProgress() const override { return downloading; }

    bool downloading = false;

  private:
    Calls& calls_;
};

class RecordingFilesScreen : public FilesTab {
  public:
    explicit RecordingFilesScreen(Calls& calls) : calls_(calls) {}
    void setAudioPlayerViewController(std::shared_ptr<AudioPlayerViewController> c) override {
        calls_.push_back(c ? "files audio player" : "files no audio player");
    }
    void revealItemShouldPopOut(std::shared_ptr<FileItem> item, bool popOut) override {
        calls_.push_back("reveal " + item->folderPath().value_or("(none)") + "|" + item->name() +
                         (popOut ? " pop out" : ""));
    }
    void executeFileAtURL(const platform::fnd::URL& url) override {
        calls_.push_back("execute " + url.absoluteString());
    }

  private:
    Calls& calls_;
};

class ShellTest : public ::testing::Test {
  protected:
    explicit ShellTest(TempHome::Settings settings = TempHome::Settings::Present) : home(settings) {
        // Every case starts from its own home's defaults, not from those an earlier one left.
        platform::fnd::UserDefaults::resetStandardUserDefaults();
        // What a start of the program makes once, made again for this case's start.
        SettingsManager::resetForTesting();
        BookMarkManager::sharedManager().resetForTesting();
        HistoryManager::sharedManager().resetForTesting();
        application().reset();
        installShellHooks();
        Hook<DownloadEngine>::install(&downloads);
        registerMainInterfaceFile();
        // A home with a settings folder belongs to an installation that ran before, whose
        // settings were seeded then.
        if (settings == TempHome::Settings::Present) defaults().setBoolForKey(false, kPrivacyKey);
    }
    ~ShellTest() override {
        closeShownOverlays();
        platform::web::WebEngine::shutdownShared();
        Hook<DownloadEngine>::install(nullptr);
        Hook<FilesTab>::install(nullptr);
    }

    static platform::fnd::UserDefaults& defaults() {
        return platform::fnd::UserDefaults::standardUserDefaults();
    }
    static platform::ui::Application& application() {
        return platform::ui::Application::sharedApplication();
    }
    // The passcode as the passcode screens store it (apart from the user defaults).
    static void storePasscode(const std::string& passcode) {
        OPTNSettingsStore().setObjectForKey(passcode, kPasscodeVKey);
    }

    // The recorder takes the place of the Files screen once the application has started.
    void launch(const platform::fnd::Value::Dictionary& options = {}) {
        application().startWithMainInterfaceFile(kMainInterfaceFile, options);
        delegate = static_cast<VLAppDelegate*>(application().delegate());
        tabs = delegate->tabBarController();
        Hook<FilesTab>::install(&filesScreen);
    }
    // The tag of the selected tab's item.
    long selectedTag() const { return tabs->selectedViewController()->tabBarItem()->tag(); }
    std::vector<std::string> alertTitles() const {
        std::vector<std::string> titles;
        for (const auto& alert : platform::ui::AlertView::shownAlerts())
            titles.push_back(alert->title());
        return titles;
    }

    TempHome home;
    VirtualTime time;
    Calls calls;
    RecordingDownloads downloads{calls};
    RecordingFilesScreen filesScreen{calls};
    std::shared_ptr<platform::web::ScriptedEngine> webEngine =
        platform::web::ScriptedEngine::install();
    VLAppDelegate* delegate = nullptr;
    std::shared_ptr<VLTabBarController> tabs;
};

}  // namespace corvanella::test
