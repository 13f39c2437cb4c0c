#pragma once
// The audio player as the Files screen sets it up: its view loaded, the mini player bar handed
// over with the player as its delegate, set-up done. Songs are real files made in a fresh
// Documents folder; time is virtual. Process-wide state (audio session, command centre,
// now-playing information, remote options, alerts) is put back after each case.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/filestore/FileItem.h"
#include "core/filestore/FileManager.h"
#include "core/settings/SettingsManager.h"
#include "media/audio/AudioPlayerViewController.h"
#include "media/audio/GlobalMusicPlayer.h"
#include "media/tags/SongInfoViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/AudioSession.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/media/RemoteCommandCenter.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "tests/support/VirtualTime.h"
#include "tests/support/media/AudioFiles.h"
#include "tests/support/media/MediaTestHome.h"

namespace corvanella::test {

class PlayerFixture : public ::testing::Test {
  protected:
    using FileItems = AudioPlayerViewController::FileItems;

    PlayerFixture() : home(MediaTestHome::fresh()) {
        // As at launch: the settings service seeds its defaults before any screen runs.
        SettingsManager::sharedManager();
        bar = GlobalMusicPlayer::make();
        player = std::make_shared<AudioPlayerViewController>();
        player->setGlobalMusicPlayer(bar);
        bar->setDelegate(player.get());
        player->view();
        time.runFor(0.7);  // the player's set-up and the bar's
    }

    ~PlayerFixture() override {
        for (const auto& alert : platform::ui::AlertView::shownAlerts())
            alert->dismissWithClickedButtonIndexAnimated(-1, false);
        player->endInterruptionWithFlags(0);  // the mark of an interruption is process-wide
        player.reset();
        platform::media::AudioSession::sharedInstance().reset();
        platform::media::RemoteCommandCenter::reset();
        platform::media::NowPlayingInfoCenter::defaultCenter().setNowPlayingInfo(std::nullopt);
        SettingsManager::sharedManager().setWiFiMode(0);
        SettingsManager::sharedManager().setOtherPromotionsMode(0);
    }

    // A record as the Files listing makes it, for a file at `relativePath`.
    static std::shared_ptr<FileItem> itemFor(const std::string& relativePath) {
        auto item = std::make_shared<FileItem>();
        item->setName(platform::fnd::lastPathComponent(relativePath));
        item->setFolderPath(platform::fnd::stringByDeletingLastPathComponent(relativePath));
        item->setType(
            FileManager::getFileTypeForExtension(platform::fnd::pathExtension(item->name())));
        return item;
    }

    // Songs of `seconds` each (a small WAV, or whatever `kind` makes) under `folder`.
    FileItems songs(const std::string& folder, std::vector<std::string> names, double seconds = 3,
                    AudioFileKind kind = AudioFileKind::Wav) {
        FileItems items;
        for (const auto& name : names) {
            const std::string path = folder.empty() ? name : folder + "/" + name;
            EXPECT_TRUE(writeAudioFile(home.document(path), audioShape(kind, seconds, 8000)));
            items.push_back(itemFor(path));
        }
        return items;
    }

    // What the Files screen does for a tapped song of a folder.
    void startFolderQueue(const std::string& folder, FileItems items, int index) {
        player->pauseAudio();
        player->setCurrFolderPath(folder);
        player->mediaFileItemsArrayModified(std::move(items));
        player->setPlaylistFileItem(nullptr);
        player->setCurPlayingFileItemIndex(index);
        player->loadMusic();
    }

    // The audio object was started on a worker and the song's tags are read on another; wait
    // until it plays and the tags are shown.
    bool playing() {
        return time.runUntil(
            [&] {
                return player->player() && player->player()->playing() &&
                       !player->songInfoViewController()->isReadingTags();
            },
            1);
    }

    // The song's tags are read on a worker; wait until they are shown.
    bool tagsShown() {
        return time.runUntil([&] { return !player->songInfoViewController()->isReadingTags(); }, 1);
    }

    std::string playingName() const {
        const auto& item = player->getCurPlayingFileItem();
        return item ? item->name() : std::string();
    }

    VirtualTime time;
    MediaTestHome& home;
    std::shared_ptr<GlobalMusicPlayer> bar;
    std::shared_ptr<AudioPlayerViewController> player;
};

}  // namespace corvanella::test
