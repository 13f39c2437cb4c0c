/*
 * Keeps the playlist record the screen was opened with and titles the screen from it.
 */
#include "media/PlaylistItemsViewController.h"

#include "core/filestore/FileItem.h"
#include "platform/foundation/Path.h"

namespace corvanella {

PlaylistItemsViewController::PlaylistItemsViewController()
    : platform::ui::ViewController("PlaylistItemsViewController") {}

// A null playlist sets an empty title. A record named "Road Trip.m3u" gives the title "Road Trip".
void PlaylistItemsViewController::loadPlaylist(std::shared_ptr<FileItem> playlist) {
    playlistFileItem_ = std::move(playlist);
    setTitle(playlistFileItem_
                 ? platform::fnd::stringByDeletingPathExtension(playlistFileItem_->name())
                 : std::string());
}

}  // namespace corvanella
