#pragma once
// Small additions to the platform's own types that every screen and service uses: array access
// that answers nothing outside the bounds, dictionaries with lower-cased keys, percent-unescaping,
// version comparison, posting a notification on the main thread, and the file name of a photo
// library item's URL.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Value.h"

namespace platform::fnd {
class URL;
}

namespace corvanella {

// The element at `index`, or nullptr for a negative index or one at or past the end. The
// pointer is valid until the array changes.
template <class T>
const T* getObjectAtIndex(const std::vector<T>& array, std::int64_t index) {
    if (index < 0 || static_cast<std::uint64_t>(index) >= array.size()) return nullptr;
    return &array[static_cast<std::size_t>(index)];
}

template <class T>
T* getObjectAtIndex(std::vector<T>& array, std::int64_t index) {
    if (index < 0 || static_cast<std::uint64_t>(index) >= array.size()) return nullptr;
    return &array[static_cast<std::size_t>(index)];
}

// The same values under lower-cased keys; of keys that differ only in case, the one that comes
// last in the dictionary's order wins.
platform::fnd::Value::Dictionary dictionaryWithLowercaseKeys(
    const platform::fnd::Value::Dictionary& dictionary);

// Every "%XX" replaced by its byte; nullopt when the escapes do not form UTF-8.
std::optional<std::string> stringByReplacingRFC3875PercentEscapes(std::string_view text);

// Digit runs compare by their value: "1.10" is newer than "1.9". Equal versions are neither.
bool isOlderVersionThan(std::string_view version, std::string_view other);
bool isNewerVersionThan(std::string_view version, std::string_view other);

// Delivers the notification on the main thread and returns once it was delivered (at once on
// the main thread). A worker must not call it while the main thread waits for that worker.
void postNotificationOnMainThreadName(std::string name, platform::fnd::Value object = {});

// "ID.EXT" of a photo library item's URL ("assets-library://...?id=ID&ext=EXT"); none for
// another scheme, a URL without a query, or one that lacks either variable.
std::optional<std::string> toExternalFilename(const platform::fnd::URL& url);

// A photo library item's URL with its query turned into path components and back:
// "assets-library://asset/asset.JPG?id=ABC&ext=JPG" and
// "assets-library://asset/asset.JPG/assetExternalForm/ABC.JPG". Each answers the URL itself when
// it is of another scheme or lacks what it turns.
platform::fnd::URL toExternalForm(const platform::fnd::URL& url);
platform::fnd::URL fromExternalForm(const platform::fnd::URL& url);

}  // namespace corvanella
