#pragma once
// Names of the notifications through which screens and jobs tell the Files screen about files
// and folders that changed. Their objects carry Documents-relative paths; see each name. Those
// that other subsystems post too ("FileAdded", "FileModified_String", "AudioFolderEdited") are
// in core/NotificationNames.h.

#include "core/names/NotificationNames.h"

namespace corvanella {

// [folder path, file name]
inline constexpr const char* kFileDeletedNotification = "FileDeleted";
// [parent folder path, path of the new folder]
inline constexpr const char* kFolderAddedNotification = "FolderAdded";
// [parent folder path, old name, new name]; both names equal when only the contents changed.
inline constexpr const char* kFolderEditedNotification = "FolderEdited";
// A folder path, or none: the Files screen lists the folder again when it shows that one.
inline constexpr const char* kRefreshFilesViewControllerNotification = "RefreshFilesViewController";
// A folder path: the Files screen redraws its table when it shows that folder.
inline constexpr const char* kRefreshFilesTabelNotification = "RefreshFilesTabel";
// A FileItem or FolderItem that the Files screen shows, highlights and may open.
inline constexpr const char* kRevealItemNotification = "RevealItem";

}  // namespace corvanella
