// Add to playlist: the selected songs, or the selected videos, appended to a playlist chosen in
// the playlist picker. Main thread only.

#include "filemanager/FileAlerts.h"
#include "filemanager/FileRecords.h"
#include "filemanager/FileTypeGroups.h"
#include "filemanager/FileUtilsManager.h"
#include "media/audio/AudioPlayerViewController.h"
#include "media/playlists/PlayListItem.h"
#include "media/playlists/PlaylistFile.h"
#include "platform/uikit/NavigationController.h"

namespace corvanella {

namespace ui = platform::ui;

namespace {

// The selected files of the group, in listing order.
std::vector<std::shared_ptr<FileItem>> selectedFiles(const std::vector<FileRecord>& records,
                                                     bool (*inGroup)(std::int32_t)) {
    // Skips records with no file item, unselected records, and files whose type fails inGroup;
    // empty records give an empty list. Example: a selected song, a selected video and an
    // unselected song, filtered with audioGroup, give just the first song.
    std::vector<std::shared_ptr<FileItem>> files;
    for (const auto& record : records)
        if (const auto file = fileOf(record); file && isSelected(record) && inGroup(file->type()))
            files.push_back(file);
    return files;
}

// Plain functions, so that they fit the function-pointer parameter of selectedFiles.
bool audioGroup(std::int32_t type) {
    return isAudioType(type);
}
bool videoGroup(std::int32_t type) {
    return isVideoType(type);
}

}  // namespace

// When songs and videos are both selected, the picker opens in audio mode, so only the songs can
// be added from that pick.
void FileUtilsManager::addToplaylist() {
    const bool audio = !selectedFiles(itemsArray_, audioGroup).empty();
    const bool video = !selectedFiles(itemsArray_, videoGroup).empty();
    if (!audio && !video)
        return showFileAlert("Info", "Please first select some audio or video file(s).");
    // Presents from the parent files screen if it is a view controller, otherwise from the parent
    // navigation controller; if neither exists, nothing opens.
    const auto screen = parentFilesViewController_.lock();
    auto* presenter = dynamic_cast<ui::ViewController*>(screen.get());
    if (!presenter) presenter = parentFilesNavigationController().get();
    if (!presenter) return;
    auto picker = std::make_shared<PlayListPickerViewController>();
    auto navigation = std::make_shared<ui::NavigationController>(picker);
    navigation->setModalPresentationStyle(ui::ModalPresentationStyle::FormSheet);
    picker->setDelegate(this);
    picker->setMode(audio ? PlayListPickerViewController::kAudioMode
                          : PlayListPickerViewController::kVideoMode);
    picker->setHideCancelButton(false);
    picker->setIsTabBarVisible(false);
    presenter->presentViewControllerAnimatedCompletion(navigation, true);
}

void FileUtilsManager::playListPickerViewControllerPlaylistSelected(
    PlayListPickerViewController& picker, const std::shared_ptr<PlayListItem>& playlist) {
    // Cleared before dismissing, so the picker no longer calls back into this manager.
    picker.setDelegate(nullptr);
    if (auto* presenter = picker.navigationController()
                              ? picker.navigationController()->presentingViewController()
                              : picker.presentingViewController())
        presenter->dismissViewControllerAnimatedCompletion(true);
    // A null playlist only closes the picker.
    if (!playlist) return;
    const bool audio = playlist->type() == PlayListItem::kAudio;
    // The selection is read again at this point, and the playlist's own type picks the group, so a
    // video playlist receives only the selected videos.
    const auto files = selectedFiles(itemsArray_, audio ? audioGroup : videoGroup);
    PlaylistFile::appendEntries(*PlaylistFile::fileItemForPlaylist(*playlist), files);
    // Only an audio playlist refreshes the audio player, and only when a player controller exists.
    if (audio && audioPlayerViewController_)
        audioPlayerViewController_->reloadPlayListWithNewSongs(playlist->getFilePath(), files);
}

}  // namespace corvanella
