// The audio player's play queue: the FileItem records that play one after another, the play
// order (straight or shuffled: entry k is the queue index of the k-th song to play), the
// position in that order, the repeat mode, and where the queue came from (one folder's audio
// files, or one audio playlist). The queue lives in memory only.
//
// The order can fall out of step with the queue (the now-playing list removed a row; a deleted
// item had no matching order entry); every walk through it first rebuilds it when the counts
// differ. Reads by index outside the queue read no item.

#include <algorithm>
#include <exception>
#include <random>

#include "core/filestore/FileItem.h"
#include "core/util/AlertAdditions.h"
#include "core/util/FoundationAdditions.h"
#include "media/audio/AudioPlayerViewController.h"
#include "media/playlists/PlaylistFile.h"
#include "media/tags/SongInfoViewController.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/Thread.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Label.h"

namespace corvanella {

namespace {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

// Next, previous and a pick wait this long before the song is opened, so that quick taps move
// through the queue without opening every file on the way.
constexpr double kStartChosenItemDelay = 0.5;
constexpr const char* kPlayCurrentFileItem = "playCurrentFileItem";

std::uint64_t randomNumber() {
    thread_local std::mt19937_64 engine{std::random_device{}()};
    return engine();
}

// A guarded queue change that fails shows what went wrong; what was done before stays.
template <class Change>
void guarded(Change&& change) {
    try {
        change();
    } catch (const std::exception& error) {
        showAnErrorOccurredAlert(error.what());
    }
}

}  // namespace

// --- Reading the queue ---

std::int64_t AudioPlayerViewController::queueCount() const {
    return mediaFileItemsArray_ ? std::int64_t(mediaFileItemsArray_->size()) : 0;
}

std::shared_ptr<FileItem> AudioPlayerViewController::queueItemAt(std::int64_t index) const {
    if (!mediaFileItemsArray_) return nullptr;
    const auto* item = getObjectAtIndex(*mediaFileItemsArray_, index);
    return item ? *item : nullptr;
}

// The queue index holding that very record; -1 when none does.
std::int64_t AudioPlayerViewController::queueIndexOf(const std::shared_ptr<FileItem>& item) const {
    if (!mediaFileItemsArray_ || !item) return -1;
    const auto found = std::find(mediaFileItemsArray_->begin(), mediaFileItemsArray_->end(), item);
    return found == mediaFileItemsArray_->end() ? -1 : found - mediaFileItemsArray_->begin();
}

const AudioPlayerViewController::FileItems& AudioPlayerViewController::mediaFileItemsArray() const {
    static const FileItems none;
    return mediaFileItemsArray_ ? *mediaFileItemsArray_ : none;
}

bool AudioPlayerViewController::shuffleMode() const {
    return shuffleButton_ && shuffleButton_->selected();
}

void AudioPlayerViewController::setShuffleMode(bool shuffle) {
    if (shuffle != shuffleMode()) shuffleButtonTapped();
}

// --- The play order ---

void AudioPlayerViewController::createMediaIndeces() {
    if (shuffleMode()) {
        randomizeArrays();
        return;
    }
    mediaIndicesArray_.clear();
    for (std::int64_t i = 0; i < queueCount(); ++i) mediaIndicesArray_.push_back(i);
}

// Draws until a value not placed yet comes up, for every position: each order is as likely as
// any other.
void AudioPlayerViewController::randomizeArrays() {
    const auto count = std::uint64_t(queueCount());
    mediaIndicesArray_.clear();
    std::vector<bool> placed(count, false);
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint64_t value = randomNumber() % count;
        while (placed[value]) value = randomNumber() % count;
        placed[value] = true;
        mediaIndicesArray_.push_back(std::int64_t(value));
    }
}

// --- Stepping ---

// Holding a skip control seeks; the tap that lets go of it ends the seek and does nothing else.
bool AudioPlayerViewController::holdToSeekTookTheTap(const char* pendingBegin) {
    fnd::RunLoop::main().cancelPreviousPerformRequests(this, pendingBegin);
    if (!audioSeekInProgressFlag2_) return false;
    endSeeking();
    return true;
}

void AudioPlayerViewController::showNameOf(const FileItem& item) {
    setTitle(item.name());
    if (globalMusicPlayer_) globalMusicPlayer_->titleLabel()->setText(item.name());
}

// The silent sound bridges the gap until the chosen song opens.
void AudioPlayerViewController::startChosenItemAfterDelay() {
    if (silentAudioPlayer_) silentAudioPlayer_->play();
    auto& loop = fnd::RunLoop::main();
    loop.cancelPreviousPerformRequests(this, kPlayCurrentFileItem);
    loop.performAfterDelay(this, kPlayCurrentFileItem, kStartChosenItemDelay,
                           [this] { playCurrentFileItem(); });
}

void AudioPlayerViewController::forwardButtonTapped() {
    if (holdToSeekTookTheTap("beginSeekingForward")) return;
    if (queueCount() == 0) {
        if (player_) player_->pause();
        if (playButton_) playButton_->setSelected(false);
        return;
    }
    if (std::int64_t(mediaIndicesArray_.size()) != queueCount()) createMediaIndeces();
    ++curPlayingFileItemIndex_;
    if (curPlayingFileItemIndex_ >= queueCount()) {
        if (shuffleMode()) randomizeArrays();
        curPlayingFileItemIndex_ = 0;
    }
    curPlayingFileItem_ = queueItemAt(mediaIndicesArray_[std::size_t(curPlayingFileItemIndex_)]);
    if (curPlayingFileItem_) showNameOf(*curPlayingFileItem_);
    refreshTitleLabel();
    startChosenItemAfterDelay();
}

void AudioPlayerViewController::rewindButtonTapped() {
    if (holdToSeekTookTheTap("beginSeekingBackward")) return;
    // Well into the song, previous means its start.
    if (player_ && player_->currentTime() > 5.0) {
        setAudioPlayerCurrentTime(0);
        return;
    }
    if (queueCount() == 0) {
        if (player_) player_->pause();
        if (playButton_) playButton_->setSelected(false);
        return;
    }
    if (std::int64_t(mediaIndicesArray_.size()) != queueCount()) createMediaIndeces();
    if (curPlayingFileItemIndex_ < 1) {
        if (shuffleMode()) randomizeArrays();
        curPlayingFileItemIndex_ = std::int32_t(queueCount() - 1);
    } else {
        --curPlayingFileItemIndex_;
    }
    curPlayingFileItem_ = queueItemAt(mediaIndicesArray_[std::size_t(curPlayingFileItemIndex_)]);
    if (curPlayingFileItem_) showNameOf(*curPlayingFileItem_);
    refreshTitleLabel();
    startChosenItemAfterDelay();
}

// The stored value is a queue index here; in shuffled order the position keeps it, so next and
// previous go on from that place of the shuffled order.
void AudioPlayerViewController::loadMusic() {
    if (curPlayingFileItemIndex_ < 0 || curPlayingFileItemIndex_ >= queueCount())
        curPlayingFileItemIndex_ = 0;
    curPlayingFileItem_ = queueItemAt(curPlayingFileItemIndex_);
    refreshTitleLabel();
    playCurrentFileItem();
}

void AudioPlayerViewController::musicPlayListViewControllerDidSelectFileItem(
    MusicPlayListViewController& list, std::shared_ptr<FileItem> item) {
    musicPlayListViewControllerDoneButtonTapped(list);
    if (item == curPlayingFileItem_) return;
    curPlayingFileItemIndex_ = std::int32_t(queueIndexOf(item));
    curPlayingFileItem_ = queueItemAt(curPlayingFileItemIndex_);
    refreshTitleLabel();
    if (curPlayingFileItem_) showNameOf(*curPlayingFileItem_);
    startChosenItemAfterDelay();
}

// --- Changes from the Files screen, the playlist editor and the now-playing list ---

void AudioPlayerViewController::mediaFileItemsArrayModified(FileItems items) {
    auto queue = std::make_shared<FileItems>(std::move(items));
    fnd::RunLoop::main().postAndWait([this, &queue] { _mediaFileItemsArrayModified(queue); });
}

void AudioPlayerViewController::mediaFileItemAdded(std::shared_ptr<FileItem> item) {
    fnd::RunLoop::main().postAndWait([this, &item] { _mediaFileItemAdded(item); });
}

void AudioPlayerViewController::mediaFileItemsDeleted(const FileItems& items) {
    fnd::RunLoop::main().postAndWait([this, &items] { _mediaFileItemsDeleted(items); });
}

// The open file goes on playing: only the audio object pauses while the queue changes.
void AudioPlayerViewController::_mediaFileItemsArrayModified(const MutableFileItems& items) {
    if (!items || items->empty()) return;
    guarded([&] {
        const bool playing = playButton_ && playButton_->selected();
        if (playing && player_) player_->pause();
        mediaFileItemsArray_ = items;
        createMediaIndeces();
        if (playing && player_) player_->play();
        if (curPlayingFileItemIndex_ < 0 || curPlayingFileItemIndex_ >= queueCount())
            curPlayingFileItemIndex_ = 0;
        curPlayingFileItem_ = queueItemAt(curPlayingFileItemIndex_);
        if (!curPlayingFileItem_) return;
        refreshTitleLabel();
        updatePlayList();
        if (musicPlayListViewController_) musicPlayListViewController_->reloadData();
    });
}

// A new song plays after every other, in shuffled order too.
void AudioPlayerViewController::_mediaFileItemAdded(const std::shared_ptr<FileItem>& item) {
    guarded([&] {
        if (!mediaFileItemsArray_) mediaFileItemsArray_ = std::make_shared<FileItems>();
        mediaFileItemsArray_->push_back(item);
        mediaIndicesArray_.push_back(std::int64_t(mediaIndicesArray_.size()));
        if (!curPlayingFileItem_) return;
        refreshTitleLabel();
        updatePlayList();
        if (musicPlayListViewController_) musicPlayListViewController_->reloadData();
    });
}

// Each record found in the queue goes together with the order entry of the largest index, so
// the order stays a permutation; the current song plays on even when it was deleted.
void AudioPlayerViewController::_mediaFileItemsDeleted(const FileItems& items) {
    for (const auto& item : items) {
        const std::int64_t k = queueIndexOf(item);
        if (k < 0) continue;
        const auto last =
            std::find(mediaIndicesArray_.begin(), mediaIndicesArray_.end(), queueCount() - 1);
        if (last == mediaIndicesArray_.end()) continue;
        mediaIndicesArray_.erase(last);
        mediaFileItemsArray_->erase(mediaFileItemsArray_->begin() + k);
    }
    if (!curPlayingFileItem_) return;
    refreshTitleLabel();
    updatePlayList();
    if (musicPlayListViewController_) musicPlayListViewController_->reloadData();
}

void AudioPlayerViewController::mediaFileItemModified() {
    if (std::int64_t(mediaIndicesArray_.size()) != queueCount()) createMediaIndeces();
    refreshTitleLabel();
    if (musicPlayListViewController_) musicPlayListViewController_->reloadData();
}

// --- Shuffle and repeat ---

void AudioPlayerViewController::shuffleButtonTapped() {
    if (!shuffleButton_) return;
    if (!shuffleButton_->selected()) {
        shuffleButton_->setSelected(true);
        randomizeArrays();
        refreshTitleLabel();
        return;
    }
    shuffleButton_->setSelected(false);
    createMediaIndeces();
    curPlayingFileItemIndex_ =
        std::int32_t(std::max<std::int64_t>(queueIndexOf(curPlayingFileItem_), 0));
}

void AudioPlayerViewController::repeatButtonTapped() {
    repeatMode_ = (repeatMode_ + 1) % 3;
    if (!repeatButton_) return;
    if (repeatMode_ == 0) {
        repeatButton_->setSelected(false);
        return;
    }
    repeatButton_->setImageForState(repeatMode_ == 1 ? playlistRepeatImage_ : songRepeatImage_,
                                    ui::kControlStateSelected);
    repeatButton_->setSelected(true);
}

// --- What the screens show of the queue ---

void AudioPlayerViewController::refreshTitleLabel() {
    if (!curPlayingFileItem_) return;
    showNameOf(*curPlayingFileItem_);
    if (songInfoViewController_)
        songInfoViewController_->songTitleLabel()->setText(curPlayingFileItem_->name());
    const std::int64_t number = shuffleMode()
                                    ? std::max<std::int64_t>(queueIndexOf(curPlayingFileItem_), 0)
                                    : curPlayingFileItemIndex_;
    if (playListLabel_)
        playListLabel_->setText(fnd::formatString("%ld of %ld", {number + 1, queueCount()}));
}

void AudioPlayerViewController::updatePlayList() {
    if (queueCount() == 0) return;
    if (std::int64_t(mediaIndicesArray_.size()) != queueCount()) createMediaIndeces();
    if (curPlayingFileItemIndex_ >= std::int64_t(mediaIndicesArray_.size()) ||
        !musicPlayListViewController_)
        return;
    musicPlayListViewController_->setPlayingItemIndex(long(queueIndexOf(curPlayingFileItem_)));
    musicPlayListViewController_->setFilesListArray(mediaFileItemsArray_);
    musicPlayListViewController_->reloadData();
}

// --- Playlists as the queue ---

namespace {

// The playlist's entries, none when the file cannot be read or holds none.
std::optional<PlaylistFile::FileItems> readPlaylist(const FileItem& playlist) {
    auto entries = PlaylistFile::readEntries(playlist.getRealFilePath());
    if (!entries || entries->empty()) return std::nullopt;
    return entries;
}

}  // namespace

bool AudioPlayerViewController::loadPlaylist(const std::shared_ptr<FileItem>& playlist) {
    if (!playlist) return false;
    if (playlistFileItem_ && playlistFileItem_->getFilePath() == playlist->getFilePath()) {
        // The playlist being played: taken again only when its entries changed.
        if (playlist->size() == playlistFileItem_->size()) return true;
        auto entries = readPlaylist(*playlist);
        if (!entries || std::int64_t(entries->size()) == queueCount()) return true;
        playlistFileItem_ = playlist;
        pauseAudio();
        currFolderPath_.reset();
        _mediaFileItemsArrayModified(std::make_shared<FileItems>(std::move(*entries)));
        loadMusic();
        return true;
    }
    auto entries = readPlaylist(*playlist);
    if (!entries) return false;
    playlistFileItem_ = playlist;
    pauseAudio();
    currFolderPath_.reset();
    _mediaFileItemsArrayModified(std::make_shared<FileItems>(std::move(*entries)));
    if (musicPlayListViewController_) musicPlayListViewController_->newPlayListLoaded();
    return true;
}

void AudioPlayerViewController::reloadPlayListWithNewSongs(const std::string& playlistPath,
                                                           const FileItems& songs) {
    if (!playlistFileItem_ || playlistFileItem_->getFilePath() != playlistPath) return;
    const bool playing = playButton_ && playButton_->selected();
    pauseAudio();
    currFolderPath_.reset();
    if (!mediaFileItemsArray_) mediaFileItemsArray_ = std::make_shared<FileItems>();
    mediaFileItemsArray_->insert(mediaFileItemsArray_->end(), songs.begin(), songs.end());
    _mediaFileItemsArrayModified(mediaFileItemsArray_);
    if (playing) playAudio();
}

// --- A folder of the queue given a new name ---

void AudioPlayerViewController::folderEditedNotification(const fnd::Notification& notification) {
    const auto weak = std::weak_ptr<AudioPlayerViewController>(
        std::static_pointer_cast<AudioPlayerViewController>(shared_from_this()));
    fnd::Thread::detach(
        [weak, names = notification.object] {
            // The player is only ever held on the main thread: a worker that outlives it (the
            // loop may never run the call) must not be the one to let it go.
            fnd::RunLoop::main().postAndWait([&] {
                if (const auto player = weak.lock()) player->_checkForFolderEdit(names);
            });
        },
        "AudioFolderEdit");
}

// Main thread, as one step like every other change of the queue.
void AudioPlayerViewController::_checkForFolderEdit(const fnd::Value& names) {
    const std::string parent = names.at(0).stringValue();
    const std::string oldName = names.at(1).stringValue();
    const std::string newName = names.at(2).stringValue();
    if (!currFolderPath_ || oldName.empty() || newName.empty() ||
        fnd::stringByAppendingPathComponent(parent, oldName) != *currFolderPath_)
        return;
    const std::string renamed = fnd::stringByAppendingPathComponent(parent, newName);
    if (mediaFileItemsArray_)
        for (const auto& item : *mediaFileItemsArray_) item->setFolderPath(renamed);
    currFolderPath_ = renamed;
}

}  // namespace corvanella
