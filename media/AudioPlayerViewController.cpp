/*
 * Holds the player screen's queue and current song, and plays nothing. The three queue-change
 * methods move their edits onto the main run loop and block the caller until the edit is done.
 * loadPlaylist replaces the queue from a playlist file, and loadMusic picks the current song from
 * the queue by index. Every queue and transport method appends its own name to calls_, so the
 * order in which callers reached the screen can be checked afterwards.
 */
#include "media/AudioPlayerViewController.h"

#include <algorithm>

#include "core/filestore/FileItem.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"

namespace corvanella {

namespace fnd = platform::fnd;

AudioPlayerViewController::AudioPlayerViewController()
    : ViewController("AudioPlayerViewController") {
    setTitle("Now Playing");
}

// The appearing phase counts as visible too; every other appearance state counts as not visible.
bool AudioPlayerViewController::viewIsVisible() const {
    const auto state = appearanceState();
    return state == platform::ui::AppearanceState::Appearing ||
           state == platform::ui::AppearanceState::Appeared;
}

void AudioPlayerViewController::mediaFileItemsArrayModified(FileItems items) {
    // Capturing `items` by reference depends on postAndWait blocking until the block has run,
    // because the parameter still exists while it runs.
    fnd::RunLoop::main().postAndWait([this, &items] {
        mediaFileItemsArray_ = std::move(items);
        calls_.push_back("mediaFileItemsArrayModified");
    });
}

void AudioPlayerViewController::mediaFileItemAdded(std::shared_ptr<FileItem> item) {
    fnd::RunLoop::main().postAndWait([this, &item] {
        mediaFileItemsArray_.push_back(std::move(item));
        calls_.push_back("mediaFileItemAdded");
    });
}

void AudioPlayerViewController::mediaFileItemsDeleted(const FileItems& items) {
    fnd::RunLoop::main().postAndWait([this, &items] {
        // Removal is by object identity, because shared_ptr equality compares pointers. A
        // separately made record with the same file path stays queued.
        std::erase_if(mediaFileItemsArray_, [&](const std::shared_ptr<FileItem>& queued) {
            return std::find(items.begin(), items.end(), queued) != items.end();
        });
        calls_.push_back("mediaFileItemsDeleted");
    });
}

// Unlike the three methods above, this runs directly on the calling thread.
void AudioPlayerViewController::mediaFileItemModified() {
    calls_.push_back("mediaFileItemModified");
}

bool AudioPlayerViewController::loadPlaylist(const std::shared_ptr<FileItem>& playlist) {
    calls_.push_back("loadPlaylist");
    FileItems entries;
    // The file is read as an array, and an unreadable file gives no entries. Non-string entries
    // are skipped, and each string is split, so "/Music/a.mp3" gives the name "a.mp3" and the
    // folder "/Music".
    if (const auto paths = fnd::readArrayFromFile(playlist->getRealFilePath())) {
        for (const auto& path : *paths) {
            if (!path.isString()) continue;
            auto entry = std::make_shared<FileItem>();
            entry->setName(fnd::lastPathComponent(*path.string()));
            entry->setFolderPath(fnd::stringByDeletingLastPathComponent(*path.string()));
            entries.push_back(std::move(entry));
        }
    }
    // Reloading the current playlist is accepted even when it now reads empty, which empties the
    // queue. An empty playlist that is not current changes nothing and returns false.
    const bool current =
        playlistFileItem_ && playlistFileItem_->getFilePath() == playlist->getFilePath();
    if (entries.empty() && !current) return false;
    playlistFileItem_ = playlist;
    // A playlist queue has no folder, so the folder is cleared. The playing index is left as it
    // was.
    currFolderPath_.reset();
    mediaFileItemsArray_ = std::move(entries);
    return true;
}

void AudioPlayerViewController::loadMusic() {
    calls_.push_back("loadMusic");
    // With an empty queue no song is chosen and the loaded flag keeps its value.
    if (mediaFileItemsArray_.empty()) return;
    // An index outside the queue falls back to entry 0. With 3 entries, an index of 5 or -1 picks
    // entry 0.
    const bool inside =
        curPlayingFileItemIndex_ >= 0 &&
        static_cast<std::size_t>(curPlayingFileItemIndex_) < mediaFileItemsArray_.size();
    curPlayingFileItem_ = mediaFileItemsArray_[inside ? curPlayingFileItemIndex_ : 0];
    hasLoadedSomeSongFlag_ = true;
}

void AudioPlayerViewController::playAudio() {
    calls_.push_back("playAudio");
}

void AudioPlayerViewController::pauseAudio() {
    calls_.push_back("pauseAudio");
}

void AudioPlayerViewController::parentWillRemoveAudioPlayerFromView() {
    calls_.push_back("parentWillRemoveAudioPlayerFromView");
}

}  // namespace corvanella
