/*
 * Reads, writes and creates playlist files as property-list arrays of Documents-relative path
 * strings, and turns entries and playlists into FileItem records. Every write passes through
 * entriesOf, which drops entries that fail isDocumentsRelativePath, and then through writeArray,
 * which only logs a failed write. Reading keeps every string entry, and fileItemForEntry marks the
 * unsafe ones corrupt.
 */
#include "media/playlists/PlaylistFile.h"

#include "core/filestore/FileItem.h"
#include "core/filestore/FileManager.h"
#include "core/names/NotificationNames.h"
#include "media/playlists/PlayListItem.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/PropertyList.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Localization.h"

namespace corvanella {

namespace {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

// The FileItem types given to playlist records: the audio kind gets the first, and every other
// kind gets the second.
constexpr std::int32_t kAudioPlaylistFileType = 31;
constexpr std::int32_t kVideoPlaylistFileType = 32;

// Keeps item order. A refused item is logged and left out, so three items with one absolute path
// write only two strings.
fnd::Value::Array entriesOf(const PlaylistFile::FileItems& items) {
    fnd::Value::Array entries;
    entries.reserve(items.size());
    for (const auto& item : items) {
        std::string path = item->getFilePath();
        if (PlaylistFile::isDocumentsRelativePath(path))
            entries.emplace_back(std::move(path));
        else
            fnd::logLine("Playlist entry refused, it lies outside Documents: " + path);
    }
    return entries;
}

void writeArray(const std::string& path, const fnd::Value::Array& entries) {
    if (const auto error = fnd::writePropertyListToFile(path, entries))
        fnd::logLine("Playlist not written: " + path + ": " + error->localizedDescription);
}

}  // namespace

bool PlaylistFile::isDocumentsRelativePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\0') != std::string_view::npos)
        return false;
    // Any ".." component fails the whole path, so "Music/../x" is refused while
    // "Music/Live/song.mp3" passes.
    for (const auto& component : fnd::pathComponents(path))
        if (component == "..") return false;
    return true;
}

std::shared_ptr<FileItem> PlaylistFile::fileItemForEntry(std::string_view entry) {
    auto item = std::make_shared<FileItem>();
    const std::string name = fnd::lastPathComponent(entry);
    item->setName(name);
    item->setType(FileManager::getFileTypeForExtension(fnd::pathExtension(name)));
    item->setFolderPath(fnd::stringByDeletingLastPathComponent(entry));
    // Name, type and folder are still set, so the row can show; only the corrupt flag sets an
    // unsafe entry apart.
    if (!isDocumentsRelativePath(entry)) item->setIsCorruptFlag(true);
    return item;
}

std::shared_ptr<FileItem> PlaylistFile::fileItemForPlaylist(const PlayListItem& playlist) {
    auto item = std::make_shared<FileItem>();
    item->setName(playlist.name());
    item->setFolderPath(playlist.folderPath().value_or(""));
    item->setType(playlist.type() == PlayListItem::kAudio ? kAudioPlaylistFileType
                                                          : kVideoPlaylistFileType);
    return item;
}

std::optional<PlaylistFile::FileItems> PlaylistFile::readEntries(const std::string& absolutePath) {
    fnd::Error error;
    const auto entries = fnd::readArrayFromFile(absolutePath, &error);
    if (!entries) {
        // A missing file reads as empty without a log line; only a file that exists but does not
        // parse as an array is logged.
        if (fnd::FileManager::fileExistsAtPath(absolutePath))
            fnd::logLine("Playlist cannot be read: " + error.localizedDescription);
        return std::nullopt;
    }
    FileItems items;
    for (const auto& entry : *entries)
        if (const auto* path = entry.string()) items.push_back(fileItemForEntry(*path));
    return items;
}

void PlaylistFile::writeAllEntries(FileItem& playlist, const FileItems& items) {
    writeArray(playlist.getRealFilePath(), entriesOf(items));
    // The size counts the items before entriesOf drops refused ones, whatever the write did.
    playlist.setSize(std::int64_t(items.size()));
}

bool PlaylistFile::appendEntries(const FileItem& playlist, const FileItems& items,
                                 bool startEmptyWhenUnreadable) {
    const std::string path = playlist.getRealFilePath();
    auto entries = fnd::readArrayFromFile(path);
    // With the flag set, a missing or unreadable file counts as an empty array, so the items
    // become the whole file.
    if (!entries && startEmptyWhenUnreadable) entries.emplace();
    if (entries) {
        for (auto& entry : entriesOf(items)) entries->push_back(std::move(entry));
        writeArray(path, *entries);
    }
    fnd::NotificationCenter::defaultCenter().postNotificationName(
        kFileModifiedNotification,
        fnd::Value::Array{playlist.folderPath().value_or(""), playlist.name(), playlist.name()});
    // True when there was an array to append to. A failed write is only logged, and the notice
    // above goes out either way.
    return entries.has_value();
}

std::shared_ptr<PlayListItem> PlaylistFile::createPlaylist(
    std::string_view typedName, int type, const std::optional<std::string>& destinationFolder) {
    if (typedName.empty()) return nullptr;
    const std::string folder = destinationFolder.value_or("");
    // safeFileName sees the typed name with its extension already added. If it gives back no name,
    // nothing is created.
    const auto name = FileManager::safeFileName(
        std::string(typedName) + (type == PlayListItem::kAudio ? ".aplst" : ".vplst"));
    if (!name || (!folder.empty() && !isDocumentsRelativePath(folder))) return nullptr;

    auto playlist = std::make_shared<PlayListItem>();
    playlist->setType(type);
    playlist->setName(*name);
    playlist->setFolderPath(folder);
    const std::string path = playlist->getRealFilePath();
    // Any existing item at the path stops creation, so an existing playlist is never replaced by
    // an empty one.
    if (fnd::FileManager::attributesOfItemAtPath(path)) {
        std::make_shared<ui::AlertView>(
            ui::localizedString("Error"),
            ui::localizedString("Playlist already exists, please choose another name"), nullptr,
            ui::localizedString("Ok"))
            ->show();
        return nullptr;
    }
    // The registry is not touched here; addQueueToNewPlaylist is one caller that appends the new
    // playlist to it.
    writeArray(path, {});
    fnd::NotificationCenter::defaultCenter().postNotificationName(
        kFileAddedNotification, fnd::Value::Array{fnd::stringByDeletingLastPathComponent(folder),
                                                  folder, playlist->getFilePath()});
    return playlist;
}

}  // namespace corvanella
