/*
 * Reads and appends to the audio and video playlist registries, and rebuilds both on a worker
 * thread. registryPath maps any kind other than audio to the video registry. readEntries turns a
 * missing or damaged registry into an empty array, so reads and appends go on from an empty list.
 * The Rescanner keeps at most one worker: start cancels the previous one. The worker hands each
 * callback to the main thread and waits for it to finish before it goes on.
 */
#include "media/playlists/PlaylistRegistry.h"

#include "core/filestore/FileManager.h"
#include "media/playlists/PlayListItem.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/StoredList.h"
#include "platform/foundation/Thread.h"

namespace corvanella {

namespace {

namespace fnd = platform::fnd;

std::string registryPath(int type) {
    return type == PlayListItem::kAudio ? FileManager::getAudioPlayListDBPath()
                                        : FileManager::getVideoPlayListDBPath();
}

// A missing registry is empty; a damaged one is too, and is kept aside (StoredList.h).
fnd::Value::Array readEntries(const std::string& path) {
    return fnd::readStoredArray(path).value_or(fnd::Value::Array{});
}

void writeEntries(const std::string& path, fnd::Value::Array entries) {
    if (const auto error = fnd::writePropertyListToFile(path, entries))
        fnd::logLine("Playlist registry not written: " + path + ": " + error->localizedDescription);
}

fnd::Value::Array arrayOf(const std::vector<std::string>& paths) {
    return fnd::Value::Array(paths.begin(), paths.end());
}

}  // namespace

PlaylistRegistry::PlayListItems PlaylistRegistry::readRegistry(int type) {
    PlayListItems playlists;
    for (const auto& entry : readEntries(registryPath(type))) {
        const auto* path = entry.string();
        // Non-string entries are skipped, so the result can be shorter than the registry.
        if (!path) continue;
        auto playlist = std::make_shared<PlayListItem>();
        playlist->setName(fnd::lastPathComponent(*path));
        playlist->setFolderPath(fnd::stringByDeletingLastPathComponent(*path));
        playlist->setType(type == PlayListItem::kAudio ? PlayListItem::kAudio
                                                       : PlayListItem::kVideo);
        playlists.push_back(std::move(playlist));
    }
    return playlists;
}

void PlaylistRegistry::appendToRegistry(const PlayListItem& playlist) {
    const std::string path = registryPath(
        playlist.type() == PlayListItem::kAudio ? PlayListItem::kAudio : PlayListItem::kVideo);
    auto entries = readEntries(path);
    entries.emplace_back(playlist.getFilePath());
    writeEntries(path, std::move(entries));
}

PlaylistRegistry::Rescanner::~Rescanner() {
    cancel();
}

void PlaylistRegistry::Rescanner::cancel() {
    // The worker is detached, so cancel only flags it; after the reference is dropped, it may
    // still be running and calling its callbacks.
    if (worker_) worker_->cancel();
    worker_.reset();
}

void PlaylistRegistry::Rescanner::start(RescanCallbacks callbacks) {
    cancel();
    worker_ = fnd::Thread::detach(
        [callbacks = std::move(callbacks)] {
            auto& main = fnd::RunLoop::main();
            if (callbacks.startActivity) main.postAndWait(callbacks.startActivity);
            const auto found = FileManager::getPlaylistsForPath(std::nullopt);
            // Both registries are written only when the walk was not cancelled and returned
            // exactly two lists: the first is written as audio, the second as video.
            if (!fnd::Thread::current().isCancelled() && found.size() == 2) {
                writeEntries(FileManager::getAudioPlayListDBPath(), arrayOf(found[0]));
                writeEntries(FileManager::getVideoPlayListDBPath(), arrayOf(found[1]));
                if (callbacks.reload) main.postAndWait(callbacks.reload);
            }
            // Runs on every path, cancelled or not, so the activity indicator always stops.
            if (callbacks.stopActivity) main.postAndWait(callbacks.stopActivity);
        },
        "PlaylistRescan");
}

}  // namespace corvanella
