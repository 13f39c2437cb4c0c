/*
 * Registers, once per process, an observer that turns each web-page movie start into a
 * current-item notification carrying the movie's address.
 */
#include "platform/media/WebPageMovies.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/webkit/WebEngine.h"

namespace platform::media {

void takeOverWebPageMovies() {
    // A function-local static initialised by a lambda runs the registration exactly once, even
    // when first calls race.
    static const bool started = [] {
        // The observer's address is the registration's identity and stays valid for the life of
        // the process.
        static const int observer = 0;
        auto& center = fnd::NotificationCenter::defaultCenter();
        center.addObserver(
            &observer, web::kWebPageMovieStartedPlayingNotification,
            [](const fnd::Notification& page) {
                const auto* address = page.object.string();
                // A notification whose object is not a string is ignored.
                if (!address) return;
                fnd::Value::Dictionary item{{kPlayerItemAssetURLKey, fnd::Value(*address)}};
                fnd::NotificationCenter::defaultCenter().postNotificationName(
                    kAVPlayerItemBecameCurrentNotification, fnd::Value(std::move(item)));
            });
        return true;
    }();
    (void)started;
}

}  // namespace platform::media
