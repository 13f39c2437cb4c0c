/*
 * Drives the playlist picker and the new-playlist screen for a queue panel, and applies their
 * answers to playlist files and registries. One picker is made on first use or handed in, and both
 * pushes prepare it the same way. The new-playlist screen is the one the picker owns. The static
 * answer handlers work without an instance and append through PlaylistFile and PlaylistRegistry.
 */
#include "media/playlists/QueueIntoPlaylists.h"

#include "core/util/ControllerAdditions.h"
#include "media/playlists/CreatePlayListViewController.h"
#include "media/playlists/PlayListItem.h"
#include "media/playlists/PlaylistFile.h"
#include "media/playlists/PlaylistRegistry.h"
#include "platform/foundation/Strings.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/NavigationController.h"

namespace corvanella {

namespace ui = platform::ui;

QueueIntoPlaylists::QueueIntoPlaylists(int kind, PlayListPickerViewControllerDelegate* pickerOwner,
                                       CreatePlayListViewControllerDelegate* screenOwner)
    : kind_(kind), pickerOwner_(pickerOwner), screenOwner_(screenOwner) {}

QueueIntoPlaylists::~QueueIntoPlaylists() {
    if (!picker_) return;
    // Each delegate is cleared only while it still points at this owner, so a picker or screen
    // another owner has since taken over keeps its delegate.
    if (picker_->delegate() == pickerOwner_) picker_->setDelegate(nullptr);
    const auto& screen = picker_->createPlayListViewController();
    if (screen->delegate() == screenOwner_) screen->setDelegate(nullptr);
}

std::shared_ptr<PlayListPickerViewController> QueueIntoPlaylists::picker() {
    if (!picker_) picker_ = std::make_shared<PlayListPickerViewController>();
    return picker_;
}

void QueueIntoPlaylists::preparePicker(PlayListPickerViewController& picker) const {
    picker.view();
    // Any kind other than video gets the audio mode.
    picker.setMode(kind_ == PlayListItem::kVideo ? PlayListPickerViewController::kVideoMode
                                                 : PlayListPickerViewController::kAudioMode);
    picker.setHideCancelButton(true);
    picker.setIsTabBarVisible(true);
}

void QueueIntoPlaylists::pushPickerForOneEntry(ui::NavigationController* navigation) {
    const auto chooser = picker();
    preparePicker(*chooser);
    chooser->setDelegate(pickerOwner_);
    chooser->reload();
    // With no navigation, the picker is still prepared and reloaded, just not shown.
    if (navigation) _pushViewControllerAnimated(*navigation, chooser, true);
}

void QueueIntoPlaylists::pushNewPlaylistScreen(ui::NavigationController* navigation) {
    const auto chooser = picker();
    preparePicker(*chooser);
    // The new-playlist screen belongs to the picker, so the picker is made and prepared first even
    // though it is never pushed here.
    const auto& screen = chooser->createPlayListViewController();
    screen->setDelegate(screenOwner_);
    screen->view();
    screen->setMode(kind_ == PlayListItem::kVideo
                        ? CreatePlayListViewController::kVideoPlaylistMode
                        : CreatePlayListViewController::kAudioPlaylistMode);
    screen->reload();
    if (navigation) _pushViewControllerAnimated(*navigation, screen, true);
}

void QueueIntoPlaylists::navigationWillShow(const ui::ViewController& shown) const {
    if (!picker_) return;
    const auto& screen = picker_->createPlayListViewController();
    // Showing the screen again stops the folder picker's rotation listening, and showing the
    // folder picker starts it; any other controller leaves it as it is.
    if (&shown == screen.get())
        screen->folderPickerViewController()->removeRotationListener();
    else if (&shown == screen->folderPickerViewController().get())
        screen->folderPickerViewController()->addRotationListener();
}

void QueueIntoPlaylists::showSaveButton(ui::BarButtonItem& button, bool playlistQueue, bool canSave,
                                        std::size_t queueCount) {
    if (playlistQueue) {
        button.setTitle(ui::localizedString("Save"));
        button.setEnabled(canSave);
        return;
    }
    button.setTitle(platform::fnd::formatString(
        "%@ %@", {ui::localizedString("Save"), ui::localizedString("Playlist")}));
    // A folder queue with queueCount 0 disables the button; a single entry is enough to enable it.
    button.setEnabled(queueCount > 0);
}

void QueueIntoPlaylists::addEntryToChosenPlaylist(PlayListPickerViewController& picker,
                                                  const std::shared_ptr<PlayListItem>& playlist,
                                                  const std::shared_ptr<FileItem>& entry) {
    // The pop comes before the null checks, so the picker closes even when the playlist or the
    // entry is null.
    if (auto* navigation = picker.navigationController())
        navigation->popViewControllerAnimated(true);
    if (!playlist || !entry) return;
    // The flag is left false, so an unreadable playlist file keeps its contents and nothing is
    // appended to it.
    PlaylistFile::appendEntries(*PlaylistFile::fileItemForPlaylist(*playlist), {entry});
}

void QueueIntoPlaylists::addQueueToNewPlaylist(const std::shared_ptr<PlayListItem>& playlist,
                                               const FileItems& queue) {
    if (!playlist) return;
    // The registry is appended first, then the file. The true flag makes a missing or unreadable
    // file start as an empty array that holds just the queue.
    PlaylistRegistry::appendToRegistry(*playlist);
    PlaylistFile::appendEntries(*PlaylistFile::fileItemForPlaylist(*playlist), queue, true);
}

}  // namespace corvanella
