#pragma once
// The two playlist registries in the settings folder: "adb.plist" lists the audio playlists,
// "vdb.plist" the video playlists, each a property-list array of Documents-relative paths of
// playlist files. They are a cache of the files on disk: a rescan replaces both whole, a new
// playlist is appended at once, and the file model keeps them in step with moves and deletes.
// A registry that is missing or damaged reads as empty, and the next rescan rebuilds it.
// Every write is atomic.
//
// Reads and appends run on the main thread; the rescan runs on a worker of its own.

#include <functional>
#include <memory>
#include <vector>

namespace platform::fnd {
class Thread;
}

namespace corvanella {

class PlayListItem;

class PlaylistRegistry {
  public:
    using PlayListItems = std::vector<std::shared_ptr<PlayListItem>>;

    // The playlists of one kind (PlayListItem::kAudio or kVideo), in registry order; every
    // entry takes the registry's kind, whatever its extension says.
    static PlayListItems readRegistry(int type);
    // Adds the playlist's path at the end of its kind's registry (no test for one already
    // there).
    static void appendToRegistry(const PlayListItem& playlist);

    // The screen's side of a rescan, each called on the main thread while the worker waits;
    // they may come after a cancel (the activity always stops), so they hold the screen weakly.
    struct RescanCallbacks {
        std::function<void()> startActivity;
        std::function<void()> reload;  // after both registries were written
        std::function<void()> stopActivity;
    };

    // Rebuilds both registries from the playlist files under Documents on a worker thread. A
    // rescan that is cancelled (or replaced by a new one) before the walk ended writes
    // nothing, so a partial walk never replaces a registry. At most one runs per rescanner.
    class Rescanner {
      public:
        ~Rescanner();
        void start(RescanCallbacks callbacks);
        void cancel();

      private:
        std::shared_ptr<platform::fnd::Thread> worker_;
    };
};

}  // namespace corvanella
