#pragma once
// Playlist files: a property-list array of strings in the Documents folder, "%@.aplst" for
// audio and "%@.vplst" for video, each string the Documents-relative path of one media file
// ("song.mp3", "Music/Live/song.mp3"), in play order, repeats allowed. Entries are not checked
// against the disk: a file moved or deleted stays listed, and the player marks what it cannot
// open. Every reader and writer of these files goes through here.
//
// Entries come from outside. One that would lead out of Documents (an absolute path, a ".."
// component, a NUL) keeps its row but comes back marked corrupt, and the players never open it;
// a write never puts one into a file. Every write replaces the file atomically.
//
// Main thread, except that any thread may read.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvanella {

class FileItem;
class PlayListItem;

class PlaylistFile {
  public:
    using FileItems = std::vector<std::shared_ptr<FileItem>>;

    // Whether `path` is one a playlist may name: relative, below Documents, no NUL.
    static bool isDocumentsRelativePath(std::string_view path);
    // The record of one entry: its last component as name, the type of that name's extension,
    // the rest as folder.
    static std::shared_ptr<FileItem> fileItemForEntry(std::string_view entry);
    // The file record of a playlist a picker hands over (type 31 or 32 by its kind).
    static std::shared_ptr<FileItem> fileItemForPlaylist(const PlayListItem& playlist);

    // The entries of the playlist file at `absolutePath`; nullopt when it cannot be read as an
    // array (missing or damaged), which callers take as an empty playlist.
    static std::optional<FileItems> readEntries(const std::string& absolutePath);
    // Writes the whole list in place of the file's entries; the playlist's size becomes the
    // number of entries meant to be written, also when the write failed.
    static void writeAllEntries(FileItem& playlist, const FileItems& items);
    // Adds the items at the end and posts "FileModified_String" with [folder, name, name]. A
    // file that cannot be read is left alone (the notice still goes out), unless
    // `startEmptyWhenUnreadable` (a queue saved into a new playlist), which writes the items
    // alone. Answers whether it wrote.
    static bool appendEntries(const FileItem& playlist, const FileItems& items,
                              bool startEmptyWhenUnreadable = false);

    // A new, empty playlist named `typedName` (".aplst" or ".vplst" added by `type`) in
    // `destinationFolder` (Documents-relative): posts "FileAdded" and answers its reference.
    // An empty name does nothing; a name that exists shows "Playlist already exists, please
    // choose another name" and creates nothing. The name becomes one path component.
    static std::shared_ptr<PlayListItem> createPlaylist(
        std::string_view typedName, int type, const std::optional<std::string>& destinationFolder);
};

}  // namespace corvanella
